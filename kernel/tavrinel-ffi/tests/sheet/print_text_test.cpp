// Texts placed in boxes, printed column and row sizes and measured row heights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_print/text.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace sp = tavrinel_ffi::sheet::print;
namespace ld = tavrinel_layout::document;

// Null here means that no font store could be loaded, and callers use that to skip. The
// environment variable is set inside a static initialiser, so it happens once and before this
// function first asks for the shared store. The last argument 0 of setenv keeps a directory the
// environment already names.
const tavrinel_layout::font::FontStore* fonts() {
    static const bool named = [] {
        ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
        return true;
    }();
    const auto& store = tavrinel_layout::font::shared_store();
    return named && store ? &*store : nullptr;
}

// Lengths are stored in EMU, 12,700 to the point, so 19,050 EMU read back as 1.5 points. Values
// read through here carry the rounding to a whole EMU, about 0.00004 points at worst, which is why
// the tests compare with small tolerances.
double pt(tavrinel_core::units::Length l) {
    return static_cast<double>(l.emu) / 12'700;
}

// What one placed text produced, sorted by kind: glyph runs and decoration rectangles, each in the
// order in which they were emitted.
struct Placed {
    std::vector<ld::Glyphs> runs;
    std::vector<ld::Rect> rects;
    // Runs on one line share their baseline, so the set collapses them and its size is the number
    // of lines. Exact comparison of doubles works here because equal EMU values divide to equal
    // results.
    std::set<double> baselines() const {
        std::set<double> out;
        for (const auto& r : runs) out.insert(pt(r.baseline));
        return out;
    }
    // A text may be split into several runs, so the glyph count has to be summed over them.
    std::size_t glyphs() const {
        std::size_t n = 0;
        for (const auto& r : runs) n += r.glyphs.size();
        return n;
    }
};

// The common starting point of the placement tests: a box spanning 100 to 220 across and 200 to
// 240 down, in points, with 11-point text. The tests then change the fields they are about. It
// dereferences fonts() and the resolved face, so it may be called only where a font store is
// present.
sp::TextBox box(std::string_view text) {
    sp::TextBox b;
    b.x = 100, b.y = 200, b.width = 120, b.height = 40;
    // A clip band this wide cuts nothing, so clipping stays out of the tests that do not set their
    // own band.
    b.clip_left = -1e9, b.clip_right = 1e9;
    b.text = text;
    b.size = 11;
    b.font = *sp::resolve_face(*fonts(), "Calibri", false, false);
    b.color = 0x336699;
    return b;
}

// Runs the placement into an empty page and sorts the items by type; items of other types are
// passed over. It also checks, for each test that uses it, that no glyph run follows a rectangle.
Placed place(const sp::TextBox& b) {
    std::vector<ld::PageItem> items;
    sp::place_text(*fonts(), items, b);
    Placed out;
    bool rects = false;
    for (auto& item : items) {
        if (auto* g = std::get_if<ld::Glyphs>(&item)) {
            EXPECT_FALSE(rects) << "runs come before the decorations";
            out.runs.push_back(*g);
        } else if (auto* r = std::get_if<ld::Rect>(&item)) {
            rects = true;
            out.rects.push_back(*r);
        }
    }
    return out;
}

// Fixture for the tests that need real font metrics. A skip raised in SetUp keeps the test body
// from running, so the bodies can dereference fonts() without a check of their own.
class PlaceText : public ::testing::Test {
  protected:
    void SetUp() override {
        if (fonts() == nullptr) GTEST_SKIP() << "no font bundle";
    }
};

