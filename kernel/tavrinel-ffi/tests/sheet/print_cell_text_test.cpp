// Cell texts on printed pages: alignment by value, numbers too wide, spilling,
// shrinking near misses, merged cells, wrapping, conditional looks; then the
// headers and footers of the pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "print_paint_support.h"
#include "tavrinel-calc/functions/time/clock.h"
#include "tavrinel-ffi/sheet/sheet_print/header_footer.h"
#include "tavrinel-ffi/sheet/sheet_print/job.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
using namespace paint_test;
using tavrinel_calc_xlsx::style::HAlign;

// Fills a book, lays it out into pages, renders them and reads the drawn texts back to check their
// wording, size, place and colour. Cell contents go in through the C interface, while styles,
// conditional rules and page setup are mostly written straight into the book before the pages are
// prepared. Expected places are worked out in points from the origin of the first page, with
// default columns 48 points wide and 3 points of padding per cell. The header and footer tests
// prepare the pages first, then fix the date and time in that plan, and pick out the strip texts
// by their baseline.
tavrinel_ffi::sheet::SheetLayout& layout(const Book& b) {
    return *b.b->layout_of(0);
}

// Hands out a reference into the book's own style table, so a test can set one property of a cell
// without a call of the C interface.
tavrinel_ffi::sheet::CellStyle& style(const Book& b, std::uint32_t row, std::uint32_t col) {
    return b.b->cell_styles[{0, row, col}];
}

// The result is dereferenced unchecked, so the tests need Calibri to resolve to some face in the
// font set.
tavrinel_layout::font::FontId face(bool bold = false) {
    return *sp::resolve_face(*fonts(), "Calibri", bold, false);
}

// Measures with the regular face at the default size of 11, so it doesn't fit bold cells.
double width_of(std::string_view text, double size = 11) {
    return sp::natural_width(*fonts(), text, size, face());
}

// Sets the column to the first whole pixel at least `points` wide.
double set_width(const Book& b, std::uint32_t col, double points) {
    // A pixel is 0.75 points, and the width call takes characters of 7 pixels plus 5 pixels of
    // margin. For 50 points: 66.7 rounds up to 67 pixels, which is (67 - 5) / 7 = 8.86 characters.
    const double px = std::ceil(points / 0.75);
    EXPECT_EQ(tavrinel_book_set_col_width(b, 0, col, col, (px - 5) / 7), 0) << last();
    // Returns the width really set, 50.25 for a request of 50. Expected font sizes must be
    // computed from this value, not from the request.
    return px * 0.75;
}

// Matches by prefix because a text may be drawn cut off; the first match in drawing order wins.
std::optional<Text> text_of(const ld::Page& page, std::string_view starting) {
    for (auto& t : texts(page))
        if (t.text.starts_with(starting)) return t;
    return std::nullopt;
}

struct Origin {
    double x, y;
};
// Prepares the pages once more just to learn where the cells start. The book must already hold its
// contents, as the printed area depends on them.
Origin origin(const Book& b) {
    const auto p = prepared(b);
    return {p.pages.at(0).origin_x, p.pages.at(0).origin_y};
}

