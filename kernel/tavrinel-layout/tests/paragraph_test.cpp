/*
 * Lays out short paragraphs with the fonts of the test bundle and checks the resulting lines,
 * glyphs and carets. A case builds UTF-8 text, runs that cover it by byte range and a style,
 * passes them to the layout call, then compares positions as whole EMUs and glyph clusters as byte
 * offsets into the text. Expected values come from rules such as lines covering the text without
 * gaps, from a left-aligned layout of the same text, or from hb-shape's output for it.
 * REQUIRE_BUNDLE stands before the first use of the shared store() in each test.
 */
#include "tavrinel-layout/paragraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hb_shape.h"
#include "tavrinel-layout/measure.h"
#include "tavrinel-layout/metrics.h"
#include "tavrinel-text-model/symbol_stand_ins.h"
#include "tavrinel-unicode/utf.h"
#include "testing/font_bundle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout;
using layout_test::store;
using paragraph::InlineObject;
using paragraph::Line;
using paragraph::ParagraphStyle;
using paragraph::TextRun;
using tavrinel_core::units::Length;

constexpr font::FontId CARLITO = 7, SANS = 19;
// EMUs in an inch, which makes 12700 to the point. The sizes and widths below are in the same
// unit, so a run size of 152400 is 12 points.
constexpr std::int64_t INCH = 914400;

// The range is in bytes of the UTF-8 text, end exclusive, so callers pass text.size() and not a
// count of characters. The initializer is positional and must follow the field order of TextRun;
// fields after the range, such as symbol_font, keep their defaults and are set by the caller where
// a test needs them.
TextRun run_of(std::size_t start, std::size_t end, font::FontId font = CARLITO, std::optional<std::string> lang = {}) {
    return {std::move(lang), Length{152400}, {}, font, false, start, end};
}

ParagraphStyle style_of(std::int64_t width, std::uint8_t align = paragraph::ALIGN_LEFT) {
    ParagraphStyle s;
    s.width = Length{width};
    s.align = align;
    s.skip_blank_runs = true;
    return s;
}

// The line's caret at the visible end, where the last glyph's advance ends.
std::int64_t line_end_x(const Line& line) {
    // Each caret pairs a byte offset with an x, and the last one stands at the trimmed end of the
    // line. The line must have at least one caret, since back() on an empty vector is undefined.
    return line.carets.back().second.emu;
}

// Two kinds of empty input, both giving one line so that a caret has somewhere to stand. With
// empty text the run still supplies a font and size, and the height matches empty_paragraph; with
// no runs nothing supplies metrics, so the height is 0 even though text was passed.
TEST(LayoutParagraph, WithoutTextOrRunsIsTheEmptyParagraph) {
    REQUIRE_BUNDLE();
    const TextRun runs[] = {run_of(0, 0)};
    const auto empty = paragraph::layout_paragraph(store(), "", runs, style_of(INCH));
    const auto want = paragraph::empty_paragraph(store(), runs, style_of(INCH), true);
    ASSERT_EQ(empty.lines.size(), 1u);
    EXPECT_EQ(empty.height, want.height);
    EXPECT_EQ(empty.lines[0].carets, want.lines[0].carets);
    const auto no_runs = paragraph::layout_paragraph(store(), "text", {}, style_of(INCH));
    ASSERT_EQ(no_runs.lines.size(), 1u);
    EXPECT_EQ(no_runs.height.emu, 0);
}

