/*
 * Checks how the measurer turns a byte range of a paragraph into a line width, with its stretch,
 * shrink and tabs, and how much room a given line has. Segments come from flat_segment with one
 * advance for all characters, so expected widths can be added up by hand. Offsets are UTF-8 bytes
 * while widths count characters: a two-byte letter moves an end by 2 but a width by one advance.
 */
#include "tavrinel-layout/measure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flat_segment.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout;
using breaks::BreakKind;
using breaks::Breakpoint;
using layout_test::flat_segment;
using paragraph::InlineObject;
using paragraph::Measurer;
using paragraph::ParagraphStyle;
using paragraph::Segment;
using paragraph::TabStop;
using tavrinel_core::units::Length;

// EMU per inch; the default tab stops in the cases below fall on multiples of half of it, 457200.
constexpr std::int64_t INCH = 914400;

ParagraphStyle wide_style() {
    ParagraphStyle s;
    s.width = Length{10 * INCH};
    return s;
}

// Expected ends are byte offsets: the no-break space takes two bytes and stays, so that text ends
// at 4, while the three-byte ideographic space is cut back to 2. A range of nothing but spaces
// shrinks to its start and no further.
TEST(TrimmedEnd, OnlyTrimmableWhiteSpaceIsTrimmed) {
    struct Case {
        std::string text;
        std::size_t start;
        std::size_t want;
    } cases[] = {
        {"ab  ", 0, 2},
        {"ab\t\n", 0, 2},
        {"ab\u00A0", 0, 4},        // no-break space stays
        {"ab\u202F", 0, 5},        // narrow no-break space stays
        {"ab\u3000\u2028", 0, 2},  // ideographic space, line separator
        {"ab\u2009\u205F", 0, 2},
        {"    ", 2, 2},  // never below start
        {"", 0, 0},
        {"\u00E9 ", 0, 2},  // two-byte letter before the space
    };
    for (const Case& c : cases) EXPECT_EQ(paragraph::trimmed_end(c.text, c.start, c.text.size()), c.want) << c.text;
}

// A space of 100 gives half its width as stretch and a third, rounded down, as shrink: 50 and 33.
// In the last case five of the six characters make up 500, as the final space is trimmed.
TEST(MeasurerFit, TrailingSpacesNeitherMeasureNorStretch) {
    struct Case {
        std::string text;
        std::int64_t width, stretch, shrink;
        std::uint32_t spaces;
    } cases[] = {
        {"ab  ", 200, 0, 0, 0},          {"a b", 300, 50, 33, 1},
        {"a\u3000b", 300, 50, 33, 1},  // one glyph at the space's first byte
        {"ab\u00A0", 300, 0, 0, 0},    // a no-break space counts in the width but never stretches
        {"a\u00A0b c ", 500, 50, 33, 1},
    };
    for (const Case& c : cases) {
        const Segment seg = flat_segment(c.text, 100);
        const Measurer m(c.text, {&seg, 1}, {}, wide_style());
        const auto f = m.fit(0, c.text.size(), {c.text.size(), BreakKind::Normal});
        EXPECT_EQ(f.width.emu, c.width) << c.text;
        EXPECT_EQ(f.stretch.emu, c.stretch) << c.text;
        EXPECT_EQ(f.shrink.emu, c.shrink) << c.text;
        EXPECT_EQ(f.spaces, c.spaces) << c.text;
        EXPECT_FALSE(f.hyphenated) << c.text;
    }
}

// A Hyphen break adds the segment's hyphen glyph, 200 + 70, while an Emergency break adds nothing.
// A line also counts as hyphenated at a Normal break when its trimmed text ends in a hyphen or an
// en or em dash; the non-breaking hyphen and the figure dash do not count.
TEST(MeasurerFit, HyphenatedLines) {
    struct Case {
        std::string text;
        std::size_t end;
        BreakKind kind;
        std::int64_t width;
        bool hyphenated;
    } cases[] = {
        {"abcd", 2, BreakKind::Hyphen, 200 + 70, true},
        {"abcd", 2, BreakKind::Emergency, 200, false},
        {"ab- cd", 4, BreakKind::Normal, 300, true},
        {"ab\u2013 cd", 6, BreakKind::Normal, 300, true},  // en dash
        {"ab\u2014cd", 5, BreakKind::Normal, 300, true},   // em dash
        {"ab\u2010cd", 5, BreakKind::Normal, 300, true},
        {"ab\u2011cd", 5, BreakKind::Normal, 300, false},  // non-breaking hyphen
        {"ab\u2012cd", 5, BreakKind::Normal, 300, false},  // figure dash
    };
    for (const Case& c : cases) {
        const Segment seg = flat_segment(c.text, 100, 70);
        const Measurer m(c.text, {&seg, 1}, {}, wide_style());
        const auto f = m.fit(0, c.end, {c.end, c.kind});
        EXPECT_EQ(f.width.emu, c.width) << c.text;
        EXPECT_EQ(f.hyphenated, c.hyphenated) << c.text;
    }
}