TEST_F(Painted, NumbersThatMissByLittleShrinkAndTheRestTurnIntoHashes) {
    const double w = width_of("123456789");
    {
        Book b;
        put(b, 0, 0, "123456789");
        // The 3 is the padding, 1.5 points on each side. The room left is w / 1.03 or slightly
        // more after rounding up to a pixel, so the number is too wide by at most 3% and is shrunk
        // to fit.
        const double cell = set_width(b, 0, w / 1.03 + 3);
        const auto t = text_of(render(b).at(0), "123456789");
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->size, 11 * (cell - 3) / w, 1e-3);
    }
    {
        Book b;
        put(b, 0, 0, "123456789");
        // Half the needed room is too far off for shrinking, so the number gives way to hashes at
        // full size.
        const double cell = set_width(b, 0, w / 2 + 3);
        const auto t = text_of(render(b).at(0), "#");
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->size, 11, 1e-3);
        const double g = width_of("#");
        // As many whole hashes as fit between the paddings: with 20 points of room and a hash 6
        // points wide, three.
        EXPECT_EQ(t->text, std::string(static_cast<std::size_t>(std::floor((cell - 3) / g)), '#'));
    }
    {
        // Narrower than one "#" plus the padding: still one.
        Book b;
        put(b, 0, 0, "123456789");
        ASSERT_EQ(tavrinel_book_set_col_width(b, 0, 0, 0, 10.0 / 12), 0);
        const auto t = text_of(render(b).at(0), "#");
        ASSERT_TRUE(t);
        // Rounding down as in the case above would leave nothing here, so the count has a floor of
        // one.
        EXPECT_EQ(t->text, "#");
    }
}

// Each case gives the band of columns the text may cover. In the last one the text sits in column
// 3 with columns 1 and 6 taken, so it may run from the left edge of column 2 to the right edge of
// column 5, that is 2 to 6.
TEST_F(Painted, LongTextsSpillOverEmptyNeighboursOnly) {
    const std::string long_text = "a long text reaching over several columns of the sheet";
    const struct {
        const char* name;
        std::vector<std::pair<std::uint32_t, const char*>> others;  // more cells on row 0
        std::uint32_t col;
        HAlign align;
        double from, to;  // the clip band in columns of 48 points from the origin
    } cases[] = {
        {"right until an occupied cell", {{3, "x"}}, 0, HAlign::General, 0, 3},
        {"cut at an occupied neighbour", {{1, "x"}}, 0, HAlign::General, 0, 1},
        {"right-aligned spills left only", {{6, "x"}}, 4, HAlign::Right, 0, 5},
        {"centred takes both sides, each stopping on its own", {{1, "x"}, {6, "y"}}, 3, HAlign::Center, 2, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Book b;
        put(b, 1, 0, ".");  // the printed area starts at column A
        put(b, 0, c.col, long_text.c_str());
        for (auto [col, v] : c.others) put(b, 0, col, v);
        if (c.align != HAlign::General) style(b, 0, c.col).halign = c.align;
        const Origin o = origin(b);
        // The drawn text may have lost characters at either end, so it is found as a piece of the
        // long one. The length test is needed because the neighbour "x" also occurs inside "text".
        std::optional<Text> own;
        for (auto& x : texts(render(b).at(0)))
            if (long_text.find(x.text) != std::string::npos && x.text.size() > 3) own = x;
        ASSERT_TRUE(own);
        // Being shorter than the input shows that the text was really cut, not only clipped when
        // drawn.
        EXPECT_LT(own->text.size(), long_text.size());
        EXPECT_GE(own->left, o.x + 48 * c.from - 0.02);
        EXPECT_LE(own->right, o.x + 48 * c.to + 0.02);
        // It reaches past its own cell on the side it spills to.
        if (c.to - c.from > 1) EXPECT_GT(own->right - own->left, 48);
    }
}

TEST_F(Painted, TextsShrinkWhenTheyCannotSpillAndMissByLittle) {
    const double w = width_of("abcdefghij");
    {
        Book b;
        put(b, 0, 0, "abcdefghij");
        put(b, 0, 1, "x");
        // The neighbour "x" blocks the spill, and the room falls short by at most 5%, so the text
        // shrinks by the same ratio as a number does.
        const double cell = set_width(b, 0, w / 1.05 + 3);
        const auto t = text_of(render(b).at(0), "abcdefghij");
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->size, 11 * (cell - 3) / w, 1e-3);
    }
    {
        // In the last column of a run it neither spills nor, missing by much, shrinks.
        Book b;
        put(b, 0, 0, "abcdefghij abcdefghij abcdefghij");
        // The print range ends at column A, so there is no column to spill into even though B1 is
        // empty. The text stays at size 11 and is cut at the cell's 48 points.
        ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "A1:A1", ""), 0) << last();
        const Origin o = origin(b);
        const auto t = text_of(render(b).at(0), "abc");
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->size, 11, 1e-3);
        EXPECT_LE(t->right, o.x + 48);
    }
}