TEST(LayoutParagraph, LinesCoverTheTextAndStack) {
    REQUIRE_BUNDLE();
    const std::string text = "The quick brown fox jumps over the lazy dog again and again.";
    const TextRun runs[] = {run_of(0, text.size())};
    const auto p = paragraph::layout_paragraph(store(), text, runs, style_of(INCH));
    ASSERT_GT(p.lines.size(), 2u);
    // Running totals: each line must start at the byte where the one before ended, and at the y
    // where its height ended. The checks after the loop close the chain, so neither a byte nor a
    // strip of height can be lost between lines.
    std::size_t start = 0;
    std::int64_t y = 0;
    for (const Line& l : p.lines) {
        EXPECT_EQ(l.start, start);
        EXPECT_EQ(l.y.emu, y);
        EXPECT_LE(l.width.emu, INCH);
        start = l.end;
        y += l.height.emu;
        // Trailing spaces are neither drawn nor given carets but the last.
        const std::size_t visible = paragraph::trimmed_end(text, l.start, l.end);
        for (const auto& g : l.glyphs) EXPECT_LT(g.cluster, visible);
        EXPECT_EQ(l.carets.back().first, visible);
    }
    EXPECT_EQ(start, text.size());
    EXPECT_EQ(p.height.emu, y);
}

TEST(LayoutParagraph, Alignment) {
    REQUIRE_BUNDLE();
    const std::string text = "ab";
    const TextRun runs[] = {run_of(0, text.size())};
    const auto left = paragraph::layout_paragraph(store(), text, runs, style_of(INCH));
    // The natural width of the text, measured once from the left-aligned layout. The cases are
    // written relative to it, so they hold whatever the font's advances are.
    const std::int64_t w = left.lines[0].width.emu;
    struct Case {
        std::uint8_t align;
        std::int64_t width, start_x;
    } cases[] = {
        {paragraph::ALIGN_LEFT, INCH, 0},         {paragraph::ALIGN_RIGHT, INCH, INCH - w},
        {paragraph::ALIGN_CENTER, w + 1000, 500}, {paragraph::ALIGN_CENTER, w + 1001, 501},  // the odd EMU goes left
        {paragraph::ALIGN_JUSTIFY, INCH, 0},  // the last line is not stretched
    };
    for (const Case& c : cases) {
        const auto p = paragraph::layout_paragraph(store(), text, runs, style_of(c.width, c.align));
        ASSERT_EQ(p.lines.size(), 1u);
        // Subtracting the left-aligned glyph cancels any offset the font itself gives the glyph,
        // leaving only the shift due to alignment. The caret has no such offset and is compared
        // directly.
        EXPECT_EQ(p.lines[0].glyphs[0].x.emu - left.lines[0].glyphs[0].x.emu, c.start_x) << int(c.align);
        EXPECT_EQ(p.lines[0].carets.front().second.emu, c.start_x) << int(c.align);
    }
}

TEST(LayoutParagraph, JustifiedLinesFillTheirRoom) {
    REQUIRE_BUNDLE();
    const std::string text = "aaa bb c dddd ee fff g hh iii jjjj k ll mmm nn o pppp";
    const TextRun runs[] = {run_of(0, text.size())};
    ParagraphStyle s = style_of(INCH, paragraph::ALIGN_JUSTIFY);
    // Caret x is measured from the paragraph's edge and not from the indent. Full lines must
    // therefore end at INCH, having only INCH - 10000 to fill, while the last line keeps its
    // natural width and ends at 10000 plus that width.
    s.left_indent = Length{10000};
    const auto p = paragraph::layout_paragraph(store(), text, runs, s);
    ASSERT_GT(p.lines.size(), 2u);
    for (std::size_t i = 0; i + 1 < p.lines.size(); ++i) EXPECT_EQ(line_end_x(p.lines[i]), INCH) << i;
    EXPECT_EQ(line_end_x(p.lines.back()), 10000 + p.lines.back().width.emu);
}

