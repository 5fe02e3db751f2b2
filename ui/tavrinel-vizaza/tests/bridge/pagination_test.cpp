// The print setup record against a workbook's setup, the job the print
// scope asks for and the pagination summary read back from it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "book_support.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/pagination.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace print = tavrinel_vizaza::print;

// Pagination measures cell texts with the bundled fonts.
const bool fonts_found = [] {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    // The value exists so that the initialiser runs as the program starts, ahead of the tests. The
    // last argument of setenv is 0, so a directory already set in the environment is kept.
    return true;
}();

// Fills a block from the top left cell, with the row number in each text. The size of the block
// decides how many pages the sheet needs, which the pagination tests rely on.
Book rows(std::uint32_t count, std::uint32_t cols = 1) {
    Book b = fresh();
    for (std::uint32_t r = 0; r < count; ++r)
        for (std::uint32_t c = 0; c < cols; ++c) EXPECT_TRUE(b.set_input(0, r, c, "ячейка " + std::to_string(r)));
    return b;
}

// The common starting point of the setup tests. Its margins are the ones the default record has,
// and its scale stays 0, which reads as 100.
TavrinelPageSetup stored() {
    TavrinelPageSetup s{};
    s.paper_size = 9;
    s.fit_width = s.fit_height = 1;
    s.margin_left_mm = s.margin_right_mm = 17.8;
    s.margin_top_mm = s.margin_bottom_mm = 19.1;
    s.margin_header_mm = s.margin_footer_mm = 7.6;
    return s;
}