TEST_F(Painted, MergedTextsAreCutAtTheRangeOrShrunk) {
    const double w = width_of("abcdefghijklmnop");
    {
        Book b;
        put(b, 0, 0, "abcdefghijklmnop abcdefghijklmnop abcdefghijklmnop");
        // The merge covers A1:B1, two default columns, so the text may reach 96 points and not
        // just 48.
        ASSERT_EQ(tavrinel_book_merge(b, 0, 0, 0, 0, 1), 0);
        const Origin o = origin(b);
        const auto t = text_of(render(b).at(0), "abc");
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->size, 11, 1e-3);
        EXPECT_LE(t->right, o.x + 96);
    }
    {
        Book b;
        put(b, 0, 0, "abcdefghijklmnop");
        ASSERT_EQ(tavrinel_book_merge(b, 0, 0, 0, 0, 1), 0);
        // Each column takes half of the wanted width. The padding is taken off once for the whole
        // merged range, which is why the expected size uses 2 * cell - 3.
        const double cell = set_width(b, 0, (w / 1.05 + 3) / 2);
        // Dividing by 0.75 recovers the whole pixel count, giving the second column exactly the
        // width of the first.
        ASSERT_EQ(tavrinel_book_set_col_width(b, 0, 1, 1, (cell / 0.75 - 5) / 7), 0);
        const auto t = text_of(render(b).at(0), "abcdefghijklmnop");
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->size, 11 * (2 * cell - 3) / w, 1e-3);
    }
}

// With no alignment set, truth values and errors are centred, numbers go right and texts go left.
TEST_F(Painted, GeneralAlignmentFollowsTheValue) {
    Book b;
    put(b, 0, 0, "TRUE");
    put(b, 1, 0, "=1/0");
    put(b, 2, 0, "42");
    put(b, 3, 0, "abc");
    const Origin o = origin(b);
    const auto page = render(b).at(0);
    const struct {
        const char* text;
        int side;  // -1 left, 0 centre, 1 right
    } cases[] = {{"TRUE", 0}, {"#DIV/0!", 0}, {"42", 1}, {"abc", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto t = text_of(page, c.text);
        ASSERT_TRUE(t);
        const double w = width_of(c.text);
        // Padding counts only at the sides. For a text 20 points wide in a 48-point cell the left
        // edge is 1.5 when left-aligned, 26.5 when right-aligned and 14 when centred.
        const double left = c.side < 0 ? o.x + 1.5 : c.side > 0 ? o.x + 48 - 1.5 - w : o.x + (48 - w) / 2;
        EXPECT_NEAR(t->left, left, 0.02);
    }
}

TEST_F(Painted, WrappedTextsStayInTheirBox) {
    Book b;
    put(b, 0, 0, "one two three four five six seven");
    style(b, 0, 0).wrap = true;
    // The row is made tall enough for several lines, so a low row can't be the reason for missing
    // ones.
    ASSERT_EQ(tavrinel_book_set_row_height(b, 0, 0, 0, 80), 0);
    const Origin o = origin(b);
    // Items on one line share a baseline, so the number of different baselines is the number of
    // lines; the check asks for at least three.
    std::set<double> baselines;
    for (const auto& t : texts(render(b).at(0))) {
        EXPECT_GE(t.left, o.x);
        EXPECT_LE(t.right, o.x + 48);
        EXPECT_NEAR(t.size, 11, 1e-3);
        baselines.insert(t.baseline);
    }
    EXPECT_GT(baselines.size(), 2u);
}

TEST_F(Painted, ConditionalColourAndBoldWinOverTheStyle) {
    Book b;
    put(b, 0, 0, "look");
    style(b, 0, 0).font_color = 0x0000FF;
    tavrinel_calc_xlsx::cond::CondFormat rule;
    rule.areas = {{0, 0, 0, 0}};
    // The expression is constantly true, so the rule applies to A1 whatever the cell holds.
    rule.kind.v = tavrinel_calc_xlsx::cond::CondKind::Expression{"TRUE"};
    rule.style.font_color = 0xAA0000;
    rule.style.bold = true;
    layout(b).cond_formats.push_back(rule);
    // The rule was pushed into the layout directly, past the C interface, so the book has to be
    // told of the change by hand.
    b.b->changed();
    const auto t = text_of(render(b).at(0), "look");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->color, 0xAA0000u);
    EXPECT_EQ(t->font, face(true));
}

