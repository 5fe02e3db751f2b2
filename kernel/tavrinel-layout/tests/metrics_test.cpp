/*
 * Pins exact EMU results for paragraph metrics: the single line of an empty paragraph, the height
 * and baseline of a line under the spacing rules, and the ascent and descent gathered from
 * segments, inline objects and the paragraph mark. The tests are tables: style_of and seg build
 * the inputs, and a loop runs the rows. LineSpacing takes hand-written line metrics as input while
 * LineMetrics checks how such values are derived, so the two can fail separately. Results compare
 * as integers, so a change of rounding shows up as a difference of one unit.
 */
#include "tavrinel-layout/metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrinel-layout/measure.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout;
using paragraph::InlineObject;
using paragraph::LineMetrics;
using paragraph::LineMetricsInput;
using paragraph::ParagraphStyle;
using paragraph::Segment;
using paragraph::TextRun;
using tavrinel_core::units::Length;

// EMU per twip: a point is 12700 EMU and 20 twips, and 12700 / 20 = 635. PERCENT heights are
// expected in whole multiples of it.
constexpr std::int64_t TWIP = 635;

// A store of one face with the metrics of the empty-paragraph example.
font::FontStore one_face() {
    font::FontStore store;
    font::FontFace face;
    // At 12 pt, 1900 / 2048 of 152400 EMU is 141386.7 and 500 / 2048 of it is 37207.03, which
    // round to the 141387 and 37207 expected below.
    face.ascent = 1900;
    face.descent = 500;
    face.units_per_em = 2048;
    store.faces.push_back(std::move(face));
    return store;
}

// The factor's unit depends on the rule: thousandths under PROPORTIONAL, where 1000 is single
// spacing, and hundredths under PERCENT. EXACT and AT_LEAST cases pass 0 for it and give a height
// in EMU through value.
ParagraphStyle style_of(std::uint32_t rule, std::uint32_t factor, std::int64_t value = 0) {
    ParagraphStyle s;
    s.spacing_rule = rule;
    s.spacing_factor = factor;
    s.spacing_value = Length{value};
    s.width = Length{6 * 914400};
    return s;
}

TEST(EmptyParagraph, TwelvePointFaceAndCarets) {
    const font::FontStore store = one_face();
    const TextRun runs[] = {{std::nullopt, Length{152400}, {}, 0, false, 0, 0}};
    // Left and justified carets stand at the left indent plus the first-line indent, a
    // right-aligned one at the width less the right indent, and a centred one midway between those
    // two edges.
    struct Case {
        std::uint8_t align;
        std::int64_t caret;
    } cases[] = {
        {paragraph::ALIGN_LEFT, 100000 + 50000},
        {paragraph::ALIGN_JUSTIFY, 100000 + 50000},
        {paragraph::ALIGN_RIGHT, 1000000 - 70000},
        {paragraph::ALIGN_CENTER, 540000},  // (150000 + 930000) / 2
    };
    for (const Case& c : cases) {
        ParagraphStyle s = style_of(paragraph::PROPORTIONAL, 1000);
        s.width = Length{1000000};
        s.left_indent = Length{100000};
        s.first_indent = Length{50000};
        s.right_indent = Length{70000};
        s.align = c.align;
        const auto p = paragraph::empty_paragraph(store, runs, s, true);
        ASSERT_EQ(p.lines.size(), 1u);
        const auto& line = p.lines[0];
        EXPECT_EQ(line.ascent.emu, 141387);
        EXPECT_EQ(line.descent.emu, 37207);
        EXPECT_EQ(line.height.emu, 178594);
        EXPECT_EQ(line.baseline.emu, 141387);
        EXPECT_EQ(p.height.emu, 178594);
        EXPECT_EQ(line.start, 0u);
        EXPECT_EQ(line.end, 0u);
        EXPECT_TRUE(line.glyphs.empty());
        EXPECT_EQ(line.break_kind, breaks::BreakKind::Mandatory);
        ASSERT_EQ(line.carets.size(), 1u);
        // The caret pairs text offset 0 with its x position. align is an 8-bit integer that a
        // stream would print as a character, hence the conversion to int.
        EXPECT_EQ(line.carets[0], (std::pair<std::size_t, Length>{0, Length{c.caret}})) << int(c.align);
    }
}

