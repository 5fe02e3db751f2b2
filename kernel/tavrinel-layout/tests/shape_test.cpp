/*
 * Checks text shaping against the hb-shape tool, and against the same text shaped at another size,
 * with other options or alone. Faces come from the shared bundle store, where a face's index is
 * also its font id, or from a store made inside the test when a fresh face is needed. The segment
 * tests go one level up: make_segment gets a text and its run, and the hyphen and leader glyphs it
 * stores are compared with those characters shaped alone. The plan tests count the plans a face
 * holds, so their calls must stay in order on a face nothing else has shaped with.
 */
#include "tavrinel-layout/shape.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "hb_shape.h"
#include "tavrinel-unicode/utf.h"
#include "testing/font_bundle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout;
using font::FontId;
using layout_test::have_hb_shape;
using layout_test::hb_shape;
using layout_test::Request;
using layout_test::request;
using layout_test::store;
using shape::ShapedGlyph;
using tavrinel_core::units::Length;

// In EMU, at 12700 to the point: 12 × 12700 = 152400.
constexpr Length TWELVE_POINTS{152400};

TEST(ShapeSegment, AgreesWithHbShapeAcrossScripts) {
    REQUIRE_BUNDLE();
    TAVRINEL_REQUIRE_REFERENCE(have_hb_shape(), "hb-shape (libharfbuzz-bin)");
    // Each request names a range inside a longer text, since letters outside the range can change
    // the glyphs within it. The first Arabic range ends on a lam that joins the jeem after it, so
    // shaping the cut-out string alone would give another form of the lam.
    const Request cases[] = {
        request(7, "see the office now", "office", "Latn", "en-US", false, true),
        request(7, "see the office now", "office", "Latn", "en-US", false, false),
        request(19, "AVATAR WAVE Tokyo", "AVATAR WAVE Tokyo", "Latn", std::nullopt, false, true),
        request(23, "Привет, мир! Съешь же ещё", "мир! Съешь", "Cyrl", "ru", false, true),
        request(19, "Καλημέρα κόσμε, ώρα", "Καλημέρα κόσμε", "Grek", "el", false, true),
        request(19, "אמר: שָׁלוֹם עוֹלָם", "שָׁלוֹם עוֹלָם", "Hebr", "he", true, true),
        request(25, "مرحبا بالعالم الجميل", "لعالم ال", "Arab", "ar", true, true),
        request(24, "مرحبا بالعالم", "مرحبا بالعالم", "Arab", std::nullopt, true, false),
        request(29, "中文排版测试。", "排版测试。", "Hani", "zh-CN", false, true),
        request(27, "ok 😀👍🏽 fine", "😀👍🏽", "Zzzz", std::nullopt, false, true),
        request(19, "Total 12,345.67 (net)", "12,345.67 ", "Zzzz", std::nullopt, false, true),
    };
    for (const Request& r : cases) {
        const auto ours = shape::shape_segment_with_options(store().faces[r.font], r.font, r.text, r.start, r.end,
                                                            TWELVE_POINTS, {r.lang, r.rtl, r.kern});
        const auto want = hb_shape(r, TWELVE_POINTS);
        // An empty reference would equal an empty result and the case would pass with nothing
        // compared.
        ASSERT_FALSE(want.empty()) << r.text;
        EXPECT_EQ(ours, want) << r.text << " in " << font::BUNDLE_FONTS[r.font] << (r.kern ? " kerned" : "");
    }
}

// Six glyphs for six letters show that the "ffi" in the word stays three glyphs, with kerning on
// or off.
TEST(ShapeSegment, LigaturesOffKerningOnlyMovesAdvances) {
    REQUIRE_BUNDLE();
    const std::string text = "office";
    const auto& face = store().faces[7];
    const auto kerned = shape::shape_segment_with_options(face, 7, text, 0, 6, TWELVE_POINTS, {"en", false, true});
    const auto plain = shape::shape_segment_with_options(face, 7, text, 0, 6, TWELVE_POINTS, {"en", false, false});
    // The loop below indexes both results up to 5, so the sizes must stop the test when they are
    // wrong.
    ASSERT_EQ(kerned.size(), 6u);
    ASSERT_EQ(plain.size(), 6u);
    bool moved = false;
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(kerned[i].glyph, plain[i].glyph);
        // Every letter here is one byte and the range starts at 0, so the cluster of glyph i is i.
        EXPECT_EQ(kerned[i].cluster, i);
        // Kerning acts on certain pairs only, so one changed advance is enough; asking it of each
        // glyph would fail.
        moved |= kerned[i].advance != plain[i].advance;
    }
    EXPECT_TRUE(moved);
}

