// Packages read, converted into the engine and recalculated, against what
// independent programs computed and made of the same files.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "import_print.h"
#include "read_to_write.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-calc-xlsx/convert/workbook.h"
#include "tavrinel-calc-xlsx/sample/demo_book.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/functions/time/clock.h"
#include "tools.h"
#include "zone.h"

namespace book = tavrinel_calc::book;
namespace fs = std::filesystem;
using tavrinel_calc::value::Value;
using tavrinel_calc_xlsx::XlsxBook;

namespace TAVRINEL_FILE_LOCAL {

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    std::string s = sheet_test::read_file(path);
    return {s.begin(), s.end()};
}

XlsxBook read(const std::vector<std::uint8_t>& bytes) {
    auto parsed = tavrinel_calc_xlsx::read_xlsx(bytes);
    if (!parsed) throw std::runtime_error("does not read: " + parsed.error().message);
    return std::move(*parsed);
}

fs::path committed(const std::string& name) {
    return fs::path(TAVRINEL_TEST_DATA) / "books" / name;
}

// A fresh workbook made by make_open_books.py.
fs::path made(const std::string& name) {
    static const bool done = [] {
        return sheet_test::run("/usr/bin/python3 " + sheet_test::script("make_open_books.py") + " " +
                               sheet_test::quote(sheet_test::scratch().string()));
    }();
    if (!done) throw std::runtime_error("make_open_books.py failed: " + sheet_test::last_stderr());
    return sheet_test::scratch() / name;
}

std::size_t sheet_index(const book::Workbook& wb, const std::string& name) {
    for (std::size_t s = 0; s < wb.sheets.size(); ++s)
        if (wb.sheets[s].name == name) return s;
    throw std::runtime_error("no sheet " + name);
}

std::string shown(const Value& v) {
    if (v.is_number()) return "n " + std::to_string(v.number());
    if (v.is_text()) return "s " + std::string(v.text_view());
    if (v.is_bool()) return v.boolean() ? "b TRUE" : "b FALSE";
    if (v.is_error()) return "e " + std::string(tavrinel_calc::value::error_text(v.error()));
    if (v.is_array()) return "array";
    return "empty";
}

// Every formula of the re-saves, recalculated by the engine, equals what
// LibreOffice Calc and Gnumeric stored: texts, logicals and errors exactly,
// numbers to a relative 1e-9. The engine takes every formula of these files.
// So it does computing in turn on one thread and on the worker pool, every
// dependency level handed to the pool.
TEST(OpenBook, RecalculatedValuesAgreeWithCalc) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "python3-openpyxl");
    struct Threads {
        const char* name;
        std::uint32_t threads;
        std::uint32_t from;
    };
    for (const Threads& mode : {Threads{"in turn", 1, book::DEFAULT_PARALLEL_FROM}, Threads{"pooled", 0, 1}})
        for (const char* name :
             {"lo-open-openpyxl.xlsx", "lo-open-1904.xlsx", "lo-open-writer.xlsx", "gnumeric-open-openpyxl.xlsx",
              "gnumeric-open-1904.xlsx", "gnumeric-open-writer.xlsx", "lo-legacy-openpyxl.xlsx"}) {
            SCOPED_TRACE(std::string(name) + " " + mode.name);
            auto converted = tavrinel_calc_xlsx::to_workbook_diagnosed(read(file_bytes(committed(name))));
            EXPECT_TRUE(converted.report.empty()) << converted.report.display();
            book::Workbook& wb = converted.workbook;
            wb.recalc_threads = mode.threads;
            wb.parallel_from = mode.from;
            wb.mark_all_dirty();
            wb.recalc();
            auto dump = sheet_test::scratch() / (std::string(name) + ".txt");
            ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::script("cached_values.py") + " " +
                                        sheet_test::quote(committed(name).string()) + " > " +
                                        sheet_test::quote(dump.string())))
                << sheet_test::last_stderr();
            std::istringstream lines(sheet_test::read_file(dump));
            std::size_t compared = 0;
            for (std::string line; std::getline(lines, line);) {
                std::istringstream fields(line);
                std::string sheet, ref, kind, text;
                std::getline(fields, sheet, '\t');
                std::getline(fields, ref, '\t');
                std::getline(fields, kind, '\t');
                std::getline(fields, text);
                // Gnumeric reads no structured references: it keeps such a
                // formula as the text #"..." (Расчёт!D55:D57 and Таблица!B5 of
                // the two openpyxl books), so those cells have no value of its
                // own to compare.
                if (kind == "s" && text.starts_with("#\"")) continue;
                auto cell = tavrinel_calc::ast::parse_cell(ref);
                ASSERT_TRUE(cell) << ref;
                Value v = wb.value(sheet_index(wb, sheet), cell->row.index, cell->col.index);
                ++compared;
                if (kind == "n") {
                    double want = std::stod(text);
                    ASSERT_TRUE(v.is_number()) << sheet << "!" << ref << " " << shown(v) << " want " << text;
                    EXPECT_LE(std::abs(v.number() - want), 1e-9 * std::max(1.0, std::abs(want)))
                        << sheet << "!" << ref << " " << v.number() << " want " << text;
                } else {
                    EXPECT_EQ(shown(v), kind + " " + text) << sheet << "!" << ref;
                }
            }
            EXPECT_GT(compared, 5u);
        }
}