// Headers and footers.

sp::Prepared with_texts(const Book& b, std::uint32_t last_row) {
    // The two cells stretch the printed area from row 0 to last_row, which sets the number of
    // pages: 120 gives three.
    put(b, 0, 0, "a");
    put(b, last_row, 0, "z");
    auto p = prepared(b);
    // Set after preparing, since rendering reads the date and time from the plan. This keeps the
    // expected texts independent of the day the test runs.
    p.print_date = {2026, 3, 5};
    p.print_time = "01:30";
    return p;
}

// Keeps the items whose baseline lies strictly between the two heights, which separates header or
// footer texts from those of the cells.
std::vector<Text> strip_texts(const ld::Page& page, double top, double bottom) {
    std::vector<Text> out;
    for (auto& t : texts(page))
        if (t.baseline > top && t.baseline < bottom) out.push_back(t);
    return out;
}

TEST_F(Painted, FootersNumberThePagesInTheBottomStripCentre) {
    Book b;
    layout(b).page_setup.header_footer.odd_footer = "&P/&N";
    const auto p = with_texts(b, 120);
    ASSERT_EQ(p.pages.size(), 3u);
    const auto pages = sp::render_prepared(*b.b, 0, *fonts(), p, false, 0);
    const double h = p.pages[0].page_height, w = p.pages[0].page_width;
    // The footer margin is 0.3 inch, 21.6 points, from the bottom edge, and the strip is 14.3
    // points high above it.
    const double top = h - 0.3 * 72 - 14.3;
    const auto found = strip_texts(pages[1], top, h - 0.3 * 72 + 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "2/3");
    EXPECT_NEAR((found[0].left + found[0].right + width_of("3") - 0) / 2, w / 2, 3);
}

// The index counts from zero and the page number from one, so index 2 prints as 3. The number and
// the choice of header must follow the page's place in the whole job, though only one page is
// rendered.
TEST_F(Painted, OnePageRenderedAloneCountsFromItsIndex) {
    const struct {
        std::size_t index;
        bool first, odd_even;
        const char* expected;
    } cases[] = {
        {2, false, true, "O3"}, {1, false, true, "E2"},  {0, true, true, "F1"},
        {1, true, false, "O2"}, {0, false, false, "O1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Book b;
        auto& hf = layout(b).page_setup.header_footer;
        hf.odd_header = "O&P";
        hf.even_header = "E&P";
        hf.first_header = "F&P";
        hf.different_first = c.first;
        // With odd and even not told apart, the second page takes the odd header, hence "O2".
        hf.different_odd_even = c.odd_even;
        const auto p = with_texts(b, 120);
        const auto pages = sp::render_prepared(*b.b, 0, *fonts(), p, true, c.index);
        ASSERT_EQ(pages.size(), 1u);
        const auto found = strip_texts(pages[0], 21.6, 21.6 + 14.3);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].text, c.expected);
    }
}