// Compares a left-aligned and a justified layout of the same text glyph by glyph, so the
// difference in x at each glyph is the stretch added so far. Slack that does not divide evenly
// must go out one EMU at a time from the first space: 10 EMUs over 3 spaces give 4, 3, 3.
TEST(LayoutParagraph, JustificationSpreadsTheRemainderOverTheFirstSpaces) {
    REQUIRE_BUNDLE();
    const std::string text = "aaa bb c dddd ee fff g hh iii jjjj k ll mmm nn o pppp";
    const TextRun runs[] = {run_of(0, text.size())};
    // Widths an EMU apart change the slack of a line by the same amount, so several remainders are
    // tried, not just one that happens to divide evenly.
    for (const std::int64_t width : {INCH + 1, INCH + 2, INCH + 3, INCH - 1}) {
        const auto left = paragraph::layout_paragraph(store(), text, runs, style_of(width));
        const auto just = paragraph::layout_paragraph(store(), text, runs, style_of(width, paragraph::ALIGN_JUSTIFY));
        ASSERT_EQ(left.lines.size(), just.lines.size());
        for (std::size_t i = 0; i + 1 < just.lines.size(); ++i) {
            const auto& a = left.lines[i].glyphs;
            const auto& b = just.lines[i].glyphs;
            ASSERT_EQ(a.size(), b.size());
            // What each space received: the growth of the shift after it.
            std::vector<std::int64_t> extra;
            std::int64_t shift = 0;
            for (std::size_t k = 0; k < a.size(); ++k) {
                const std::int64_t now = b[k].x.emu - a[k].x.emu;
                // The shift changes only just after a stretched space, and that change is what the
                // space received. With shifts 0, 0, 4, 4, 7 the list becomes 4, 3.
                if (now != shift) extra.push_back(now - shift);
                if (now != shift && k > 0) {
                    EXPECT_EQ(text[b[k - 1].cluster], ' ');  // only spaces stretch
                }
                shift = now;
            }
            const std::int64_t total = width - left.lines[i].width.emu;
            ASSERT_FALSE(extra.empty());
            std::int64_t sum = 0;
            for (std::int64_t e : extra) sum += e;
            // The differences add up to the shift of the last glyph, so this says the whole slack
            // was used, without an EMU lost to rounding.
            EXPECT_EQ(sum, total) << width << " line " << i;
            const auto [lo, hi] = std::minmax_element(extra.begin(), extra.end());
            EXPECT_LE(*hi - *lo, 1) << width << " line " << i;
            // Walking the list backwards must give ascending values, which means the list itself
            // never grows: 4, 3, 3 passes and 3, 4, 3 does not.
            EXPECT_TRUE(std::is_sorted(extra.rbegin(), extra.rend())) << width << " line " << i;  // larger first
        }
    }
}