// The same formulas as openpyxl wrote them, with no cached values: the
// workbook structure (names, the table, the 1904 dates) comes through.
TEST(OpenBook, DatesFollowTheBooksSystem) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "python3-openpyxl");
    auto plain = tavrinel_calc_xlsx::to_workbook_diagnosed(read(file_bytes(made("open-openpyxl.xlsx"))));
    auto mac = tavrinel_calc_xlsx::to_workbook_diagnosed(read(file_bytes(made("open-1904.xlsx"))));
    ASSERT_TRUE(plain.report.empty() && mac.report.empty());
    plain.workbook.recalc();
    mac.workbook.recalc();
    EXPECT_EQ(mac.workbook.date_system, tavrinel_calc::date::DateSystem::Date1904);
    // D34 holds DATE(2024,3,15).
    EXPECT_EQ(shown(plain.workbook.value(0, 33, 3)), shown(Value(45366.0)));
    EXPECT_EQ(shown(mac.workbook.value(0, 33, 3)), shown(Value(45366.0 - 1462)));
    EXPECT_EQ(shown(plain.workbook.value(0, 53, 3)), shown(Value(6.0)));   // A2*Rate
    EXPECT_EQ(shown(plain.workbook.value(0, 54, 3)), shown(Value(27.5)));  // SUM(Sales[Amount])
}

// The array formulas of XlsxWriter: marked with their size, their covered
// cells neither valued nor formulas; the dynamic one stored unwrapped.
TEST(OpenBook, ArrayFormulasFromAnotherWriter) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("xlsxwriter"), "python3-xlsxwriter");
    auto c = tavrinel_calc_xlsx::to_workbook_diagnosed(read(file_bytes(made("open-writer.xlsx"))));
    ASSERT_TRUE(c.report.empty()) << c.report.display();
    book::Workbook& wb = c.workbook;
    struct Case {
        std::uint32_t row, col;
        std::optional<book::Extent> array;
    } anchors[] = {{0, 0, book::Extent{3, 1}}, {0, 2, book::Extent{1, 1}}, {1, 5, book::Extent{2, 2}}};
    for (const auto& a : anchors) {
        const book::Formula* f = wb.formula_at(0, a.row, a.col);
        ASSERT_TRUE(f) << a.row << "," << a.col;
        EXPECT_EQ(f->array, a.array) << a.row << "," << a.col;
    }
    for (auto [r, col] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 0}, {2, 0}, {1, 6}, {2, 5}, {2, 6}})
        EXPECT_EQ(wb.sheets[0].cells.find(r, col), nullptr) << r << "," << col;
    // D1 is dynamic: unwrapped, so it spills; E2 (a range alone) is not.
    EXPECT_FALSE(wb.formula_at(0, 0, 3)->tree(0, 3)->is<tavrinel_calc::ast::Expr::Implicit>());
    EXPECT_TRUE(wb.formula_at(0, 1, 4)->tree(1, 4)->is<tavrinel_calc::ast::Expr::Implicit>());
    wb.recalc();
    EXPECT_EQ(wb.value(0, 2, 3), Value(103.0));
    EXPECT_EQ(wb.value(0, 2, 0), Value(6.0));
    EXPECT_EQ(wb.value(0, 1, 4), Value(2.0));
}