TEST(MeasurerFit, HyphenWidthComesFromTheSegmentAtTheBreak) {
    const std::string text = "abcd";
    Segment a = flat_segment(text, 100, 70), b = flat_segment(text, 100, 90);
    a.end = 2;
    a.glyphs.resize(2);
    b.start = 2;
    b.glyphs.erase(b.glyphs.begin(), b.glyphs.begin() + 2);
    b.hyphen = std::nullopt;
    const Segment segs[] = {a, b};
    const Measurer m(text, segs, {}, wide_style());
    // The segments meet at offset 2, and the glyph comes from the one that ends there.
    EXPECT_EQ(m.fit(0, 2, {2, BreakKind::Hyphen}).width.emu, 270);
    EXPECT_EQ(m.fit(0, 3, {3, BreakKind::Hyphen}).width.emu, 300);  // no hyphen glyph there
}

// The placeholder takes bytes 1 to 3, b byte 4 and é bytes 5 and 6, so offset 6 starts no
// character and that object adds nothing. The placeholder counts as 5000, with no 100 of its own.
TEST(MeasurerFit, ObjectsTakeTheirWidthOnlyOnCharacterBoundaries) {
    const std::string text = "a\uFFFCb\u00E9";
    const Segment seg = flat_segment(text, 100);
    const InlineObject objs[] = {{1, Length{5000}, Length{1}},    // the placeholder
                                 {6, Length{7000}, Length{1}},    // inside é
                                 {99, Length{9000}, Length{1}}};  // beyond the text
    const Measurer m(text, {&seg, 1}, objs, wide_style());
    EXPECT_EQ(m.fit(0, text.size(), {text.size(), BreakKind::Mandatory}).width.emu, 100 + 5000 + 100 + 100);
}

TEST(MeasurerAvailable, ReductionsKeepAnInch) {
    struct Case {
        std::int64_t width, first_indent, reduction;
        std::uint32_t line;
        std::int64_t want;
    } cases[] = {
        {6 * INCH, 0, 0, 0, 6 * INCH},        {6 * INCH, INCH / 2, 0, 0, 6 * INCH - INCH / 2},
        {6 * INCH, INCH / 2, 0, 1, 6 * INCH}, {6 * INCH, 0, 2 * INCH, 0, 4 * INCH},
        {6 * INCH, 0, 7 * INCH, 0, INCH},      // floor of one inch
        {INCH / 2, 0, INCH, 0, INCH / 2},      // a narrower line keeps its width
        {6 * INCH, 0, -INCH, 0, 6 * INCH},     // negative reductions count as 0
        {6 * INCH, 0, 2 * INCH, 1, 6 * INCH},  // beyond the inset list
    };
    for (const Case& c : cases) {
        ParagraphStyle s;
        s.width = Length{c.width};
        s.left_indent = Length{0};
        s.first_indent = Length{c.first_indent};
        s.line_insets = {{Length{0}, Length{c.reduction}}};
        const Measurer m("", {}, {}, s);
        EXPECT_EQ(m.available(c.line).emu, c.want) << c.width << " " << c.reduction << " " << c.line;
    }
}

struct TabCase {
    const char* name;
    std::string text;
    std::int64_t advance;  // of every character
    // Each stop is a position, a leader, with -1 for none, and an alignment: 0 left, 1 centred, 2
    // right, 3 decimal; an unknown value acts as right.
    std::vector<TabStop> stops;
    // Stops do not move with the indents, while widths are measured from the start of the line.
    // With indents of 100000 and 200000 the first line starts at 300000, a ends at 400000 and the
    // tab to 457200 advances 57200. A negative first indent makes the left indent act as a stop
    // too.
    std::int64_t left_indent, first_indent;
    // A start past 0 means a later line, which begins at the left indent of 360000: b ends at
    // 460000 and the tab to 914400 takes 454400.
    std::size_t start;
    // An advance does not go negative: five letters of 400000 are wider than the right stop at
    // 1828800, so the tab before them gets 0.
    std::vector<std::int64_t> tab_advances;
    std::int64_t width;
};