// Takes hb-shape's glyphs for the whole text as the reference, then works out by hand where
// alignment and indents must put them. The texts fit on one line, so the width is the plain sum of
// the advances.
TEST(LayoutParagraph, OneSegmentLinesPlaceHbShapeGlyphs) {
    REQUIRE_BUNDLE();
    TAVRINEL_REQUIRE_REFERENCE(layout_test::have_hb_shape(), "hb-shape (libharfbuzz-bin)");
    struct Text {
        font::FontId font;
        std::string text;
        const char* script;
        bool kern;
    } texts[] = {
        {CARLITO, "see the office now", "Latn", false},
        {CARLITO, "AVATAR WAVE Tokyo", "Latn", true},
        {23, "\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440", "Cyrl", true},
    };
    struct Indent {
        std::int64_t left, right, first;
    } indents[] = {{0, 0, 0}, {360000, 0, 0}, {360000, 120000, -180000}, {0, 250000, 457200}};
    const std::uint8_t aligns[] = {paragraph::ALIGN_LEFT, paragraph::ALIGN_CENTER, paragraph::ALIGN_RIGHT,
                                   paragraph::ALIGN_JUSTIFY};
    // Five inches leave room for each text on one line, and the extra EMU makes the width odd, so
    // that the rounding of centred lines is exercised as well.
    const std::int64_t width = 5 * INCH + 1;
    for (const Text& t : texts) {
        const auto want = layout_test::hb_shape(
            layout_test::request(t.font, t.text, t.text, t.script, std::nullopt, false, t.kern), Length{152400});
        ASSERT_FALSE(want.empty());
        std::int64_t total = 0;
        for (const auto& g : want) total += g.advance.emu;
        for (const Indent& in : indents)
            for (const std::uint8_t align : aligns) {
                TextRun run = run_of(0, t.text.size(), t.font);
                run.kern = t.kern;
                ParagraphStyle s = style_of(width, align);
                s.left_indent = Length{in.left};
                s.right_indent = Length{in.right};
                s.first_indent = Length{in.first};
                const auto p = paragraph::layout_paragraph(store(), t.text, {&run, 1}, s);
                ASSERT_EQ(p.lines.size(), 1u);
                const Line& l = p.lines[0];
                // The first-line indent applies because this is the paragraph's first line, and a
                // negative one adds room. For indents 360000, 120000 and -180000 the line starts
                // at 180000, and the free room is 4572001 - 300000 - total.
                const std::int64_t free = width - in.left - in.right - in.first - total;
                // Pen position of the first glyph. Justified text takes the same start as
                // left-aligned text, because its only line is also its last and is not stretched.
                std::int64_t x = in.left + in.first;
                if (align == paragraph::ALIGN_CENTER) x += (free + 1) / 2;
                if (align == paragraph::ALIGN_RIGHT) x += free;
                ASSERT_EQ(l.glyphs.size(), want.size()) << t.text;
                for (std::size_t k = 0; k < want.size(); ++k) {
                    EXPECT_EQ(l.glyphs[k].glyph, want[k].glyph) << t.text << " " << k;
                    // The offset moves only the drawn glyph. The pen goes on by the advance alone,
                    // so an offset must not carry over into the glyphs after it.
                    EXPECT_EQ(l.glyphs[k].x.emu, x + want[k].x_offset.emu)
                        << t.text << " " << k << " align " << int(align) << " indent " << in.left;
                    EXPECT_EQ(l.glyphs[k].y, want[k].y_offset);
                    EXPECT_EQ(l.glyphs[k].cluster, want[k].cluster);
                    x += want[k].advance.emu;
                }
                EXPECT_EQ(l.width.emu, total);
            }
    }
}

// A separator at the end of the text opens one more line with an empty range, its own height and a
// single caret. That caret follows the alignment as a line of zero width would.
TEST(LayoutParagraph, TrailingLineSeparatorAddsAnEmptyLine) {
    REQUIRE_BUNDLE();
    const std::string text = "ab\u2028";
    const TextRun runs[] = {run_of(0, text.size())};
    struct Case {
        std::uint8_t align;
        std::int64_t x;
    } cases[] = {
        {paragraph::ALIGN_LEFT, 20000},
        {paragraph::ALIGN_RIGHT, 20000 + INCH - 20000},
        {paragraph::ALIGN_CENTER, 20000 + (INCH - 20000 + 1) / 2},
    };
    for (const Case& c : cases) {
        ParagraphStyle s = style_of(INCH, c.align);
        s.left_indent = Length{20000};
        // Set to differ from the left indent on purpose: the extra line is not the first, so its
        // caret must start from 20000 and not from 50000.
        s.first_indent = Length{30000};
        const auto p = paragraph::layout_paragraph(store(), text, runs, s);
        ASSERT_EQ(p.lines.size(), 2u);
        const Line& extra = p.lines[1];
        EXPECT_EQ(extra.start, text.size());
        EXPECT_EQ(extra.end, text.size());
        EXPECT_EQ(extra.y, p.lines[0].height);
        ASSERT_EQ(extra.carets.size(), 1u);
        EXPECT_EQ(extra.carets[0], (std::pair<std::size_t, Length>{text.size(), Length{c.x}})) << int(c.align);
        EXPECT_EQ(p.height.emu, p.lines[0].height.emu + extra.height.emu);
    }
}

