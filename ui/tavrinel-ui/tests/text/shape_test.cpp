/*
 * Checks shaping, wrapping and shortening of text against the fonts that ui_test supplies.
 * Expected positions and limits are mostly measured with the same fonts, so a limit sits just
 * above or just below the width of a known string. Tests that count cache entries or compare
 * shared results build their own fresh_fonts(), because the cache of the common fonts() depends on
 * which tests ran before. The Fitting fixture serves the tests of wrap and elide, which share one
 * style.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"
#include "tavrinel-ui/text/fonts.h"
#include "tavrinel-unicode/utf.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_ui::text;

// The three UTF-8 bytes of U+2026, held as a std::string so that + joins it to literals.
const std::string ellipsis = "\xE2\x80\xA6";

TEST(Shape, EmptyTextAndSpaces) {
    const Fonts& fonts = ui_test::fonts();
    const TextStyle style{13};
    auto empty = fonts.shape("", style);
    EXPECT_TRUE(empty->glyphs.empty());
    EXPECT_EQ(empty->width, 0);
    // Text made of spaces alone has no words and so gives no lines, even at a width of 0.5.
    EXPECT_TRUE(fonts.wrap("", style, 100, 3).empty());
    EXPECT_TRUE(fonts.wrap("    ", style, 100, 3).empty());
    EXPECT_TRUE(fonts.wrap("    ", style, 0.5f, 3).empty());
    // Empty text already fits a width of 0, so it gets no ellipsis.
    EXPECT_EQ(fonts.elide("", style, 0, false), "");
}

TEST(Shape, SpaceSeparatorsNeverShowTheMissingBox) {
    const Fonts& fonts = ui_test::fonts();
    for (const Family family : {Family::Ui, Family::Document, Family::Mono})
        for (const char* space : {"\u00A0", "\u2007", "\u2009", "\u202F", "\u3000"}) {
            const std::string text = std::string("1") + space + "000";
            const auto shaped = fonts.shape(text, TextStyle{13, Weight::Regular, family});
            EXPECT_EQ(shaped->missing, 0u) << static_cast<int>(family) << " " << text;
            // A space that was simply dropped would also report nothing missing, so the text must
            // come out wider than the digits alone.
            EXPECT_GT(shaped->width, fonts.shape("1000", TextStyle{13, Weight::Regular, family})->width) << text;
        }
}

// The key is the size in 64ths, rounded to nearest: 12.005 * 64 = 768.32 gives 768, 0.0078 * 64 =
// 0.4992 gives 0 and 0.0079 * 64 = 0.5056 gives 1. Negative sizes and NaN give 0, and a huge size
// stops at the largest 32-bit value.
TEST(Shape, SizeKeySharesOneResult) {
    struct Case {
        float size;
        std::uint32_t key;
    } cases[] = {{12.0f, 768}, {12.005f, 768},       {0.0f, 0},    {-3.0f, 0},
                 {NAN, 0},     {1e30f, 4294967295u}, {0.0078f, 0}, {0.0079f, 1}};
    for (const auto& c : cases) EXPECT_EQ(size_key(c.size), c.key) << c.size;
    Fonts fonts = ui_test::fresh_fonts();
    auto first = fonts.shape("Share", TextStyle{12.005f});
    auto second = fonts.shape("Share", TextStyle{12.0f});
    // This compares identity, not content: both sizes have key 768, so the second call returns the
    // first result.
    EXPECT_EQ(first, second);
    // The shared result keeps the size of the call that made it, so a caller asking for 12.0 can
    // read 12.005 here.
    EXPECT_EQ(second->size, 12.005f);
    // Decorations are no part of the key.
    EXPECT_EQ(fonts.shape("Share", TextStyle{12.0f, Weight::Regular, Family::Ui, false, true, true}), first);
    EXPECT_NE(fonts.shape("Share", TextStyle{12.0f, Weight::Medium}), first);
}

TEST(Shape, PositionsAreAdvancesPlusKerning) {
    const Fonts& fonts = ui_test::fonts();
    const TextStyle doc{20, Weight::Regular, Family::Document};
    const Face& carlito = *fonts.face(4);
    // Scale from font units to the text size; advances and kerning from the face are both
    // multiplied by it.
    const float k = 20 / carlito.units_per_em;
    auto av = fonts.shape("AV", doc);
    const auto a = carlito.font.glyph_index(U'A'), v = carlito.font.glyph_index(U'V');
    // Without a kerning pair the position check below would pass even if kerning were ignored.
    ASSERT_NE(carlito.font.kern(a, v), 0);
    ASSERT_EQ(av->glyphs.size(), 2u);
    EXPECT_EQ(av->glyphs[0], (PlacedGlyph{0, 0, a, 4}));
    EXPECT_FLOAT_EQ(av->glyphs[1].x, carlito.font.advance(a) * k + carlito.font.kern(a, v) * k);
    // The pair is narrower than its letters measured apart, so the kerning counts in the total
    // width and not just in the glyph positions.
    EXPECT_LT(av->width, fonts.width("A", doc) + fonts.width("V", doc));
}

TEST(Shape, NoKerningAcrossFaces) {
    const Fonts& fonts = ui_test::fonts();
    const TextStyle style{20};
    // "A" from Inter, then a Han character from the CJK face.
    auto mixed = fonts.shape("A\xE4\xB8\xAD", style);
    ASSERT_EQ(mixed->glyphs.size(), 2u);
    EXPECT_EQ(mixed->glyphs[1].face, 11);
    // The second glyph starts exactly one "A" advance in: a kerning pair belongs to one face, so
    // nothing is added where the face changes.
    EXPECT_FLOAT_EQ(mixed->glyphs[1].x, fonts.width("A", style));
    EXPECT_EQ(mixed->oblique, false);
    EXPECT_TRUE(fonts.shape("x", TextStyle{20, Weight::Medium, Family::Ui, true})->oblique);
}

// The one pass must give what shaping each prefix alone gives, to the bit.
TEST(Shape, PrefixWidthsEqualEachPrefixShapedAlone) {
    const Fonts& fonts = ui_test::fonts();
    struct Row {
        const char* name;
        std::string text;
        TextStyle style;
    };
    const Row rows[] = {
        {"kerned pairs", "AVATAR To Wa", TextStyle{20, Weight::Regular, Family::Document}},
        {"Cyrillic", "жёлтый", TextStyle{13}},
        {"spaces without their own glyph", "1\u202F000\u00A0\u20BD", TextStyle{13}},
        {"a mark between letters", "a\u2715b\u25BEc", TextStyle{13}},
        {"two faces", "A\xE4\xB8\xADVA", TextStyle{20}},
        {"a character no face has", "a\xF4\x8F\xBF\xBDV", TextStyle{13}},
        {"bold italic", "Wave", TextStyle{15, Weight::SemiBold, Family::Ui, true}},
    };
    for (const Row& r : rows) {
        // There is one width for each code point, not for each byte, and the empty prefix is not
        // among them.
        const auto widths = fonts.prefix_widths(r.text, r.style);
        ASSERT_TRUE(widths) << r.name;
        std::vector<float> alone;
        for (std::size_t pos = 0; pos < r.text.size();) {
            // next_utf8 moves pos past one code point, so substr(0, pos) does not cut a character
            // in half.
            tavrinel_unicode::utf::next_utf8(r.text, pos);
            alone.push_back(fonts.width(r.text.substr(0, pos), r.style));
        }
        EXPECT_EQ(*widths, alone) << r.name;
    }
    // Empty text has an answer, an empty list, which differs from the missing answer expected
    // below.
    EXPECT_EQ(fonts.prefix_widths("", TextStyle{13}), std::vector<float>{});
    // Right-to-left and joining text is shaped as a whole: no one-pass answer.
    EXPECT_FALSE(fonts.prefix_widths("abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", TextStyle{13}));
}

TEST(Shape, CacheEmptiesAtCapacityAndOldResultsStayUsable) {
    Fonts fonts = ui_test::fresh_fonts();
    const TextStyle style{13};
    auto kept = fonts.shape("kept", style);
    // "kept" and the numbers 1 to 8191 make 8192 entries, which fills the cache without passing
    // its limit.
    for (int i = 1; i < 8192; ++i) fonts.shape(std::to_string(i), style);
    EXPECT_EQ(fonts.shape_cache_size(), 8192u);
    fonts.shape("the 8193rd", style);
    // The new text finds the cache full, empties it and becomes its one entry.
    EXPECT_EQ(fonts.shape_cache_size(), 1u);
    EXPECT_EQ(kept->glyphs.size(), 4u);
    // The old result is still held here, so a new one cannot reuse its address and the comparison
    // does prove that the text was shaped again.
    EXPECT_NE(fonts.shape("kept", style), kept);
}

TEST(Shape, LongAndHostileText) {
    const Fonts& fonts = ui_test::fonts();
    std::string text;
    // 0xFF occurs nowhere in valid UTF-8, so every seventh byte, starting with the first, is an
    // error between plain letters.
    for (int i = 0; i < 100000; ++i) text += static_cast<char>(i % 7 == 0 ? 0xFF : 'a' + i % 26);
    auto shaped = fonts.shape(text, TextStyle{13});
    EXPECT_EQ(shaped->glyphs.size(), 100000u);  // each bad byte one U+FFFD
    EXPECT_GT(shaped->width, 0);
}

TEST(Shape, LongTextsCannotFillTheCacheWithoutBound) {
    Fonts fonts = ui_test::fresh_fonts();
    // Each text is 1.5 MiB plus one byte: two make about 3 MiB and stay cached, a third would make
    // about 4.5 MiB.
    const std::string long_text(1536 * 1024, 'x');
    auto first = fonts.shape("a" + long_text, TextStyle{13});
    fonts.shape("b" + long_text, TextStyle{13});
    EXPECT_EQ(fonts.shape_cache_size(), 2u);
    // A third would pass 4 MiB of cached text: the cache empties first.
    fonts.shape("c" + long_text, TextStyle{13});
    EXPECT_EQ(fonts.shape_cache_size(), 1u);
    // Emptying the cache does not end the life of a result that a caller still holds.
    EXPECT_EQ(first->glyphs.size(), long_text.size() + 1);
}

// Common ground for the wrap and elide tests: one style, and w to measure a string in it, so that
// limits follow the fonts.
class Fitting : public testing::Test {
  protected:
    const Fonts& fonts = ui_test::fonts();
    const TextStyle style{13};
    float w(const std::string& s) const { return fonts.width(s, style); }
};

TEST_F(Fitting, WrapOneWordPerLineShortensTheLast) {
    const float max = w("alpha") + 1;
    const auto lines = fonts.wrap("alpha bravo charlie delta", style, max, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "alpha");
    // The last permitted line takes all the text that is left and shortens that, so the ellipsis
    // also stands for the words that got no line.
    EXPECT_EQ(lines[1], fonts.elide("bravo charlie delta", style, max, false));
    EXPECT_TRUE(lines[1].ends_with(ellipsis));
}

TEST_F(Fitting, WrapSingleLongWordIsShortened) {
    // The word's line is also the last line, and the last line is shortened to fit.
    const auto lines = fonts.wrap("Supercalifragilistic", style, 40, 3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(ellipsis));
    EXPECT_LE(w(lines[0]), 40);
}

TEST_F(Fitting, WrapKeepsAnEarlierOverWideWordWhole) {
    const auto lines = fonts.wrap("Supercalifragilistic ok", style, 40, 3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Supercalifragilistic");
    // Just the last line is shortened. An over-wide word on an earlier line stays whole, so
    // callers must expect lines wider than the limit.
    EXPECT_GT(w(lines[0]), 40);
    EXPECT_EQ(lines[1], "ok");
}

TEST_F(Fitting, WrapFitsWordsOnLines) {
    // Leaves room for "one two" but not for a further word.
    const float max = w("one two") + 0.5f;
    struct Case {
        std::string text;
        unsigned max_lines;
        std::vector<std::string> want;
    } cases[] = {
        {"one two three", 3, {"one two", "three"}},
        {"one two", 2, {"one two"}},
        // A line feed is part of its word, drawn as the missing glyph.
        {"one\ntwo", 3, {fonts.elide("one\ntwo", style, max, false)}},
        {"one two three four five six seven",
         2,
         {"one two", fonts.elide("three four five six seven", style, max, false)}},
    };
    for (const auto& c : cases) EXPECT_EQ(fonts.wrap(c.text, style, max, c.max_lines), c.want) << c.text;
}

TEST_F(Fitting, ElideEndDropsTrailingSpace) {
    // The longest prefix that fits ends in a space, which goes.
    const std::string text = "abc defghijkl";
    const float max = w("abc" + ellipsis) + 0.1f;
    // Guards the expected answer: if one more letter fitted, "abc" would not be the longest
    // result.
    ASSERT_GT(w("abc d" + ellipsis), max);
    const std::string got = fonts.elide(text, style, max, false);
    EXPECT_EQ(got, "abc" + ellipsis);
}

TEST_F(Fitting, ElideMiddleKeepsMoreAtTheStart) {
    const std::string text = "abcdefghijklmnopqrstuvwxyz";
    // Seven letters are kept, and the odd one goes to the start: four before the ellipsis, three
    // after.
    const std::string want = "abcd" + ellipsis + "xyz";  // k = 7
    const float max = w(want) + 0.01f;
    // Eight letters must not fit, or the expected string would be too short.
    ASSERT_GT(w("abcd" + ellipsis + "wxyz"), max);
    EXPECT_EQ(fonts.elide(text, style, max, true), want);
}

TEST_F(Fitting, ElideNarrowerThanTheEllipsis) {
    EXPECT_EQ(fonts.elide("abcdef", style, w(ellipsis) - 0.01f, false), "");
    // The limit is inclusive: at exactly its own width the ellipsis is returned, and 0.01 less
    // gives an empty string.
    EXPECT_EQ(fonts.elide("abcdef", style, w(ellipsis), false), ellipsis);
    EXPECT_EQ(fonts.elide("abc", style, 1000, false), "abc");
}

}  // namespace TAVRINEL_FILE_LOCAL
