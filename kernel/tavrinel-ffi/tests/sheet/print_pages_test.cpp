// Sheets cut into printed pages: areas, titles, breaks, scale, paper and limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "book_support.h"
#include "tavrinel-calc/functions/time/clock.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_print/pagination.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace sp = tavrinel_ffi::sheet::print;

// Null when the font store cannot be loaded. As a static initialiser the assignment comes before
// the first use of the store, and a directory already in the environment wins.
const tavrinel_layout::font::FontStore* fonts() {
    static const bool named = [] {
        ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
        return true;
    }();
    const auto& store = tavrinel_layout::font::shared_store();
    return named && store ? &*store : nullptr;
}

// The helper below dereferences fonts() without a check, so tests that call it must use this
// fixture, which skips them when there is no store.
class Pages : public ::testing::Test {
  protected:
    void SetUp() override {
        if (fonts() == nullptr) GTEST_SKIP() << "no font bundle";
    }
};

// Works on sheet 0 only. With no setup given, the one stored in the book applies. The order of the
// arguments differs from sp::prepare, where the ignore flag stands before the breaks.
std::expected<sp::Prepared, std::string> prepare(const Book& b, std::optional<sp::PageSetup> setup = std::nullopt,
                                                 std::vector<uint32_t> rows = {}, std::vector<uint32_t> cols = {},
                                                 bool ignore = false) {
    return sp::prepare(*b.b, 0, *fonts(), setup, ignore, rows, cols);
}

using Span = std::array<uint32_t, 4>;  // row_first, col_first, row_last, col_last
// Reduces pages to their cell ranges, so a whole cut can be compared with one list.
std::vector<Span> spans(const sp::Prepared& p) {
    std::vector<Span> out;
    for (const auto& page : p.pages) out.push_back({page.row_first, page.col_first, page.row_last, page.col_last});
    return out;
}

TEST_F(Pages, AnEmptySheetPrintsOnePageOfA1) {
    Book b;
    auto p = prepare(b);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(spans(*p), (std::vector<Span>{{0, 0, 0, 0}}));
    EXPECT_DOUBLE_EQ(p->pages[0].scale, 1);
    // The margins are in inches: 72 × 0.7 = 50.4 points from the left and 72 × 0.75 = 54 from the
    // top.
    EXPECT_DOUBLE_EQ(p->pages[0].origin_x, 72 * 0.7);
    EXPECT_DOUBLE_EQ(p->pages[0].origin_y, 72 * 0.75);
}

TEST_F(Pages, PaperFollowsTheCodeTheLocaleAndTheOrientation) {
    // Code 0 leaves the paper to the locale: 210 × 297 mm for "ru" and 8.5 × 11 inches (612 × 792
    // points) for "en". The unknown code 99 ends the same way, while a known code overrides the
    // locale, as 9 does under "en". Landscape swaps the two sides.
    const struct {
        const char* locale;
        uint32_t code;
        bool landscape;
        double w, h;
    } cases[] = {
        {"ru", 0, false, 595.2755905511812, 841.8897637795276},
        {"en", 0, false, 612, 792},
        {"en", 9, false, 595.2755905511812, 841.8897637795276},
        {"ru", 1, true, 792, 612},
        {"en", 8, true, 1190.5511811023623, 841.8897637795276},
        {"en", 5, false, 612, 1008},
        {"en", 99, false, 612, 792},
    };
    for (const auto& c : cases) {
        Book b(c.locale);
        sp::PageSetup s;
        s.paper_size = c.code, s.landscape = c.landscape;
        auto p = prepare(b, s);
        ASSERT_TRUE(p) << p.error();
        EXPECT_DOUBLE_EQ(p->pages[0].page_width, c.w) << c.locale << c.code;
        EXPECT_DOUBLE_EQ(p->pages[0].page_height, c.h) << c.locale << c.code;
    }
}