// The object character takes bytes 1 to 3 and yields an entry in objects instead of a glyph, so
// only a and b are drawn.
TEST(LayoutParagraph, ObjectsArePlacedOnceAndNotDrawn) {
    REQUIRE_BUNDLE();
    const std::string text = "a\uFFFCb";
    const TextRun runs[] = {run_of(0, text.size())};
    const InlineObject objects[] = {{1, Length{300000}, Length{400000}}};
    const auto p = paragraph::layout_paragraph_with_objects(store(), text, runs, objects, style_of(INCH));
    ASSERT_EQ(p.lines.size(), 1u);
    const Line& l = p.lines[0];
    ASSERT_EQ(l.objects.size(), 1u);
    EXPECT_EQ(l.objects[0].index, 0u);
    ASSERT_EQ(l.glyphs.size(), 2u);
    EXPECT_EQ(l.objects[0].x, Length{l.glyphs[0].x.emu + (l.glyphs[1].x.emu - l.objects[0].x.emu - 300000) +
                                     (l.objects[0].x.emu - l.glyphs[0].x.emu)});
    // The object advances the pen by its own width, so b begins exactly where the object ends.
    EXPECT_EQ(l.glyphs[1].x.emu - l.objects[0].x.emu, 300000);
    // The object stands on the baseline and is taller than the 12-point text, so its height alone
    // sets the line's ascent.
    EXPECT_EQ(l.ascent.emu, 400000);
}

// The third character comes from another face, yet the line must be as high as one holding only
// "ab". Otherwise a single fallback character would push the lines below it down.
TEST(LayoutParagraph, FallbackFaceLeavesTheLineHeight) {
    REQUIRE_BUNDLE();
    const std::string text = "ab\u65E5";
    const TextRun runs[] = {run_of(0, text.size())};
    const auto p = paragraph::layout_paragraph(store(), text, runs, style_of(INCH));
    ASSERT_EQ(p.lines.size(), 1u);
    ASSERT_EQ(p.lines[0].glyphs.size(), 3u);
    EXPECT_EQ(p.lines[0].glyphs[0].font, CARLITO);
    EXPECT_NE(p.lines[0].glyphs[2].font, CARLITO);
    const TextRun plain_runs[] = {run_of(0, 2)};
    const auto plain = paragraph::layout_paragraph(store(), "ab", plain_runs, style_of(INCH));
    EXPECT_EQ(p.lines[0].height, plain.lines[0].height);
}

// A symbol font the store lacks draws its codes as their stand-ins, from a
// face that has them, one glyph a code at the code's own byte; a code its
// table lacks, and any code of a run in another font, stay as they are.
TEST(LayoutParagraph, SymbolsOfAMissingFontDrawTheirStandIns) {
    REQUIRE_BUNDLE();
    namespace symbols = tavrinel_text_model::symbols;
    const std::string text = "a\uF052\uF097b\uF001";
    TextRun run = run_of(0, text.size());
    // The lookup takes the name in lower case. Zero means no symbol font, so the check below makes
    // sure the rest of the test really runs with one.
    run.symbol_font = symbols::symbol_font_id("wingdings 2");
    ASSERT_NE(run.symbol_font, 0);
    const auto p = paragraph::layout_paragraph(store(), text, std::span(&run, 1), style_of(6 * INCH));
    ASSERT_EQ(p.lines.size(), 1u);
    const auto& glyphs = p.lines[0].glyphs;
    ASSERT_EQ(glyphs.size(), 5u);
    const struct {
        std::size_t cluster;
        char32_t drawn;
    } want[] = {{0, 'a'}, {1, 0x2611}, {4, 0x25CF}, {7, 'b'}, {8, 0xF001}};
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(glyphs[i].cluster, want[i].cluster) << i;
        const auto* face = store().face(glyphs[i].font);
        ASSERT_TRUE(face) << i;
        EXPECT_EQ(glyphs[i].glyph, face->glyph(want[i].drawn)) << i;
        if (want[i].drawn > 0xFF && want[i].drawn != 0xF001) EXPECT_NE(glyphs[i].glyph, 0) << i;
    }
    run.symbol_font = 0;
    const auto plain = paragraph::layout_paragraph(store(), text, std::span(&run, 1), style_of(6 * INCH));
    EXPECT_EQ(plain.lines[0].glyphs[1].glyph, 0) << "a private-use code no face draws";
}