TEST(ShapeSegment, FontUnitsScaleToTheSizeRoundedHalfAwayFromZero) {
    REQUIRE_BUNDLE();
    // Shaped at one EMU per font unit the glyphs give their units as they are;
    // at any other size each is units × size ÷ em, rounded as lengths round.
    struct Case {
        const char* what;
        FontId font;
        std::string text;
        bool rtl;
    } cases[] = {
        {"2048 units to the em, kerned", 19, "AVATAR Tokyo", false},
        {"1000 units to the em", 29, "\u4E2D\u6587\u6392\u7248", false},
        {"marks placed with offsets", 25,
         "\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064E\u0647\u0650", true},
    };
    // The sizes cover one EMU, both signs, and both sides of 2^31, where 32-bit arithmetic would
    // break. INT64_MAX / 2 is 2^62 − 1, so multiplying it by 3 font units already passes 64 bits
    // before the division by the em brings it back into range.
    const std::int64_t sizes[] = {1,
                                  TWELVE_POINTS.emu,
                                  TWELVE_POINTS.emu + 1,
                                  -TWELVE_POINTS.emu,
                                  (std::int64_t{1} << 31) - 1,
                                  std::int64_t{1} << 31,
                                  -(std::int64_t{1} << 31),
                                  std::int64_t{1} << 40,
                                  INT64_MAX / 2};
    for (const Case& c : cases) {
        const auto& face = store().faces[c.font];
        const std::int64_t em = face.units_per_em;
        const shape::ShapeOptions options{{}, c.rtl, true};
        // With the size equal to the em, size ÷ em is 1 and nothing is rounded, so these results
        // serve as the font units for all the sizes below.
        const auto units =
            shape::shape_segment_with_options(face, c.font, c.text, 0, c.text.size(), Length{em}, options);
        ASSERT_FALSE(units.empty()) << c.what;
        for (const std::int64_t size : sizes) {
            const auto got =
                shape::shape_segment_with_options(face, c.font, c.text, 0, c.text.size(), Length{size}, options);
            // Size may change only the measures, not the number of glyphs; the loop also indexes
            // units by the same i.
            ASSERT_EQ(got.size(), units.size()) << c.what << ", " << size;
            for (std::size_t i = 0; i < got.size(); ++i) {
                const Length s{size};
                // With 2048 units to the em, an advance of 1000 units at 152400 is 74414.06 and
                // gives 74414. At size 1 an advance of 1024 units is exactly 0.5 and gives 1.
                EXPECT_EQ(got[i].advance, s.mul_div(units[i].advance.emu, em)) << c.what << ", " << size << ", " << i;
                EXPECT_EQ(got[i].x_offset, s.mul_div(units[i].x_offset.emu, em)) << c.what << ", " << size << ", " << i;
                EXPECT_EQ(got[i].y_offset, s.mul_div(units[i].y_offset.emu, em)) << c.what << ", " << size << ", " << i;
            }
        }
    }
}

TEST(MakeSegment, HyphenAndLeadersAreTheCharactersShapedAlone) {
    REQUIRE_BUNDLE();
    TAVRINEL_REQUIRE_REFERENCE(have_hb_shape(), "hb-shape (libharfbuzz-bin)");
    struct Case {
        FontId font;
        std::string text;
        bool rtl;
        std::optional<std::string> lang;
    } cases[] = {
        {23, "Name\tPage", false, "en-US"},
        {25, "\u0627\u0644\u0641\t\u0635", true, "ar"},
        {27, "\U0001F600\t\U0001F601", false, std::nullopt},
        {29, "\u76EE\u5F55\t\u4E00", false, "zh"},
    };
    for (const Case& c : cases) {
        // The run covers the whole text and names the same face the segment is shaped with, so no
        // fallback takes part here.
        paragraph::TextRun run{c.lang, TWELVE_POINTS, Length{0}, c.font, true, 0, c.text.size()};
        const auto seg = paragraph::make_segment(store(), c.text, 0, c.text.size(), c.font, c.rtl, run);
        auto alone = [&](const char* ch) {
            std::string one = ch;
            // The reference is shaped left to right, without kerning and with no specific script,
            // for the right-to-left case too: the segment's direction must not reach its hyphen or
            // leaders. The language does carry over.
            return hb_shape({c.font, one, 0, one.size(), "Zzzz", c.lang, false, false}, TWELVE_POINTS);
        };
        const auto hyphen = alone("-");
        ASSERT_TRUE(seg.hyphen.has_value()) << c.text;
        EXPECT_EQ(*seg.hyphen, hyphen.front()) << c.text;
        // Order matters, as whole vectors are compared: full stop, hyphen, underscore, middle dot.
        // A character the face has no glyph for (glyph 0) is left out, so a face without the
        // middle dot would give three entries.
        std::vector<std::pair<char32_t, ShapedGlyph>> want;
        const std::pair<char32_t, const char*> leaders[] = {
            {U'.', "."}, {U'-', "-"}, {U'_', "_"}, {U'\u00B7', "\u00B7"}};
        for (auto [code, ch] : leaders)
            if (auto g = alone(ch); !g.empty() && g.front().glyph != 0) want.emplace_back(code, g.front());
        EXPECT_EQ(seg.leaders, want) << c.text;
        EXPECT_EQ(seg.rtl, c.rtl);

        // The same words with a space for the tab: leaders are made only for a segment that holds
        // a tab.
        const std::string no_tab = "Name Page";
        const auto plain = paragraph::make_segment(store(), no_tab, 0, no_tab.size(), c.font, false, run);
        EXPECT_TRUE(plain.leaders.empty());
    }
}