// Rows a filter takes out are told from rows hidden by hand: openpyxl's
// value lists, date groups, custom criteria, top items and averages, and
// XlsxWriter's filter_column_list and filter_column with the rows its
// script hides.
TEST(OpenBook, FilterHiddenRowsFromTwoWriters) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("xlsxwriter"), "python3-openpyxl, python3-xlsxwriter");
    struct Case {
        const char* file;
        const char* sheet;
        std::set<std::uint32_t> hidden, filtered;
    } cases[] = {
        // Row 4 (0-based 3) passes the value list and the date group but is
        // hidden by hand.
        {"filters-openpyxl.xlsx", "Списки", {2, 3, 4, 5}, {2, 4, 5}},
        {"filters-openpyxl.xlsx", "Условия", {1, 4, 5}, {1, 4, 5}},
        {"filters-openpyxl.xlsx", "Лучшие", {1, 2, 3, 5}, {1, 3, 5}},
        {"filters-openpyxl.xlsx", "Среднее", {1, 2, 3, 4}, {1, 2, 3}},
        {"filters-openpyxl.xlsx", "Цвета", {2, 3, 4}, {2, 4}},
        // With today fixed at 2024-01-15.
        {"filters-openpyxl.xlsx", "Период", {1, 2, 4}, {1, 4}},
        // Row 8 lies below the filter: hidden, never filter-hidden.
        {"open-writer.xlsx", "Фильтр", {1, 3, 5, 7}, {1, 3, 5}},
    };
    sheet_test::Zone zone("UTC0");
    static const tavrinel_calc::functions::time::Instant jan_15{1'705'320'000, 0};  // 2024-01-15 12:00
    auto previous = tavrinel_calc::functions::time::set_clock([] { return jan_15; });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.sheet);
        auto converted = tavrinel_calc_xlsx::to_workbook_diagnosed(read(file_bytes(made(c.file))));
        const book::Sheet& sheet = converted.workbook.sheets[sheet_index(converted.workbook, c.sheet)];
        EXPECT_EQ(sheet.hidden_rows, c.hidden);
        EXPECT_EQ(sheet.filtered_rows, c.filtered);
    }
    tavrinel_calc::functions::time::set_clock(previous);
}

TEST(OpenBook, ReportOfABookWithFormulasTheEngineDoesNotTake) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("zipfile"), "python3");
    auto path = sheet_test::scratch() / "bad.xlsx";
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::script("bad_formulas.py") + " " +
                                sheet_test::quote(path.string())))
        << sheet_test::last_stderr();
    XlsxBook parsed = read(file_bytes(path));
    auto converted = tavrinel_calc_xlsx::to_workbook_diagnosed(parsed);
    std::string cut = "1+";
    for (int i = 1; i < 50; ++i) cut += "1+";
    const std::string expected =
        "Не удалось открыть книгу без потери формул. Найдено проблем: 12. Исходный файл не изменён.\n"
        "имя Far: =1 — область имени вне книги / name scope outside workbook\n"
        "имя Nums: =1,2 — запятая объединяет ссылки, а здесь значения; десятичный разделитель XLSX — точка\n"
        "имя 'Q1'!Name: =SUM( — ожидалось значение / expected a value (позиция 1)\n"
        "'O''Neil'!B3: =SUM( — ожидалось значение / expected a value (позиция 1)\n"
        "'O''Neil'!C3: =SUM((1,2)) — запятая объединяет ссылки, а здесь значения; десятичный разделитель XLSX "
        "— точка\n"
        "'O''Neil'!D3: =A1,B1 — лишние символы / unexpected trailing input (позиция 2)\n"
        "'O''Neil'!E3: =" +
        cut + "… — " + converted.report.issues[6].message +
        "\n"
        "'O''Neil'!F3: =1+ + — " +
        converted.report.issues[7].message +
        "\n"
        "Ещё проблем: 4.\n"
        "Проверьте формулы перед созданием отдельной копии. Возможен неподдержанный синтаксис. Замена запятой на "
        "точку не применяется без просмотра и подтверждения.";
    EXPECT_EQ(converted.report.display(), expected);
    // The union of values is stored; the rest keep their cached values.
    EXPECT_TRUE(converted.workbook.formula_at(0, 2, 2));
    EXPECT_EQ(converted.workbook.value(0, 2, 1), Value(1.0));
    EXPECT_FALSE(converted.workbook.formula_at(0, 2, 1));
    // The union of references is a name like any other.
    EXPECT_EQ(converted.workbook.names.size(), 1u);

    auto checked = tavrinel_calc_xlsx::import::to_workbook_checked(parsed);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), converted.report);
}

