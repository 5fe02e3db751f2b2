// The text pass, recorded through its sink: each drawn text with its place,
// colour and clip, over cells set up in a new workbook.
#include <gtest/gtest.h>

#include <functional>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/grid/cell_text.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace ct = tavrinel_vizaza::app::cell_text;
namespace sv = tavrinel_vizaza::app::sheet_view;
namespace gp = tavrinel_vizaza::app::grid_paint;
using tavrinel_vizaza::book::CellStyle;

// Sets up cells in a blank workbook, runs the text pass alone on a small canvas and inspects each
// drawn text as the sink receives it, or the painted pixels for the corner marker. A test fills
// cells through input and style, then calls draw, which loads the layout before it builds the
// geometry, styles and merges the pass reads. The geometry has to follow the layout, as row
// heights may change with the text. Drawn texts arrive row by row and left to right, which the
// indexes in the tests rely on.
struct Texts {
    App a = blank_app();
    Pixmap canvas = *Pixmap::create(900, 400);
    tavrinel_ui::paint::Icons icons;
    tavrinel_ui::paint::MaskCache masks;
    Interaction ia;

    void input(std::uint32_t row, std::uint32_t col, const std::string& text) {
        ASSERT_TRUE(a.book.set_input(0, row, col, text));
    }
    void style(std::uint32_t row, std::uint32_t col, const CellStyle& s) {
        ASSERT_TRUE(a.book.set_style(0, row, col, row, col, s));
    }
    std::vector<ct::Drawn> draw(bool reload = true) {
        // Passing false keeps row sizes a test has changed by hand; loading the layout again would
        // overwrite them.
        if (reload) a.load_layout(0);
        std::vector<ct::Drawn> out;
        // The pane in the geometry below has the canvas's size, 900 by 400, and the scale is 1, so
        // clips and pixels share one coordinate system.
        Ui ui{{{}, canvas, fonts(), icons, masks, 1}, ia, tavrinel_vizaza::app::palette(Look::Light), Look::Light};
        const auto g = sv::pane_geometry(a, {0, 0, 900, 400});
        const auto styles = gp::Styles::read(a, g);
        ct::paint(a, ui, g, styles, gp::visible_merges(a, g), [&](const ct::Drawn& d) { out.push_back(d); });
        return out;
    }
    // Cell B2's rectangle: columns of 64, rows of 22, headers 46 x 22.
    static constexpr float B = 46 + 64, C = 46 + 128, ROW2 = 22 + 22;
};

// The alignment codes used in these tests: 0 leaves it to the value, 2 centres, 3 aligns right and
// 4 fills.
CellStyle aligned(std::uint8_t h, bool wrap = false) {
    CellStyle s;
    s.h_align = h;
    s.wrap = wrap;
    return s;
}

TEST(CellText, LongTextSpillsIntoEmptyNeighboursUntilOneHoldsAValue) {
    Texts t;
    t.input(1, 1, "довольно длинный текст ячейки");
    auto drawn = t.draw();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, t.a.book.text(0, 1, 1));
    EXPECT_EQ(drawn[0].clip.x, Texts::B);
    EXPECT_GT(drawn[0].clip.w, 64 * 10);  // to the pane's edge
    // Text starts 4 px inside its own cell even when its clip runs on over the neighbours.
    EXPECT_FLOAT_EQ(drawn[0].x, Texts::B + 4);
    // D2 now holds a value, so the clip ends at its left edge: B and C together, 2 * 64 = 128.
    t.input(1, 3, "x");
    drawn = t.draw();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].clip, (tavrinel_ui::geom::Rect{Texts::B, Texts::ROW2, 128, 22}));
}