// Every stand-in of every table is drawn by some face of the bundle.
TEST(LayoutParagraph, EveryStandInHasABundleFace) {
    REQUIRE_BUNDLE();
    namespace symbols = tavrinel_text_model::symbols;
    for (const char* font : {"Symbol", "Wingdings", "Wingdings 2", "Wingdings 3", "Webdings"})
        for (char32_t code = 0xF020; code <= 0xF0FF; ++code)
            if (const auto c = symbols::stand_in(font, code))
                EXPECT_TRUE(store().face(CARLITO)->glyph(*c) != 0 || store().fallback(CARLITO, *c))
                    << font << " " << std::hex << std::uint32_t(code);
}

// Neighbouring runs hold the same characters in different fonts, so an answer found for one face
// must not be reused for another.
TEST(LayoutParagraph, EachRunsFaceAnswersForItsOwnCharacters) {
    REQUIRE_BUNDLE();
    constexpr font::FontId NASKH = 25, EMOJI = 27, CJK = 29;
    // The cases rely on this face lacking Latin letters; if it had them, no fallback would take
    // place and the test would prove little.
    ASSERT_EQ(store().face(EMOJI)->glyph('a'), 0);
    // The face each character is drawn in: the run's own where it has the
    // character, else the fallback search's.
    const auto wanted = [](font::FontId font, char32_t c) {
        return store().face(font)->glyph(c) != 0 ? font : store().fallback(font, c).value_or(font);
    };
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, font::FontId>> runs;
    } cases[] = {
        {"one letter in a face that lacks it, one that has it, and back",
         {{"ab", EMOJI}, {"ab", CARLITO}, {"ab", EMOJI}}},
        {"a Latin-1 letter", {{"\u00E9", NASKH}, {"\u00E9", CARLITO}, {"\u00E9", NASKH}}},
        {"past Latin-1", {{"\u0101", EMOJI}, {"\u0101", CARLITO}}},
        {"more faces than are kept",
         {{"ab", EMOJI}, {"ab", CARLITO}, {"ab", NASKH}, {"ab", CJK}, {"ab", SANS}, {"ab", EMOJI}, {"ab", CARLITO}}},
    };
    for (const Case& c : cases) {
        std::string text;
        std::vector<TextRun> runs;
        for (const auto& [part, font] : c.runs) {
            runs.push_back(run_of(text.size(), text.size() + part.size(), font));
            text += part;
        }
        const auto p = paragraph::layout_paragraph(store(), text, runs, style_of(6 * INCH));
        ASSERT_EQ(p.lines.size(), 1u) << c.what;
        std::size_t seen = 0;
        for (const auto& g : p.lines[0].glyphs) {
            const auto run =
                std::ranges::find_if(runs, [&](const TextRun& r) { return r.start <= g.cluster && g.cluster < r.end; });
            ASSERT_NE(run, runs.end()) << c.what;
            std::size_t at = g.cluster;
            const char32_t ch = tavrinel_unicode::utf::next_utf8(text, at);
            EXPECT_EQ(g.font, wanted(run->font, ch)) << c.what << ", byte " << g.cluster;
            ++seen;
        }
        EXPECT_GT(seen, 0u) << c.what;
    }
}

