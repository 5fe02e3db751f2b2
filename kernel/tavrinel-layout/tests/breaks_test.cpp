/*
 * Checks the break opportunities found in a text: their byte offsets, their kinds and the two
 * counts each carries. Tables of texts go through breakpoints, with either no language or an
 * English callback for hyphenation. The emergency and cluster tests hand that list to a second
 * step that edits it in place, measuring against an artificial segment. Glyphs erased from the
 * segment imitate ligatures, as one cluster then covers several characters.
 */
#include "tavrinel-layout/breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flat_segment.h"
#include "tavrinel-layout/measure.h"
#include "tavrinel-segment/segment.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout;
using breaks::BreakKind;
using breaks::Breakpoint;
using tavrinel_core::units::Length;
using tavrinel_hyph::langs::Lang;

constexpr auto N = BreakKind::Normal;
constexpr auto M = BreakKind::Mandatory;
constexpr auto H = BreakKind::Hyphen;
constexpr auto E = BreakKind::Emergency;

// Answers English for whatever position is asked, so hyphenation applies to the whole text.
std::optional<Lang> english(std::size_t) {
    return Lang::English;
}

std::vector<std::pair<std::size_t, BreakKind>> kinds(const std::vector<Breakpoint>& list) {
    std::vector<std::pair<std::size_t, BreakKind>> out;
    for (const Breakpoint& b : list) out.emplace_back(b.pos, b.kind);
    return out;
}

// Offsets are in bytes and name the place after the character that allows the break: an en dash
// after one letter takes bytes 1 to 3, so its break is at 4. The text's end is a mandatory break
// even when the text is empty, and a separator that ends the text shares that entry.
TEST(Breakpoints, KindsFromTheCharactersAround) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<std::size_t, BreakKind>> want;
    } cases[] = {
        {"empty", "", {{0, M}}},
        {"no opportunity", "word", {{4, M}}},
        {"space", "ab cd", {{3, N}, {5, M}}},
        {"after a hyphen-minus", "well-known", {{5, N}, {10, M}}},
        {"no-break hyphen", "well\u2011known", {{12, M}}},
        {"en dash", "a\u2013b", {{4, N}, {5, M}}},
        {"soft hyphen", "ab\u00ADcd", {{4, H}, {6, M}}},
        {"line feed", "ab\ncd", {{3, M}, {5, M}}},
        {"carriage return and line feed stay together", "ab\r\ncd", {{4, M}, {6, M}}},
        {"line separator", "ab\u2028cd", {{5, M}, {7, M}}},
        {"paragraph separator at the end", "ab\u2029", {{5, M}}},
        {"no-break space offers a break after it", "a\u00A0b", {{4, M}}},
        {"ideographs", "\u65E5\u672C\u8A9E", {{3, N}, {6, N}, {9, M}}},
        {"kana before a full stop", "\u3042\u3044\u3002", {{3, N}, {9, M}}},
        {"two emoji", "\U0001F600\U0001F600", {{8, M}}},
        {"emoji then a space", "\U0001F600\U0001F600 x", {{9, N}, {10, M}}},
        {"exclamation before a letter", "wow!ok", {{6, M}}},
        {"solidus", "and/or", {{6, M}}},
    };
    for (const Case& c : cases) EXPECT_EQ(kinds(breaks::breakpoints(c.text, nullptr)), c.want) << c.name;
}

TEST(Breakpoints, NeutralCountsOnOrdinaryBreaks) {
    // Without a language no word is hyphenated, so the counts are those of the space, the line
    // feed and the end.
    for (const Breakpoint& b : breaks::breakpoints("ab cd\nef", nullptr)) {
        EXPECT_EQ(b.left, 5);
        EXPECT_EQ(b.right, 5);
    }
}

TEST(Breakpoints, ThaiBreaksAtDictionaryWordStarts) {
    const std::string text = "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A\u0E1C\u0E21";
    const auto words = tavrinel_segment::word_breaks(text);
    // An empty answer from the segmenter would leave just the end to compare.
    ASSERT_FALSE(words.empty());
    std::vector<std::pair<std::size_t, BreakKind>> want;
    for (std::size_t w : words) want.emplace_back(w, N);
    want.emplace_back(text.size(), M);
    EXPECT_EQ(kinds(breaks::breakpoints(text, nullptr)), want);
}

// The last two numbers count the word's letters before and after a hyphenation point: at 6 in
// hyphenation they are 6 and 5. Counting stops at the word's edge, so a following emoji changes
// nothing, while a soft hyphen after the sixth letter cuts the right count at 2 from 9 to 4.
TEST(Breakpoints, HyphenationPointsPrecedeTheirBreak) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Breakpoint> want;
    } cases[] = {
        {"one word", "hyphenation", {{2, H, 2, 9}, {6, H, 6, 5}, {11, M, 5, 5}}},
        {"a word before an emoji and a space",
         "hyphenation\U0001F600 x",
         {{2, H, 2, 9}, {6, H, 6, 5}, {16, N, 5, 5}, {17, M, 5, 5}}},
        {"the two sides of a soft hyphen are separate words",
         "hyphen\u00ADation",
         {{2, H, 2, 4}, {8, H, 5, 5}, {13, M, 5, 5}}},
        {"no points without a language", "", {{0, M, 5, 5}}},
    };
    for (const Case& c : cases) EXPECT_EQ(breaks::breakpoints(c.text, english), c.want) << c.name;
    EXPECT_EQ(kinds(breaks::breakpoints("hyphenation", nullptr)), (decltype(kinds({})){{11, M}}));
}