// The demonstration workbook read back: its flavour, the parts kept for
// writing back, and the values after one recalculation.
TEST(OpenBook, TheDemonstrationWorkbook) {
    XlsxBook parsed = read(tavrinel_calc_xlsx::sample::demo_macro_book());
    EXPECT_EQ(parsed.passthrough.flavor, tavrinel_calc_xlsx::compat::Flavor::MacroWorkbook);
    ASSERT_EQ(parsed.sheets.size(), 2u);
    EXPECT_EQ(parsed.sheets[0].name, "Отчёт");
    EXPECT_EQ(parsed.sheets[1].name, "Графики");
    ASSERT_TRUE(parsed.passthrough.vba_project);
    EXPECT_EQ(parsed.passthrough.vba_project->parts.front().name, "xl/vbaProject.bin");
    ASSERT_TRUE(parsed.passthrough.external_links);
    ASSERT_TRUE(parsed.sheets[1].layout.drawing);
    std::set<std::string> drawing;
    for (const auto& p : parsed.sheets[1].layout.drawing->parts) drawing.insert(p.name);
    EXPECT_TRUE(drawing.contains("xl/drawings/drawing1.xml"));
    EXPECT_TRUE(drawing.contains("xl/charts/chart1.xml"));
    EXPECT_FALSE(parsed.sheets[0].layout.drawing);
    ASSERT_TRUE(parsed.sheets[0].layout.raw.printer_settings);
    EXPECT_EQ(parsed.passthrough.code_name, "ЭтаКнига");

    auto converted = tavrinel_calc_xlsx::to_workbook_diagnosed(parsed);
    EXPECT_TRUE(converted.report.empty()) << converted.report.display();
    converted.workbook.recalc();
    EXPECT_EQ(converted.workbook.value(0, 5, 4), Value(130200.0));  // E6
    EXPECT_EQ(converted.workbook.value(0, 10, 4), Value(30300.0));  // E11
    EXPECT_EQ(converted.workbook.value(0, 12, 1), Value(100.0));    // B13, the external book's cached value
    EXPECT_EQ(converted.workbook.value(1, 4, 1), Value(130200.0));  // Графики!B5
    auto formats = tavrinel_calc_xlsx::cell_formats(parsed);
    EXPECT_EQ(formats, (tavrinel_calc_xlsx::FormatMap{{{0, 1, 1}, "[$-419]DD MMMM YYYY"}}));
}

