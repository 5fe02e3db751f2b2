/*
 * Drives the headless spreadsheet application into a named state, so that a picture of it comes
 * out the same on repeated runs. table() pairs scene names with bodies, names() exposes those
 * names in table order, and run() looks one up and executes its body on a fresh Script. Script
 * wraps the Headless driver and the App behind it in small steps that return an expected, and
 * SCENE_TRY ends a body at the first step that fails. Steps either write App or workbook state
 * directly or send keys, text and clicks. A direct write draws nothing, so bodies call frame()
 * before they look up a control or a cell rectangle that depends on it.
 */
#include "tavrinel-vizaza/main/scenes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>

#include "tavrinel-calc-xlsx/sample/demo_book.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/spelling/state.h"
#include "tavrinel-vizaza/main/bulk_scene.h"
#include "tavrinel-vizaza/main/demo.h"
#include "tavrinel-vizaza/main/open_initial.h"
#include "tavrinel-vizaza/model/cond_menu.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::scenes {

namespace {

using headless::Headless;
using headless::Mods;
namespace key = headless::key;
using Step = std::expected<void, std::string>;

// Positional form of Mods with only the third flag, alt, set. The designated initializers further
// down (shift before ctrl, ctrl before alt) follow the same member order, as C++ requires.
constexpr Mods ALT{false, false, true, false};
constexpr char AUTHOR[] = "Анна Смирнова";
constexpr char MERGE_TEXT[] =
    "Итог года: EBITDA 32,5 млн ₽ при рентабельности 17,4 % — "
    "выше плана на 4,6 млн ₽";
// Spreadsheet header codes: &C opens the centre section, &P is the page number and &N the page
// count, so the first of three pages reads "Страница 1 из 3".
constexpr char PAGE_HEADER[] = "&CСтраница &P из &N";
// Sheet name on the left, current date on the right. The date makes the text depend on the day,
// which is why the print scene puts another footer over it.
constexpr char PAGE_FOOTER[] = "&L&A&R&D";
// Selectors for the second argument of set_header_footer; HEADER also tells open_hf_dialog which
// of the two to edit.
constexpr std::uint32_t HEADER = 0, FOOTER = 1;

// Shared by two scenes: f4-protect types it into the dialog, f4-protected passes it straight to
// protect_sheet.
constexpr char SHEET_PASSWORD[] = "Бюджет-2027";
// Twenty values, one per line and without tabs, so a paste at A2 fills A2:A21 below the heading
// that filter-search puts in A1.
constexpr char CITIES[] =
    "Москва\nСанкт-Петербург\nНовосибирск\nЕкатеринбург\nКазань\nНижний Новгород\nЧелябинск\nСамара\n"
    "Омск\nРостов-на-Дону\nУфа\nКрасноярск\nВоронеж\nПермь\nВолгоград\nКраснодар\nСаратов\nТюмень\n"
    "Тольятти\nИжевск\n";
// A heading and nine rows; invoices() loops over exactly those nine, so a row added here needs its
// bound changed too. Only 09.10.2026 falls in October, which is the month f4-date-tree searches
// for.
constexpr char INVOICES[] =
    "Дата\tМенеджер\tСумма, ₽\tСтатус\n"
    "12.11.2025\tИванова Ольга\t48500\tОплачен\n"
    "03.12.2025\tПетров Сергей\t125000\tОжидает\n"
    "21.01.2026\tСидоров Андрей\t36200\tПросрочен\n"
    "14.03.2026\tИванова Ольга\t92000\tОплачен\n"
    "08.05.2026\tКузнецова Мария\t57300\tОжидает\n"
    "30.06.2026\tПетров Сергей\t18900\tОплачен\n"
    "17.08.2026\tМорозов Дмитрий\t64000\tПросрочен\n"
    "09.10.2026\tКузнецова Мария\t110500\tОплачен\n"
    "02.11.2026\tСидоров Андрей\t27800\tОжидает";

// Rows of one city stand together, because subtotals are formed where the value changes. The
// groups sum to 215000 for Москва, 142000 for Казань and 98000 for Тверь.
constexpr char SUBTOTAL_TABLE[] =
    "Город\tМенеджер\tСумма\n"
    "Москва\tИванова Ольга\t120000\n"
    "Москва\tПетров Сергей\t95000\n"
    "Казань\tСидоров Андрей\t78000\n"
    "Казань\tКузнецова Мария\t64000\n"
    "Тверь\tМорозов Дмитрий\t51000\n"
    "Тверь\tОрлова Елена\t47000";
// Only the first name has its initials filled in. The other lines carry no tab, so their second
// column stays empty and B2 is the one example from which the rest can be filled.
constexpr char FLASH_FILL_NAMES[] =
    "ФИО\tИнициалы\n"
    "Петров Иван Сергеевич\tП. И. С.\n"
    "Сидорова Мария Олеговна\n"
    "Кузнецов Павел Андреевич\n"
    "Орлова Елена Викторовна\n"
    "Морозов Дмитрий Ильич";
// A reference the dialog starts with is a sheet name and a range: far
// shorter than this, which only bounds a field that never empties.
constexpr std::size_t MAX_CLEAR_PRESSES = 512;

// Evaluates the step once and, on failure, returns its error from the enclosing function, which
// must therefore return an expected with a std::string error; that is why the lambdas spell out
// "-> Step". The do/while makes it one statement, so it can be the body of a for without braces.
// Commas inside a nested call, as in named({"a", "b"}), are protected by that call's parentheses
// and do not split the macro argument.
#define SCENE_TRY(expr)                                                                    \
    do {                                                                                   \
        if (auto done_ = (expr); !done_) return std::unexpected(std::move(done_).error()); \
    } while (0)

// The steps from which scene bodies are built. It holds references only, so the driver and the
// options must outlive it; run() creates one for the length of a single call.
struct Script {
    Headless& h;
    const Opts& opts;
    app::App& app() { return h.app(); }