TEST(PrintSetupRecord, ReadFromTheKernelSetup) {
    // Returns a changed copy, so a case names only the fields in which it differs from stored().
    const auto with = [](auto change) {
        TavrinelPageSetup s = stored();
        change(s);
        return s;
    };
    struct Case {
        const char* name;
        TavrinelPageSetup kernel;
        print::SheetSetup want;
    };
    // The fit counts are read even while fit_to_page is off, so the 1 and 1 of stored() have to
    // appear here.
    const print::SheetSetup base = [] {
        print::SheetSetup s;
        s.fit_width = s.fit_height = 1;
        return s;
    }();
    const auto want = [&](auto change) {
        print::SheetSetup s = base;
        change(s);
        return s;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Paper code 1 becomes choice 1 and code 8 becomes choice 2, while 9 and the unlisted 5 give
    // the default. The scale is held between 10 and 400 after 0 has been taken as 100, so 5 gives
    // 10 and 1000 gives 400.
    const Case cases[] = {
        {"A4 by code 9", stored(), base},
        {"code 5 as A4", with([](auto& s) { s.paper_size = 5; }), base},
        {"Letter", with([](auto& s) { s.paper_size = 1; }), want([](auto& s) { s.paper = 1; })},
        {"A3", with([](auto& s) { s.paper_size = 8; }), want([](auto& s) { s.paper = 2; })},
        {"all-zero margins as the defaults",
         with([](auto& s) { s.margin_left_mm = s.margin_right_mm = s.margin_top_mm = s.margin_bottom_mm = 0; }), base},
        {"one positive margin keeps the zeros", with([](auto& s) {
             s.margin_right_mm = s.margin_top_mm = s.margin_bottom_mm = 0;
             s.margin_left_mm = 5;
         }),
         want([](auto& s) {
             // The order is top, bottom, left, right, so the left margin of 5 stands third. One
             // positive margin is enough for the zeros beside it to count as real; four zeros
             // would mean the defaults.
             s.margins = {0, 0, 5, 0};
         })},
        {"margins from a damaged file", with([=](auto& s) {
             // Not a number, negative, and far too large for a float: each falls back to its own
             // default, and the untouched right margin already holds it.
             s.margin_top_mm = nan;
             s.margin_bottom_mm = -1;
             s.margin_left_mm = 1e308;
         }),
         base},
        {"scale 0 as 100", with([](auto& s) { s.scale = 0; }), base},
        {"scale 5 as 10", with([](auto& s) { s.scale = 5; }), want([](auto& s) { s.scale = 10; })},
        {"scale 1000 as 400", with([](auto& s) { s.scale = 1000; }), want([](auto& s) { s.scale = 400; })},
        {"fit 150 as 99", with([](auto& s) {
             // A count above 99 is cut to 99, while 0 is kept as 0 and not raised to 1.
             s.fit_to_page = 1;
             s.fit_width = 150;
             s.fit_height = 0;
         }),
         want([](auto& s) {
             s.fit = true;
             s.fit_width = 99;
             s.fit_height = 0;
         })},
        {"the area normalised", with([](auto& s) {
             // The corners arrive in reverse. Rows 9 and 1 become 1 to 9, and columns 3 and 0
             // become 0 to 3.
             s.has_print_area = 1;
             s.area_first_row = 9;
             s.area_first_col = 3;
             s.area_last_row = 1;
             s.area_last_col = 0;
         }),
         want([](auto& s) {
             s.print_area = tavrinel_vizaza::grid::Range{1, 0, 9, 3};
         })},
        {"an area's bounds without its flag", with([](auto& s) { s.area_last_row = 7; }), base},
        {"the five flags", with([](auto& s) {
             // The value 2 shows that a flag is on when it is not zero, not just when it equals 1.
             s.landscape = s.grid_lines = s.headings = s.center_horizontally = s.center_vertically = 2;
         }),
         want([](auto& s) {
             s.landscape = s.gridlines = s.headings = s.center_horizontally = s.center_vertically = true;
         })},
        {"an unreadable setup", TavrinelPageSetup{}, print::SheetSetup{}},
    };
    for (const Case& c : cases) EXPECT_EQ(print::from_kernel(c.kernel), c.want) << c.name;
}

TEST(PrintSetupRecord, OverlayKeepsWhatTheRecordDoesNotCarry) {
    print::SheetSetup s;
    s.paper = 3;  // past the table: A3
    // Four different values, so two margins written the wrong way round would be noticed. All of
    // them are exact in a float, so they still compare equal as doubles.
    s.margins = {20, 22.5f, 12, 14};
    s.fit_width = 3;
    s.fit_height = 4;  // ignored while fit is off
    s.scale = 75;
    s.landscape = s.headings = true;
    TavrinelPageSetup base = stored();
    // The base gets an area although the record has none. The record decides here, so overlay must
    // clear the area and its bounds.
    base.has_print_area = 1;
    base.area_last_row = 50;
    // The record has no header and footer margins, so these two must come through from the base
    // unchanged.
    base.margin_header_mm = 9.5;
    base.margin_footer_mm = 8.25;
    const TavrinelPageSetup k = print::overlay(s, base);
    EXPECT_EQ(k.paper_size, 8u);
    EXPECT_EQ(k.fit_to_page, 0);
    // With fit off the counts are written as 0, whatever the record holds, here 3 and 4.
    EXPECT_EQ(k.fit_width, 0u);
    EXPECT_EQ(k.fit_height, 0u);
    EXPECT_EQ(k.scale, 75u);
    EXPECT_EQ(k.landscape, 1);
    EXPECT_EQ(k.headings, 1);
    EXPECT_EQ(k.grid_lines, 0);
    EXPECT_EQ(k.margin_top_mm, 20);
    EXPECT_EQ(k.margin_bottom_mm, 22.5);
    EXPECT_EQ(k.margin_left_mm, 12);
    EXPECT_EQ(k.margin_right_mm, 14);
    EXPECT_EQ(k.margin_header_mm, 9.5);
    EXPECT_EQ(k.margin_footer_mm, 8.25);
    EXPECT_EQ(k.has_print_area, 0);
    EXPECT_EQ(k.area_last_row, 0u);

    // Turning fit on lets the same counts 3 and 4 through, and the area is now written corner by
    // corner with its flag.
    s.fit = true;
    s.print_area = tavrinel_vizaza::grid::Range{2, 1, 8, 3};
    const TavrinelPageSetup fit = print::overlay(s, base);
    EXPECT_EQ(fit.fit_to_page, 1);
    EXPECT_EQ(fit.fit_width, 3u);
    EXPECT_EQ(fit.fit_height, 4u);
    EXPECT_EQ(fit.has_print_area, 1);
    EXPECT_EQ(fit.area_first_row, 2u);
    EXPECT_EQ(fit.area_first_col, 1u);
    EXPECT_EQ(fit.area_last_row, 8u);
    EXPECT_EQ(fit.area_last_col, 3u);
}

TEST(PrintSetupRecord, ASheetsSetupGoesThroughTheWorkbookAndBack) {
    Book b = rows(3);
    print::SheetSetup s;
    s.paper = 1;
    s.margins = {25, 20, 10, 12.5f};
    s.fit = true;
    s.fit_width = 2;
    s.fit_height = 0;
    s.scale = 80;
    s.landscape = s.gridlines = s.center_vertically = true;
    s.print_area = tavrinel_vizaza::grid::Range{0, 0, 2, 0};
    // Lays the record over the setup the sheet already has, so the fields it does not carry are
    // stored again as they were.
    ASSERT_TRUE(b.set_page_setup(0, print::overlay(s, b.page_setup(0)))) << last_error();
    // The record returns whole: a fit height of 0 stays 0, and the scale of 80 is kept although
    // fit is on.
    EXPECT_EQ(print::read_setup(b, 0), s);
    // A sheet that is not there reads as the default record.
    EXPECT_EQ(print::read_setup(b, 9), print::SheetSetup{});
}

// Asks the kernel directly, without the adapter, to have an independent answer to compare with.
// The job belongs to this function and is freed once the pages have been copied out.
std::vector<TavrinelPrintPage> kernel_pages(const Book& b, std::uint32_t sheet, const TavrinelPageSetup& setup,
                                            bool selection) {
    TavrinelPrintJob* job = nullptr;
    EXPECT_EQ(tavrinel_book_print_job_new(b.handle(), sheet, &setup, selection ? 1 : 0, &job), 0);
    std::uint32_t count = 0;
    // The first call has no buffer and just reports the count; the second fills a vector of that
    // size.
    EXPECT_EQ(tavrinel_print_job_pages(job, nullptr, 0, &count), 0);
    std::vector<TavrinelPrintPage> pages(count);
    EXPECT_EQ(tavrinel_print_job_pages(job, pages.data(), count, &count), 0);
    tavrinel_print_job_free(job);
    return pages;
}

TEST(Paginate, AgreesWithTheKernelsOwnJob) {
    struct Case {
        const char* name;
        std::uint32_t rows;
        std::uint32_t cols;
        std::vector<std::uint32_t> row_breaks;
        std::vector<std::uint32_t> col_breaks;
        bool landscape;
        // For a selection this range is used twice, as the setup's print area and as the selection
        // of the scope.
        std::optional<tavrinel_vizaza::grid::Range> area;
        bool selection;
    };
    const Case cases[] = {
        {"one page", 5, 1, {}, {}, false, {}, false},
        {"tall", 200, 2, {}, {}, false, {}, false},
        {"wide and landscape", 60, 30, {}, {}, true, {}, false},
        {"manual breaks", 80, 12, {10, 30}, {3}, false, {}, false},
        {"a selection", 120, 6, {}, {}, false, tavrinel_vizaza::grid::Range{9, 1, 99, 4}, true},
    };
    for (const Case& c : cases) {
        Book b = rows(c.rows, c.cols);
        // The second argument is 1 for row breaks and 0 for column breaks.
        ASSERT_TRUE(b.set_page_breaks(0, 1, c.row_breaks)) << c.name;
        ASSERT_TRUE(b.set_page_breaks(0, 0, c.col_breaks)) << c.name;
        print::SheetSetup s = print::read_setup(b, 0);
        s.landscape = c.landscape;
        s.print_area = c.area;
        print::PrintScope scope;
        if (c.selection) scope.selection = c.area;
        const print::Pages pages = print::paginate(b, 0, s, scope);
        // The message is built only when the check fails, so error() is not read from a job that
        // succeeded.
        ASSERT_TRUE(pages.job) << c.name << ": " << pages.job.error();
        const auto want = kernel_pages(b, 0, print::overlay(s, b.page_setup(0)), c.selection);
        ASSERT_EQ(pages.pages().size(), want.size()) << c.name;
        // Must hold before want[0] is read further down.
        ASSERT_FALSE(want.empty()) << c.name;
        std::vector<std::uint32_t> row_starts, col_starts;
        for (std::size_t i = 0; i < want.size(); ++i) {
            // Compares the records byte for byte, so no field can be forgotten, including one
            // added later. Padding bytes count too and have to agree.
            EXPECT_EQ(std::memcmp(&pages.pages()[i], &want[i], sizeof want[i]), 0) << c.name << " page " << i;
            row_starts.push_back(want[i].row_first);
            col_starts.push_back(want[i].col_first);
        }
        // A start repeats when pages lie side by side: two pages across and three down give each
        // row start twice. unique drops only equal neighbours, so the sort has to come first.
        std::sort(row_starts.begin(), row_starts.end());
        row_starts.erase(std::unique(row_starts.begin(), row_starts.end()), row_starts.end());
        std::sort(col_starts.begin(), col_starts.end());
        col_starts.erase(std::unique(col_starts.begin(), col_starts.end()), col_starts.end());
        EXPECT_EQ(pages.row_starts, row_starts) << c.name;
        EXPECT_EQ(pages.col_starts, col_starts) << c.name;
        EXPECT_EQ(pages.row_breaks, c.row_breaks) << c.name;
        EXPECT_EQ(pages.col_breaks, c.col_breaks) << c.name;
        // Each of these cases prints a single area, so the first page can speak for all of them.
        EXPECT_EQ(pages.area, tavrinel_vizaza::grid::Range::make(want[0].area_row_first, want[0].area_col_first,
                                                                 want[0].area_row_last, want[0].area_col_last))
            << c.name;
        // The summary keeps the scale as a float, so the kernel's value is narrowed before the two
        // are compared.
        EXPECT_EQ(pages.scale, static_cast<float>(want[0].scale)) << c.name;
        if (c.selection) {
            EXPECT_EQ(pages.area, *c.area) << c.name;
        }
        // A break names the first row of the new page, counted from zero: with breaks 10 and 30,
        // pages must start at rows 10 and 30. The search relies on the sorting above.
        for (std::uint32_t br : c.row_breaks)
            EXPECT_TRUE(std::binary_search(row_starts.begin(), row_starts.end(), br)) << c.name << " row " << br;
    }
}

TEST(Paginate, AnUnchangedSheetHandsOutTheSamePages) {
    Book b = rows(100);
    const print::SheetSetup s = print::read_setup(b, 0);
    const print::Pages first = print::paginate(b, 0, s, {});
    const print::Pages again = print::paginate(b, 0, s, {});
    ASSERT_FALSE(first.pages().empty());
    // Compares addresses and not contents: the second call must hand out the same buffer. Both
    // results are still alive, so the match cannot come from reused memory.
    EXPECT_EQ(first.pages().data(), again.pages().data());
    print::SheetSetup other = s;
    other.landscape = true;
    // A changed setup must lead to a new job. As first is still held, a new buffer cannot land on
    // its address.
    EXPECT_NE(print::paginate(b, 0, other, {}).pages().data(), first.pages().data());
}

TEST(Paginate, AFailingJobGivesNoPages) {
    Book b = rows(3);
    // The book has no sheet 5, so the job fails while the summary must still be usable.
    const print::Pages pages = print::paginate(b, 5, print::SheetSetup{}, {});
    ASSERT_FALSE(pages.job);
    EXPECT_FALSE(pages.job.error().empty());
    EXPECT_TRUE(pages.pages().empty());
    // The starts fall back to a single 0 and not to an empty list, so a reader finds a first page
    // start even after a failure.
    EXPECT_EQ(pages.row_starts, std::vector<std::uint32_t>{0});
    EXPECT_EQ(pages.col_starts, std::vector<std::uint32_t>{0});
    EXPECT_EQ(pages.area, tavrinel_vizaza::grid::Range{});
    EXPECT_EQ(pages.scale, 0.0f);
    EXPECT_TRUE(pages.areas().empty());
}

TEST(Paginate, PagesGroupedByPrintArea) {
    Book b = rows(80, 6);
    // The first area is 70 rows long so that it needs more than one page, and the second is small
    // enough for one.
    ASSERT_TRUE(b.set_print_ranges(0, "A1:B70,D1:E3", "")) << last_error();
    const print::Pages pages = print::paginate(b, 0, print::read_setup(b, 0), {});
    ASSERT_TRUE(pages.job) << pages.job.error();
    const auto areas = pages.areas();
    ASSERT_EQ(areas.size(), 2u);
    // Counted from zero with both ends included, A1:B70 is rows 0 to 69 and columns 0 to 1, and
    // D1:E3 is rows 0 to 2 and columns 3 to 4.
    EXPECT_EQ(areas[0].area, (tavrinel_vizaza::grid::Range{0, 0, 69, 1}));
    EXPECT_EQ(areas[1].area, (tavrinel_vizaza::grid::Range{0, 3, 2, 4}));
    EXPECT_GT(areas[0].row_starts.size(), 1u);
    EXPECT_EQ(areas[0].row_starts.front(), 0u);
    EXPECT_EQ(areas[1].row_starts, std::vector<std::uint32_t>{0});
    // Starts are columns of the sheet and not of the area, so the area beginning at D starts at 3.
    EXPECT_EQ(areas[1].col_starts, std::vector<std::uint32_t>{3});
    // The summary's starts are the first area's alone.
    EXPECT_EQ(pages.row_starts, areas[0].row_starts);
    EXPECT_EQ(pages.col_starts, std::vector<std::uint32_t>{0});
}

TEST(ScopedPrintJob, TheWorkbookScope) {
    Book b = rows(5);
    ASSERT_TRUE(b.add_sheet("Второй"));
    ASSERT_TRUE(b.set_input(1, 0, 0, "второй лист"));
    // Lists the sheets in printing order with runs of the same sheet joined: pages on sheets 0, 0,
    // 1 give 0, 1. A sheet that came back after another one would be listed again, so a mixed
    // order would be seen.
    const auto sheets_of = [](const print::JobResult& job) {
        std::vector<std::uint32_t> out;
        for (const auto& [sheet, name] : (*job)->page_sheets())
            if (out.empty() || out.back() != sheet) out.push_back(sheet);
        return out;
    };
    const print::SheetSetup s;
    // The first field of the last argument chooses the whole workbook and the second lists its
    // sheets. An empty list means that nothing was chosen and is refused, unlike a missing list,
    // which stands for the visible sheets.
    const auto empty = print::scoped_print_job(b, 0, s, {}, {true, std::vector<std::uint32_t>{}});
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), "Выберите хотя бы один лист для печати / Choose at least one sheet to print");

    const auto all = print::scoped_print_job(b, 0, s, {}, {true, std::nullopt});
    ASSERT_TRUE(all) << all.error();
    EXPECT_EQ(sheets_of(all), (std::vector<std::uint32_t>{0, 1}));

    // The list decides what is printed, and the active sheet 0 is left out because it is not in
    // it.
    const auto second = print::scoped_print_job(b, 0, s, {}, {true, std::vector<std::uint32_t>{1}});
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(sheets_of(second), std::vector<std::uint32_t>{1});

    // Outside the workbook scope the list is ignored, so an empty one is no reason to refuse and
    // the active sheet 1 is printed.
    const auto active = print::scoped_print_job(b, 1, s, {}, {false, std::vector<std::uint32_t>{}});
    ASSERT_TRUE(active) << active.error();
    EXPECT_EQ(sheets_of(active), std::vector<std::uint32_t>{1});

    // No list means the visible sheets only.
    ASSERT_TRUE(b.add_sheet("Третий"));
    ASSERT_TRUE(b.set_input(2, 0, 0, "третий лист"));
    // Hides the middle sheet, so the expected result has a gap: 0 and 2.
    ASSERT_TRUE(set_sheet_hidden(b, 1, true));
    const auto visible = print::scoped_print_job(b, 0, s, {}, {true, std::nullopt});
    ASSERT_TRUE(visible) << visible.error();
    EXPECT_EQ(sheets_of(visible), (std::vector<std::uint32_t>{0, 2}));
}