TEST_F(Pages, BandsTakeAtLeastOneIndexAndStopAtBreaks) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 19, 0, "x"), 0);
    // A4 portrait with default margins: 733.89 points of rows, 48.89 rows of 15.
    ASSERT_EQ(tavrinel_book_set_row_height(b, 0, 3, 3, 409), 0);
    sp::PageSetup s;
    s.paper_size = 9;
    // Top and bottom take 12 inches, 864 points, of a page 841.89 points high, so the lower limit
    // of 36 points applies.
    s.margins = tavrinel_calc_xlsx::print::Margins{0.7, 0.7, 6, 6, 0.3, 0.3};  // below 0 left: 36 at least
    s.print_area = tavrinel_calc_xlsx::sheet_layout::Merge{0, 0, 19, 0};
    auto p = prepare(b, s);
    ASSERT_TRUE(p) << p.error();
    // The printable height is 36: two rows a page, and row 3 (409 points) alone.
    ASSERT_GE(p->pages.size(), 3u);
    // Rows 0 and 1 take 30 of the 36 points and a third would need 45. Row 2 stays alone because
    // row 3 does not fit beside it. Row 3 is higher than the page and still gets one, or the cut
    // would never move on.
    EXPECT_EQ(p->pages[0].row_first, 0u);
    EXPECT_EQ(p->pages[0].row_last, 1u);
    EXPECT_EQ(p->pages[1].row_first, 2u);
    EXPECT_EQ(p->pages[1].row_last, 2u);
    EXPECT_EQ(p->pages[2].row_first, 3u);
    EXPECT_EQ(p->pages[2].row_last, 3u);
    // Breaks at the first row or past the last change nothing; two inside one band split it twice.
    sp::PageSetup plain;
    plain.print_area = tavrinel_calc_xlsx::sheet_layout::Merge{0, 0, 19, 0};
    ASSERT_EQ(tavrinel_book_set_row_height(b, 0, 3, 3, -1), 0);
    // The breaks come unsorted. A break names the first row of the next page: 0 and 25 fall away,
    // while 5 and 12 cut rows 0 to 19 into 0-4, 5-11 and 12-19.
    auto q = prepare(b, plain, {0, 25, 5, 12});
    ASSERT_TRUE(q) << q.error();
    EXPECT_EQ(spans(*q), (std::vector<Span>{{0, 0, 4, 0}, {5, 0, 11, 0}, {12, 0, 19, 0}}));
}

TEST_F(Pages, HiddenRowsAfterABreakMakeAPageOfTheirOwn) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "x"), 0);
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "A1:A20", ""), 0);
    // Hidden rows take no height, so all twenty would fit on one page; only the break at row 10
    // starts the second.
    for (uint32_t r = 10; r < 20; ++r) b.b->layout_of(0)->hidden_rows.insert(r);
    auto p = prepare(b, std::nullopt, {10});
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(spans(*p), (std::vector<Span>{{0, 0, 9, 0}, {10, 0, 19, 0}}));
}

TEST_F(Pages, TitlesRepeatAfterTheFirstPage) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 199, 0, "x"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "a"), 0);
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "", "$1:$2"), 0) << last();
    auto p = prepare(b);
    ASSERT_TRUE(p) << p.error();
    ASSERT_GE(p->pages.size(), 3u);
    // The first page begins with rows 1 and 2 themselves, so repeating them would print them
    // twice.
    EXPECT_FALSE(p->pages[0].repeat_rows);
    for (std::size_t i = 1; i < p->pages.size(); ++i) {
        EXPECT_TRUE(p->pages[i].repeat_rows) << i;
        EXPECT_EQ(p->pages[i].title_row_first, 0u);
        EXPECT_EQ(p->pages[i].title_row_last, 1u);
        // The body of a later page does not follow on from the titles, so the rows form two
        // separate segments.
        EXPECT_EQ(sp::row_segments(p->pages[i]).size(), 2u);
    }
    // An area below the titles repeats them on its first page too.
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "A10:A12", "$1:$2"), 0) << last();
    p = prepare(b);
    ASSERT_TRUE(p) << p.error();
    ASSERT_EQ(p->pages.size(), 1u);
    EXPECT_TRUE(p->pages[0].repeat_rows);
    // Ignoring the print names drops the titles, and the setup's own area still applies.
    auto q = prepare(b, std::nullopt, {}, {}, true);
    ASSERT_TRUE(q) << q.error();
    EXPECT_FALSE(q->pages[0].repeat_rows);
    EXPECT_EQ(spans(*q), (std::vector<Span>{{9, 0, 11, 0}}));
}