    // select FIRST:SECOND makes FIRST the active cell (the anchor) and SECOND the head.
    Step select(std::string_view a1) {
        // Without a colon, find gives npos and substr(0, npos) is the whole text, so "B13" is
        // parsed once and serves as both corners. The corners are not sorted: "B2:E9" anchors at
        // B2, while "E9:B2" would anchor at E9.
        const std::size_t colon = a1.find(':');
        const auto first = refs::parse_ref(a1.substr(0, colon));
        const auto second = colon == std::string_view::npos ? first : refs::parse_ref(a1.substr(colon + 1));
        // Both corners are checked before any state is written, so a malformed reference leaves
        // the old selection as it was.
        if (!first || !second) return std::unexpected("A1: " + std::string(a1));
        // The anchor is the active cell; the head is the moving corner.
        app().anchor = {first->row, first->col};
        app().cursor = {second->row, second->col};
        // Further areas of an earlier multiple selection would otherwise stay selected beside the
        // new range.
        app().extra_areas.clear();
        return {};
    }
    // Cannot fail; it returns a Step so that it can stand in a SCENE_TRY chain or be a body's last
    // expression.
    Step frame() {
        h.frame();
        return {};
    }
    // start_bulk_scene reports through an optional error, so here a true value means failure.
    // paste_text, input_cell, toggle_filter and add_cond work the same way, while calls that
    // return an expected are true on success; check which kind a call is before copying the test.
    Step bulk(std::string_view name) {
        if (auto failed = start_bulk_scene(app(), name)) return std::unexpected(*failed);
        return {};
    }
    // A control that cannot be clicked by this name is an error that ends the scene, unlike in
    // optional().
    Step named(const std::string& name) {
        auto clicked = h.click_named(name);
        if (!clicked) return std::unexpected(clicked.error());
        return {};
    }
    // Clicks strictly in order and stops at the first failure. Order matters because a later name
    // may exist only once an earlier click has opened its tab, menu or dialog.
    Step named(std::initializer_list<const char*> chain) {
        for (const char* name : chain) SCENE_TRY(named(name));
        return {};
    }
    // Drops the outcome of the clicks, so a name that is not there is passed over and the next one
    // is still tried. It suits controls that depend on the layout.
    Step optional(std::initializer_list<const char*> chain) {
        for (const char* name : chain) h.click_named_opt(name);
        return {};
    }
    Step press(std::uint32_t code, Mods mods = {}) {
        h.key(code, mods);
        return {};
    }
    Step command(char32_t letter) {
        h.command(letter);
        return {};
    }
    Step type(const std::string& text) {
        h.type_text(text);
        return {};
    }
    // Sets the cell through the app without touching the selection or opening the editor. Both a
    // bad reference and a refused entry come back as errors; use it for books a scene builds
    // itself.
    Step input(std::string_view a1, std::string_view text) {
        const auto at = refs::parse_ref(a1);
        if (!at) return std::unexpected("A1: " + std::string(a1));
        if (auto failed = app().input_cell(at->row, at->col, text)) return std::unexpected(*failed);
        return {};
    }
    // Edits of the opened workbook never stop the run.
    Step enter(std::string_view a1, std::string_view text) {
        (void)input(a1, text);
        // The dropped result covers a bad reference as well, so a mistyped address here shows up
        // only as a missing value in the picture.
        return {};
    }
    // Takes no position: the text lands at the current selection, so a caller that needs a certain
    // place selects it first. Tabs separate columns and newlines separate rows.
    Step paste_text(std::string_view text) {
        if (auto failed = app().paste_text(text)) return std::unexpected(*failed);
        return {};
    }
    // Column numbers start at zero: {3, 110} sets column D.
    Step widths(std::initializer_list<std::pair<std::uint32_t, float>> cols) {
        for (const auto& [col, width] : cols) app().set_col_width(col, width);
        return {};
    }
    // Writes to sheet 0, the first sheet, whichever sheet is active.
    Step page_texts() {
        // Edits of the opened workbook never stop the run.
        (void)app().book.set_header_footer(0, HEADER, PAGE_HEADER);
        (void)app().book.set_header_footer(0, FOOTER, PAGE_FOOTER);
        return {};
    }
    Step new_book() {
        auto made = app().new_book();
        if (!made) return std::unexpected(made.error());
        return {};
    }
    // The cell's rectangle in the last frame, when it was on screen.
    std::optional<tavrinel_ui::geom::Rect> cell_rect(std::string_view a1) {
        // A bad reference and a cell outside the last frame both give nullopt, so callers that
        // only test the result skip their pointer action in either case and still succeed.
        const auto at = refs::parse_ref(a1);
        if (!at) return std::nullopt;
        const auto box = app().cell_rect(at->row, at->col);
        if (!box) return std::nullopt;
        return tavrinel_ui::geom::Rect{box->x, box->y, box->width, box->height};
    }