TEST(MakeSegment, KeptHyphensAndLeadersAnswerForTheirOwnFaceSizeAndLanguage) {
    REQUIRE_BUNDLE();
    // The hyphen and leaders each segment needs, asked for in an order that
    // revisits earlier faces, sizes and languages, against shaping them alone.
    const std::string text = "Name\tPage";
    const auto alone = [&](const font::FontStore& s, FontId font, char32_t c, Length size,
                           const std::optional<std::string>& lang) {
        std::string one;
        tavrinel_unicode::utf::append_utf8(one, c);
        // The face is looked up through the store and not by indexing faces, because one case
        // below uses an id far past the end of that list.
        auto g = shape::shape_segment_with_options(*s.face(font), font, one, 0, one.size(), size, {lang, false, false});
        return g.empty() ? std::optional<ShapedGlyph>() : std::optional<ShapedGlyph>(g.front());
    };
    const auto check = [&](const font::FontStore& s, FontId font, Length size, std::optional<std::string> lang,
                           const char* what) {
        const paragraph::TextRun run{lang, size, Length{0}, font, false, 0, text.size()};
        const auto seg = paragraph::make_segment(s, text, 0, text.size(), font, false, run);
        EXPECT_EQ(seg.hyphen, alone(s, font, U'-', size, lang)) << what;
        for (const auto& [code, glyph] : seg.leaders) EXPECT_EQ(glyph, alone(s, font, code, size, lang)) << what;
        // The loop above checks only the leaders that are there, so an empty list would pass it
        // unnoticed.
        EXPECT_FALSE(seg.leaders.empty()) << what;
    };
    // Each case differs from the first in one thing, face, size or language, so an answer kept
    // under too small a key would show up as the wrong glyph.
    struct Case {
        const char* what;
        FontId font;
        Length size;
        std::optional<std::string> lang;
    } cases[] = {
        {"serif", 23, TWELVE_POINTS, "en-US"},
        {"another face", 7, TWELVE_POINTS, "en-US"},
        {"another size", 23, Length{TWELVE_POINTS.emu / 2}, "en-US"},
        {"another language", 23, TWELVE_POINTS, "tr"},
        {"no language", 23, TWELVE_POINTS, std::nullopt},
        {"an alias of a face", 0x80000000, TWELVE_POINTS, "en-US"},
        {"the first again", 23, TWELVE_POINTS, "en-US"},
    };
    // In the second round every combination has been asked before, so kept answers are checked as
    // well as new ones.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) check(store(), c.font, c.size, c.lang, c.what);

    // A face freed and another made in its place must not get its answers.
    // (Freed memory is soon handed out again, so the faces alternate.)
    const char* files[] = {"LiberationSerif-Regular.ttf", "Carlito-Regular.ttf", "LiberationMono-Regular.ttf",
                           "LiberationSerif-Regular.ttf", "Carlito-Regular.ttf", "LiberationMono-Regular.ttf"};
    for (const char* file : files) {
        auto bytes = layout_test::bundle().get(file);
        ASSERT_TRUE(bytes.has_value()) << file;
        // The store lives for one pass, so its face is freed before the next is made. Font id 0,
        // the size and the language are the same in each pass, which leaves the face itself as the
        // only difference. The bytes are declared first and so outlive the store that refers to
        // them.
        font::FontStore s;
        ASSERT_TRUE(s.add_shared(tavrinel_font::SharedBytes::unowned(*bytes)).has_value()) << file;
        check(s, 0, TWELVE_POINTS, "en-US", file);
    }
}