// The file code prints nothing, so "&A&F!" gives the sheet name followed directly by the mark.
// Spaces around a word are kept, and the date form follows the book's language.
TEST_F(Painted, HeaderCodesPrintTheDateTheSheetAndNoFile) {
    const struct {
        const char* locale;
        const char* text;
        const char* expected;
    } cases[] = {
        {"ru", "&D", "05.03.2026"}, {"en", "&D", "3/5/2026"}, {"en", "&T", "01:30"},
        {"en", "&A&F!", "Sheet1!"}, {"ru", "&A", "Лист1"},    {"en", "&L  word  ", "  word  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Book b(c.locale);
        layout(b).page_setup.header_footer.odd_header = c.text;
        const auto p = with_texts(b, 3);
        const auto pages = sp::render_prepared(*b.b, 0, *fonts(), p, false, 0);
        const auto found = strip_texts(pages.at(0), 21.6, 21.6 + 14.3);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].text, c.expected);
    }
    EXPECT_EQ(sp::date_text({2026, 12, 25}, true), "25.12.2026");
    EXPECT_EQ(sp::date_text({2026, 12, 25}, false), "12/25/2026");
}

TEST_F(Painted, BlankPartsAddNothingAndTheStripIgnoresTheScale) {
    Book b;
    auto& setup = layout(b).page_setup;
    // The left and right parts hold only spaces and must draw no item, so the middle text is the
    // only one found in the strip.
    setup.header_footer.odd_header = "&L   &Cmid&R ";
    setup.scale = 50;
    const auto p = with_texts(b, 3);
    const auto pages = sp::render_prepared(*b.b, 0, *fonts(), p, false, 0);
    const auto found = strip_texts(pages.at(0), 21.6, 21.6 + 14.3);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "mid");
    // The page is printed at 50 percent, yet the header keeps its full size of 11.
    EXPECT_NEAR(found[0].size, 11, 1e-3);
    // The header's items come after the page's own.
    const auto all = texts(pages[0]);
    EXPECT_EQ(all.back().text, "mid");
}

// 2026-03-04 22:30 UTC.
tavrinel_calc::functions::time::Instant late_evening() {
    return {1'772'663'400, 0};
}

// The moment is 22:30 UTC on March 4, which is 01:30 on March 5 in Moscow. The header must show
// the local day while the plan's UTC date stays on the 4th.
TEST_F(Painted, AJobPrintsTheLocalDayAndTimeItWasMadeAtAndDatesItsPdfInUtc) {
    namespace clock = tavrinel_calc::functions::time;
    const char* old_tz = std::getenv("TZ");
    // Copied at once, because the pointer from getenv may stop being valid when the variable is
    // changed below.
    const std::string saved = old_tz ? old_tz : "";
    ::setenv("TZ", "Europe/Moscow", 1);
    ::tzset();
    const clock::Clock before = clock::set_clock(&late_evening);
    Book b("ru");
    put(b, 0, 0, "x");
    layout(b).page_setup.header_footer.odd_header = "&D &T";
    TavrinelPrintJob* job = nullptr;
    const int rc = tavrinel_book_print_job_new(b, 0, nullptr, 0, &job);
    // The clock and time zone are put back before the first assertion, which would leave the test
    // on failure and pass both on to later tests.
    clock::set_clock(before);
    // A variable that was not set is removed again, since an empty TZ is not the same as none.
    if (old_tz)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    ASSERT_EQ(rc, 0) << last();
    // Renders from the book and plan held by the job, which carry the time at which it was made;
    // the clock is already restored here.
    const auto pages = sp::render_prepared(*job->book, 0, *fonts(), job->first_plan, false, 0);
    const auto found = strip_texts(pages.at(0), 21.6, 21.6 + 14.3);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "05.03.2026 01:30");
    EXPECT_EQ(job->first_plan.utc_date.day, 4);
    tavrinel_print_job_free(job);
}

}  // namespace TAVRINEL_FILE_LOCAL