TEST(EmptyParagraph, CentredCaretRoundsHalvesAway) {
    ParagraphStyle s = style_of(paragraph::PROPORTIONAL, 1000);
    s.width = Length{1001};
    s.align = paragraph::ALIGN_CENTER;
    // Half of 1001 is 500.5 and has to become 501; truncation would give 500.
    EXPECT_EQ(paragraph::empty_paragraph(one_face(), {}, s, true).lines[0].carets[0].second.emu, 501);
}

// Without runs there is no font size, so the natural height is 0 and only the spacing rule can
// give the line a height: EXACT and AT_LEAST supply their value, while PROPORTIONAL scales 0 to 0.
TEST(EmptyParagraph, WithoutRuns) {
    struct Case {
        std::uint32_t rule, factor;
        std::int64_t value;
        std::int64_t height;
    } cases[] = {
        {paragraph::PROPORTIONAL, 1000, 0, 0},
        {paragraph::EXACT, 0, 228600, 228600},
        {paragraph::AT_LEAST, 0, 100000, 100000},
        {paragraph::PERCENT, 100, 0, TWIP},  // never below one twip
    };
    for (const Case& c : cases) {
        const auto p = paragraph::empty_paragraph(one_face(), {}, style_of(c.rule, c.factor, c.value), true);
        ASSERT_EQ(p.lines.size(), 1u);
        EXPECT_EQ(p.lines[0].height.emu, c.height) << c.rule;
        EXPECT_EQ(p.height.emu, c.height) << c.rule;
    }
}

// a, d and ht become the ascent, descent and text height of the LineMetrics input. ht is separate
// from a + d because an object raises the ascent without raising the height of the text.
struct SpacingCase {
    const char* name;
    std::uint32_t rule, factor;
    std::int64_t value;
    std::int64_t a, d, ht;
    bool objects, first;
    std::int64_t height, baseline;
};

// Under PROPORTIONAL, shrinking cuts above the baseline: at 800 a line of 1000 becomes 800 and its
// baseline drops from 800 to 600, leaving the descent of 200. Growing adds below, so at 1500 the
// baseline stays at 800. At factor 0 the baseline is held at 0 instead of going negative. AT_LEAST
// puts its extra on top: 800 + 2000 = 2800.
TEST(LineSpacing, Rules) {
    // Whole twips make PERCENT rounding visible: 80% of 13 is 10.4, expected as 10 on the first
    // line and 11 on later ones. Baselines below 100% equal the ascent scaled with its fraction
    // dropped: 80% of 12 is 9.6 and gives 9, and 80% of 10 gives 8 on either line.
    const std::int64_t a15 = 12 * TWIP, d15 = 3 * TWIP;  // 15 twips
    const std::int64_t a13 = 10 * TWIP, d13 = 3 * TWIP;  // 13 twips
    // With an object, growth counts the text alone: at 1500 the line is 5000 + 200 plus half of
    // 1000, or 5700. Shrinking scales the whole line: 5200 at 800 is 4160, and the cut of 1040
    // leaves the baseline at 3960. EXACT puts the baseline at 80% of the given height, 182880 of
    // 228600, whatever the content.
    const SpacingCase cases[] = {
        {"single", paragraph::PROPORTIONAL, 1000, 0, 800, 200, 1000, false, true, 1000, 800},
        {"proportional 800 cuts the top", paragraph::PROPORTIONAL, 800, 0, 800, 200, 1000, false, true, 800, 600},
        {"proportional 1500 below the text", paragraph::PROPORTIONAL, 1500, 0, 800, 200, 1000, false, true, 1500, 800},
        {"proportional rounds halves away", paragraph::PROPORTIONAL, 1500, 0, 1, 0, 1, false, true, 2, 1},
        {"proportional 0", paragraph::PROPORTIONAL, 0, 0, 800, 200, 1000, false, true, 0, 0},
        {"proportional 1500 with an object takes half the text", paragraph::PROPORTIONAL, 1500, 0, 5000, 200, 1000,
         true, true, 5700, 5000},
        {"proportional 800 with an object", paragraph::PROPORTIONAL, 800, 0, 5000, 200, 1000, true, true, 4160, 3960},
        {"percent 80 first line of 15", paragraph::PERCENT, 80, 0, a15, d15, a15 + d15, false, true, 12 * TWIP,
         9 * TWIP},
        {"percent 80 other lines of 15", paragraph::PERCENT, 80, 0, a15, d15, a15 + d15, false, false, 12 * TWIP,
         9 * TWIP},
        {"percent 80 first line of 13", paragraph::PERCENT, 80, 0, a13, d13, a13 + d13, false, true, 10 * TWIP,
         8 * TWIP},
        {"percent 80 other lines of 13", paragraph::PERCENT, 80, 0, a13, d13, a13 + d13, false, false, 11 * TWIP,
         8 * TWIP},
        {"percent 150", paragraph::PERCENT, 150, 0, a15, d15, a15 + d15, false, true, 22 * TWIP, a15},
        {"percent 0 is 100", paragraph::PERCENT, 0, 0, a15, d15, a15 + d15, false, true, 15 * TWIP, a15},
        {"percent below 50 is 50", paragraph::PERCENT, 10, 0, a15, d15, a15 + d15, false, false, 8 * TWIP, 6 * TWIP},
        {"percent rounds the natural height", paragraph::PERCENT, 100, 0, 9000, 843, 9843, false, true, 16 * TWIP,
         9000},
        {"percent 150 with an object grows by the text", paragraph::PERCENT, 150, 0, 40 * TWIP, 0, 10 * TWIP, true,
         false, 45 * TWIP, 40 * TWIP},
        {"exact 360 twips", paragraph::EXACT, 0, 228600, 800, 200, 1000, false, true, 228600, 182880},
        {"exact ignores the content", paragraph::EXACT, 0, 228600, 900000, 20000, 920000, true, false, 228600, 182880},
        {"at least below the natural height", paragraph::AT_LEAST, 0, 500, 800, 200, 1000, false, true, 1000, 800},
        {"at least above it adds space on top", paragraph::AT_LEAST, 0, 3000, 800, 200, 1000, false, true, 3000, 2800},
    };
    for (const SpacingCase& c : cases) {
        const LineMetrics m{Length{c.a}, Length{c.d}, Length{c.ht}, c.objects};
        const auto sp = paragraph::line_spacing(style_of(c.rule, c.factor, c.value), m, c.first);
        EXPECT_EQ(sp.height.emu, c.height) << c.name;
        EXPECT_EQ(sp.baseline.emu, c.baseline) << c.name;
    }
}

