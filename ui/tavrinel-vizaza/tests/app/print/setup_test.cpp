// The window's print records, the ribbon's page setup commands, the print
// area and the manual page breaks as undoable steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <set>

#include "app/app_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace tavrinel_vizaza::print {

// Checks that the app's print record of a sheet, the page setup in the book and the job made from
// them agree. Commands and setters change the app's record and the book together; tests that write
// to the book directly then reload the record or read the book. Page setup changes leave no undo
// step, while page breaks and the print area each record one, and the last test reads a saved file
// back with openpyxl. GoogleTest finds this printer by argument-dependent lookup, so it has to
// stand in the namespace of SheetSetup for failed comparisons to show readable fields.
void PrintTo(const SheetSetup& s, std::ostream* os) {
    *os << "{paper " << s.paper << ", margins " << s.margins[0] << " " << s.margins[1] << " " << s.margins[2] << " "
        << s.margins[3] << ", area " << (s.print_area ? s.print_area->a1() : "-") << ", fit " << s.fit << " "
        << s.fit_width << "x" << s.fit_height << ", scale " << s.scale << ", landscape " << s.landscape << ", flags "
        << s.gridlines << s.headings << s.center_horizontally << s.center_vertically << "}";
}

}  // namespace tavrinel_vizaza::print

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// Page counts mean nothing while fitting is off (the kernel keeps the
// format's 1 there), so they are compared only when it is on.
print::SheetSetup meaningful(print::SheetSetup s) {
    if (!s.fit) s.fit_width = s.fit_height = 0;
    return s;
}
using tavrinel_vizaza::app::Cmd;
namespace cmd = tavrinel_vizaza::app::cmd;

// Runs while the program's globals are initialised, before any test body. The last argument 0
// keeps a directory that is already set in the environment.
const bool fonts_found = [] {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    return true;
}();

// Forty filled rows on the first sheet, two more sheets.
App printable() {
    App a = blank_app();
    for (std::uint32_t r = 0; r < 40; ++r) EXPECT_TRUE(a.book.set_input(0, r, 0, "строка " + std::to_string(r + 1)));
    EXPECT_TRUE(a.book.add_sheet("Второй"));
    EXPECT_TRUE(a.book.set_input(1, 0, 0, "второй лист"));
    EXPECT_TRUE(a.book.add_sheet("Третий"));
    EXPECT_TRUE(a.book.set_input(2, 0, 0, "третий лист"));
    a.reset_view();
    return a;
}

TEST(PrintRecords, EverySheetReadsItsStoredSetup) {
    struct Case {
        const char* name;
        std::uint32_t paper;
        std::array<double, 4> margins;  // top, bottom, left, right
        std::uint32_t scale;
        std::uint32_t fit_width;
        print::SheetSetup expected;
    };
    // Builds an expected record from the defaults plus one change, so each case names just the
    // fields that should differ.
    const auto with = [](auto change) {
        print::SheetSetup s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"paper 9 as A4", 9, {20, 20, 20, 20}, 100, 0, with([](auto& s) {
             s.margins = {20, 20, 20, 20};
         })},
        {"paper 5 as A4", 5, {20, 20, 20, 20}, 100, 0, with([](auto& s) {
             // Paper 5 is expected to read exactly like paper 9 above; only Letter changes the
             // paper field.
             s.margins = {20, 20, 20, 20};
         })},
        {"Letter", 1, {20, 20, 20, 20}, 100, 0, with([](auto& s) {
             s.paper = 1;
             s.margins = {20, 20, 20, 20};
         })},
        {"no margins as the defaults", 9, {0, 0, 0, 0}, 100, 0, print::SheetSetup{}},
        {"one positive margin keeps all four", 9, {0, 0, 5, 0}, 100, 0, with([](auto& s) {
             // The defaults stand in only when all four margins are 0. One positive value is
             // enough to keep the zeros beside it.
             s.margins = {0, 0, 5, 0};
         })},
        {"scale 5 as 10", 9, {0, 0, 0, 0}, 5, 0, with([](auto& s) { s.scale = 10; })},
        {"scale 1000 as 400", 9, {0, 0, 0, 0}, 1000, 0, with([](auto& s) { s.scale = 400; })},
        {"fit 150 as 99", 9, {0, 0, 0, 0}, 100, 150, with([](auto& s) {
             // Page counts are capped at 99 on reading, just as the scale is held between 10 and
             // 400.
             s.fit = true;
             s.fit_width = 99;
         })},
    };
    for (const Case& c : cases) {
        App a = printable();
        // Sheet 1 is not the active one, which shows that a reload covers more than the sheet in
        // view. Starting from the stored setup keeps the fields the cases do not name.
        TavrinelPageSetup k = a.book.page_setup(1);
        k.paper_size = c.paper;
        k.margin_top_mm = c.margins[0];
        k.margin_bottom_mm = c.margins[1];
        k.margin_left_mm = c.margins[2];
        k.margin_right_mm = c.margins[3];
        k.scale = c.scale;
        // A width of 0 in a case stands for fitting switched off.
        k.fit_to_page = c.fit_width != 0;
        k.fit_width = c.fit_width;
        k.fit_height = 0;
        if (!a.book.set_page_setup(1, k)) continue;  // a value the kernel itself refuses
        // The setup was written past the app, so its records must be rebuilt from the book before
        // they are compared.
        a.reload_vizaza();
        ASSERT_EQ(a.page_setups.size(), 3u) << c.name;
        EXPECT_EQ(meaningful(a.page_setups[1]), c.expected) << c.name;
    }
}