// Half an EMU rounds away from zero on both sides: 0.5 / 12,700 points gives 1 and its negative
// gives -1, while 0.49 of an EMU gives 0. NaN and huge values need defined results of their own,
// since converting a double outside the integer's range is undefined behaviour in C++.
TEST(PrintEmu, RoundsHalvesAwayAndSaturates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double points;
        std::int64_t want;
    } cases[] = {
        {1, 12'700},
        {-1, -12'700},
        {0.5 / 12'700, 1},
        {-0.5 / 12'700, -1},
        {0.49 / 12'700, 0},
        {nan, 0},
        {1e300, std::numeric_limits<std::int64_t>::max()},
        {-1e300, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(sp::emu(c.points), c.want) << c.points;
}

TEST_F(PlaceText, VerticalPlacementFollowsTheAlignment) {
    // Places the same one-line text under a given vertical alignment and returns its baseline. The
    // text and box stay the same, so differences between two results are pure shifts of the line.
    auto at = [&](std::uint8_t v) {
        sp::TextBox b = box("Итого 42");
        b.valign = v;
        const auto lines = place(b).baselines();
        EXPECT_EQ(lines.size(), 1u) << int(v);
        return lines.empty() ? 0.0 : *lines.begin();
    };
    // The padding is 1.5 points. The top case starts the text at 1.5 and the centred one at (40 -
    // h) / 2, so their difference plus 1.5, doubled and taken from 40, gives h. With h = 14 the
    // difference is 11.5, and 40 - 2 × 13 = 14 again.
    const double top = at(1), centred = at(2), bottom = at(0);
    // From the top and the centre: the text's height h and its baseline offset.
    const double h = 40 - 2 * ((centred - top) + 1.5);
    EXPECT_GT(h, 10);
    EXPECT_LT(h, 20);
    // The bottom case starts the text at 40 - h - 1.5 and the top case at 1.5; for h = 14 that is
    // a shift of 23 points. The unknown offset from the text's top to its baseline cancels out in
    // the subtraction.
    EXPECT_NEAR(bottom - top, (40 - h - 1.5) - 1.5, 1e-3);
    // Codes 3 and 4 are placed like centred text, and code 7 like top-aligned text.
    EXPECT_DOUBLE_EQ(at(3), centred);
    EXPECT_DOUBLE_EQ(at(4), centred);
    EXPECT_DOUBLE_EQ(at(7), top);
}

TEST_F(PlaceText, AShortBoxOverflowsUpwardsAndDropsLinesAboveIt) {
    sp::TextBox b = box("один два три четыре пять шесть семь");
    b.wrap = true;
    b.width = 40;
    b.height = 40;
    // The 40-point box at the same width gives the reference count. At least three lines are
    // required, so that a 16-point box is certain to have something to drop.
    const auto tall = place(b).baselines();
    ASSERT_GE(tall.size(), 3u);
    b.height = 16;
    b.valign = 0;
    const auto lines = place(b).baselines();
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), tall.size());
    // The lines that remain are those at the bottom of the text: the block hangs from the lower
    // edge and grows upwards, and a baseline above the box's top must not appear. Half a point of
    // slack is allowed at the lower edge.
    for (double y : lines) {
        EXPECT_GE(y, b.y);
        EXPECT_LE(y, b.y + b.height + 0.5);
    }
}

TEST_F(PlaceText, HorizontalPlacementCountsIndentAndPadding) {
    // The underline serves as a ruler: its rectangle runs from the left edge of the text to the
    // right edge, so the test can read the text's extent without adding up glyph advances.
    auto span = [&](std::uint8_t h, double indent, bool wrap) {
        sp::TextBox b = box("Сумма");
        b.halign = h, b.indent = indent, b.wrap = wrap, b.underline = true;
        const Placed p = place(b);
        EXPECT_EQ(p.rects.size(), 1u);
        return p.rects.empty() ? std::pair{0.0, 0.0}
                               : std::pair{pt(p.rects[0].x), pt(p.rects[0].x) + pt(p.rects[0].width)};
    };
    // Two EMU of tolerance, for the position and the width are each rounded to a whole EMU before
    // they are added.
    const double eps = 2.0 / 12'700;
    // Left alignment starts after the padding and the indent: 101.5 without an indent and 110.5
    // with one of 9.
    EXPECT_NEAR(span(0, 0, false).first, 100 + 1.5, eps);
    EXPECT_NEAR(span(0, 9, false).first, 100 + 1.5 + 9, eps);
    // On the right, the padding and the indent both come off the far edge: 220 - (1.5 + 9) =
    // 209.5. Centred text ignores the indent and keeps its middle at 160.
    EXPECT_NEAR(span(2, 9, false).second, 100 + 120 - 10.5, eps);
    const auto [l, r] = span(1, 9, false);
    EXPECT_NEAR((l + r) / 2, 100 + 60, eps);
    // Wrapped and right-aligned: the line ends at the width reduced by the indent.
    const auto wrapped = span(2, 9, true);
    // The wrapped line starts from 101.5 and has 120 - 3 - 9 = 108 points of room, which again
    // ends at 209.5. The check after it, that the text starts to the right of 101.5, shows that
    // the line was really shifted and does not merely fill the room.
    EXPECT_NEAR(wrapped.second, 100 + 1.5 + (120 - 3 - 9), 0.05);
    EXPECT_GT(wrapped.first, 100 + 1.5);
}

TEST_F(PlaceText, GlyphsPastTheClipBandAreDroppedWithTheirDecoration) {
    sp::TextBox b = box("ABCDEF");
    b.underline = true;
    const Placed whole = place(b);
    // One glyph for each letter is a precondition of the counts below: a ligature would make
    // dropping one glyph remove two letters.
    ASSERT_EQ(whole.glyphs(), 6u);
    const double right = pt(whole.rects[0].x) + pt(whole.rects[0].width);
    // A glyph may stick out of the band by a hair. With the edge 0.005 points inside the text the
    // last glyph stays, with 0.02 it goes, so the tolerance lies between these two. Without it,
    // rounding alone could drop the last glyph of a text that just fits.
    b.clip_right = right - 0.005;
    EXPECT_EQ(place(b).glyphs(), 6u);
    b.clip_right = right - 0.02;
    const Placed cut = place(b);
    EXPECT_EQ(cut.glyphs(), 5u);
    ASSERT_EQ(cut.rects.size(), 1u);
    // The underline is cut along with the dropped glyph, otherwise a line would be drawn under
    // empty space.
    EXPECT_LT(pt(cut.rects[0].x) + pt(cut.rects[0].width), right - 0.02);
    const double left = pt(whole.rects[0].x);
    b.clip_right = 1e9;
    b.clip_left = left + 0.02;
    EXPECT_EQ(place(b).glyphs(), 5u);
    // A band that starts beyond the whole text leaves nothing, and the decoration must vanish too
    // instead of remaining with a zero or negative width.
    b.clip_left = 1e9;
    const Placed none = place(b);
    EXPECT_EQ(none.glyphs(), 0u);
    EXPECT_TRUE(none.rects.empty());
}

TEST_F(PlaceText, DecorationsAreUnderlineThenStrikeWithTheirThickness) {
    // The thicknesses follow a twentieth of the size with a floor of 0.5 points: size 8 would give
    // 0.4 and is raised to 0.5, size 11 gives 0.55 and size 20 gives 1.
    const struct {
        double size;
        double thickness;
    } cases[] = {{8, 0.5}, {10, 0.5}, {11, 0.55}, {20, 1.0}};
    for (const auto& c : cases) {
        sp::TextBox b = box("Текст");
        b.size = c.size, b.underline = true, b.strike = true;
        const Placed p = place(b);
        ASSERT_EQ(p.rects.size(), 2u) << c.size;
        const double base = pt(p.runs.at(0).baseline);
        // Page coordinates grow downwards, so the underline lies below the baseline at plus a
        // tenth of the size and the strike above it at minus three tenths. For size 20 that is 2
        // points below and 6 above.
        EXPECT_NEAR(pt(p.rects[0].y), base + 0.1 * c.size, 1e-4) << c.size;
        EXPECT_NEAR(pt(p.rects[1].y), base - 0.3 * c.size, 1e-4) << c.size;
        EXPECT_NEAR(pt(p.rects[0].height), c.thickness, 1e-4) << c.size;
        EXPECT_EQ(p.rects[0].color, 0x336699u);
    }
    // An empty text has no width to decorate, so asking for both decorations still gives no items.
    sp::TextBox empty = box("");
    empty.underline = empty.strike = true;
    const Placed p = place(empty);
    EXPECT_TRUE(p.runs.empty());
    EXPECT_TRUE(p.rects.empty());
}

// Clusters are half-open byte ranges into the UTF-8 text, not character numbers: each Cyrillic
// letter here takes two bytes. Joining the ranges in run order must give the text back, which
// fails if a cluster is missing, repeated or out of order.
TEST_F(PlaceText, EveryGlyphIndexesTheSharedTextOfItsCharacter) {
    const std::string text = "Ёж и ёлка";
    sp::TextBox b = box(text);
    const Placed p = place(b);
    ASSERT_FALSE(p.runs.empty());
    std::string joined;
    for (const auto& run : p.runs) {
        EXPECT_EQ(*run.text, text);
        // This compares the pointers, where the line before compares the contents: the runs must
        // share one string, not hold equal copies.
        EXPECT_EQ(run.text, p.runs.front().text) << "one shared text per request";
        for (const auto& g : run.glyphs) {
            // The bounds are asserted before substr, which throws when the start lies past the end
            // and would wrap the length if the range were reversed.
            ASSERT_LE(g.cluster.first, g.cluster.second);
            ASSERT_LE(g.cluster.second, text.size());
            joined += text.substr(g.cluster.first, g.cluster.second - g.cluster.first);
        }
    }
    EXPECT_EQ(joined, text);
}

TEST(PrintSizes, ColumnsAndRowsInPoints) {
    tavrinel_ffi::sheet::SheetLayout l;
    // With nothing stored a column is 48 points, that is 64 pixels at 0.75 points each.
    EXPECT_DOUBLE_EQ(sp::col_pt(l, 0), 48);
    l.col_widths.insert_or_assign(1, 0.5);
    l.col_widths.insert_or_assign(2, 10);
    l.col_widths.insert_or_assign(3, 30);
    l.hidden_cols.insert(3);
    // Widths are given in characters. Ten take 10 × 7 + 5 = 75 pixels, or 56.25 points, but below
    // one character the formula differs: 0.5 × 12 = 6 pixels, or 4.5 points. Column 3 is hidden,
    // which wins over its stored width of 30.
    EXPECT_DOUBLE_EQ(sp::col_pt(l, 1), 4.5);
    EXPECT_DOUBLE_EQ(sp::col_pt(l, 2), 56.25);
    EXPECT_DOUBLE_EQ(sp::col_pt(l, 3), 0);
    l.default_col_width = 12;
    EXPECT_DOUBLE_EQ(sp::col_pt(l, 9), 66.75);
    EXPECT_DOUBLE_EQ(sp::row_pt(l, 0), 15);
    l.default_row_height = 18;
    l.row_heights.insert_or_assign(1, 21);
    // Row 1 has both heights, and the custom 30 wins over the stored 21. Row 2 has a custom height
    // as well but is hidden, so it measures 0. Row 4 has only a stored height, which wins over the
    // default of 18.
    l.custom_row_heights.insert_or_assign(1, 30);
    l.custom_row_heights.insert_or_assign(2, 30);
    l.row_heights.insert_or_assign(4, 12.75);
    l.hidden_rows.insert(2);
    EXPECT_DOUBLE_EQ(sp::row_pt(l, 0), 18);
    EXPECT_DOUBLE_EQ(sp::row_pt(l, 1), 30);
    EXPECT_DOUBLE_EQ(sp::row_pt(l, 2), 0);
    EXPECT_DOUBLE_EQ(sp::row_pt(l, 4), 12.75);
}

struct Heights {
    std::vector<double> h;
    std::vector<uint8_t> custom;
};

// Measures rows r1 to r2 of the first sheet, both ends included; r1 must not exceed r2, or the
// unsigned size would wrap. The buffers start with -1 and 9, values no correct answer contains, so
// an element the call leaves unwritten shows up in the comparison.
Heights heights(const TavrinelBook* b, uint32_t r1, uint32_t r2) {
    Heights out{std::vector<double>(r2 - r1 + 1, -1), std::vector<uint8_t>(r2 - r1 + 1, 9)};
    EXPECT_EQ(tavrinel_book_auto_row_heights(b, 0, r1, r2, out.h.data(), out.custom.data()), 0) << last();
    return out;
}

// The size is in hundredths of a point, so 1100 means 11 points, and bit 4 of the flags turns on
// wrapping. Zeroing the whole struct first leaves the other fields unset.
TavrinelCellStyle style(uint32_t size, bool wrap) {
    TavrinelCellStyle s;
    std::memset(&s, 0, sizeof s);
    s.size = size;
    s.flags = wrap ? 1u << 4 : 0;
    return s;
}

TEST_F(PlaceText, RowHeightsAreMeasuredWhereNoneIsStored) {
    Book b;
    const std::string long_text = "слово слово слово слово слово";
    // Row 0: 11-point text; 1: empty value; 2: 10-point; 3: wrapped three lines; 4: the same merged;
    // 5: custom 30 and hidden; 6: 20-point text under an automatic height from the file, which
    // it grows past; 7: 20-point text (35 pixels).
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "текст"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 0, "=\"\""), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 2, 3, "x"), 0);
    const TavrinelCellStyle ten = style(1000, false), wrapped = style(1100, true), big = style(2000, false);
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 2, 3, 2, 3, &ten), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 3, 1, long_text.c_str()), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 4, 1, long_text.c_str()), 0);
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 3, 1, 4, 1, &wrapped), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 5, 0, "x"), 0);
    ASSERT_EQ(tavrinel_book_set_row_height(b, 0, 5, 5, 30), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 6, 0, "x"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 7, 2, "x"), 0);
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 7, 2, 7, 2, &big), 0);
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 6, 0, 6, 0, &big), 0);
    // The layout is changed directly because these states stand for what a loaded file holds:
    // setting row 6 through tavrinel_book_set_row_height would make its height custom, as happens
    // for row 5.
    auto& layout = *b.b->layout_of(0);
    layout.hidden_rows.insert(5);
    layout.row_heights.insert_or_assign(6, 12.75);
    layout.merges.push_back({4, 0, 4, 2});
    // 1.3125 × 11 / 0.75 = 19.25 → 20 pixels; the column is 48 points, so the long text wraps.
    const double wrapped_height = sp::auto_heights(*b.b, 0, layout, *fonts(), {"Calibri", 1100}, {3, 1, 3, 1}).at(3);
    // One 11-point line is 20 pixels, or 15 points, so a wrapped height must be a whole multiple
    // of 15, and three lines or more make at least 45. The exact number of lines depends on the
    // font, so it is measured here and reused below.
    EXPECT_DOUBLE_EQ(std::fmod(wrapped_height, 15), 0);
    EXPECT_GE(wrapped_height, 45);
    const Heights got = heights(b, 0, 8);
    // Changed: row 6 grows to its font, as a typed row does (was the file's 12.75).
    const std::vector<double> want = {15, 15, 15, wrapped_height, 15, 0, 26.25, 26.25, 15};
    // The 10-point row would need only 18 pixels, or 13.5 points, and stays at the default 15. The
    // merged row ignores its wrapped text. The hidden row gives 0 yet keeps its custom flag, and
    // 20-point text takes 35 × 0.75 = 26.25.
    EXPECT_EQ(got.h, want);
    EXPECT_EQ(got.custom, (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 0, 0, 0}));
    // The handle stores nothing.
    double stored = 0;
    ASSERT_EQ(tavrinel_book_row_height(b, 0, 3, &stored), 0);
    EXPECT_DOUBLE_EQ(stored, 15);
}