// The per-cell maps say of every cell what openpyxl says of it: its number
// format ("General" in any case counting as none), its bold, italic,
// strike, wrap and underline flags, horizontal alignment and solid fill.
TEST(OpenBook, CellMapsAgreeWithOpenpyxl) {
    static constexpr std::string_view HALIGNS[] = {"general", "left",    "center",           "right",
                                                   "fill",    "justify", "centerContinuous", "distributed"};
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "python3-openpyxl");
    for (const char* name : {"lo-openpyxl.xlsx", "lo-hand.xlsx", "lo-open-openpyxl.xlsx", "lo-filters-openpyxl.xlsx"}) {
        SCOPED_TRACE(name);
        XlsxBook parsed = read(file_bytes(committed(name)));
        auto formats = tavrinel_calc_xlsx::cell_formats(parsed);
        auto styles = tavrinel_calc_xlsx::cell_style_map(parsed);
        auto dump = sheet_test::scratch() / (std::string(name) + ".looks");
        ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::script("cell_looks.py") + " " +
                                    sheet_test::quote(committed(name).string()) + " > " +
                                    sheet_test::quote(dump.string())))
            << sheet_test::last_stderr();
        std::map<std::string, std::size_t> sheets;
        for (std::size_t s = 0; s < parsed.sheets.size(); ++s) sheets[parsed.sheets[s].name] = s;
        std::istringstream lines(sheet_test::read_file(dump));
        std::size_t formatted = 0, styled = 0;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string sheet, ref, code, bold, italic, strike, wrap, underline, halign, fill;
            for (std::string* f : {&sheet, &ref, &code, &bold, &italic, &strike, &wrap, &underline, &halign, &fill})
                std::getline(fields, *f, '\t');
            auto cell = tavrinel_calc::ast::parse_cell(ref);
            ASSERT_TRUE(cell) << ref;
            tavrinel_calc_xlsx::CellKey key{sheets.at(sheet), cell->row.index, cell->col.index};
            auto f = formats.find(key);
            bool general = tavrinel_base::ascii::equal_fold(code, "General");
            EXPECT_EQ(f == formats.end() ? std::string("General") : f->second, general ? "General" : code)
                << sheet << "!" << ref;
            formatted += f != formats.end();
            auto s = styles.find(key);
            tavrinel_calc_xlsx::style::CellStyle look =
                s == styles.end() ? tavrinel_calc_xlsx::style::CellStyle{} : s->second;
            styled += s != styles.end();
            EXPECT_EQ(look.bold, bold == "1") << sheet << "!" << ref;
            EXPECT_EQ(look.italic, italic == "1") << sheet << "!" << ref;
            EXPECT_EQ(look.strike, strike == "1") << sheet << "!" << ref;
            EXPECT_EQ(look.wrap, wrap == "1") << sheet << "!" << ref;
            EXPECT_EQ(look.underline != tavrinel_calc_xlsx::style::Underline::None, underline == "1")
                << sheet << "!" << ref;
            EXPECT_EQ(HALIGNS[std::size_t(look.halign)], halign) << sheet << "!" << ref;
            if (fill != "?") {
                char hex[8] = "-";
                if (look.fill) std::snprintf(hex, sizeof hex, "%06X", *look.fill);
                EXPECT_EQ(hex, fill) << sheet << "!" << ref;
            }
        }
        EXPECT_EQ(formatted, formats.size());
        EXPECT_EQ(styled, styles.size());
    }
}

// Underline kinds, texts with returns and white space, and a sheet name of
// another script unquoted in a name, as openpyxl wrote them: openpyxl reads
// our save of the book as the input, the formulas with their texts cached.
// openpyxl writes a return as "&#13;" and decodes no "_x000D_", so the
// returns we write in the saving program's escape read back escaped there;
// the formulas' cached texts hold them as "&#13;" (read as returns).
TEST(OpenBook, TextsUnderlinesAndNamesReadBackByOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "python3-openpyxl");
    const fs::path dir = sheet_test::scratch() / "peer-texts";
    fs::create_directories(dir);
    const std::string script = "/usr/bin/python3 " + sheet_test::script("peer_texts.py");
    ASSERT_TRUE(sheet_test::run(script + " --make " + sheet_test::quote(dir.string()))) << sheet_test::last_stderr();
    XlsxBook book = read(file_bytes(dir / "texts-openpyxl.xlsx"));
    book::Workbook wb;
    tavrinel_calc_xlsx::write::XlsxExtras x;
    read_to_write::make(book, wb, x);
    auto bytes = tavrinel_calc_xlsx::write::write_xlsx_with(wb, x);
    sheet_test::write_file(dir / "ours.xlsx", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(sheet_test::run(script + " --describe " + sheet_test::quote((dir / "ours.xlsx").string()) + " > " +
                                sheet_test::quote((dir / "ours.txt").string())))
        << sheet_test::last_stderr();
    EXPECT_EQ(sheet_test::read_file(dir / "ours.txt"),
              "['Sheet・1']\n"
              "A1 1 'single'\nB1 'a_x000D_\\nb' None\nC1 'a\\r\\nb' None\n"
              "A2 2 'double'\nB2 ' lead' None\nC2 ' lead' None\n"
              "A3 3 'singleAccounting'\nB3 'trail ' None\nC3 'trail ' None\n"
              "A4 4 'doubleAccounting'\nB4 '_x000D_' None\nC4 '\\r' None\n"
              "B5 'tab\\t' None\nC5 'tab\\t' None\n"
              "Rng 'Sheet・1!$A$1:$A$4'\n");
}

std::vector<std::string> sheet_names(const XlsxBook& b) {
    std::vector<std::string> out;
    for (const auto& s : b.sheets) out.push_back(s.name);
    return out;
}