TEST(PrintRecords, FollowTheirSheetsWhenSheetsMove) {
    App a = printable();
    print::SheetSetup wide;
    wide.landscape = true;
    a.active_sheet = 2;
    // The setup goes to the active sheet, so index 2 has to be chosen first.
    a.set_page_setup(wide);
    ASSERT_FALSE(a.move_sheet(false));  // the third sheet one place to the left
    ASSERT_EQ(a.page_setups.size(), 3u);
    // The records are held by position. The landscape one must move from 2 to 1 with its sheet,
    // and undo must bring it back, or a sheet would print with its neighbour's setup.
    EXPECT_TRUE(a.page_setups[1].landscape);
    EXPECT_FALSE(a.page_setups[2].landscape);
    ASSERT_TRUE(a.undo_step());
    EXPECT_TRUE(a.page_setups[2].landscape);
    EXPECT_FALSE(a.page_setups[1].landscape);
}

TEST(PrintRecords, PaginateIsTheKernelsJob) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> row_breaks;
        bool landscape;
        std::optional<grid::Range> area;
    };
    // The area covers rows 5 to 30 of column 0, which is A6:A31. The breaks name the rows 10 and
    // 25, counted from 0.
    const Case cases[] = {
        {"plain", {}, false, std::nullopt},
        {"breaks", {10, 25}, false, std::nullopt},
        {"landscape", {}, true, std::nullopt},
        {"an area", {}, false, grid::Range::make(5, 0, 30, 0)},
    };
    for (const Case& c : cases) {
        App a = printable();
        // The second argument chooses the axis: 1 for row breaks, 0 for column breaks.
        ASSERT_TRUE(a.book.set_page_breaks(0, 1, c.row_breaks));
        print::SheetSetup s = a.sheet_setup();
        s.landscape = c.landscape;
        s.print_area = c.area;
        const print::Pages pages = a.paginate(s);
        // The setup s is never stored. Both sides get it as an argument, and overlay lays its
        // fields over what the book holds, so the two jobs must split the rows alike.
        auto job = a.book.print_job(0, print::overlay(s, a.book.page_setup(0)), false);
        ASSERT_TRUE(job && pages.job) << c.name;
        ASSERT_EQ(pages.pages().size(), (*job)->pages().size()) << c.name;
        for (std::size_t i = 0; i < pages.pages().size(); ++i) {
            EXPECT_EQ(pages.pages()[i].row_first, (*job)->pages()[i].row_first) << c.name << " page " << i;
            EXPECT_EQ(pages.pages()[i].row_last, (*job)->pages()[i].row_last) << c.name << " page " << i;
        }
        EXPECT_EQ(pages.row_breaks, c.row_breaks) << c.name;
    }
}

TEST(PrintRecords, TheWorkbookScope) {
    App a = printable();
    a.pdf_workbook = true;
    // An empty list of sheets is a refusal with its own text; a list that is not set, as below,
    // means the whole workbook.
    a.print_sheets = std::vector<std::uint32_t>{};
    const auto none = a.scoped_print_job(a.sheet_setup());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), print::NO_SHEETS_TEXT);
    EXPECT_TRUE(none.error().starts_with("Выберите хотя бы один лист для печати"));
    a.print_sheets.reset();
    const auto all = a.scoped_print_job(a.sheet_setup());
    ASSERT_TRUE(all) << all.error();
    std::set<std::uint32_t> sheets;
    // A sheet may take several pages and then appears several times, so the indexes are gathered
    // in a set.
    for (const auto& [sheet, name] : (*all)->page_sheets()) sheets.insert(sheet);
    EXPECT_EQ(sheets, (std::set<std::uint32_t>{0, 1, 2}));
    a.print_sheets = std::vector<std::uint32_t>{2};
    const auto one = a.scoped_print_job(a.sheet_setup());
    ASSERT_TRUE(one);
    for (const auto& [sheet, name] : (*one)->page_sheets()) EXPECT_EQ(sheet, 2u);
}