// Guards the splitting of shaped segments at line breaks, where a glyph could be dropped, repeated
// or put on the neighbouring line. The sample texts must not form ligatures: a ligature is one
// glyph with one cluster, so its later characters would count 0.
TEST(LayoutParagraph, EveryCharacterIsDrawnOnceOnItsOwnLine) {
    REQUIRE_BUNDLE();
    const std::string latin = "Lines of several words each wrap at a narrow width again and again ";
    const std::string hebrew = "\u05D0\u05D1\u05D2 \u05D3\u05D4 \u05D5\u05D6\u05D7 \u05D8\u05D9 ";
    struct Case {
        const char* what;
        std::vector<std::string> runs;
        bool rtl;
    } cases[] = {
        {"one left-to-right segment over many lines", {latin + latin}, false},
        {"segments that start and end inside lines", {latin, "x", latin}, false},
        {"right-to-left text over many lines", {hebrew + hebrew + hebrew + hebrew}, true},
        {"both directions on shared lines", {latin, hebrew + hebrew, latin}, false},
    };
    for (const Case& c : cases) {
        std::string text;
        std::vector<TextRun> runs;
        for (const std::string& part : c.runs) {
            runs.push_back(run_of(text.size(), text.size() + part.size(), SANS));
            text += part;
        }
        ParagraphStyle style = style_of(INCH);
        style.rtl = c.rtl;
        const auto p = paragraph::layout_paragraph(store(), text, runs, style);
        ASSERT_GT(p.lines.size(), 2u) << c.what;
        // One counter per byte, but glyphs are counted at the first byte of their character, and
        // only those entries are read below.
        std::vector<int> drawn(text.size());
        for (const Line& line : p.lines)
            for (const auto& g : line.glyphs) {
                ASSERT_LT(g.cluster, text.size()) << c.what;
                EXPECT_TRUE(line.start <= g.cluster && g.cluster < line.end) << c.what << ", byte " << g.cluster;
                ++drawn[g.cluster];
            }
        // next_utf8 moves the position past the character it reads, so the loop has no step of its
        // own and the start must be saved first.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t here = at;
            const char32_t ch = tavrinel_unicode::utf::next_utf8(text, at);
            // Spaces at a line's end are not drawn.
            if (ch != U' ') EXPECT_EQ(drawn[here], 1) << c.what << ", byte " << here;
        }
    }
}

TEST(LayoutParagraph, MarksStayWithTheirBase) {
    REQUIRE_BUNDLE();
    // The CJK face has a combining acute; the run's Carlito also does, so use
    // a base only the fallback face has.
    const std::string text = "\u65E5\u0301";
    const TextRun runs[] = {run_of(0, text.size())};
    const auto p = paragraph::layout_paragraph(store(), text, runs, style_of(INCH));
    ASSERT_FALSE(p.lines[0].glyphs.empty());
    // The mark must take the face of its base, even though the run's own font could draw it; marks
    // and bases from different faces cannot be positioned together by the font.
    for (const auto& g : p.lines[0].glyphs) EXPECT_EQ(g.font, p.lines[0].glyphs[0].font);
}

// Lists the clusters from left to right as they appear on the line, whatever order the glyphs are
// stored in. The sort is stable, so glyphs at the same x keep their stored order.
std::vector<std::size_t> clusters_by_x(const Line& l) {
    std::vector<std::pair<std::int64_t, std::size_t>> v;
    for (const auto& g : l.glyphs) v.emplace_back(g.x.emu, g.cluster);
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> out;
    for (const auto& [x, c] : v) out.push_back(c);
    return out;
}

TEST(LayoutParagraph, VisualOrderFollowsTheLevels) {
    REQUIRE_BUNDLE();
    // Hebrew on both sides of a number in a left-to-right paragraph: the
    // second word comes first, the number stays between.
    const std::string heb = "\u05D0\u05D1 12 \u05D2\u05D3";
    // Byte offsets used below: the first word starts at 0, the digits are at 5 and 6, and the
    // second word's letters are at 8 and 10.
    const TextRun hruns[] = {run_of(0, heb.size(), SANS)};
    const auto h = paragraph::layout_paragraph(store(), heb, hruns, style_of(4 * INCH));
    const auto order = clusters_by_x(h.lines[0]);
    const auto at = [&](std::size_t cluster) { return std::find(order.begin(), order.end(), cluster) - order.begin(); };
    EXPECT_LT(at(10), at(8));  // ד left of ג
    EXPECT_LT(at(8), at(5));   // ג after the number in the text, left of it on the line
    EXPECT_LT(at(5), at(0));   // and the number left of א
    EXPECT_LT(at(5), at(6));   // digits keep their order

    // A left-to-right phrase split by a font change in a right-to-left
    // paragraph keeps its segments in reading order.
    const std::string mixed = "\u05D0 ab\u65E5 \u05D1";
    // Here the first Hebrew letter is at 0, a at 3, 日 at 5 and the last Hebrew letter at 9.
    const TextRun mruns[] = {run_of(0, mixed.size(), SANS)};
    ParagraphStyle s = style_of(4 * INCH);
    s.rtl = true;
    const auto m = paragraph::layout_paragraph(store(), mixed, mruns, s);
    const auto morder = clusters_by_x(m.lines[0]);
    const auto mat = [&](std::size_t cluster) {
        return std::find(morder.begin(), morder.end(), cluster) - morder.begin();
    };
    EXPECT_LT(mat(3), mat(5));  // a before 日
    EXPECT_LT(mat(5), mat(0));  // the first Hebrew letter is rightmost
    EXPECT_LT(mat(9), mat(3));  // the last one leftmost
}

