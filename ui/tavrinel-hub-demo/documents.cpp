// The screenshot demo's two real documents, made by the kernel: linked into
// the start centre's program alone, so neither the hub library nor the
// worker processes the program runs as carry the kernel's start-up cost.
#include <filesystem>
#include <string_view>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-hub/main/demo.h"

namespace tavrinel_hub_demo {

namespace {

namespace fs = std::filesystem;

void make_budget(const fs::path& path) {
    TavrinelBook* book = nullptr;
    if (tavrinel_book_new("ru-RU", &book) != 0 || book == nullptr) return;
    static constexpr const char* CELLS[6][4] = {
        {"Статья", "Январь", "Февраль", "Март"}, {"Зарплата", "62000", "62000", "64000"},
        {"Аренда", "28000", "28000", "28000"},   {"Продукты", "21500", "19800", "22300"},
        {"Транспорт", "6400", "5900", "7100"},   {"Итого", "=СУММ(B2:B5)", "=СУММ(C2:C5)", "=СУММ(D2:D5)"},
    };
    for (std::uint32_t r = 0; r < 6; ++r)
        for (std::uint32_t c = 0; c < 4; ++c) (void)tavrinel_book_set_input(book, 0, r, c, CELLS[r][c]);
    (void)tavrinel_book_save_xlsx(book, path.c_str());
    tavrinel_book_free(book);
}

constexpr std::string_view REPORT_TEXT =
    "Отчёт за третий квартал 2027 года\n"
    "\n"
    "Выручка за квартал выросла на 12 % и составила 47,3 млн рублей; расходы на персонал остались в пределах "
    "плана.\n"
    "\n"
    "Главные итоги квартала: открыт второй склад, срок поставки сократился до двух дней, доля повторных заказов "
    "выросла до 38 %.\n"
    "\n"
    "План на четвёртый квартал: запустить новый каталог, перевести учёт остатков на ежедневный и удержать рост "
    "выручки не ниже 10 %.";

void make_report(const fs::path& path) {
    TavrinelDoc* doc = nullptr;
    if (tavrinel_doc_new_locale("ru-RU", &doc) != 0 || doc == nullptr) return;
    (void)tavrinel_doc_paste_text(doc, REPORT_TEXT.data(), REPORT_TEXT.size());
    (void)tavrinel_doc_save_docx(doc, path.c_str());
    tavrinel_doc_free(doc);
}

// Registered when the program starts, before its `main`.
const bool registered = [] {
    tavrinel_hub::demo::set_document_makers({&make_budget, &make_report});
    return true;
}();

}  // namespace

}  // namespace tavrinel_hub_demo