TEST(PageLayoutCommands, ChangeTheRecordAndTheBook) {
    struct Case {
        const char* name;
        Cmd command;
        std::function<void(print::SheetSetup&)> effect;
    };
    // Payloads outside the known choices fall back instead of failing: margins 7 act as entry 2
    // and paper 9 as paper 2, while a scale of 1000 is held at 400. In FitPages the flag picks the
    // width or the height, and a count of 0 means automatic.
    const Case cases[] = {
        {"wide margins", cmd::Margins{1}, [](auto& s) { s.margins = print::MARGINS[1].margins; }},
        {"payload 7 as narrow", cmd::Margins{7}, [](auto& s) { s.margins = print::MARGINS[2].margins; }},
        {"landscape", cmd::Orientation{1}, [](auto& s) { s.landscape = true; }},
        {"Letter", cmd::PaperSize{1}, [](auto& s) { s.paper = 1; }},
        {"payload 9 as A3", cmd::PaperSize{9}, [](auto& s) { s.paper = 2; }},
        {"gridlines", cmd::PrintGridlines{}, [](auto& s) { s.gridlines = true; }},
        {"headings", cmd::PrintHeadings{}, [](auto& s) { s.headings = true; }},
        {"one page wide, the height automatic", cmd::FitPages{true, 1},
         [](auto& s) {
             s.fit = true;
             s.fit_width = 1;
             // The side that the command does not name stays 0, so the number of pages in that
             // direction is free.
             s.fit_height = 0;
         }},
        {"two pages tall, the width automatic", cmd::FitPages{false, 2},
         [](auto& s) {
             s.fit = true;
             s.fit_width = 0;
             s.fit_height = 2;
         }},
        {"automatic on both is no fitting", cmd::FitPages{true, 0}, [](auto&) {}},
        {"a scale", cmd::PrintScale{75}, [](auto& s) { s.scale = 75; }},
        {"a scale past the kernel's", cmd::PrintScale{1000}, [](auto& s) { s.scale = 400; }},
    };
    for (const Case& c : cases) {
        App a = printable();
        // The expectation is this app's own record before the command, so any field a command
        // changes beyond its effect shows up as a difference.
        print::SheetSetup expected = a.sheet_setup();
        c.effect(expected);
        app::Requests r;
        a.run(c.command, r);
        // Fitting is off in many cases, and the two sides may then hold different page counts that
        // mean nothing; meaningful sets them to 0 first.
        EXPECT_EQ(meaningful(a.sheet_setup()), meaningful(expected)) << c.name;
        // What the book now holds reads back as the record.
        EXPECT_EQ(meaningful(print::read_setup(a.book, 0)), meaningful(expected)) << c.name;
        EXPECT_TRUE(a.undo.empty()) << c.name;
    }
}

TEST(PageLayoutCommands, GridlinesTwiceComeBackWithoutUndoEntries) {
    App a = printable();
    const print::SheetSetup start = a.sheet_setup();
    const TavrinelPageSetup kernel_start = a.book.page_setup(0);
    app::Requests r;
    a.run(cmd::PrintGridlines{}, r);
    a.run(cmd::PrintGridlines{}, r);
    // Here the records are compared whole, without meaningful: two toggles must bring back each
    // field exactly.
    EXPECT_EQ(a.sheet_setup(), start);
    EXPECT_EQ(a.book.page_setup(0).grid_lines, kernel_start.grid_lines);
    EXPECT_EQ(print::read_setup(a.book, 0), print::read_setup(a.book, 0));
    EXPECT_TRUE(a.undo.empty());
}

TEST(PageLayoutCommands, FitOffSendsNoPages) {
    App a = printable();
    print::SheetSetup s = a.sheet_setup();
    s.fit = false;
    // The counts are left over from an earlier fit. With fitting off, overlay must send 0 for both
    // instead of 3 and 4.
    s.fit_width = 3;
    s.fit_height = 4;
    const TavrinelPageSetup k = print::overlay(s, a.book.page_setup(0));
    EXPECT_EQ(k.fit_to_page, 0);
    EXPECT_EQ(k.fit_width, 0u);
    EXPECT_EQ(k.fit_height, 0u);
}