TEST(LayoutParagraph, TabLeadersAndHyphens) {
    REQUIRE_BUNDLE();
    const std::string text = "a\tb";
    const TextRun runs[] = {run_of(0, text.size())};
    ParagraphStyle s = style_of(4 * INCH);
    s.tab_stops = {{Length{2 * INCH}, '.', paragraph::TAB_LEFT}};
    const auto p = paragraph::layout_paragraph(store(), text, runs, s);
    const Line& l = p.lines[0];
    ASSERT_GT(l.glyphs.size(), 3u);
    EXPECT_EQ(l.glyphs.back().x.emu, 2 * INCH);  // b at the stop
    std::size_t leaders = 0;
    // Leader dots carry the cluster of the tab they fill, byte 1, which tells them apart from the
    // letters at 0 and 2.
    for (const auto& g : l.glyphs) leaders += g.cluster == 1;
    EXPECT_GT(leaders, 10u);

    const std::string word = "hyphenation hyphenation hyphenation";
    const TextRun en[] = {run_of(0, word.size(), CARLITO, "en-US")};
    // Half an inch is too narrow for the whole word at this size, and the run names a language, so
    // breaks inside the word are to be expected.
    ParagraphStyle hs = style_of(INCH / 2);
    hs.hyphenate = true;
    const auto hp = paragraph::layout_paragraph(store(), word, en, hs);
    bool hyphenated = false;
    for (const Line& line : hp.lines)
        if (line.break_kind == breaks::BreakKind::Hyphen) {
            hyphenated = true;
            ASSERT_FALSE(line.glyphs.empty());
            // The hyphen is not in the text, so its cluster is the line's end, one past its last
            // byte. It is drawn from the last caret's x onwards, which keeps the caret before the
            // hyphen.
            EXPECT_EQ(line.glyphs.back().cluster, line.end);
            EXPECT_EQ(line.glyphs.back().x.emu, line_end_x(line));
        }
    EXPECT_TRUE(hyphenated);
}

TEST(LayoutParagraph, SheetCellStyle) {
    REQUIRE_BUNDLE();
    const std::string text = "Total\t1,234.50 and a long tail of words that never wraps";
    const TextRun runs[] = {{std::nullopt, Length{127000}, {}, CARLITO, false, 0, text.size()}};
    // Uses the default style rather than style_of, so alignment and the handling of blank runs are
    // the defaults too.
    ParagraphStyle s;
    // A width this large stands for no wrapping. It does not fit in 32 bits, so positions have to
    // be computed in 64 bits throughout.
    s.width = Length{12'700'000'000};
    s.default_tab = Length{457200};
    const auto p = paragraph::layout_paragraph(store(), text, runs, s);
    ASSERT_EQ(p.lines.size(), 1u);
    const auto m = paragraph::run_metrics(store(), runs[0]);
    // The line is exactly ascent plus descent high, with no extra leading, and the baseline lies
    // one ascent below its top.
    EXPECT_EQ(p.height.emu, m.ascent.emu + m.descent.emu);
    EXPECT_EQ(p.lines[0].baseline, m.ascent);
}

}  // namespace TAVRINEL_FILE_LOCAL