TEST(MeasurerTabs, Stops) {
    const TabCase cases[] = {
        {"default stops strictly after the position", "a\t\tb", 100000, {}, 0, 0, 0, {357200, 457200}, 1014400},
        {"default stop after the last explicit one",
         "a\tb",
         100,
         {{Length{1000000}, -1, 0}},
         0,
         0,
         0,
         {999900},
         1000100},
        {"left stop", "ab\tc", 100, {{Length{INCH}, -1, 0}}, 0, 0, 0, {INCH - 200}, INCH + 100},
        {"right stop with too much text before it",
         "\tWWWWW",
         400000,
         {{Length{2 * INCH}, -1, 2}},
         0,
         0,
         0,
         {0},
         2000000},
        {"right stop", "\tab", 100000, {{Length{2 * INCH}, -1, 2}}, 0, 0, 0, {2 * INCH - 200000}, 2 * INCH},
        {"unknown alignment is right",
         "\tab",
         100000,
         {{Length{2 * INCH}, -1, 9}},
         0,
         0,
         0,
         {2 * INCH - 200000},
         2 * INCH},
        {"centred stop", "\tab", 100000, {{Length{INCH}, -1, 1}}, 0, 0, 0, {INCH - 100000}, INCH + 100000},
        {"decimal stop on the point",
         "\t12.5",
         100000,
         {{Length{INCH}, -1, 3}},
         0,
         0,
         0,
         {INCH - 200000},
         INCH + 200000},
        {"decimal stop on the comma",
         "\t1,25",
         100000,
         {{Length{INCH}, -1, 3}},
         0,
         0,
         0,
         {INCH - 100000},
         INCH + 300000},
        {"decimal stop without a separator aligns right",
         "\t125",
         100000,
         {{Length{INCH}, -1, 3}},
         0,
         0,
         0,
         {INCH - 300000},
         INCH},
        {"decimal stop only looks up to the next tab",
         "\t12\t.5",
         100000,
         {{Length{INCH}, -1, 3}, {Length{2 * INCH}, -1, 0}},
         0,
         0,
         0,
         {INCH - 200000, INCH},
         2 * INCH + 200000},
        {"hanging indent beats a stop beyond it",
         "1.\tItem",
         100000,
         {{Length{1440000}, -1, 0}},
         360000,
         -360000,
         0,
         {160000},
         360000 + 400000},
        {"a stop before the hanging indent is used",
         "1.\tItem",
         100000,
         {{Length{300000}, -1, 0}},
         360000,
         -360000,
         0,
         {100000},
         300000 + 400000},
        {"hanging indent without stops", "1.\tItem", 100000, {}, 360000, -360000, 0, {160000}, 760000},
        {"past the hanging indent the default stops apply",
         "1234.\tx",
         100000,
         {},
         360000,
         -360000,
         0,
         {414400},
         914400 + 100000},
        {"later lines start at the left indent",
         "ab\tc",
         100000,
         {},
         360000,
         360000,
         1,
         {454400},
         914400 - 360000 + 100000},
        {"first line adds the first indent", "a\tb", 100000, {}, 100000, 200000, 0, {57200}, 457200 - 300000 + 100000},
    };
    for (const TabCase& c : cases) {
        const Segment seg = flat_segment(c.text, c.advance);
        ParagraphStyle s = wide_style();
        s.tab_stops = c.stops;
        s.left_indent = Length{c.left_indent};
        s.first_indent = Length{c.first_indent};
        const Measurer m(c.text, {&seg, 1}, {}, s);
        const auto tl = m.tab_layout(c.start, c.text.size());
        std::vector<std::int64_t> got;
        for (const auto& t : tl.tabs) got.push_back(t.advance.emu);
        EXPECT_EQ(got, c.tab_advances) << c.name;
        EXPECT_EQ(tl.width.emu, c.width) << c.name;
    }
}

TEST(MeasurerTabs, TabsCarryTheirOffsetsAndLeaders) {
    const std::string text = "a\tb\tc";
    const Segment seg = flat_segment(text, 100);
    ParagraphStyle s = wide_style();
    // With a ending at 100, the first tab advances 900; b then ends at 1100, so the second
    // advances 3900.
    s.tab_stops = {{Length{1000}, '.', 0}, {Length{5000}, -1, 0}};
    const Measurer m(text, {&seg, 1}, {}, s);
    const auto tl = m.tab_layout(0, text.size());
    ASSERT_EQ(tl.tabs.size(), 2u);
    EXPECT_EQ(tl.tabs[0], (paragraph::TabLayout::Tab{1, Length{900}, '.'}));
    EXPECT_EQ(tl.tabs[1], (paragraph::TabLayout::Tab{3, Length{3900}, -1}));
    EXPECT_EQ(m.tab_layout(4, 5).tabs.size(), 0u);  // tabs outside the range are not the line's
}

// A stop beyond the line end counts as the line end, 1000000. After a left stop at 2000000 the
// letter b therefore ends at 1100000 and the line is too wide, while text at a right stop ends on
// the edge and still fits.
TEST(MeasurerFit, StopsPastTheLineEnd) {
    struct Case {
        const char* name;
        std::string text;
        std::int64_t stop;
        std::uint8_t align;
        std::int64_t want;
    } cases[] = {
        {"within the line", "a\tb", 500000, 0, 600000},
        {"text past the line beyond the overshoot", "a\tb", 2000000, 0, 1100000},
        {"a right stop past the line counts as the line", "a\tbb", 2000000, 2, 1000000},
    };
    for (const Case& c : cases) {
        const Segment seg = flat_segment(c.text, 100000);
        ParagraphStyle s;
        s.width = Length{1000000};
        s.tab_stops = {{Length{c.stop}, -1, c.align}};
        const Measurer m(c.text, {&seg, 1}, {}, s);
        EXPECT_EQ(m.fit(0, c.text.size(), {c.text.size(), BreakKind::Mandatory}).width.emu, c.want) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