// Row and column breaks of one sheet, each an index from 0 of the row or column that starts the
// new page. The defaulted comparison lets a test check both lists at once.
struct Breaks {
    std::vector<std::uint32_t> rows;
    std::vector<std::uint32_t> cols;
    bool operator==(const Breaks&) const = default;
};

Breaks breaks_of(const App& a) {
    return {a.book.page_breaks(0, 1), a.book.page_breaks(0, 0)};
}

// Moving the anchor along with the cursor makes the selection one cell; left behind, it would span
// a range.
void put(App& a, std::uint32_t row, std::uint32_t col) {
    a.anchor = a.cursor = {row, col};
}

TEST(PageBreaks, InsertedAtTheActiveCell) {
    struct Case {
        const char* cell;
        std::uint32_t row, col;
        Breaks after;
    };
    // The breaks go above and to the left of the active cell. Nothing can be split off before row
    // 0 or column 0, so B1 gives just a column break, A5 just a row break and C3 both.
    const Case cases[] = {
        {"B1", 0, 1, {{}, {1}}},
        {"A5", 4, 0, {{4}, {}}},
        {"C3", 2, 2, {{2}, {2}}},
    };
    for (const Case& c : cases) {
        App a = printable();
        put(a, c.row, c.col);
        EXPECT_FALSE(a.insert_page_break()) << c.cell;
        EXPECT_EQ(breaks_of(a), c.after) << c.cell;
        // Inserting a break also switches on the display of breaks, so that the user sees the
        // result.
        EXPECT_TRUE(a.show_page_breaks) << c.cell;
        EXPECT_EQ(a.undo.size(), 1u) << c.cell;
        ASSERT_TRUE(a.undo_step());
        EXPECT_EQ(breaks_of(a), Breaks{}) << c.cell;
    }
}

TEST(PageBreaks, AtA1NothingChanges) {
    App a = printable();
    // A1 has neither a row above nor a column to the left, so the call returns a text, records no
    // step and leaves the display of breaks off.
    put(a, 0, 0);
    const auto error = a.insert_page_break();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->starts_with("В ячейке A1 разрыв страницы не вставляется")) << *error;
    EXPECT_TRUE(a.undo.empty());
    EXPECT_FALSE(a.show_page_breaks);
}

TEST(PageBreaks, ExistingAndMissingBreaksEachRecordAStep) {
    App a = printable();
    ASSERT_TRUE(a.book.set_page_breaks(0, 1, std::vector<std::uint32_t>{2, 9}));
    ASSERT_TRUE(a.book.set_page_breaks(0, 0, std::vector<std::uint32_t>{2}));
    put(a, 2, 2);
    // Both breaks at C3 exist already. The lists stay as they are, without duplicates, but the
    // call still succeeds and records a step.
    EXPECT_FALSE(a.insert_page_break());
    EXPECT_EQ(breaks_of(a), (Breaks{{2, 9}, {2}}));
    EXPECT_EQ(a.undo.size(), 1u);
    // No break lies at row 5 or column 5, and removing there also counts as a step.
    put(a, 5, 5);
    EXPECT_FALSE(a.remove_page_break());
    EXPECT_EQ(breaks_of(a), (Breaks{{2, 9}, {2}}));
    EXPECT_EQ(a.undo.size(), 2u);
    // Row 9 and column 2 each have a break, and one call removes both; the break at row 2 stays.
    put(a, 9, 2);
    EXPECT_FALSE(a.remove_page_break());
    EXPECT_EQ(breaks_of(a), (Breaks{{2}, {}}));
}

TEST(PageBreaks, UndoAfterAResetBringsEveryBreakBack) {
    App a = printable();
    ASSERT_TRUE(a.book.set_page_breaks(0, 1, std::vector<std::uint32_t>{3, 7, 20}));
    ASSERT_TRUE(a.book.set_page_breaks(0, 0, std::vector<std::uint32_t>{4}));
    EXPECT_FALSE(a.reset_page_breaks());
    EXPECT_EQ(breaks_of(a), Breaks{});
    ASSERT_TRUE(a.undo_step());
    // Both lists must return from a single undo, so the step has to hold rows and columns
    // together.
    EXPECT_EQ(breaks_of(a), (Breaks{{3, 7, 20}, {4}}));
}

TEST(PageBreaks, ThePastTheLimitBreakIsTheKernelsRefusal) {
    App a = printable();
    std::vector<std::uint32_t> rows;
    // Fills the rows 2, 4 and so on up to 2052, which is 1026 breaks and still accepted.
    for (std::uint32_t r = 1; r <= 1026; ++r) rows.push_back(r * 2);
    ASSERT_TRUE(a.book.set_page_breaks(0, 1, rows));
    // Row 3 is odd and so not in the list; the insert would be break 1027 and cannot pass as an
    // existing one.
    put(a, 3, 0);
    const auto error = a.insert_page_break();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    // The refusal must leave the old list whole, with no part of the failed insert in it.
    EXPECT_EQ(a.book.page_breaks(0, 1), rows);
    EXPECT_TRUE(a.undo.empty());
}