TEST_F(PlaceText, AWrappedCellOfThreeLinesMeasuresThreeLineHeights) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_col_width(b, 0, 0, 0, 5), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "один два три"), 0);
    const TavrinelCellStyle wrapped = style(1100, true);
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 0, 0, 0, 0, &wrapped), 0);
    // 5 characters are 40 pixels, 30 points: one word a line.
    const Heights got = heights(b, 0, 0);
    // Three lines of 15 points each; an error in either the wrapping or the line height changes
    // the product.
    EXPECT_DOUBLE_EQ(got.h[0], 45);
}

// A1 the input, B1 = A1+1 the search's target, C3 a wrapped text the chain
// feeds past the target, D5 a plain formula: the rows whose heights the
// search's final write may have moved, and the values a recalculation gives.
TEST(PrintRowHeights, ASearchsFinalWriteNamesTheRowsItMayHaveMoved) {
    // The count reported when the call cannot tell which rows moved. A caller has to treat it as
    // "any row", not as a number of entries to read.
    constexpr uint64_t UNKNOWN = UINT64_MAX;
    struct Case {
        const char* name;
        const char* tried;  // nothing: no try before the write
        const char* typed;
        uint64_t capacity;
        std::vector<uint32_t> want;  // empty with UNKNOWN
        uint64_t count;
    } cases[] = {
        {"the last try typed again", "5", "5", 8, {0, 2}, 2},
        {"another number", "5", "6", 8, {}, UNKNOWN},
        {"no try before", nullptr, "5", 8, {}, UNKNOWN},
        {"more rows than room", "5", "5", 1, {}, UNKNOWN},
        {"a text", "5", "x", 8, {}, UNKNOWN},
    };
    for (const Case& c : cases) {
        Book b;
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), 0);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 1, "=A1+1"), 0);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 2, 2, "=REPT(\"слово \",B1)"), 0);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 4, 3, "=A1*2"), 0);
        const TavrinelCellStyle wrapped = style(1100, true);
        ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 2, 2, 2, 2, &wrapped), 0);
        if (c.tried) {
            // Tries the input in A1 and reads the result in B1, the target at row 0, column 1. The
            // rows can be named afterwards only if the write repeats this very input.
            int32_t kind = 0;
            double number = 0;
            ASSERT_EQ(tavrinel_book_chain_trial(b, 0, 0, 0, c.tried, 0, 1, &kind, &number), 0) << last();
        }
        // Filled with 77, a row no case expects, so an entry counted but not written is noticed.
        // The capacity of 1 in one case is too small for the two rows, and then the call gives no
        // partial list.
        std::vector<uint32_t> rows(c.capacity, 77);
        uint64_t count = 0;
        ASSERT_EQ(tavrinel_book_set_input_rows(b, 0, 0, 0, c.typed, rows.data(), rows.size(), &count), 0) << last();
        EXPECT_EQ(count, c.count) << c.name;
        // The check is skipped for UNKNOWN, since adding that count to begin() would run far
        // outside the vector. D5 changes its value too, but row 4 is not expected: its cell does
        // not wrap, so its height cannot move.
        if (count != UNKNOWN) EXPECT_EQ(std::vector<uint32_t>(rows.begin(), rows.begin() + count), c.want) << c.name;
        // The same four inputs typed into a new book give the reference values. A write that
        // reuses the work of a try must leave every cell as an ordinary recalculation would, D5
        // included, although it does not feed the target.
        Book fresh;
        const std::tuple<uint32_t, uint32_t, const char*> inputs[] = {
            {0, 0, c.typed}, {0, 1, "=A1+1"}, {2, 2, "=REPT(\"слово \",B1)"}, {4, 3, "=A1*2"}};
        for (const auto& [r, col, typed] : inputs) ASSERT_EQ(tavrinel_book_set_input(fresh, 0, r, col, typed), 0);
        for (const auto& [r, col, typed] : inputs)
            EXPECT_EQ(text(b, 0, r, col), text(fresh, 0, r, col)) << c.name << ", row " << r;
    }
    Book b;
    uint32_t row = 0;
    // The count is required. A null row buffer is refused when its capacity is 1 but accepted with
    // capacity 0: the input is then written and the count is UNKNOWN.
    EXPECT_EQ(tavrinel_book_set_input_rows(b, 0, 0, 0, "1", &row, 1, nullptr), -3);
    uint64_t count = 0;
    EXPECT_EQ(tavrinel_book_set_input_rows(b, 0, 0, 0, "1", nullptr, 1, &count), -3);
    EXPECT_EQ(tavrinel_book_set_input_rows(b, 0, 0, 0, "1", nullptr, 0, &count), 0) << last();
    EXPECT_EQ(count, UNKNOWN);
}