TEST(CellText, RightAndCentredTextsSpillTheirWay) {
    struct Case {
        const char* what;
        std::uint8_t align;
        bool block_left;
        // -1 means the edge is not compared. The right-aligned text may run left as far as 46,
        // where the row headers end, while its right edge stays at that of column C.
        float left, right;  // the clip's edges
    } cases[] = {
        {"right spills left", 3, false, 46, Texts::C + 64},
        {"centre both ways", 2, false, -1, -1},
        {"centre blocked on the left", 2, true, Texts::C, -1},
    };
    for (const auto& c : cases) {
        Texts t;
        t.input(1, 2, "текст шире своей ячейки вдвое");
        t.style(1, 2, aligned(c.align));
        if (c.block_left) t.input(1, 1, "x");
        const auto drawn = t.draw();
        // The blocker in B2 is drawn before C2, so the last entry is the text under test with or
        // without it.
        const auto& d = drawn.back();
        if (c.left >= 0) EXPECT_FLOAT_EQ(d.clip.x, c.left) << c.what;
        if (c.right >= 0) EXPECT_FLOAT_EQ(d.clip.x + d.clip.w, c.right) << c.what;
        if (c.align == 2 && !c.block_left) {
            // Equal spill both sides.
            EXPECT_NEAR(Texts::C - d.clip.x, d.clip.x + d.clip.w - (Texts::C + 64), 0.01) << c.what;
        }
        if (c.align == 2 && c.block_left) EXPECT_GT(d.clip.x + d.clip.w, Texts::C + 64) << c.what;
    }
}

// A fixed format's number too wide shows hashes; a General one is shortened
// to the cell (fewer decimals, then the exponent form). Neither spills.
TEST(CellText, WideNumbersShowHashesNeverSpill) {
    Texts t;
    t.input(1, 1, "123456789012345");
    ASSERT_TRUE(t.a.book.set_format(0, 1, 1, "0"));
    // No format is set on this cell or the next, so both are General. Fifteen digits become an
    // exponent of 14, while 65,2857142857143, 16 characters long, only has to lose decimals.
    t.input(2, 1, "123456789012345");
    t.input(3, 1, "65,2857142857143");
    const auto drawn = t.draw();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_NE(drawn[0].text.find_first_not_of('#'), 0u);
    EXPECT_EQ(drawn[0].text.find_first_not_of('#'), std::string::npos);
    EXPECT_TRUE(drawn[1].text.starts_with("1,2") && drawn[1].text.ends_with("E+14")) << drawn[1].text;
    EXPECT_TRUE(drawn[2].text.starts_with("65,2") && drawn[2].text.size() < 16) << drawn[2].text;
    for (const auto& d : drawn) {
        EXPECT_EQ(d.clip.w, 64);
        // The room is the 64 px column less an inset of 4 px on either side.
        EXPECT_LE(fonts().width(d.text, d.style), 64 - 8) << d.text;
    }
}

TEST(CellText, ShowFormulasDrawsTheFormulaAsText) {
    Texts t;
    // The value, 55, would fit in the cell. With formulas shown the 21 characters of the source
    // are drawn instead, starting at the left and spilling like text although the result is a
    // number.
    t.input(1, 1, "=1+2+3+4+5+6+7+8+9+10");
    t.a.show_formulas = true;
    const auto drawn = t.draw();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "=1+2+3+4+5+6+7+8+9+10");
    EXPECT_FLOAT_EQ(drawn[0].x, Texts::B + 4);
    EXPECT_GT(drawn[0].clip.w, 64);
}

TEST(CellText, NumberFormatColourWords) {
    struct Case {
        const char* code;
        double value;
        // Colour as 0xRRGGBB, empty when the format gives none. A condition in either section
        // switches colours off, even when the matching section names one; so does a bracket inside
        // quotes, an unknown word, or a colour placed after the digits. Words match in English and
        // Russian, whatever their case, Ё included.
        std::optional<std::uint32_t> colour;
    } cases[] = {
        {"[Red]0;[Blue]0", 5, 0xFF0000},
        {"[Red]0;[Blue]0", -5, 0x0000FF},
        {"[Red]0;[Blue]0", 0, 0xFF0000},  // zero under two sections: the first
        {"0;0;[Green]0", 0, 0x008000},
        {"[Синий]0", 1, 0x0000FF},
        {"[синий]0", 1, 0x0000FF},
        {"[ЖЁЛТЫЙ]0", 1, 0xFFFF00},
        {"  [red]0", 1, 0xFF0000},
        {"[>100][Red]0;[Blue]0", 200, std::nullopt},
        {"[Red]0;[<0]0", 1, std::nullopt},
        {"\"[Red;\"0", 1, std::nullopt},
        {"[Orange]0", 1, std::nullopt},
        {"0[Red]", 1, std::nullopt},
        {"", 1, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ct::format_colour(c.code, c.value), c.colour) << c.code << " " << c.value;
}

TEST(CellText, NumberInkFromItsFormat) {
    Texts t;
    t.input(1, 1, "-5");
    ASSERT_TRUE(t.a.book.set_format(0, 1, 1, "[Red]0;[Blue]0"));
    const auto drawn = t.draw();
    ASSERT_EQ(drawn.size(), 1u);
    // -5 falls under the second section, so it is blue; the ink reaches the drawn text and not
    // just the parser.
    EXPECT_EQ(drawn[0].colour, (tavrinel_ui::color::Color{0, 0, 255, 255}));
}

TEST(CellText, WrappedTextInAShortRowShowsOneClippedLine) {
    Texts t;
    t.input(1, 1, "слово слово слово слово слово");
    t.style(1, 1, aligned(0, true));
    t.a.load_layout(0);
    // Without its stored size row index 1 falls back to the default height of 22, too low for the
    // wrapped lines. The draw below must not reload the layout, or the size could come back.
    t.a.row_axes[0].sizes.erase(1);  // the row as it was before any fit
    const auto drawn = t.draw(false);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].clip, (tavrinel_ui::geom::Rect{Texts::B, Texts::ROW2, 64, 22}));
    // The first line starts inside the row, so what the clip leaves visible is the beginning of
    // the text.
    EXPECT_GE(drawn[0].y, Texts::ROW2 + 1);
}