TEST(MakeSegment, FallbackFaceKeepsTheRunsLineHeight) {
    REQUIRE_BUNDLE();
    const std::string text = "\u4E2D\u6587";
    paragraph::TextRun run{std::nullopt, TWELVE_POINTS, Length{12700}, 19, false, 0, text.size()};
    const auto own = paragraph::make_segment(store(), text, 0, text.size(), 19, false, run);
    // The run still names face 19 while the segment is shaped with 29, as when a run's own face
    // lacks the characters.
    const auto fallback = paragraph::make_segment(store(), text, 0, text.size(), 29, false, run);
    EXPECT_EQ(fallback.ascent, own.ascent);
    EXPECT_EQ(fallback.descent, own.descent);
    EXPECT_EQ(fallback.rise, Length{12700});
    EXPECT_EQ(fallback.glyphs.front().font, 29u);
    EXPECT_NE(fallback.glyphs.front().glyph, 0);
    // With face 29 as the run's own, the heights differ from those of 19. This shows that the
    // equal heights above come from the run's face and not from two faces that happen to match.
    run.font = 29;
    const auto cjk = paragraph::make_segment(store(), text, 0, text.size(), 29, false, run);
    EXPECT_NE(std::make_pair(cjk.ascent, cjk.descent), std::make_pair(own.ascent, own.descent));
}

TEST(PlanCache, OneKeyOnePlanANewLanguageAnother) {
    REQUIRE_BUNDLE();
    auto bytes = layout_test::bundle().get("LiberationSerif-Regular.ttf");
    ASSERT_TRUE(bytes.has_value());
    font::FontStore s;
    ASSERT_TRUE(s.add_shared(tavrinel_font::SharedBytes::unowned(*bytes)).has_value());
    const auto& face = s.faces[0];
    const std::string text = "one two три";
    // Returns the number of plans the face holds after the call, so each expectation below counts
    // on all the calls before it.
    auto run = [&](std::size_t a, std::size_t b, shape::ShapeOptions o) {
        shape::shape_segment_with_options(face, 0, text, a, b, TWELVE_POINTS, o);
        return face.plans->size();
    };
    EXPECT_EQ(run(0, 3, {"en", false, true}), 1u);
    EXPECT_EQ(run(4, 7, {"en", false, true}), 1u);            // same script, direction, language and kerning
    EXPECT_EQ(run(0, 7, {"de", false, true}), 2u);            // another language
    EXPECT_EQ(run(0, 3, {std::nullopt, false, true}), 3u);    // none is not a tag
    EXPECT_EQ(run(0, 3, {"en", false, false}), 4u);           // kerning off
    // The first eight bytes are "one two "; the three Cyrillic letters after them take two bytes
    // each, up to byte 14.
    EXPECT_EQ(run(8, text.size(), {"en", false, true}), 5u);  // Cyrillic
    EXPECT_EQ(run(0, 3, {"en", true, true}), 6u);             // right to left
}

TEST(ShapeSegment, NoSpecificScriptShapesAsUnknown) {
    REQUIRE_BUNDLE();
    auto bytes = layout_test::bundle().get("LiberationSans-Regular.ttf");
    ASSERT_TRUE(bytes.has_value());
    font::FontStore s;
    ASSERT_TRUE(s.add_shared(tavrinel_font::SharedBytes::unowned(*bytes)).has_value());
    // Digits, the full stop and the percent sign belong to no one script in Unicode, so the range
    // offers none to choose.
    const std::string digits = "12.5%", latin = "x";
    shape::shape_segment_with_options(s.faces[0], 0, digits, 0, digits.size(), TWELVE_POINTS, {});
    // The key has to match the one shaping used in every part: script, direction, empty language
    // and the three features with their values and ranges. A difference in any of them would leave
    // two plans on the face.
    const auto zzzz = s.faces[0].plans->get(*s.faces[0].shaper, tavrinel_shape::tag("Zzzz"), false, "",
                                            {{tavrinel_shape::tag("kern"), 0, 0, 0xFFFFFFFF},
                                             {tavrinel_shape::tag("liga"), 0, 0, 0xFFFFFFFF},
                                             {tavrinel_shape::tag("clig"), 0, 0, 0xFFFFFFFF}});
    EXPECT_EQ(s.faces[0].plans->size(), 1u);  // the lookup found the plan the digits made
    EXPECT_EQ(zzzz->script, tavrinel_shape::tag("Zzzz"));
}

}  // namespace TAVRINEL_FILE_LOCAL
