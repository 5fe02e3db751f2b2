/*
 * Builds small pages by hand from evenly spaced glyphs and checks the lines that page_lines
 * rebuilds from them: grouping, label lengths, boxes, stops, regions and the repeated flag, then
 * the ranges given by span. Runs are grouped by the identity of their shared string, so runs meant
 * for one paragraph must share the pointer from one text() call. The table-driven tests print a
 * case's first field when it fails.
 */
#include "tavrinel-layout/text_lines.h"

#include <gtest/gtest.h>

#include <memory>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout::document;
using tavrinel_layout::text_lines::page_lines;
using tavrinel_layout::text_lines::Stop;
using tavrinel_layout::text_lines::TextLine;

Length L(std::int64_t v) {
    return Length{v};
}

// At 12700 EMU to the point, 12 points make 152400; the expected boxes below are worked out from
// this size.
constexpr std::int64_t PT12 = 152400;

// One glyph per byte of text[from, to), 100000 EMU apart from x0.
Glyphs run(std::shared_ptr<const std::string> text, std::size_t from, std::size_t to, std::int64_t x0,
           std::int64_t baseline, bool repeated = false) {
    Glyphs g;
    g.text = std::move(text);
    g.size = L(PT12);
    g.baseline = L(baseline);
    g.repeated = repeated;
    // Clusters count in the whole text but x counts from the run's start: with from 6 and x0
    // 600000, the first glyph has cluster {6, 7} and x 600000.
    for (std::size_t i = from; i < to; ++i)
        g.glyphs.push_back({{i, i + 1}, L(x0 + 100000 * static_cast<std::int64_t>(i - from)), L(0), 1});
    return g;
}

// Each call allocates a new string, so two calls stand for two paragraphs even if their content is
// equal.
auto text(const char* s) {
    return std::make_shared<const std::string>(s);
}

// The space at byte 5 belongs to the first run, so it shows in the joined "Hello world" but is
// trimmed where "Hello " makes a line of its own. In the column case the last run goes back to
// baseline 1000000 after a line at 1200000; only the paragraph's latest line is compared, so a
// third line starts.
TEST(PageLines, LineBoxesAndGrouping) {
    const auto para = text("Hello world"), other = text("Cell"), three = text("one two three");
    struct Case {
        const char* what;
        std::vector<PageItem> items;
        std::vector<std::string> texts;
    } cases[] = {
        {"no glyph runs", {Rect{}, Glyphs{{}, para, L(PT12), L(1000000)}}, {}},
        {"two runs of one paragraph on a baseline join",
         {run(para, 0, 6, 0, 1000000), run(para, 6, 11, 600000, 1000000)},
         {"Hello world"}},
        {"two paragraphs on one baseline stay apart",
         {run(para, 0, 5, 0, 1000000), run(other, 0, 4, 3000000, 1000000)},
         {"Hello", "Cell"}},
        {"one paragraph on two baselines is two lines",
         {run(para, 0, 6, 0, 1000000), run(para, 6, 11, 0, 1200000)},
         {"Hello", "world"}},
        {"a paragraph going on in the next column, on a baseline it used before",
         {run(three, 0, 4, 0, 1000000), run(three, 4, 8, 0, 1200000), run(three, 8, 13, 3000000, 1000000)},
         {"one", "two", "three"}},
    };
    for (const Case& c : cases) {
        Page page;
        page.items = c.items;
        std::vector<std::string> texts;
        for (const TextLine& line : page_lines(page)) texts.push_back(line.text);
        EXPECT_EQ(texts, c.texts) << c.what;
    }
}

// The map of a paragraph's line whose first segments are a list label.
TextMap labelled(std::shared_ptr<const std::string> text, std::size_t label) {
    TextMap map;
    std::vector<TextSeg> segments;
    // A segment without an inline index is the label. With label 4 it covers bytes 0 to 4 and the
    // paragraph's own text goes on from there; with 0 the map has no such segment.
    if (label > 0) segments.push_back({std::nullopt, {0, label}, false});
    segments.push_back({0, {label, text->size()}, true});
    map.source = std::make_shared<const TextSource>(TextSource{segments, text, 1, 0, std::nullopt});
    return map;
}