TEST(CellText, LineFeedsAreSpacesOnOneLine) {
    Texts t;
    t.input(1, 1, "а\nб");
    const auto drawn = t.draw();
    ASSERT_EQ(drawn.size(), 1u);
    // The cell does not wrap, so the line feed cannot start a new line; it takes a space's place
    // and the text stays one entry.
    EXPECT_EQ(drawn[0].text, "а б");
}

TEST(CellText, FillRepeatsTheTextAcrossTheCell) {
    Texts t;
    t.input(1, 1, "-");
    t.style(1, 1, aligned(4));
    const auto drawn = t.draw();
    ASSERT_EQ(drawn.size(), 1u);
    const float w = fonts().width("-", ct::text_style({}, 1));
    // Whole copies only, in the 56 px left between the insets: a dash 5 px wide would give 11 of
    // them.
    EXPECT_EQ(drawn[0].text, std::string(static_cast<std::size_t>(std::floor((64 - 8) / w)), '-'));
}

TEST(CellText, WrappedNumbersOnlyInMerges) {
    Texts t;
    t.input(1, 1, "1234567890123");
    CellStyle wrap = aligned(0, true);
    wrap.size = 2000;
    t.style(1, 1, wrap);
    // A fixed format, so the cell too narrow shows hashes, not a shortened number.
    ASSERT_TRUE(t.a.book.set_format(0, 1, 1, "0"));
    t.input(5, 1, "1234567890123");
    t.style(5, 1, wrap);
    // Merges B6 to B9, rows 5 to 8 in one column, so the number gains height but no width.
    ASSERT_TRUE(tavrinel_vizaza::book::merge(t.a.book, 0, 5, 1, 8, 1));
    const auto drawn = t.draw();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text.find_first_not_of('#'), std::string::npos);  // the plain cell
    const auto& rows = t.a.row_axes[0];
    // pos(9) is the top of the row after the merge and so its lower edge; 22 is the height of the
    // column headers above the first row.
    EXPECT_EQ(drawn[1].clip, (tavrinel_ui::geom::Rect{Texts::B, 22 + rows.pos(5), 64, rows.pos(9) - rows.pos(5)}));
    // A digit in the text shows that the merged number was wrapped and not replaced by hashes, as
    // the same number in the plain cell was.
    EXPECT_NE(drawn[1].text.find('1'), std::string::npos);
}

TEST(CellText, RowFitTakesTheWrappedLines) {
    Texts t;
    t.input(2, 0, "одно два три четыре пять шесть семь восемь");
    t.style(2, 0, aligned(0, true));
    t.a.load_layout(0);
    // Runs after the layout is loaded, since the fitted height is written into the row axes that
    // the layout fills.
    ct::fit_rows(t.a, fonts(), {0, {2, 0, 2, 0}});
    const float lh = fonts().line_height(ct::text_style({}, 1));
    EXPECT_GT(t.a.row_axes[0].size_of(2), 2 * lh);
    ct::fit_rows(t.a, fonts(), {0, {3, 0, 3, 0}});
    // A row with no wrapped text keeps the default height when fitted.
    EXPECT_EQ(t.a.row_axes[0].size_of(3), 22);
}