TEST_F(Pages, SegmentsJoinWhenTheBodyContinuesTheTitles) {
    // Filled by hand, as the segments depend only on the page's own fields. Titles 0-1 and a body
    // from 2 touch and become 0-9; a body from 5 leaves a gap. With repeat_cols at 0 the title
    // fields are ignored though still set.
    TavrinelPrintPage page{};
    page.repeat_cols = 1, page.title_col_first = 0, page.title_col_last = 1, page.col_first = 2, page.col_last = 9;
    EXPECT_EQ(sp::col_segments(page), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 9}}));
    page.col_first = 5;
    EXPECT_EQ(sp::col_segments(page), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {5, 9}}));
    page.repeat_cols = 0;
    EXPECT_EQ(sp::col_segments(page), (std::vector<std::pair<uint32_t, uint32_t>>{{5, 9}}));
}

TEST_F(Pages, ScalesFromFittingAndFromTheStoredPercent) {
    Book b;
    // The data reach AE100: 31 columns of 48 points are 1,488 points wide, far more than a page,
    // so fitting to one page has to shrink them to roughly a third.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 99, 30, "x"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "a"), 0);
    const struct {
        const char* what;
        std::optional<std::pair<uint32_t, uint32_t>> fit;
        uint32_t scale;
        // Percentages are held between 10 and 400: 5 becomes 0.1 and 1000 becomes 4. A stored 0
        // means no scaling, and so does a fit of 0 × 0.
        double want;  // negative: below 1, checked to fit
    } cases[] = {
        {"scale 5", std::nullopt, 5, 0.1},       {"scale 1000", std::nullopt, 1000, 4},
        {"scale 0", std::nullopt, 0, 1},         {"fit 0 × 0", std::pair{0u, 0u}, 0, 1},
        {"fit 1 × 1", std::pair{1u, 1u}, 0, -1},
    };
    for (const auto& c : cases) {
        sp::PageSetup s;
        s.fit = c.fit, s.scale = c.scale;
        auto p = prepare(b, s);
        ASSERT_TRUE(p) << c.what << ": " << p.error();
        if (c.want > 0) {
            EXPECT_DOUBLE_EQ(p->pages[0].scale, c.want) << c.what;
        } else {
            EXPECT_EQ(p->pages.size(), 1u) << c.what;
            EXPECT_LT(p->pages[0].scale, 1) << c.what;
            EXPECT_GT(p->pages[0].scale, 0.1) << c.what;
        }
    }
    Book small;
    ASSERT_EQ(tavrinel_book_set_input(small, 0, 3, 3, "x"), 0);
    sp::PageSetup s;
    // Fitting only shrinks. Four columns of 48 points fit already, so the scale stays 1 and the
    // sheet is not enlarged to the page.
    s.fit = std::pair{1u, 0u};
    auto p = prepare(small, s);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->pages[0].scale, 1);
    // An area that never fits ends at 10 %.
    Book huge;
    // 60,001 rows of 15 points are 900,015 points; one page would need a scale below 0.001, so the
    // lower limit takes over.
    ASSERT_EQ(tavrinel_book_set_input(huge, 0, 60'000, 0, "x"), 0);
    ASSERT_EQ(tavrinel_book_set_input(huge, 0, 0, 0, "a"), 0);
    s.fit = std::pair{1u, 1u};
    p = prepare(huge, s);
    ASSERT_TRUE(p) << p.error();
    EXPECT_DOUBLE_EQ(p->pages[0].scale, 0.1);
}

TEST_F(Pages, CentringNeverMovesLeftOfTheMargin) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "x"), 0);
    sp::PageSetup s;
    s.horizontal_centered = s.vertical_centered = true;
    s.paper_size = 1;
    auto p = prepare(b, s);
    ASSERT_TRUE(p);
    // The printable area is 511.2 × 684 points. Cell A1 takes 48 × 15, so the origin moves by
    // 231.6 and 334.5 points, to 282 and 388.5.
    const double pw = 612 - 72 * 1.4, ph = 792 - 72 * 1.5;
    EXPECT_DOUBLE_EQ(p->pages[0].origin_x, 72 * 0.7 + (pw - 48) / 2);
    EXPECT_DOUBLE_EQ(p->pages[0].origin_y, 72 * 0.75 + (ph - 15) / 2);
    // 255 characters make the column wider than the printable area. Half of the remaining room is
    // then negative and must count as 0.
    ASSERT_EQ(tavrinel_book_set_col_width(b, 0, 0, 0, 255), 0);
    p = prepare(b, s);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->pages[0].origin_x, 72 * 0.7);
}