    // Prefixes the error with the folder text, so a message that reaches the caller of run() says
    // which step it came from.
    std::expected<std::string, std::string> folder() {
        auto docs = demo::demo_folder();
        if (!docs) return std::unexpected(std::string(demo::FOLDER_TEXT) + docs.error());
        return docs;
    }
    // Writes the sample workbook to the demo folder as a real file and opens it by path. The
    // honesty-open scene ends here; the other scenes that use this book send Enter next.
    Step open_honesty_book() {
        auto docs = folder();
        if (!docs) return std::unexpected(docs.error());
        // Must stay a named variable: the view passed to write_file below only borrows these
        // bytes. The size is given explicitly because binary data may contain zero bytes, at which
        // a plain C string would end.
        const std::vector<std::uint8_t> bytes = tavrinel_calc_xlsx::sample::demo_macro_book();
        auto written = demo::write_file(*docs, "Отчёт Q3.xlsm",
                                        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!written) return std::unexpected(written.error());
        SCENE_TRY(open_path(app(), *written));
        return frame();
    }
    // Alt+Enter breaks the line inside a cell and plain Enter finishes it. The second text is
    // typed with no new select, so it relies on Enter having moved the active cell on from A14.
    // The editor is left open on that second cell; a caller that needs it closed, such as mlprint,
    // sends one more Enter.
    Step multiline() {
        SCENE_TRY(select("A14"));
        SCENE_TRY(frame());
        SCENE_TRY(type("Итоги года:"));
        SCENE_TRY(press(key::ENTER, ALT));
        SCENE_TRY(type("план выполнен"));
        SCENE_TRY(press(key::ENTER));
        SCENE_TRY(type("Комментарий"));
        SCENE_TRY(press(key::ENTER, ALT));
        return type("финансового отдела");
    }
    // The invoice list of the two filter scenes, up to the filter they open.
    Step invoices() {
        SCENE_TRY(new_book());
        SCENE_TRY(select("A1"));
        SCENE_TRY(paste_text(INVOICES));
        // Read after new_book() so that the styles go to the sheet that received the paste.
        const std::uint32_t sheet = app().active_sheet;
        // Zero-based rows: 1 to 9 are sheet rows 2 to 10, just below the heading. Column 3 is D,
        // the status.
        for (std::uint32_t row = 1; row <= 9; ++row) {
            const std::string status = app().book.text(sheet, row, 3);
            book::CellStyle fill;
            // Any status other than the two named ones takes the last colour. With this list that
            // gives four cells of the first fill, three of the second and two of the third, so a
            // filter by colour has three groups to offer.
            fill.fill = status == "Оплачен" ? 0xC6EFCE : status == "Ожидает" ? 0xFFEB9C : 0xFFC7CE;
            if (auto set = app().book.set_style(sheet, row, 3, row, 3, fill); !set) return std::unexpected(set.error());
        }
        SCENE_TRY(widths({{0, 96}, {1, 112}, {2, 104}, {3, 104}}));
        // toggle_filter takes no range and works from the current selection, so the active cell is
        // put back into the list first.
        SCENE_TRY(select("A1"));
        if (auto failed = app().toggle_filter()) return std::unexpected(std::move(*failed));
        return frame();
    }
    // The small budget of the protection scenes, its amounts unlocked.
    Step budget() {
        SCENE_TRY(new_book());
        SCENE_TRY(
            paste_text("Статья\tПлан, "
                       "₽\nАренда\t150000\nСвязь\t12000\nОфис\t48000\nИтого\t=СУММ(B2:B4)"));
        // Zero-based rows 1 to 3 of column 1 are B2:B4, the three amounts. The headings and the
        // total in B5 (150000 + 12000 + 48000 = 210000) keep their lock, which f4-protected relies
        // on when it types over A1.
        if (auto set = app().book.set_cell_protection(app().active_sheet, 1, 1, 3, 1, false, false); !set)
            return std::unexpected(set.error());
        return {};
    }
    // Builds three rules on neighbouring columns of the opened workbook through the menus: a
    // colour scale on F, data bars on G and "less than 0" on H. The frame after select() lets the
    // ribbon and menus work with the new range before the click.
    Step cond() {
        SCENE_TRY(select("F2:F10"));
        SCENE_TRY(frame());
        SCENE_TRY(named({"Условный формат: меню", "Цветовые шкалы ▸", "Цветовая шкала: Красный — жёлтый — зелёный"}));
        SCENE_TRY(select("G2:G10"));
        SCENE_TRY(frame());
        SCENE_TRY(named({"Условный формат: меню", "Гистограммы ▸", "Гистограмма: синяя"}));
        SCENE_TRY(select("H2:H11"));
        SCENE_TRY(frame());
        SCENE_TRY(named({"Условный формат: меню", "Меньше…"}));
        SCENE_TRY(type("0"));
        SCENE_TRY(press(key::ENTER));
        // A13 lies outside all three ranges, so the selection does not cover the formatting that
        // the picture is meant to show.
        SCENE_TRY(select("A13"));
        return frame();
    }
    // Backspace, a frame each, until the consolidate dialog's reference is empty.
    Step clear_reference() {
        for (std::size_t n = 0; n < MAX_CLEAR_PRESSES; ++n) {
            // Looked up again on each pass, since a key press may change or close the dialog. A
            // closed dialog ends the loop just as an empty field does, and neither is an error.
            const auto& d = app().consolidate_dialog;
            if (!d || d->reference.text.empty()) return {};
            SCENE_TRY(press(key::BACKSPACE));
        }
        return {};
    }
    // Expects the sample workbook just opened. It cuts the five rows A6:E10 and leaves the cut
    // pending; honesty-cut shows that state and honesty-moved goes on to paste.
    Step honesty_cut() {
        SCENE_TRY(press(key::ENTER));
        SCENE_TRY(select("A6:E10"));
        SCENE_TRY(frame());
        return command(U'x');
    }
};

// Windows-1251 of a text of ASCII and Cyrillic: А…я to C0…FF, Ё A8, ё B8,
// anything else its code's low byte.
std::string cp1251(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // next_utf8 moves pos past the character it decodes, and that is the loop's only progress.
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        // The 64 letters А to я run without a gap in both encodings, so one offset is enough: О is
        // U+041E, which gives C0 + 0E = CE, and я is U+044F, which gives C0 + 3F = FF. Ё and ё lie
        // outside that run and need their own branches.
        if (c >= 0x410 && c <= 0x44F)
            out += static_cast<char>(0xC0 + (c - 0x410));
        else if (c == 0x401)
            out += static_cast<char>(0xA8);
        else if (c == 0x451)
            out += static_cast<char>(0xB8);
        else
            out += static_cast<char>(c & 0xFF);
    }
    return out;
}

// A title line without separators precedes the real heading, so the first line alone does not
// reveal the delimiter. Fields are split by semicolons because the comma is the decimal mark:
// "350,50" is one price, and 120 × 350,50 gives the 42060,00 in the last field.
constexpr char IMPORT_TEXT[] =
    "Остатки товаров на 05.10.2026\r\n"
    "Артикул;Товар;Склад;Количество;Цена;Сумма\r\n"
    "1001;Бумага офисная А4;Основной;120;350,50;42060,00\r\n"
    "1002;Картридж лазерный;Основной;14;4200,00;58800,00\r\n"
    "1003;Папка-регистратор;Северный;75;189,90;14242,50\r\n"
    "1004;Ручка шариковая;Северный;500;24,30;12150,00\r\n"
    "1005;Степлер настольный;Основной;32;615,00;19680,00\r\n";

using Body = std::function<Step(Script&)>;