TEST(CellText, LongSingleLinesAreCutToWhatCanShowFromTheirAlignedEnd) {
    Texts t;
    // The first and last words differ from the filler, so the tests below can tell which end of
    // the text was kept.
    std::string text = "начало";
    while (text.size() < 32'000) text += " слово";
    text += " конец";
    t.input(1, 1, text);
    t.input(1, 2, "x");  // no spill to the right
    t.input(3, 2, text);
    t.style(3, 2, aligned(3));
    const auto drawn = t.draw();
    // In drawing order: the long text in B2, the "x" beside it, then the right-aligned copy in C4,
    // which is why the last one is index 2.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_TRUE(drawn[0].text.starts_with("начало"));
    // The source has over 32,000 bytes. Only a piece long enough to cover the clip is handed on,
    // taken from the start here and from the end for the right-aligned copy.
    EXPECT_LT(drawn[0].text.size(), 2000u);
    EXPECT_EQ(drawn[0].clip.w, 64);
    const auto& right = drawn[2];
    EXPECT_TRUE(right.text.ends_with(" конец"));
    EXPECT_LT(right.text.size(), 2000u);
    // Its end meets the cell's right inset as the whole text's would.
    EXPECT_NEAR(right.x + fonts().width(right.text, right.style), Texts::C + 64 - 4, 0.01);
}

// The corner of a number stored as text, read from the canvas: the first
// of its five bars spans x + 1 .. x + 5, the last only x + 1.
bool marked(const Pixmap& canvas, float x, float y) {
    // Four bytes to a pixel, rows one after another; the casts drop the fraction, so x and y must
    // not be negative.
    const auto at = [&](float px, float py) {
        const auto* p =
            canvas.data().data() + (static_cast<std::size_t>(py) * canvas.width() + static_cast<std::size_t>(px)) * 4;
        return p[0] == 30 && p[1] == 142 && p[2] == 62 && p[3] == 255;
    };
    // Three corners of the triangle must be green, and the pixel right of its lowest bar must not,
    // which rules out a filled square.
    return at(x + 1, y + 1) && at(x + 5, y + 1) && at(x + 1, y + 5) && !at(x + 2, y + 5);
}

TEST(CellText, NumberStoredAsTextCarriesTheCornerMarker) {
    struct Case {
        const char* input;
        // A leading apostrophe makes the input text. The marker then needs a number with a decimal
        // comma; outer spaces and both no-break spaces as group separators are fine, a tab or a
        // dot grouping is not. A value too small, 1e-400, still counts, but 1e400, too large, does
        // not.
        bool marker;
    } cases[] = {
        {"'12,5", true},    {"' 12 345,67 ", true}, {"'1\u00a0000", true}, {"'1\u202f000,5", true}, {"'-,5", true},
        {"'+1e3", true},    {"'1e-400", true},      {"=\"7\"", true},  // a formula's text value is a text too
        {"'1\t000", false}, {"'1e", false},         {"'12%", false},       {"'1.000,5", false},     {"'=1", false},
        {"'   ", false},    {"'1e400", false},      {"'abc", false},       {"12,5", false},  // a number is no text
        {"ИСТИНА", false},
    };
    for (const Case& c : cases) {
        // Each case gets its own canvas, since a marker painted by an earlier one would still be
        // there.
        Texts t;
        t.input(1, 1, c.input);
        t.draw();
        EXPECT_EQ(marked(t.canvas, Texts::B, Texts::ROW2), c.marker) << c.input;
    }
}

TEST(CellText, NoMarkerWhereTheTextIsNotPainted) {
    struct Case {
        const char* what;
        std::function<void(Texts&)> set;
    } cases[] = {
        {"formulas shown", [](Texts& t) { t.a.show_formulas = true; }},
        {"edited in place",
         [](Texts& t) {
             // The editor is on B2 itself, the cell whose text is checked.
             t.a.cell_editor = edit::Editor::typed({0, 1, 1}, "12,5");
         }},
    };
    for (const Case& c : cases) {
        Texts t;
        // The same input carries the marker in the test above, so its absence here comes from the
        // state set next.
        t.input(1, 1, "'12,5");
        c.set(t);
        t.draw();
        EXPECT_FALSE(marked(t.canvas, Texts::B, Texts::ROW2)) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