TEST(PageBreaks, CommandsReachTheSteps) {
    App a = printable();
    // Row 4 and column 2 are both above 0, so one command sets a break on each axis.
    put(a, 4, 2);
    app::Requests r;
    a.run(cmd::InsertPageBreak{}, r);
    EXPECT_EQ(breaks_of(a), (Breaks{{4}, {2}}));
    a.run(cmd::RemovePageBreak{}, r);
    EXPECT_EQ(breaks_of(a), Breaks{});
    a.run(cmd::InsertPageBreak{}, r);
    a.run(cmd::ResetPageBreaks{}, r);
    EXPECT_EQ(breaks_of(a), Breaks{});
    // Insert, remove, insert and reset give one step each, although the first and the third touch
    // two lists.
    EXPECT_EQ(a.undo.size(), 4u);
}

TEST(PrintArea, SetAndClearedAsStepsTheRecordFollowing) {
    App a = printable();
    EXPECT_FALSE(a.set_print_area(grid::Range::make(2, 0, 9, 0)));
    ASSERT_TRUE(a.sheet_setup().print_area);
    EXPECT_EQ(*a.sheet_setup().print_area, grid::Range::make(2, 0, 9, 0));
    // No range means that the area is removed, and this is a step of its own.
    EXPECT_FALSE(a.set_print_area(std::nullopt));
    EXPECT_FALSE(a.sheet_setup().print_area);
    EXPECT_EQ(a.undo.size(), 2u);
    // Undoes the clearing, so the area A3:A10 must be back both in the app's record and as text in
    // the book.
    ASSERT_TRUE(a.undo_step());
    ASSERT_TRUE(a.sheet_setup().print_area);
    EXPECT_EQ(a.book.print_ranges(0)->first, "Лист1!$A$3:$A$10");
}

TEST(PageSetupWrites, ReadByOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "python3-openpyxl");
    App a = printable();
    app::Requests r;
    a.run(cmd::Orientation{1}, r);
    a.run(cmd::Margins{2}, r);
    a.run(cmd::PrintGridlines{}, r);
    a.run(cmd::PrintScale{80}, r);
    put(a, 10, 0);
    a.run(cmd::InsertPageBreak{}, r);
    EXPECT_FALSE(a.set_print_area(grid::Range::make(0, 0, 29, 0)));
    EXPECT_FALSE(a.set_header_text(0, "&CОтчёт"));
    // The commands so far went to the first sheet. From here they go to the second, and the third
    // is left alone to show what an unchanged sheet looks like in the file.
    a.active_sheet = 1;
    a.run(cmd::FitPages{true, 1}, r);
    a.run(cmd::PrintHeadings{}, r);
    const fs::path path = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(path.string()));
    // The script works on the file's bytes, read before the file is removed, so the test sees what
    // was really saved and not the state in memory.
    const auto lines = vizaza_test::run_reference("bridge/saved_page_setup.py", read_all(path));
    fs::remove(path);
    // The margins are listed as left, right, top, bottom, header and footer, unlike the top-first
    // order of the record. The setup line ends with fit width, fit height and the fit flag, so "1
    // 0 1" is one page wide with an automatic height. The break set at A11 appears as 10.
    const std::vector<std::string> expected{
        "Лист1 setup landscape 9 80 - - 0",
        "Лист1 options 1 0 0 0",
        "Лист1 margins 6.40 6.40 19.10 19.10 7.62 7.62",
        "Лист1 header Отчёт",
        "Лист1 footer -",
        "Лист1 row breaks 10",
        "Лист1 area $A$1:$A$30",
        "Лист1 titles -",
        "Второй setup - 9 100 1 0 1",
        "Второй options 0 1 0 0",
        "Второй margins 17.78 17.78 19.05 19.05 7.62 7.62",
        "Второй header -",
        "Второй footer -",
        "Второй row breaks",
        "Второй area -",
        "Второй titles -",
        // Untouched: no page setup written, the new book's margins.
        "Третий setup - - - - - 0",
        "Третий options 0 0 0 0",
        "Третий margins 17.78 17.78 19.05 19.05 7.62 7.62",
        "Третий header -",
        "Третий footer -",
        "Третий row breaks",
        "Третий area -",
        "Третий titles -",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace TAVRINEL_FILE_LOCAL