TEST_F(Pages, HeadingsTakeRoomAndHaveTheirSizes) {
    Book b;
    // Row index 99 is labelled "100", and this longest label sets the width of the heading column.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 99, 0, "x"), 0);
    sp::PageSetup s;
    s.headings = true;
    auto p = prepare(b, s);
    ASSERT_TRUE(p);
    // "100" is three digits: 3.6 characters, 30 pixels.
    EXPECT_DOUBLE_EQ(p->pages[0].heading_width, 22.5);
    EXPECT_DOUBLE_EQ(p->pages[0].heading_height, 15);
}

TEST_F(Pages, LimitsAndTheirMessages) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 0, "x"), 0);
    // Title rows as tall as the printable height.
    ASSERT_EQ(tavrinel_book_set_row_height(b, 0, 0, 0, 409), 0);
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "A1:A3", "$1:$1"), 0) << last();
    // Starts from the setup the book has stored, so the print area just set is kept and only the
    // margins change. They leave 36 points, while the title row is 409 high.
    sp::PageSetup s = b.b->layouts[0].page_setup;
    s.margins = tavrinel_calc_xlsx::print::Margins{0.7, 0.7, 6, 6, 0.3, 0.3};
    auto p = prepare(b, s);
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error(), sp::msg::TITLES_FILL_PAGE);
    // 100,000 pages of one hidden-free row each are accepted, 100,001 are not.
    Book many;
    std::vector<uint32_t> breaks;
    // 99,999 breaks, one before each row but the first, cut 100,000 rows into as many pages.
    for (uint32_t r = 1; r < 100'000; ++r) breaks.push_back(r);
    ASSERT_EQ(tavrinel_book_set_input(many, 0, 99'999, 0, "x"), 0);
    ASSERT_EQ(tavrinel_book_set_input(many, 0, 0, 0, "a"), 0);
    auto ok = prepare(many, std::nullopt, breaks);
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(ok->pages.size(), 100'000u);
    ASSERT_EQ(tavrinel_book_set_input(many, 0, 100'000, 0, "x"), 0);
    // One more row and one more break make 100,001 pages, the first count to be refused.
    breaks.push_back(100'000);
    auto too_many = prepare(many, std::nullopt, breaks);
    ASSERT_FALSE(too_many);
    EXPECT_EQ(too_many.error(), sp::msg::TOO_MANY_PAGES);
}

// Late in the evening by UTC, so that a zone three hours ahead is already in the next day and a
// date taken in UTC would show.
tavrinel_calc::functions::time::Instant fixed() {
    return {1'772'582'400 + 3600 * 22 + 60 * 30, 0};  // 2026-03-04 22:30 UTC
}

TEST_F(Pages, TheDateAndTimeAreLocalFromTheEnginesClock) {
    namespace clock = tavrinel_calc::functions::time;
    const char* old_tz = std::getenv("TZ");
    // Copied at once, because the text getenv points to may not survive the setenv below.
    const std::string saved = old_tz ? old_tz : "";
    ::setenv("TZ", "Europe/Moscow", 1);
    ::tzset();
    const clock::Clock before = clock::set_clock(&fixed);
    Book b;
    auto p = prepare(b);
    // The clock and the zone are put back before the first ASSERT. A failure returns from the test
    // at that point and would otherwise leave both changed for the tests that follow.
    clock::set_clock(before);
    // An unset TZ and an empty one are different to the C library, so a variable that was missing
    // is removed again.
    if (old_tz)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    ASSERT_TRUE(p);
    // 01:30 the next day in Moscow.
    EXPECT_EQ(p->print_date.year, 2026);
    // 22:30 UTC on the 4th plus three hours is 01:30 on the 5th.
    EXPECT_EQ(p->print_date.month, 3);
    EXPECT_EQ(p->print_date.day, 5);
    EXPECT_EQ(p->print_time, "01:30");
}

}  // namespace TAVRINEL_FILE_LOCAL
