// The business record templates: sales, invoice, reconciliation, salary,
// timesheet, stock and schedule.
#include <array>
#include <string>
#include <vector>

#include "tavrinel-base/try.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/templates/template_steps.h"

namespace tavrinel_vizaza::app::templates {

using namespace steps;

namespace {

// Builds worked business sheets with formulas in place of computed results. sales and salary make
// their lines in loops but use fixed ranges for formats and totals, so a changed number of lines
// has to be carried into those ranges; the other generators type literal rows. invoice and
// reconciliation also merge cells for their headings, style them with aligned and title, and
// reload the sheet's layout once merges and widths are set.
constexpr char RUB[] = "#,##0 ₽";
constexpr char RUB2[] = "#,##0.00 ₽";
constexpr char DATE[] = "dd.mm.yyyy";
constexpr char COMPANY[] = "ООО «Альфа-Сервис»";
constexpr char PROPRIETOR[] = "ИП Соколов А. В.";

book::CellStyle aligned(std::uint8_t h_align) {
    book::CellStyle s;
    s.h_align = h_align;
    return s;
}

// Centred by h_align 2; on a cell merged across the table, such as A1:F1, that puts the text in
// the middle of all the columns.
book::CellStyle title(std::uint32_t size) {
    book::CellStyle s;
    s.bold = true;
    s.size = size;
    s.h_align = 2;
    return s;
}

}  // namespace

Done sales(App& a) {
    constexpr std::array<const char*, 4> months = {"Январь", "Февраль", "Март", "Апрель"};
    constexpr std::array<const char*, 3> regions = {"Москва", "Казань", "Новосибирск"};
    constexpr std::array<const char*, 3> managers = {"Анна", "Борис", "Вера"};
    std::vector<std::array<std::string, 4>> rows;
    rows.push_back({"Месяц", "Регион", "Менеджер", "Сумма"});
    for (long m = 0; m < 4; ++m)
        for (long r = 0; r < 3; ++r) {
            // 555000, 795000 and 135000 are 37, 53 and 9 times 15000, so with the integer division
            // the result is 120000 + 15000 * ((37m + 53r) mod 9). The amounts look scattered but
            // are the same on every run and stay between 120000 and 240000; m = 0, r = 2 gives 106
            // / 9 = 11 and so 225000.
            const long amount = 120000 + 555000 * m + 795000 * r - 135000 * ((37 * m + 53 * r) / 9);
            // (m + r) % 3 shifts the managers by one region each month: Анна has Москва in January
            // and Новосибирск in February.
            rows.push_back({months[m], regions[r], managers[(m + r) % 3], std::to_string(amount)});
        }
    // Taken before the total is added: a heading and 12 lines make 13, so the sum runs over D2:D13
    // and the total falls in row 14.
    const std::size_t last_data = rows.size();  // the A1 row number of the last data row
    rows.push_back({"Итого", "", "", "=СУММ(D2:D" + std::to_string(last_data) + ")"});
    for (std::size_t k = 0; k < rows.size(); ++k)
        TAVRINEL_TRY(row(a, static_cast<std::uint32_t>(k + 1), {rows[k][0], rows[k][1], rows[k][2], rows[k][3]}));
    TAVRINEL_TRY(fmt(a, "D2:D14", RUB));
    TAVRINEL_TRY(header(a, "A1:D1", 0xDDEBF7));
    TAVRINEL_TRY(total(a, "A14:D14"));
    widths(a, {110, 130, 110, 120});
    // Stops at row 13 so that filtering doesn't hide the total.
    return autofilter(a, "A1:D13");
}

Done invoice(App& a) {
    TAVRINEL_TRY(put(a, "A1", "Счёт на оплату № 1"));
    // The date is a formula, so it moves on with the calendar instead of staying at the day the
    // invoice was made.
    TAVRINEL_TRY(row(a, 2, {"", "Дата:", "=СЕГОДНЯ()"}));
    TAVRINEL_TRY(row(a, 3, {"", "Поставщик:", std::string(COMPANY) + ", ИНН 7701234567"}));
    TAVRINEL_TRY(row(a, 4, {"", "Покупатель:", PROPRIETOR}));
    TAVRINEL_TRY(row(a, 6, {"№", "Товар или услуга", "Кол-во", "Ед.", "Цена", "Сумма"}));
    TAVRINEL_TRY(row(a, 7, {"1", "Консультация", "2", "ч", "3500", "=C7*E7"}));
    TAVRINEL_TRY(row(a, 8, {"2", "Подготовка отчёта", "1", "шт.", "12000", "=C8*E8"}));
    TAVRINEL_TRY(row(a, 9, {"3", "Выезд специалиста", "1", "шт.", "2500", "=C9*E9"}));
    TAVRINEL_TRY(row(a, 10, {"", "", "", "", "Итого:", "=СУММ(F7:F9)"}));
    // The prices already include the tax, so its share is 20/120 of the total: 21500 gives
    // 3583.33.
    TAVRINEL_TRY(row(a, 11, {"", "", "", "", "в т. ч. НДС 20 %:", "=ОКРУГЛ(F10*20/120;2)"}));
    TAVRINEL_TRY(merge(a, "A1:F1"));
    TAVRINEL_TRY(style(a, "A1", title(1600)));
    for (const char* r : {"2", "3", "4"}) {
        TAVRINEL_TRY(merge(a, std::string("C") + r + ":F" + r));
        TAVRINEL_TRY(style(a, std::string("C") + r, aligned(1)));
    }
    book::CellStyle bold;
    bold.bold = true;
    TAVRINEL_TRY(style(a, "B2:B4", bold));
    TAVRINEL_TRY(fmt(a, "C2", DATE));
    TAVRINEL_TRY(fmt(a, "E7:F11", RUB2));
    TAVRINEL_TRY(header(a, "A6:F6", 0xDDEBF7));
    TAVRINEL_TRY(total(a, "E10:F10"));
    book::CellStyle boxed;
    for (auto& b : boxed.borders) b = book::Border{0xA0A0A0, 1};
    TAVRINEL_TRY(style(a, "A7:F9", boxed));
    widths(a, {36, 220, 64, 48, 130, 120});
    a.load_layout(a.active_sheet);
    return {};
}

Done reconciliation(App& a) {
    const std::string company = COMPANY;
    const std::string proprietor = PROPRIETOR;
    TAVRINEL_TRY(put(a, "A1", "Акт сверки взаимных расчётов"));
    TAVRINEL_TRY(put(a, "A2", "за период с 01.07.2026 по 30.09.2026 между " + company + " и " + proprietor));
    TAVRINEL_TRY(row(a, 4, {"Дата", "Документ", "Дебет", "Кредит"}));
    TAVRINEL_TRY(row(a, 5, {"", "Сальдо начальное", "15000"}));
    TAVRINEL_TRY(row(a, 6, {"05.07.2026", "Счёт № 41 — отгрузка", "48000"}));
    TAVRINEL_TRY(row(a, 7, {"12.07.2026", "Платёжное поручение № 318", "", "63000"}));
    TAVRINEL_TRY(row(a, 8, {"03.08.2026", "Счёт № 57 — отгрузка", "36500"}));
    TAVRINEL_TRY(row(a, 9, {"20.08.2026", "Платёжное поручение № 402", "", "20000"}));
    TAVRINEL_TRY(row(a, 10, {"14.09.2026", "Счёт № 66 — отгрузка", "22000"}));
    // Leaves out C5: the opening balance joins in the next row, and summing it here would count it
    // twice.
    TAVRINEL_TRY(row(a, 11, {"", "Обороты за период", "=СУММ(C6:C10)", "=СУММ(D6:D10)"}));
    // The same balance is taken with both signs and cut at zero, so at most one column is above
    // zero: 15000 + 106500 − 83000 leaves 38500 in debit and 0 in credit. Payments of 130000 would
    // turn that into 0 and 8500.
    TAVRINEL_TRY(row(a, 12, {"", "Сальдо конечное", "=МАКС(C5+C11-D11;0)", "=МАКС(D11-C5-C11;0)"}));
    // The names go inside quoted formula text, so they must not hold a straight double quote,
    // which would end it early; the «» in COMPANY do not.
    TAVRINEL_TRY(put(a, "B14",
                     "=ЕСЛИ(C12>0;\"Задолженность в пользу " + company + "\";ЕСЛИ(D12>0;\"Задолженность в пользу " +
                         proprietor + "\";\"Задолженности нет\"))"));
    TAVRINEL_TRY(merge(a, "A1:D1"));
    TAVRINEL_TRY(merge(a, "A2:D2"));
    TAVRINEL_TRY(style(a, "A1", title(1400)));
    TAVRINEL_TRY(style(a, "A2", aligned(2)));
    TAVRINEL_TRY(fmt(a, "A6:A10", DATE));
    TAVRINEL_TRY(fmt(a, "C5:D12", RUB2));
    TAVRINEL_TRY(header(a, "A4:D4", 0xDDEBF7));
    TAVRINEL_TRY(total(a, "A11:D11"));
    TAVRINEL_TRY(total(a, "A12:D12"));
    widths(a, {100, 260, 130, 130});
    a.load_layout(a.active_sheet);
    return {};
}

Done salary(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Сотрудник", "Оклад", "Премия", "Начислено", "НДФЛ 13 %", "К выплате", "Взносы 30 %"}));
    const std::array<std::array<const char*, 3>, 4> staff = {{
        {"Иванов И. И.", "85000", "15000"},
        {"Петрова А. С.", "72000", "8000"},
        {"Сидоров П. Н.", "64000", "0"},
        {"Кузнецова Е. В.", "58000", "6000"},
    }};
    for (std::uint32_t k = 0; k < staff.size(); ++k) {
        const std::string n = std::to_string(k + 2);
        // The first line has 85000 + 15000 = 100000 accrued, 13000 tax and 87000 to pay. The 30000
        // of contributions is worked out from the accrued sum and isn't taken from the pay.
        TAVRINEL_TRY(row(a, k + 2,
                         {staff[k][0], staff[k][1], staff[k][2], "=B" + n + "+C" + n, "=ОКРУГЛ(D" + n + "*13%;0)",
                          "=D" + n + "-E" + n, "=ОКРУГЛ(D" + n + "*30%;2)"}));
    }
    TAVRINEL_TRY(
        row(a, 6,
            {"Итого", "=СУММ(B2:B5)", "=СУММ(C2:C5)", "=СУММ(D2:D5)", "=СУММ(E2:E5)", "=СУММ(F2:F5)", "=СУММ(G2:G5)"}));
    TAVRINEL_TRY(fmt(a, "B2:G6", RUB2));
    TAVRINEL_TRY(header(a, "A1:G1", 0xE2EFDA));
    TAVRINEL_TRY(total(a, "A6:G6"));
    widths(a, {150, 110, 100, 120, 110, 120, 120});
    return {};
}

Done timesheet(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Сотрудник", "Пн", "Вт", "Ср", "Чт", "Пт", "Итого часов"}));
    TAVRINEL_TRY(row(a, 2, {"Иванов И.", "8", "8", "8", "8", "7", "=СУММ(B2:F2)"}));
    TAVRINEL_TRY(row(a, 3, {"Петрова А.", "8", "9", "8", "8", "8", "=СУММ(B3:F3)"}));
    TAVRINEL_TRY(row(a, 4, {"Сидоров П.", "6", "6", "6", "6", "6", "=СУММ(B4:F4)"}));
    TAVRINEL_TRY(row(a, 5, {"Кузнецова Е.", "8", "8", "0", "8", "8", "=СУММ(B5:F5)"}));
    TAVRINEL_TRY(
        row(a, 6,
            {"Итого", "=СУММ(B2:B5)", "=СУММ(C2:C5)", "=СУММ(D2:D5)", "=СУММ(E2:E5)", "=СУММ(F2:F5)", "=СУММ(G2:G5)"}));
    TAVRINEL_TRY(header(a, "A1:G1", 0xEDEDED));
    TAVRINEL_TRY(total(a, "A6:G6"));
    widths(a, {150, 56, 56, 56, 56, 56, 110});
    return {};
}

Done stock(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Товар", "Ед.", "Приход", "Расход", "Остаток", "Минимум"}));
    TAVRINEL_TRY(row(a, 2, {"Бумага А4", "пачка", "120", "95", "=C2-D2", "20"}));
    TAVRINEL_TRY(row(a, 3, {"Ручки синие", "шт.", "300", "140", "=C3-D3", "50"}));
    TAVRINEL_TRY(row(a, 4, {"Картридж", "шт.", "12", "10", "=C4-D4", "4"}));
    TAVRINEL_TRY(row(a, 5, {"Скрепки", "уп.", "40", "12", "=C5-D5", "10"}));
    TAVRINEL_TRY(row(a, 6, {"Папки", "шт.", "80", "75", "=C6-D6", "15"}));
    TAVRINEL_TRY(row(a, 7, {"Маркеры", "шт.", "60", "22", "=C7-D7", "10"}));
    TAVRINEL_TRY(row(a, 8, {"Итого", "", "=СУММ(C2:C7)", "=СУММ(D2:D7)", "=СУММ(E2:E7)"}));
    TAVRINEL_TRY(header(a, "A1:F1", 0xFFF2CC));
    TAVRINEL_TRY(total(a, "A8:F8"));
    widths(a, {150, 60, 80, 80, 90, 90});
    // F2 is relative to the first cell of the range, so E4 is compared with F4: 2 against a
    // minimum of 4 is picked out. Row 8 is left out, having no minimum.
    return compare_rule(a, "E2:E7", LESS, "F2");
}

Done schedule(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Задача", "Ответственный", "Начало", "Окончание", "Дней", "Готово"}));
    // Both end days count, hence the + 1: 1 to 7 November is 7 days, and a task that starts and
    // ends on one day takes 1.
    TAVRINEL_TRY(row(a, 2, {"Сбор требований", "Ольга", "01.11.2026", "07.11.2026", "=D2-C2+1", "1"}));
    // Progress is typed as a fraction with a decimal comma, so 0,8 shows as 80%.
    TAVRINEL_TRY(row(a, 3, {"Проектирование", "Дмитрий", "08.11.2026", "21.11.2026", "=D3-C3+1", "0,8"}));
    TAVRINEL_TRY(row(a, 4, {"Разработка", "Команда", "22.11.2026", "31.12.2026", "=D4-C4+1", "0,35"}));
    TAVRINEL_TRY(row(a, 5, {"Тестирование", "Марина", "02.01.2027", "20.01.2027", "=D5-C5+1", "0"}));
    TAVRINEL_TRY(row(a, 6, {"Запуск", "Ольга", "25.01.2027", "25.01.2027", "=D6-C6+1", "0"}));
    TAVRINEL_TRY(fmt(a, "C2:D6", DATE));
    TAVRINEL_TRY(fmt(a, "F2:F6", "0%"));
    TAVRINEL_TRY(header(a, "A1:F1", 0xFCE4D6));
    widths(a, {180, 120, 96, 96, 64, 90});
    return data_bar(a, "F2:F6", 0x70AD47);
}

}  // namespace tavrinel_vizaza::app::templates