// Each cell's place with its formula text, or its value where it has none.
std::vector<std::string> cell_lines(const tavrinel_calc_xlsx::SheetData& sheet) {
    std::vector<std::string> out;
    for (const auto& c : sheet.cells)
        out.push_back(std::to_string(c.row) + ":" + std::to_string(c.col) + " " +
                      (c.formula ? "= " + c.formula->first : shown(c.value)));
    return out;
}

// A chartsheet between two worksheets stays a chartsheet in its place, its
// chart kept, and the worksheets around it keep their cells.
TEST(OpenBook, ChartsheetKeptInPlace) {
    XlsxBook book = read(file_bytes(committed("chartsheet-openpyxl.xlsx")));
    ASSERT_EQ(sheet_names(book), (std::vector<std::string>{"Data", "Chart", "After"}));
    const auto& chart = book.sheets[1].layout.chartsheet;
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->name, "xl/chartsheets/sheet1.xml");
    std::set<std::string> kept;
    for (const auto& p : chart->parts) kept.insert(p.name);
    EXPECT_TRUE(kept.contains("xl/charts/chart1.xml"));
    EXPECT_TRUE(kept.contains("xl/drawings/drawing1.xml"));
    EXPECT_TRUE(book.sheets[1].cells.empty());
    EXPECT_FALSE(book.sheets[0].layout.chartsheet);
    EXPECT_FALSE(book.sheets[2].layout.chartsheet);
    for (const auto& n : book.notices) EXPECT_NE(n.code, "chartsheets") << n.code;

    book::Workbook wb;
    tavrinel_calc_xlsx::write::XlsxExtras x;
    read_to_write::make(book, wb, x);
    // The engine holds an empty sheet in the chartsheet's place, so the
    // numbering of the others stays as read.
    ASSERT_EQ(wb.sheets.size(), 3u);
    EXPECT_EQ(wb.sheets[1].name, "Chart");
    EXPECT_EQ(sheet_index(wb, "After"), 2u);
    auto bytes = tavrinel_calc_xlsx::write::write_xlsx_with(wb, x);

    XlsxBook again = read(bytes);
    ASSERT_EQ(sheet_names(again), sheet_names(book));
    ASSERT_TRUE(again.sheets[1].layout.chartsheet);
    EXPECT_EQ(*again.sheets[1].layout.chartsheet, *chart);
    EXPECT_EQ(cell_lines(again.sheets[0]), cell_lines(book.sheets[0]));
    EXPECT_EQ(cell_lines(again.sheets[2]), cell_lines(book.sheets[2]));
    EXPECT_EQ(cell_lines(book.sheets[2]), (std::vector<std::string>{"0:0 s tail", "1:1 n 2.500000"}));
    for (const auto& n : again.notices) EXPECT_NE(n.code, "chartsheets") << n.code;

    // Saved twice, the same package.
    book::Workbook wb2;
    tavrinel_calc_xlsx::write::XlsxExtras x2;
    read_to_write::make(again, wb2, x2);
    EXPECT_EQ(tavrinel_calc_xlsx::write::write_xlsx_with(wb2, x2), bytes);

    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "python3-openpyxl");
    const fs::path dir = sheet_test::scratch() / "chartsheet";
    fs::create_directories(dir);
    sheet_test::write_file(dir / "ours.xlsx", std::string(bytes.begin(), bytes.end()));
    const std::string script = "/usr/bin/python3 " + sheet_test::script("chart_sheets.py");
    ASSERT_TRUE(sheet_test::run(script + " --describe " + sheet_test::quote((dir / "ours.xlsx").string()) + " > " +
                                sheet_test::quote((dir / "ours.txt").string())))
        << sheet_test::last_stderr();
    EXPECT_EQ(sheet_test::read_file(dir / "ours.txt"),
              "'Data' Worksheet 0\n'Chart' Chartsheet 1\n'After' Worksheet 0\n"
              "Data A1 'a'\nData B1 3\nData C1 '=SUM(B1:B3)'\nData A2 'b'\nData B2 5\nData A3 'c'\nData B3 8\n"
              "After A1 'tail'\nAfter B2 2.5\n");
}

}  // namespace TAVRINEL_FILE_LOCAL