// Built once, on the first call, and kept for the life of the program, so references and views
// into it stay valid. Row order is the order names() reports. Keys should be unique, because run()
// stops at the first match.
const std::vector<std::pair<std::string_view, Body>>& table() {
    static const std::vector<std::pair<std::string_view, Body>> rows = {
        {"select", [](Script& s) -> Step { return s.select("B2:E9"); }},
        {"file",
         [](Script& s) -> Step {
             s.app().file_view = true;
             return Step{};
         }},
        {"data", [](Script& s) -> Step { return s.named("Данные"); }},
        {"breaks",
         [](Script& s) -> Step {
             s.app().show_page_breaks = true;
             return Step{};
         }},
        {"layout",
         [](Script& s) -> Step {
             // The texts are set before the view is switched on, so that the page layout has a
             // header and footer to show.
             SCENE_TRY(s.page_texts());
             s.app().page_layout_view = true;
             return Step{};
         }},
        {"preview",
         [](Script& s) -> Step {
             s.app().page_break_preview = true;
             return Step{};
         }},
        {"viewtab",
         [](Script& s) -> Step {
             SCENE_TRY(s.named("Вид"));
             s.app().formula_bar_expanded = true;
             return s.select("A2");
         }},
        {"edit",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("B13"));
             // The last parenthesis is missing and no Enter follows, so the cell stays in the
             // editor with an unfinished formula.
             return s.type("=СУММ(B2:B11)/СЧЁТ(B2:B11");
         }},
        {"hints",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("B13"));
             // An unfinished function name: "СР" is, for example, the start of СРЗНАЧ.
             return s.type("=СР");
         }},
        {"signature",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("B13"));
             // The inner call is closed and the semicolon ends the first argument, which leaves
             // the caret in the second argument of ОКРУГЛ.
             return s.type("=ОКРУГЛ(СРЗНАЧ(B2:B11);");
         }},
        {"autocomplete",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("A13"));
             SCENE_TRY(s.frame());
             // "Ар" begins "Аренда", a value that the filter scene also finds in this workbook's
             // Статья column.
             return s.type("Ар");
         }},
        {"formula",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("B6"));
             SCENE_TRY(s.frame());
             // Finds the formula bar by its accessible name and clicks its middle: with x = 100
             // and w = 300 the click goes to x = 250. The break also ends the walk over the node
             // list once the click has been handled. If no node has that name, the scene succeeds
             // without a click.
             for (const auto& node : s.h.interaction().access_nodes())
                 if (node.name == headless::FORMULA_BAR_NAME) {
                     s.h.click(node.rect.x + node.rect.w * 0.5f, node.rect.y + node.rect.h * 0.5f);
                     break;
                 }
             return Step{};
         }},
        {"multiline", [](Script& s) -> Step { return s.multiline(); }},
        {"mlprint",
         [](Script& s) -> Step {
             SCENE_TRY(s.multiline());
             // multiline() leaves the second text in the editor; this Enter commits it before the
             // print command.
             SCENE_TRY(s.press(key::ENTER));
             return s.command(U'p');
         }},
        {"keytips",
         [](Script& s) -> Step {
             SCENE_TRY(s.press(key::KEYTIPS));
             return s.type("г");
         }},
        {"notes",
         [](Script& s) -> Step {
             (void)s.app().book.set_comment(0, 2, 1, "Сверить с актом бухгалтерии до пятницы", AUTHOR);
             (void)s.app().book.set_comment(0, 9, 5, "План урезан в сентябре", AUTHOR);
             // cell_rect reads the last frame, so one has to be drawn before B3 can be located.
             SCENE_TRY(s.frame());
             // The pointer is only placed over the cell, with no click, so the selection stays
             // where it was. The note at zero-based row 2, column 1 is the one on B3.
             if (auto r = s.cell_rect("B3"))
                 s.h.interaction().pointer = tavrinel_ui::ui::Point{r->x + r->w * 0.5f, r->y + r->h * 0.5f};
             return Step{};
         }},
        {"context",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("B3:D6"));
             SCENE_TRY(s.frame());
             // C5 lies inside the selected B3:D6, so the menu is opened on a range and not on a
             // lone cell.
             if (auto r = s.cell_rect("C5")) s.h.right_click(r->x + r->w * 0.5f, r->y + r->h * 0.5f);
             return Step{};
         }},
        {"freeze",
         [](Script& s) -> Step {
             // Adds 48 rows so that the sheet is long enough to scroll. The amounts look irregular
             // but are the same on each run: rows 13, 14 and 15 get 44000, 81000 and 18000, from
             // (444 + 37k) mod 100 with k = 0, 1 and 2. Labels continue from "Статья 2" in row 13.
             for (std::uint32_t row = 13; row <= 60; ++row) {
                 const std::uint32_t k = row - 13;
                 SCENE_TRY(s.enter("A" + std::to_string(row), "Статья " + std::to_string(row - 11)));
                 SCENE_TRY(s.enter("B" + std::to_string(row), std::to_string(1000 * ((444 + 37 * k) % 100))));
             }
             // Freezing takes the rows above and the columns left of the active cell, so B2 keeps
             // row 1 and column A in place.
             SCENE_TRY(s.select("B2"));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.named({"Вид", "Закрепить области"}));
             // select() only writes the cursor fields. The Down key that follows takes the app's
             // own input path, on which the view can follow the cursor.
             SCENE_TRY(s.select("M46"));
             return s.press(key::DOWN);
         }},
        {"find",
         [](Script& s) -> Step {
             SCENE_TRY(s.command(U'f'));
             SCENE_TRY(s.type("маркетинг"));
             return s.press(key::ENTER);
         }},
        {"findall",
         [](Script& s) -> Step {
             SCENE_TRY(s.command(U'f'));
             SCENE_TRY(s.type("000"));
             return s.named("Список совпадений");
         }},
        {"replace",
         [](Script& s) -> Step {
             SCENE_TRY(s.command(U'h'));
             SCENE_TRY(s.type("расходы"));
             SCENE_TRY(s.press(key::ENTER));
             // Tab leaves the search field for the replacement field. No key follows the second
             // text, so the scene ends before anything is replaced.
             SCENE_TRY(s.press(key::TAB));
             return s.type("затраты");
         }},
        {"cells",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("A5"));
             SCENE_TRY(s.frame());
             return s.named("Вставить: меню");
         }},
        {"palette",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("B2:E2"));
             SCENE_TRY(s.frame());
             return s.named("Цвет заливки: меню");
         }},
        {"merge",
         [](Script& s) -> Step {
             // The text goes in before the merge because a merged area shows its top-left cell,
             // here A14. Row 8 is hidden afterwards, which needs a selection of its own, and the
             // last select returns to the merged cell.
             SCENE_TRY(s.enter("A14", MERGE_TEXT));
             SCENE_TRY(s.select("A14:D14"));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.named({"Объединить и поместить в центре", "Перенести текст"}));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.select("A8"));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.named({"Формат: меню", "Скрыть строки"}));
             return s.select("A14");
         }},
        {"scales",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("F2:F10"));
             SCENE_TRY(s.frame());
             return s.named({"Условный формат: меню", "Цветовые шкалы ▸"});
         }},
        {"cond", [](Script& s) -> Step { return s.cond(); }},
        {"rules",
         [](Script& s) -> Step {
             SCENE_TRY(s.cond());
             return s.named({"Условный формат: меню", "Управление правилами…", "Этот лист"});
         }},
        {"cellstyles",
         [](Script& s) -> Step {
             // The style is applied to the heading row first; the menu is then opened again from
             // B3, so the picture shows both the result and the gallery.
             SCENE_TRY(s.select("A1:E1"));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.named({"Стили ячеек: меню", "Стиль: Заголовок 1"}));
             SCENE_TRY(s.select("B3"));
             SCENE_TRY(s.frame());
             return s.named("Стили ячеек: меню");
         }},
        {"pagetab",
         [](Script& s) -> Step {
             return s.named({"Разметка страницы", "Поля: меню"});
         }},
        {"ribbon",
         [](Script& s) -> Step {
             SCENE_TRY(s.frame());
             // The group is whole at the default width: its button only
             // where the ribbon folds it.
             return s.optional({"Редактирование: группа"});
         }},
        {"gospecial",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("A1"));
             SCENE_TRY(s.frame());
             return s.named({"Найти и выделить: меню", "Формулы"});
         }},
        {"fnlib",
         [](Script& s) -> Step {
             SCENE_TRY(s.named({"Формулы", "Логические: меню", "ЕСЛИ"}));
             // Escape closes what the ЕСЛИ entry opened, so that the next menu button can be
             // reached.
             SCENE_TRY(s.press(key::ESCAPE));
             return s.named("Другие функции: меню");
         }},
        {"stats",
         [](Script& s) -> Step {
             return s.named({"Рецензирование", "Статистика книги"});
         }},
        {"info",
         [](Script& s) -> Step {
             return s.named({"Файл", "Сведения"});
         }},
        {"watch",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("F10:F12"));
             SCENE_TRY(s.frame());
             return s.named({"Формулы", "Окно контрольного значения", "Добавить контрольное значение"});
         }},
        {"trace",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("F11"));
             SCENE_TRY(s.frame());
             // The repeated name is intended: in spreadsheets of this kind a second click on the
             // command adds the next level of precedents.
             return s.named({"Формулы", "Влияющие ячейки", "Влияющие ячейки"});
         }},
        {"evaluate",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("F12"));
             SCENE_TRY(s.frame());
             // The first "Вычислить формулу" opens the dialog; the two "Вычислить" clicks then
             // advance the evaluation by two steps.
             return s.named({"Формулы", "Вычислить формулу", "Вычислить", "Вычислить"});
         }},
        {"numfmt",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("B2"));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.command(U'1'));
             return s.named("Денежный");
         }},
        {"accounting",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("B2"));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.command(U'1'));
             return s.named("Финансовый");
         }},
        {"format",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("B2:E2"));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.command(U'1'));
             return s.named("Шрифт");
         }},
        {"pastemenu",
         [](Script& s) -> Step {
             // Copying comes first because the paste options need something on the clipboard to
             // act on.
             SCENE_TRY(s.command(U'c'));
             return s.named("Вставить: параметры");
         }},
        {"pastespecial",
         [](Script& s) -> Step {
             SCENE_TRY(s.command(U'c'));
             SCENE_TRY(s.press('v', Mods{.ctrl = true, .alt = true}));
             return s.frame();
         }},
        {"vdialog",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("B2"));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.named({"Данные", "Проверка данных", "Целое число", "больше"}));
             return s.type("0");
         }},
        {"validation",
         [](Script& s) -> Step {
             (void)s.app().book.add_validation(0, grid::Range::make(1, 7, 11, 7), 3, 0, "Выполнено;В работе;Отложено",
                                               "", "Выберите из списка");
             // The rule added above covers zero-based rows 1 to 11 of column 7, that is H2:H12.
             // The heading in H1 stays outside it, and H4 is chosen below because it is inside,
             // where the value list can be opened.
             SCENE_TRY(s.enter("H1", "Статус"));
             SCENE_TRY(s.select("H4"));
             SCENE_TRY(s.frame());
             return s.named({"Список значений"});
         }},
        {"wizard",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("B13"));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.named({"Вставить функцию"}));
             SCENE_TRY(s.type("дата"));
             return s.press(key::DOWN);
         }},
        {"series",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("J1"));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.type("15.01.2027"));
             SCENE_TRY(s.press(key::ENTER));
             // Twelve cells from 15.01.2027 in monthly steps would end at 15.12.2027. The scene
             // stops in the dialog with the month unit chosen, before the fill is confirmed.
             SCENE_TRY(s.select("J1:J12"));
             SCENE_TRY(s.frame());
             return s.named({"Заполнить: меню", "Прогрессия…", "месяц"});
         }},
        {"sort",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("A3"));
             SCENE_TRY(s.frame());
             return s.optional({"Данные", "Сортировка", "Добавить уровень", "Уровень 2: По убыванию"});
         }},
        {"filter",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("A1"));
             SCENE_TRY(s.frame());
             // The entry names include how often the value occurs, so a workbook with a second
             // "Аренда" row would no longer match "Аренда — 1" and the scene would fail here.
             return s.named({"Данные", "Фильтр", "Фильтр: Статья", "Аренда — 1", "Зарплата — 1", "ИТ и связь — 1",
                             "Маркетинг — 1", "Прочие — 1"});
         }},
        {"textcols",
         [](Script& s) -> Step {
             // The quoted name contains a comma and the fields are split by semicolons, so both
             // the delimiter and the quotes matter for the preview. Index i goes to row i + 1,
             // which fills J1:J5.
             const std::array<const char*, 5> lines = {"ФИО;Отдел;Оклад", "Петров Иван Сергеевич;Бухгалтерия;85000",
                                                       "\"Сидорова, Мария Олеговна\";Продажи;92000",
                                                       "Кузнецов Павел Андреевич;ИТ;120000",
                                                       "Орлова Елена Викторовна;Кадры;78000"};
             for (std::size_t i = 0; i < lines.size(); ++i) SCENE_TRY(s.enter("J" + std::to_string(i + 1), lines[i]));
             SCENE_TRY(s.select("J1:J5"));
             SCENE_TRY(s.frame());
             return s.named({"Данные", "Текст по столбцам"});
         }},
        {"subtotals",
         [](Script& s) -> Step {
             SCENE_TRY(s.named("Новый лист"));
             SCENE_TRY(s.paste_text(SUBTOTAL_TABLE));
             // A cell inside the pasted table, so that the command can find its extent from there.
             SCENE_TRY(s.select("A2"));
             SCENE_TRY(s.frame());
             // The command is a row of the outline menu; the ribbon has no button of its own.
             SCENE_TRY(s.named({"Данные", "Структура: меню", "Промежуточный итог…", "ОК"}));
             return s.select("E12");
         }},
        {"flashfill",
         [](Script& s) -> Step {
             SCENE_TRY(s.named("Новый лист"));
             SCENE_TRY(s.paste_text(FLASH_FILL_NAMES));
             // The first empty cell under the example in B2, in the column to be filled.
             SCENE_TRY(s.select("B3"));
             SCENE_TRY(s.frame());
             return s.named({"Данные", "Мгновенное заполнение"});
         }},
        {"consolidate",
         [](Script& s) -> Step {
             // The two sources list the goods in a different order and share only Москва, so they
             // must be matched by label and not by position: for Москва, Чай is 10 + 1 and Кофе is
             // 5 + 6. The references below expect the new sheets to be called Лист2 and Лист3.
             SCENE_TRY(s.named("Новый лист"));
             SCENE_TRY(s.paste_text("\tЧай\tКофе\nМосква\t10\t5\nТверь\t2\t1"));
             SCENE_TRY(s.named("Новый лист"));
             SCENE_TRY(s.paste_text("\tКофе\tЧай\nКазань\t7\t3\nМосква\t6\t1"));
             SCENE_TRY(s.named("Лист Лист2"));
             SCENE_TRY(s.select("F1"));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.named({"Данные", "Консолидация"}));
             for (const char* source : {"Лист2!A1:C3", "Лист3!A1:C3"}) {
                 // Typing adds to what the field already holds, so the reference is emptied before
                 // each source is entered.
                 SCENE_TRY(s.clear_reference());
                 SCENE_TRY(s.type(source));
                 SCENE_TRY(s.named("Добавить"));
             }
             return s.named({"подписи верхней строки", "значения левого столбца"});
         }},
        {"print",
         [](Script& s) -> Step {
             SCENE_TRY(s.page_texts());
             // The whole page shows: a date in its footer would change the picture daily.
             (void)s.app().book.set_header_footer(0, FOOTER, "&L&A&RСтраница &P");
             SCENE_TRY(s.command(U'p'));
             // The shell's scope: the workbook shows its sheet list instead.
             s.app().pdf_workbook = s.opts.pdf_workbook;
             // The two checkboxes are clicked only for the other scope. In workbook mode a frame
             // is enough to draw the change of the flag.
             if (s.opts.pdf_workbook) return s.frame();
             return s.named({"Печатать сетку", "Печатать заголовки строк и столбцов"});
         }},
        {"header",
         [](Script& s) -> Step {
             (void)s.app().book.set_header_footer(0, HEADER,
                                                  "&LООО «Северный ветер»&CОтчёт о продажах&RСтраница &P из &N");
             // View and dialog are set directly and no frame is drawn in the body.
             s.app().page_layout_view = true;
             s.app().open_hf_dialog(HEADER);
             return Step{};
         }},
        {"spelling",
         [](Script& s) -> Step {
             SCENE_TRY(s.new_book());
             SCENE_TRY(s.input("A1", "Отчёт о продажах за третий квартал"));
             SCENE_TRY(s.input("A2", "Выручка выросла благодоря новым клиентам и повторным заказам"));
             SCENE_TRY(s.input("B2", "=ДЛСТР(A2)"));
             SCENE_TRY(s.input("A3", "План на следующий квартал утверждён"));
             SCENE_TRY(s.select("A1"));
             SCENE_TRY(s.frame());
             // The misspelling as the worker reports it: the picture must not
             // depend on the dictionaries of the machine.
             const std::string text = "Выручка выросла благодоря новым клиентам и повторным заказам";
             const std::string word = "благодоря";
             // find counts UTF-8 bytes, not letters. The two words before it take 14 bytes each
             // and the two spaces one each, so the word starts at 30; its nine letters take 18
             // bytes, so it ends at 48. The text must stay identical to what A2 received above.
             const auto at = static_cast<std::uint32_t>(text.find(word));
             app::spelling::SpellDialog d;
             // Zero-based corner of the filled area A1:B3. The miss below ends with 1, 0, which is
             // row 1, column 0: cell A2.
             d.last_row = 2;
             d.last_col = 1;
             d.scan = 3;
             d.misses = 1;
             d.generation = 1;
             // Taken after the cells are filled; an edit made later in the body could change the
             // stamp the dialog should carry.
             d.stamp = s.app().spell_stamp();
             d.miss = app::spelling::Miss{text, {"благодаря", "благо доря", "благородя"},
                                          at,   at + static_cast<std::uint32_t>(word.size()),
                                          1,    0};
             s.app().spell_dialog = std::move(d);
             return s.frame();
         }},
        {"tables",
         [](Script& s) -> Step {
             SCENE_TRY(s.select("A3"));
             (void)s.app().format_as_table("TableStyleMedium7");
             SCENE_TRY(s.select("C5"));
             SCENE_TRY(s.frame());
             return s.optional({"Форматировать как таблицу: меню"});
         }},
        {"import",
         [](Script& s) -> Step {
             auto docs = s.folder();
             if (!docs) return Step(std::unexpected(docs.error()));
             // The file is written in Windows-1251, not UTF-8, so the import has an encoding to
             // deal with as well as a delimiter.
             auto written = demo::write_file(*docs, "Остатки на складе.csv", cp1251(IMPORT_TEXT));
             if (!written) return Step(std::unexpected(written.error()));
             if (auto refused = s.app().open_import(*written)) return Step(std::unexpected(*refused));
             return s.frame();
         }},
        {"save-as",
         [](Script& s) -> Step {
             auto docs = s.folder();
             if (!docs) return Step(std::unexpected(docs.error()));
             const std::filesystem::path folder(*docs);
             // Fixed times: the list shows them, and the picture is compared.
             const timespec at[2] = {{1796034600, 0}, {1796034600, 0}};
             // All entries get the same time, so the order in which the directory is read does not
             // matter. With AT_SYMLINK_NOFOLLOW a link's own times are set, not those of its
             // target.
             for (const auto& e : std::filesystem::directory_iterator(folder))
                 ::utimensat(AT_FDCWD, e.path().c_str(), at, AT_SYMLINK_NOFOLLOW);
             // The saved path and the recent files are filled in before the dialog is opened, so
             // that it can start from them.
             s.app().saved_path = (folder / "Бюджет 2027.xlsx").string();
             for (const char* name : {"Бюджет 2027.xlsx", "План продаж.xlsx", "Склад остатки.xlsx"})
                 s.app().recent_files.push_back({(folder / name).string(), false});
             s.app().save_as_dialog();
             SCENE_TRY(s.frame());
             // The demo folder's own path changes from run to run; the recent files' list does not.
             return s.named("Недавние");
         }},
        {"filter-search",
         [](Script& s) -> Step {
             SCENE_TRY(s.new_book());
             SCENE_TRY(s.input("A1", "Город"));
             // The heading is already in A1, so the list is pasted one cell lower; the selection
             // then returns to A1 for the filter.
             SCENE_TRY(s.select("A2"));
             SCENE_TRY(s.paste_text(CITIES));
             SCENE_TRY(s.select("A1"));
             if (auto failed = s.app().toggle_filter()) return std::unexpected(std::move(*failed));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.named("Фильтр: Город"));
             // Only Самара and Саратов contain these letters, and both with a capital С, so the
             // picture also depends on case being ignored.
             return s.type("са");
         }},
        {"f4-date-tree",
         [](Script& s) -> Step {
             SCENE_TRY(s.invoices());
             SCENE_TRY(s.named("Фильтр: Дата"));
             return s.type("окт");
         }},
        {"f4-color-filter",
         [](Script& s) -> Step {
             SCENE_TRY(s.invoices());
             return s.named({"Фильтр: Статус", "Фильтр по цвету"});
         }},
        {"f4-cond",
         [](Script& s) -> Step {
             SCENE_TRY(s.new_book());
             SCENE_TRY(
                 s.paste_text("Менеджер\tПлан\tФакт\t% плана\n"
                              "Иванова Ольга\t1200000\t1350000\t=C2/B2\n"
                              "Петров Сергей\t950000\t720000\t=C3/B3\n"
                              "Сидоров Андрей\t1100000\t1080000\t=C4/B4\n"
                              "Кузнецова Мария\t800000\t910000\t=C5/B5\n"
                              "Морозов Дмитрий\t1000000\t640000\t=C6/B6"));
             // Zero-based rows 1 to 5 of column 3 are D2:D6, the ratios. For example, 720000 /
             // 950000 = 0,758 is shown as 76%.
             for (std::uint32_t row = 1; row <= 5; ++row)
                 if (auto set = s.app().book.set_format(s.app().active_sheet, row, 3, "0%"); !set)
                     return std::unexpected(set.error());
             SCENE_TRY(s.widths({{0, 120}, {3, 110}}));
             // add_cond takes no range and applies to the selection, so the helper selects first.
             // It returns a Step, which lets SCENE_TRY end the scene when a rule is refused.
             const auto add = [&](const char* range, cond::CondKind kind, std::uint8_t look) -> Step {
                 SCENE_TRY(s.select(range));
                 if (auto refused = s.app().add_cond(std::move(kind), look)) return std::unexpected(*refused);
                 return {};
             };
             SCENE_TRY(add("D2:D6", cond::CondKind::icons("3Arrows"), 2));
             SCENE_TRY(add("C2:C6", {cond::DataBar{cond::DEFAULT_BAR_COLOR}}, 2));
             // The column is fixed and the row is relative to the range's first row, so A3 tests
             // D3. With these figures the rule marks Петров (76%) and Морозов (64%). The comma in
             // 0,8 is the decimal mark.
             SCENE_TRY(add("A2:A6", {cond::Expression{"$D2<0,8"}}, 0));
             SCENE_TRY(s.select("A1"));
             SCENE_TRY(s.frame());
             return s.named({"Условный формат: меню", "Наборы значков ▸"});
         }},
        {"f4-outline",
         [](Script& s) -> Step {
             SCENE_TRY(s.new_book());
             SCENE_TRY(
                 s.paste_text("Период\tВыручка, ₽\tСделок\n"
                              "Январь\t1250000\t42\n"
                              "Февраль\t1180000\t39\n"
                              "Март\t1420000\t47\n"
                              "I квартал\t=СУММ(B2:B4)\t=СУММ(C2:C4)\n"
                              "Апрель\t1310000\t44\n"
                              "Май\t1270000\t41\n"
                              "Июнь\t1530000\t50\n"
                              "II квартал\t=СУММ(B6:B8)\t=СУММ(C6:C8)\n"
                              "I полугодие\t=B5+B9\t=C5+C9"));
             SCENE_TRY(s.widths({{0, 150}, {1, 110}, {2, 80}}));
             // XFD is the last column, so each range covers whole rows. The outer group of rows 2
             // to 9 is made first, then the months of each quarter inside it, which puts those at
             // level 2.
             for (const char* rows : {"A2:XFD9", "A2:XFD4", "A6:XFD8"}) {
                 SCENE_TRY(s.select(rows));
                 if (auto failed = s.app().outline_group(true)) return std::unexpected(*failed);
             }
             const auto groups = s.app().outline_groups(true);
             // Zero-based first row 5 is sheet row 6, Апрель, so this finds the second quarter's
             // months. Collapsing them leaves their total in row 9 visible, while the first
             // quarter stays open for comparison.
             const auto inner =
                 std::ranges::find_if(groups, [](const auto& g) { return g.level == 2 && g.first == 5; });
             if (inner == groups.end()) return std::unexpected(std::string("нет группы"));
             if (auto failed = s.app().outline_set_collapsed(true, inner->first, inner->last,
                                                             inner->button.value_or(app::NONE), true))
                 return std::unexpected(*failed);
             SCENE_TRY(s.select("A5"));
             SCENE_TRY(s.frame());
             return s.named("Данные");
         }},
        {"f4-ranges",
         [](Script& s) -> Step {
             SCENE_TRY(s.new_book());
             SCENE_TRY(s.paste_text(
                 "Статья\tПлан, ₽\tФакт, ₽\nАренда\t150000\t150000\nСвязь\t12000\t13400"));
             auto& book = s.app().book;
             // Both ranges are added through the book before the dialog opens, so it has two
             // entries to list.
             if (auto added = book.add_protected_range(s.app().active_sheet, "Факт", "C2:C3", ""); !added)
                 return std::unexpected(added.error());
             if (auto added = book.add_protected_range(s.app().active_sheet, "План", "B2:B3", "план"); !added)
                 return std::unexpected(added.error());
             SCENE_TRY(s.select("B2:C3"));
             SCENE_TRY(s.frame());
             s.app().open_protect_ranges();
             return s.frame();
         }},
        {"f4-protect",
         [](Script& s) -> Step {
             SCENE_TRY(s.budget());
             SCENE_TRY(s.select("B5"));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.named({"Рецензирование", "Защитить лист"}));
             // The password is typed but not confirmed, so the picture shows the dialog and the
             // sheet is still unprotected.
             return s.type(SHEET_PASSWORD);
         }},
        {"f4-protected",
         [](Script& s) -> Step {
             SCENE_TRY(s.budget());
             // Protection comes after budget() has unlocked the amounts and filled the cells,
             // since a protected sheet would refuse such edits.
             if (auto failed = s.app().protect_sheet(SHEET_PASSWORD, 3)) return std::unexpected(*failed);
             // Typing over a locked heading shows the locked-cell card.
             SCENE_TRY(s.select("A1"));
             SCENE_TRY(s.frame());
             SCENE_TRY(s.type("1"));
             return s.frame();
         }},
        {"f4-shift-table",
         [](Script& s) -> Step {
             SCENE_TRY(s.new_book());
             SCENE_TRY(s.select("A1"));
             SCENE_TRY(
                 s.paste_text("Товар\tСумма\tМесяц\nБумага\t1200\tОктябрь\nКартриджи\t5400\tОктябрь\n"
                              "Папки\t800\tНоябрь\nРучки\t350\tНоябрь"));
             SCENE_TRY(s.select("A2"));
             // The table must exist before E2 is entered, because that formula refers to it as
             // Таблица1, the name expected for the first table of a new book. Its Сумма column
             // adds up to 1200 + 5400 + 800 + 350 = 7750.
             if (auto made = s.app().format_as_table("TableStyleMedium2"); !made)
                 return Step(std::unexpected(made.error()));
             SCENE_TRY(s.input("E1", "Итого"));
             SCENE_TRY(s.input("E2", "=СУММ(Таблица1[Сумма])"));
             SCENE_TRY(s.select("A3"));
             SCENE_TRY(s.frame());
             // Ctrl+Shift+= inside the table asks how the cells shift.
             SCENE_TRY(s.press('=', Mods{.shift = true, .ctrl = true}));
             return s.frame();
         }},
        {"honesty-open", [](Script& s) -> Step { return s.open_honesty_book(); }},
        {"honesty-save",
         [](Script& s) -> Step {
             SCENE_TRY(s.open_honesty_book());
             // Enter answers what opening the book put on screen; only then does the save command
             // reach the workbook.
             SCENE_TRY(s.press(key::ENTER));
             return s.command(U's');
         }},
        {"honesty-keep",
         [](Script& s) -> Step {
             SCENE_TRY(s.open_honesty_book());
             SCENE_TRY(s.press(key::ENTER));
             SCENE_TRY(s.command(U's'));
             // One Down from the state honesty-save ends in; honesty-replace goes one further.
             // Neither confirms the choice.
             return s.press(key::DOWN);
         }},
        {"honesty-replace",
         [](Script& s) -> Step {
             SCENE_TRY(s.open_honesty_book());
             SCENE_TRY(s.press(key::ENTER));
             SCENE_TRY(s.command(U's'));
             SCENE_TRY(s.press(key::DOWN));
             return s.press(key::DOWN);
         }},
        {"honesty-cut",
         [](Script& s) -> Step {
             SCENE_TRY(s.open_honesty_book());
             return s.honesty_cut();
         }},
        {"honesty-moved",
         [](Script& s) -> Step {
             SCENE_TRY(s.open_honesty_book());
             SCENE_TRY(s.honesty_cut());
             SCENE_TRY(s.select("A15"));
             SCENE_TRY(s.frame());
             // Headless records what the app puts on the clipboard, and the body hands that text
             // back as a paste, just as the system would after a cut. The block lands in A15:E19;
             // B11, selected next, lies outside both the old and the new place.
             s.h.paste(s.h.recorded().clipboard.value_or(""));
             return s.select("B11");
         }},
        {"f4-external",
         [](Script& s) -> Step {
             SCENE_TRY(s.open_honesty_book());
             SCENE_TRY(s.press(key::ENTER));
             return s.select("B13");
         }},
        {"bulk-paste", [](Script& s) -> Step { return s.bulk("bulk-paste"); }},
        {"bulk-fill", [](Script& s) -> Step { return s.bulk("bulk-fill"); }},
        {"csv-import", [](Script& s) -> Step { return s.bulk("csv-import"); }},
        {"bulk-history", [](Script& s) -> Step { return s.bulk("bulk-history"); }},
        {"history-budget", [](Script& s) -> Step { return s.bulk("history-budget"); }},
    };
    return rows;
}

}  // namespace

// The span views a static vector whose entries refer to string literals, so callers may keep it
// for the whole run. The order is that of table().
std::span<const std::string_view> names() {
    static const std::vector<std::string_view> list = [] {
        std::vector<std::string_view> out;
        for (const auto& row : table()) out.push_back(row.first);
        return out;
    }();
    return list;
}

std::expected<void, std::string> run(Headless& driver, const std::string& name, const Opts& opts) {
    // A name of impossible length ends like an unknown one: nothing is done and the result is
    // success. Callers that must tell a missing scene from a finished one have to check names()
    // first.
    if (name.size() < MIN_NAME || name.size() > MAX_NAME) return {};
    for (const auto& [scene, body] : table()) {
        if (scene != name) continue;
        Script script{driver, opts};
        // The script lives on this stack frame, so a body must not keep a reference to it. The
        // error returned is that of the first step that failed; the steps before it stay applied.
        return body(script);
    }
    return {};
}

}  // namespace tavrinel_vizaza::scenes