// The search's two entries refuse what a typed input refuses, with its
// code and text, and the try checks its target after the input's cell.
TEST(PrintRowHeights, TheSearchsEntriesRefuseAsATypedInput) {
    struct Case {
        const char* name;
        bool locked;
        uint32_t sheet, row, col;
        const char* input;
        // Rows count from 0, so 1,048,576 is the first one past the sheet's end, and 16,384 is
        // likewise the first column past it.
        uint32_t target_row;
        int want;
    } cases[] = {
        {"a locked cell", true, 0, 0, 0, "5", 0, -3},
        {"no such sheet", false, 4, 0, 0, "5", 0, -3},
        {"past the last row", false, 0, 1'048'576, 0, "5", 0, -3},
        {"past the last column", false, 0, 0, 16'384, "5", 0, -3},
        {"not UTF-8", false, 0, 0, 0, "\xff", 0, -3},
        {"a locked cell, the target outside", true, 0, 0, 0, "5", 1'048'576, -3},
        {"not UTF-8, the target outside", false, 0, 0, 0, "\xff", 1'048'576, -3},
    };
    for (const Case& c : cases) {
        Book b;
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), 0);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 1, "=A1+1"), 0);
        if (c.locked) ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0), 0) << last();
        EXPECT_EQ(tavrinel_book_set_input(b, c.sheet, c.row, c.col, c.input), c.want) << c.name;
        // Kept as a copy before the next calls, which set the last error anew. It is the reference
        // text for both entries of the search.
        const std::string typed = last();
        // Only the try reads a target: outside the sheet, it is what it names.
        const bool target_out = c.target_row >= 1'048'576 && !c.locked;
        int32_t kind = 0;
        double number = 0;
        EXPECT_EQ(tavrinel_book_chain_trial(b, c.sheet, c.row, c.col, c.input, c.target_row, 1, &kind, &number), c.want)
            << c.name;
        EXPECT_EQ(last(), target_out ? "ячейка (1048576, 1) вне листа / cell out of the sheet" : typed) << c.name;
        uint32_t rows[4] = {};
        uint64_t count = 0;
        EXPECT_EQ(tavrinel_book_set_input_rows(b, c.sheet, c.row, c.col, c.input, rows, 4, &count), c.want) << c.name;
        EXPECT_EQ(last(), typed) << c.name;
        // B1 still shows 1 + 1, so none of the three refused calls changed A1 or left a tried
        // value behind.
        EXPECT_EQ(text(b, 0, 0, 1), "2") << c.name;
    }
}