// A positive rise moves the segment up: 100 and 30 raised by 20 count as 120 above the baseline
// and 10 below, so in the case with a rise the descent of 40 comes from the other segment.
Segment seg(std::size_t start, std::size_t end, std::int64_t ascent, std::int64_t descent, std::int64_t rise = 0) {
    Segment s;
    s.start = start;
    s.end = end;
    s.ascent = Length{ascent};
    s.descent = Length{descent};
    s.rise = Length{rise};
    return s;
}

TEST(LineMetrics, SegmentsAndObjects) {
    struct Case {
        const char* name;
        // Offsets count UTF-8 bytes. U+2028 and U+FFFC take three each, so "ab" with a separator
        // ends at 5 and a lone object character at 3.
        std::string text;
        std::size_t start, end;
        std::vector<Segment> segs;
        std::vector<InlineObject> objects;
        bool skip_blank, last;
        std::optional<paragraph::MarkMetrics> mark;
        std::uint32_t rule, factor;
        // Ascent, descent, text height and whether an object is on the line. An object of 5000
        // lifts the ascent, but the text height stays at 80 + 40 = 120.
        LineMetrics want;
    };
    // No segment below has these values, so 77 and 22 in a result can come from the mark alone.
    // The row of spaces and a tab passes the mark too, with last false, and must not use it.
    const paragraph::MarkMetrics mark{Length{77}, Length{22}};
    // At factor 1000 a lone object loses the descent of its own segment, though that segment still
    // counts in the text height of 120; at 800 the descent of 40 stays. An object of 50 beside
    // text of 80 changes nothing but the flag.
    const Case cases[] = {
        {"tallest segment wins",
         "abcd",
         0,
         4,
         {seg(0, 2, 100, 30), seg(2, 4, 80, 40)},
         {},
         true,
         false,
         {},
         0,
         1000,
         {Length{100}, Length{40}, Length{140}, false}},
        {"rise lifts the ascent and lowers the descent",
         "abcd",
         0,
         4,
         {seg(0, 2, 100, 30, 20), seg(2, 4, 80, 40)},
         {},
         true,
         false,
         {},
         0,
         1000,
         {Length{120}, Length{40}, Length{160}, false}},
        {"segments outside the line are not counted",
         "abcd",
         2,
         4,
         {seg(0, 2, 500, 500), seg(2, 4, 80, 40)},
         {},
         true,
         false,
         {},
         0,
         1000,
         {Length{80}, Length{40}, Length{120}, false}},
        {"blank parts skipped beside text",
         "ab  ",
         0,
         4,
         {seg(0, 2, 80, 40), seg(2, 4, 300, 300)},
         {},
         true,
         false,
         {},
         0,
         1000,
         {Length{80}, Length{40}, Length{120}, false}},
        {"a line of spaces takes its blank parts",
         "  \t ",
         0,
         4,
         {seg(0, 2, 90, 10), seg(2, 4, 60, 30)},
         {},
         true,
         false,
         mark,
         0,
         1000,
         {Length{90}, Length{30}, Length{120}, false}},
        {"the last blank line takes the mark",
         "  ",
         0,
         2,
         {seg(0, 2, 90, 10)},
         {},
         true,
         true,
         mark,
         0,
         1000,
         {Length{77}, Length{22}, Length{99}, false}},
        {"without skipping, blanks count",
         "ab  ",
         0,
         4,
         {seg(0, 2, 80, 40), seg(2, 4, 300, 300)},
         {},
         false,
         false,
         {},
         0,
         1000,
         {Length{300}, Length{300}, Length{600}, false}},
        {"a separator after text is ignored",
         "ab\u2028",
         0,
         5,
         {seg(0, 2, 80, 40), seg(2, 5, 300, 300)},
         {},
         true,
         false,
         {},
         0,
         1000,
         {Length{80}, Length{40}, Length{120}, false}},
        {"a line of only a separator counts it",
         "ab\u2028",
         2,
         5,
         {seg(0, 2, 80, 40), seg(2, 5, 300, 300)},
         {},
         true,
         false,
         {},
         0,
         1000,
         {Length{300}, Length{300}, Length{600}, false}},
        {"an object raises the ascent",
         "a\uFFFC",
         0,
         4,
         {seg(0, 4, 80, 40)},
         {{1, Length{10}, Length{5000}}},
         true,
         false,
         {},
         0,
         1000,
         {Length{5000}, Length{40}, Length{120}, true}},
        {"an object past the visible end is not on the line",
         "a \uFFFC",
         0,
         2,
         {seg(0, 5, 80, 40)},
         {{2, Length{10}, Length{5000}}},
         true,
         false,
         {},
         0,
         1000,
         {Length{80}, Length{40}, Length{120}, false}},
        {"a lone object keeps the descent of text under proportional 800",
         "\uFFFC",
         0,
         3,
         {seg(0, 3, 80, 40)},
         {{0, Length{10}, Length{5000}}},
         true,
         false,
         {},
         0,
         800,
         {Length{5000}, Length{40}, Length{120}, true}},
        {"a lone object drops the descent under exact",
         "\uFFFC",
         0,
         3,
         {seg(0, 3, 80, 40)},
         {{0, Length{10}, Length{5000}}},
         true,
         false,
         {},
         2,
         0,
         {Length{5000}, Length{40}, Length{120}, true}},
        {"a lone object drops the descent of its own segment",
         "\uFFFC",
         0,
         3,
         {seg(0, 3, 80, 40)},
         {{0, Length{10}, Length{5000}}},
         true,
         false,
         {},
         0,
         1000,
         {Length{5000}, Length{0}, Length{120}, true}},
        {"text beside an object keeps its descent",
         "\uFFFCa",
         0,
         4,
         {seg(0, 3, 80, 40), seg(3, 4, 70, 30)},
         {{0, Length{10}, Length{5000}}},
         true,
         false,
         {},
         3,
         0,
         {Length{5000}, Length{30}, Length{120}, true}},
        {"an object shorter than the text",
         "\uFFFCa",
         0,
         4,
         {seg(0, 4, 80, 40)},
         {{0, Length{10}, Length{50}}},
         true,
         false,
         {},
         1,
         100,
         {Length{80}, Length{40}, Length{120}, true}},
    };
    for (const Case& c : cases) {
        ParagraphStyle s = style_of(c.rule, c.factor);
        s.skip_blank_runs = c.skip_blank;
        // The visible end comes from the library's own trimmed_end, so a row covers both
        // functions, and a wrong end can show up here as wrong metrics.
        const std::size_t v = paragraph::trimmed_end(c.text, c.start, c.end);
        const LineMetricsInput in{c.text, c.start, c.end, v, c.segs, c.objects, c.last, c.mark};
        EXPECT_EQ(paragraph::line_metrics(in, s), c.want) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