TEST(ScopedPrintJob, ASelectionPrintsOverStoredAreas) {
    Book b = rows(40, 5);
    // The stored area covers column A alone, and its first row repeats on each page. Both would
    // show in the result if they were still in force.
    ASSERT_TRUE(b.set_print_ranges(0, "A1:A30", "$1:$1")) << last_error();
    print::SheetSetup s = print::read_setup(b, 0);
    // Rows 4 to 6 and columns 2 to 3 share no cell with the stored area, so the two cannot be
    // confused.
    const tavrinel_vizaza::grid::Range sel{4, 2, 6, 3};
    s.print_area = sel;
    const auto job = print::scoped_print_job(b, 0, s, {sel}, {});
    ASSERT_TRUE(job) << job.error();
    // Three rows by two columns fit on one page; the 30 stored rows must not add any.
    ASSERT_EQ((*job)->pages().size(), 1u);
    const TavrinelPrintPage& p = (*job)->pages()[0];
    EXPECT_EQ(p.row_first, 4u);
    EXPECT_EQ(p.col_first, 2u);
    EXPECT_EQ(p.row_last, 6u);
    EXPECT_EQ(p.col_last, 3u);
    // The repeated title row belongs to the stored setup and must not be printed with a selection.
    EXPECT_EQ(p.repeat_rows, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