// A plain TEST rather than the font fixture: the argument checks have to run even where no fonts
// are found, and the skip comes only before the last part, which measures.
TEST(PrintRowHeights, ArgumentsAreCheckedBeforeTheHandle) {
    Book b;
    std::vector<double> h(1'000'000);
    const char* text = "строки r1 ≤ r2, heights не NULL / rows r1 ≤ r2, non-null heights";
    // Both the heights and the book are null here, and the message about the heights wins. The
    // null book is reported further down, once the other arguments are valid.
    EXPECT_EQ(tavrinel_book_auto_row_heights(nullptr, 0, 0, 0, nullptr, nullptr), -3);
    EXPECT_EQ(last(), text);
    EXPECT_EQ(tavrinel_book_auto_row_heights(b, 0, 5, 4, h.data(), nullptr), -3);
    EXPECT_EQ(last(), text);
    // Rows 0 to 1,000,000 are 1,000,001 rows, one more than a call accepts; the last call of this
    // test asks for exactly a million. The custom flags may be null.
    EXPECT_EQ(tavrinel_book_auto_row_heights(b, 0, 0, 1'000'000, h.data(), nullptr), -3);
    EXPECT_EQ(last(), text);
    EXPECT_EQ(tavrinel_book_auto_row_heights(nullptr, 0, 0, 0, h.data(), nullptr), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_auto_row_heights(b, 1, 0, 0, h.data(), nullptr), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
    if (fonts() == nullptr) GTEST_SKIP();
    // A million rows past the sheet's end are accepted and report the default.
    ASSERT_EQ(tavrinel_book_auto_row_heights(b, 0, 4'000'000, 4'999'999, h.data(), nullptr), 0) << last();
    EXPECT_DOUBLE_EQ(h.front(), 15);
    EXPECT_DOUBLE_EQ(h.back(), 15);
}

}  // namespace TAVRINEL_FILE_LOCAL