TEST(Breakpoints, CountsCappedAt255) {
    // 28 copies of 11 letters make 308 bytes of one word, so a point at 260 would have 260 and 48
    // around it and be expected with 255 and 48.
    std::string word;
    while (word.size() < 300) word += "hyphenation";
    const auto list = breaks::breakpoints(word, english);
    ASSERT_GT(list.size(), 2u);
    bool capped_left = false, capped_right = false;
    for (const Breakpoint& b : list) {
        if (b.kind != H) continue;
        const std::size_t left = b.pos, right = word.size() - b.pos;
        EXPECT_EQ(b.left, std::min<std::size_t>(left, 255)) << b.pos;
        EXPECT_EQ(b.right, std::min<std::size_t>(right, 255)) << b.pos;
        capped_left |= left > 255;
        capped_right |= right > 255;
    }
    EXPECT_TRUE(capped_left);
    EXPECT_TRUE(capped_right);
}

TEST(EmergencyPoints, OnlyInStretchesWiderThanTheNarrowestLine) {
    const std::string text = std::string(40, 'x') + " ab";
    const paragraph::Segment seg = layout_test::flat_segment(text, 100000);
    // At 100000 a glyph the 40 letters take 4000000, too much for a width of 1000000 but not for
    // 5000000. An inset of 4000000 on one line leaves 1000000 there, and that line decides for the
    // whole paragraph.
    struct Case {
        const char* name;
        std::int64_t width;
        std::vector<paragraph::LineInset> insets;
        std::size_t emergencies;
    } cases[] = {
        // Every cluster start inside the word, and the space after it.
        {"a narrow cell", 1000000, {}, 40},
        {"a string that fits", 5000000, {}, 0},
        {"the first line's inset narrows the paragraph", 5000000, {{{}, Length{4000000}}}, 40},
        {"a later line's inset narrows the paragraph", 5000000, {{}, {{}, Length{4000000}}}, 40},
    };
    for (const Case& c : cases) {
        paragraph::ParagraphStyle s;
        s.width = Length{c.width};
        s.line_insets = c.insets;
        const paragraph::Measurer m(text, {&seg, 1}, {}, s);
        // The ordinary breaks come first, since the emergency points are merged into them;
        // positions must still rise strictly, with no place listed twice.
        auto list = breaks::breakpoints(text, nullptr);
        breaks::add_emergency_points(list, m);
        std::size_t n = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i) {
                EXPECT_LT(list[i - 1].pos, list[i].pos) << c.name;
            }
            if (list[i].kind == E) {
                ++n;
                EXPECT_LE(list[i].pos, 40u) << c.name;
            }
        }
        EXPECT_EQ(n, c.emergencies) << c.name;
    }
}

TEST(EmergencyPoints, OnlyAtClusterStarts) {
    const std::string text = "ab\u00E9cd";  // é is two bytes
    paragraph::Segment seg = layout_test::flat_segment(text, 100);
    std::erase_if(seg.glyphs, [](const auto& g) { return g.cluster == 1; });  // "ab" is one cluster
    paragraph::ParagraphStyle s;
    s.width = Length{10};
    const paragraph::Measurer m(text, {&seg, 1}, {}, s);
    auto list = breaks::breakpoints(text, nullptr);
    breaks::add_emergency_points(list, m);
    // Offset 1 lies inside the joined ab and 3 inside the two-byte letter, so neither is offered.
    EXPECT_EQ(kinds(list), (decltype(kinds({})){{2, E}, {4, E}, {5, E}, {6, M}}));
}

TEST(ClusterFilter, HyphenBreaksInsideAClusterGo) {
    const std::string text = "hyphenation";
    paragraph::Segment seg = layout_test::flat_segment(text, 100);
    std::erase_if(seg.glyphs, [](const auto& g) { return g.cluster == 6; });  // "na" as one ligature
    paragraph::ParagraphStyle s;
    s.width = Length{100000};
    const paragraph::Measurer m(text, {&seg, 1}, {}, s);
    auto list = breaks::breakpoints(text, english);
    breaks::keep_cluster_starts(list, m);
    // With no glyph at 6, the hyphen point there falls inside the cluster that starts at 5 and is
    // dropped. The end at 11 stays, though no glyph starts there.
    EXPECT_EQ(kinds(list), (decltype(kinds({})){{2, H}, {11, M}}));
}

}  // namespace TAVRINEL_FILE_LOCAL