// The bullet takes three bytes and its tab one, hence 4. In the numbered paragraph the second line
// starts at byte 14, past the label's end at 3, so its count is 0.
TEST(PageLines, AListLabelIsMarkedAsNoTextOfTheDocument) {
    const auto bullet = text("\xE2\x80\xA2\tone two three"), numbered = text("1.\tfirst line second");
    const auto plain = text("no label");
    struct Case {
        const char* what;
        std::vector<PageItem> items;
        std::vector<std::size_t> labels;
    } cases[] = {
        {"a bullet and its tab", {labelled(bullet, 4), run(bullet, 0, 17, 0, 1000000)}, {4}},
        {"a number on the first line only",
         {labelled(numbered, 3), run(numbered, 0, 14, 0, 1000000), run(numbered, 14, 20, 0, 1200000)},
         {3, 0}},
        {"a paragraph without a label", {labelled(plain, 0), run(plain, 0, 8, 0, 1000000)}, {0}},
        {"a line without its map", {run(bullet, 0, 17, 0, 1000000)}, {0}},
    };
    for (const Case& c : cases) {
        Page page;
        page.items = c.items;
        std::vector<std::size_t> labels;
        for (const TextLine& line : page_lines(page)) labels.push_back(line.label);
        EXPECT_EQ(labels, c.labels) << c.what;
    }
}

// The box reaches eight tenths of the size (121920) above the baseline and two tenths (30480)
// below it. The last glyph at 600000 plus 76200 puts the right edge at 676200, a width of 176200.
TEST(PageLines, TwelvePointBox) {
    Page page;
    page.items = {run(text("Hi"), 0, 2, 500000, 1000000)};
    const std::vector<TextLine> lines = page_lines(page);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].y.emu, 1000000 - 121920);
    EXPECT_EQ(lines[0].height.emu, 121920 + 30480);
    EXPECT_EQ(lines[0].x.emu, 500000);
    EXPECT_EQ(lines[0].width.emu, 100000 + 76200) << "the last glyph plus half an em";
    EXPECT_EQ(lines[0].stops, (std::vector<Stop>{{0, L(500000)}, {1, L(600000)}}));
}

// U+00A0 takes two bytes, so the first run has 7 glyphs, and only the 3 of "end" keep a stop. The
// second run starts at byte 1, inside a two-byte character, so no text can be cut out; its line is
// still returned, but empty.
TEST(PageLines, TrimmedSpacesAndBrokenClusters) {
    Page page;
    page.items = {run(text("end  \u00a0"), 0, 7, 0, 1000000), run(text("\xd0\x96x"), 1, 3, 0, 2000000)};
    const std::vector<TextLine> lines = page_lines(page);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "end");
    EXPECT_EQ(lines[0].stops.size(), 3u) << "stops of trimmed spaces go";
    EXPECT_EQ(lines[1].text, "");
    EXPECT_TRUE(lines[1].stops.empty());
}

TEST(PageLines, RegionsAndRepeatedRows) {
    Page page;
    page.items = {run(text("head"), 0, 4, 0, 500000), run(text("body"), 0, 4, 0, 1000000),
                  run(text("row"), 0, 3, 0, 1500000, true)};
    // Regions count page items and exclude their end, so this one holds only the first run; 255 is
    // what a line outside of any region gets.
    page.regions = {{0, 1, RegionKind::Header}};
    const std::vector<TextLine> lines = page_lines(page);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].region, 0);
    EXPECT_EQ(lines[1].region, 255);
    EXPECT_FALSE(lines[1].repeated);
    EXPECT_TRUE(lines[2].repeated);

    // A header row on a column's top and its copy atop the next column.
    const auto cell = text("Cell");
    // The two runs share string and baseline, so the repeated flag alone keeps them from joining.
    page.items = {run(cell, 0, 4, 0, 1000000), run(cell, 0, 4, 3000000, 1000000, true)};
    page.regions.clear();
    const std::vector<TextLine> both = page_lines(page);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].text, "Cell");
    EXPECT_FALSE(both[0].repeated);
    EXPECT_EQ(both[1].text, "Cell");
    EXPECT_TRUE(both[1].repeated);
}

// The line's right edge still counts the trimmed spaces: the fifth glyph sits at 400000, and half
// an em makes it 476200. The range 1 to 3 ends there, because no stop is left at or after offset
// 3.
TEST(TextLineSpan, Ranges) {
    Page page;
    page.items = {run(text("abc  "), 0, 5, 0, 1000000)};
    const TextLine line = page_lines(page).at(0);
    ASSERT_EQ(line.text, "abc");
    struct Case {
        const char* what;
        std::size_t start, end;
        std::optional<std::pair<std::int64_t, std::int64_t>> span;
    } cases[] = {
        {"first character", 0, 1, std::pair<std::int64_t, std::int64_t>{0, 100000}},
        {"to the line end", 1, 3, std::pair<std::int64_t, std::int64_t>{100000, line.x.emu + line.width.emu}},
        {"trimmed spaces have no glyph", 3, 5, std::nullopt},
        {"empty range", 1, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = line.span(c.start, c.end);
        ASSERT_EQ(got.has_value(), c.span.has_value()) << c.what;
        // Both are empty at this point, so there are no ends to compare.
        if (!got) continue;
        EXPECT_EQ(got->first.emu, c.span->first) << c.what;
        EXPECT_EQ(got->second.emu, c.span->second) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
