// What the pipeline promises beyond matching the references: script
// guessing, language tags, the plan cache's bound, and the fallbacks
// (ignorables, spaces, fractions, mirroring, legacy kern, marks from
// outlines) on the fixture fonts of tests/data.
#include <gtest/gtest.h>

#include "support.h"
#include "tavrinel-shape/lang.h"
#include "tavrinel-shape/plan_cache.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace shape_test;
using tavrinel_shape::GlyphPosition;
using tavrinel_shape::tag;
using tavrinel_shape::Tag;

const ShapeFace& fixture(const char* name) {
    const ShapeFace* f = face(fs::path(TAVRINEL_TEST_DATA) / (std::string(name) + ".ttf"));
    EXPECT_NE(f, nullptr) << name;
    return *f;
}

std::vector<GlyphPosition> shape_with(const char* font, std::string_view text, const char* script = "Latn",
                                      bool rtl = false, const std::string& features = "") {
    const ShapeFace& f = fixture(font);
    auto plan = tavrinel_shape::plan::Plan::build(f, tag(script), rtl, "en", parse_features(features));
    return tavrinel_shape::shape(f, plan, text);
}

// Glyph ids of the fixture fonts (tests/data/make_fonts.py gives the order).
constexpr std::uint16_t space = 1, zwnj = 2, slash = 4, period = 5, paren_left = 7, paren_right = 8, a = 9, b = 10,
                        f = 14, i = 17, o = 23, t = 28, v = 30, zero = 35, one = 36, two = 37, acute = 46;

std::vector<std::uint16_t> glyphs(const std::vector<GlyphPosition>& out) {
    std::vector<std::uint16_t> g;
    for (const auto& p : out) g.push_back(p.glyph);
    return g;
}

std::vector<std::uint32_t> clusters(const std::vector<GlyphPosition>& out) {
    std::vector<std::uint32_t> c;
    for (const auto& p : out) c.push_back(p.cluster);
    return c;
}

TEST(GuessScript, FirstCharacterWithAScriptOfItsOwn) {
    struct Row {
        const char* text;
        std::optional<std::string> script;
    } rows[] = {
        {"", std::nullopt},           {"123 !? \u0301", std::nullopt},
        {"12 abc", "Latn"},           {"\u0301\u0410", "Cyrl"},
        {"(\u05D0)", "Hebr"},         {"\u3002\u4E00", "Hani"},
        {"\U0001F600", std::nullopt}, {"\xE2\x80", std::nullopt},  // cut short
    };
    for (const Row& r : rows) {
        auto got = tavrinel_shape::guess_script(r.text);
        if (!r.script)
            EXPECT_FALSE(got) << r.text;
        else
            EXPECT_EQ(got, tag(*r.script)) << r.text;
    }
}

TEST(LanguageTags, TriedInOrder) {
    struct Row {
        const char* language;
        std::vector<const char*> tags;
    } rows[] = {
        {"zh-Hant", {"ZHT "}},
        {"zh_HK", {"ZHH "}},
        {"zh", {"ZHS "}},
        {"zho", {"ZHH ", "ZHP ", "ZHS "}},
        {"en-US", {"ENG "}},
        {"syr", {"SYR ", "SYRE", "SYRJ"}},
        {"hye", {"HYE ", "HYE0"}},
        {"kab", {"BBR ", "KAB0"}},
        {"mop", {"MYN "}},
        {"xyz", {"XYZ "}},
        {"a", {}},
        {"x-private", {}},
        {"", {}},
    };
    for (const Row& r : rows) {
        auto got = tavrinel_shape::lang::language_tags(std::string_view(r.language));
        std::vector<std::string> text, want(r.tags.begin(), r.tags.end());
        for (Tag t : got) text.push_back(tavrinel_shape::tag_text(t));
        EXPECT_EQ(text, want) << r.language;
    }
}

TEST(Plan, HowPositioningIsDone) {
    struct Row {
        const char* font;
        const char* script;
        const char* features;
        bool apply_gpos, apply_kern, fallback_marks, fallback_classes, requested_kerning;
    } rows[] = {
        {"gpos", "Latn", "", true, false, false, false, true},
        {"gpos", "Hebr", "", false, false, true, false, true},  // GPOS has no Hebrew script
        {"legacy-kern", "Latn", "", false, true, true, false, true},
        {"legacy-kern", "Latn", "kern=0", false, true, true, false, false},
        {"plain", "Latn", "", false, false, true, true, true},
    };
    for (const Row& r : rows) {
        auto p =
            tavrinel_shape::plan::Plan::build(fixture(r.font), tag(r.script), false, "en", parse_features(r.features));
        std::string what = std::string(r.font) + " " + r.script + " [" + r.features + "]";
        EXPECT_EQ(p.apply_gpos, r.apply_gpos) << what;
        EXPECT_EQ(p.apply_kern, r.apply_kern) << what;
        EXPECT_EQ(p.fallback_mark_positioning, r.fallback_marks) << what;
        EXPECT_EQ(p.fallback_glyph_classes, r.fallback_classes) << what;
        EXPECT_EQ(p.requested_kerning, r.requested_kerning) << what;
    }
}

TEST(PlanCache, KeepsTheMostRecentlyUsedPlansOnly) {
    const ShapeFace& f = fixture("gsub");
    tavrinel_shape::PlanCache cache(3);
    auto latn = tag("Latn");
    auto en = cache.get(f, latn, false, "en", {});
    auto de = cache.get(f, latn, false, "de", {});
    EXPECT_EQ(cache.get(f, latn, false, "en", {}), en);  // a hit, and now the most recent
    auto fr = cache.get(f, latn, false, "fr", {});
    cache.get(f, latn, false, "it", {});  // past the bound: "de" goes
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.get(f, latn, false, "en", {}), en);
    EXPECT_EQ(cache.get(f, latn, false, "fr", {}), fr);
    EXPECT_NE(cache.get(f, latn, false, "de", {}), de);
    EXPECT_EQ(cache.size(), 3u);

    // Every part of the key tells plans apart.
    std::vector<tavrinel_shape::plan::Feature> kern_off{{tag("kern"), 0}};
    EXPECT_NE(cache.get(f, latn, false, "en", kern_off), en);
    EXPECT_NE(cache.get(f, latn, true, "en", {}), en);
    EXPECT_NE(cache.get(f, tag("Cyrl"), false, "en", {}), en);
}

TEST(PlanCache, ManyLanguagesStayWithinTheBound) {
    const ShapeFace& f = fixture("gsub");
    tavrinel_shape::PlanCache cache;
    for (int n = 0; n < 1000; ++n) cache.get(f, tag("Latn"), false, "x" + std::to_string(n), {});
    EXPECT_EQ(cache.size(), tavrinel_shape::PlanCache::DEFAULT_CAPACITY);
}

TEST(Pipeline, EmptyRunGivesNoGlyphs) {
    EXPECT_TRUE(shape_with("gpos", "").empty());
    EXPECT_TRUE(shape_with("gpos", "", "Hebr", true).empty());
}

TEST(Pipeline, DefaultIgnorables) {
    // With a space glyph an ignorable becomes it, with no width; without
    // one it goes, and its cluster joins a neighbour's.
    auto kept = shape_with("plain", "a\u200Bb");
    ASSERT_EQ(glyphs(kept), (std::vector<std::uint16_t>{a, space, b}));
    EXPECT_EQ(kept[1].x_advance, 0);
    EXPECT_EQ(clusters(kept), (std::vector<std::uint32_t>{0, 1, 4}));

    struct Row {
        const char* text;
        std::vector<std::uint16_t> glyphs;
        std::vector<std::uint32_t> clusters;
    } rows[] = {
        {"a\u200Bb", {a, b}, {0, 4}},
        {"\u200Bab", {a, b}, {0, 4}},  // first: merged with the next glyph
        {"ab\u200B", {a, b}, {0, 1}},  // last: dropped
        {"a\u00ADb\u2060", {a, b}, {0, 3}},
    };
    for (const Row& r : rows) {
        auto out = shape_with("no-space", r.text);
        EXPECT_EQ(glyphs(out), r.glyphs) << r.text;
        EXPECT_EQ(clusters(out), r.clusters) << r.text;
    }
}

TEST(Pipeline, SpacesTheFontLacks) {
    // Units per em 1000; the space glyph is 250 wide.
    auto digit = shape_with("plain", "0")[0].x_advance;
    auto dot = shape_with("plain", ".")[0].x_advance;
    struct Row {
        const char* text;
        std::int32_t advance;
    } rows[] = {
        {"\u2003", 1000}, {"\u3000", 1000}, {"\u2002", 500}, {"\u2004", 333}, {"\u2005", 250},
        {"\u2009", 200},  {"\u2006", 167},  {"\u200A", 63},  {"\u205F", 222}, {"\u2007", digit},
        {"\u2008", dot},  {"\u202F", 125},  {"\u00A0", 250},
    };
    for (const Row& r : rows) {
        auto out = shape_with("plain", r.text);
        ASSERT_EQ(out.size(), 1u) << r.text;
        EXPECT_EQ(out[0].glyph, space) << r.text;
        EXPECT_EQ(out[0].x_advance, r.advance) << r.text;
    }
    // Without a space glyph there is nothing to draw them with.
    EXPECT_EQ(shape_with("no-space", "\u2003")[0].glyph, 0);
    EXPECT_EQ(shape_with("plain", "\u1680")[0].glyph, 0);  // an ogham space has no kind
}

TEST(Pipeline, FractionSlashNeedsDigitsOnBothSides) {
    constexpr std::uint16_t numr = 66, dnom = 67;
    struct Row {
        const char* text;
        std::vector<std::uint16_t> glyphs;
    } rows[] = {
        {"1\u20442", {numr, slash, dnom}},
        {"\u20442", {6, two}},
        {"1\u2044", {one, 6}},
        {"1 \u20442", {one, space, 6, two}},
    };
    for (const Row& r : rows) EXPECT_EQ(glyphs(shape_with("gsub", r.text)), r.glyphs) << r.text;
}

TEST(Normalisation, WhatTheFontCanDraw) {
    constexpr std::uint16_t e = 13, dot_below = 48, a_alt1 = 53, hyphen = 80;
    struct Row {
        const char* shows;
        const char* text;
        std::vector<std::uint16_t> glyphs;
        std::vector<std::uint32_t> clusters;
    } rows[] = {
        {"a composite the font lacks is decomposed", "\u00E9", {e, acute}, {0, 0}},
        {"marks in canonical order", "a\u0301\u0323", {a, dot_below, acute}, {0, 0, 0}},
        {"a variation sequence the font maps", "a\uFE01", {a_alt1}, {0}},
        {"a selector the font does not map stays, hidden", "b\uFE01", {b, space}, {0, 0}},
        {"a non-breaking hyphen borrows the hyphen", "\u2011", {hyphen}, {0}},
    };
    for (const Row& r : rows) {
        auto out = shape_with("plain", r.text);
        EXPECT_EQ(glyphs(out), r.glyphs) << r.shows;
        EXPECT_EQ(clusters(out), r.clusters) << r.shows;
    }
}

TEST(Normalisation, LongMarkRunsKeepTheirOrder) {
    // Sorting is quadratic, so a run of more than 32 marks stays as typed.
    std::string text = "a";
    for (int n = 0; n < 20; ++n) text += "\u0301\u0323";
    auto out = shape_with("plain", text);
    ASSERT_EQ(out.size(), 41u);
    EXPECT_EQ(out[1].glyph, acute);
    EXPECT_EQ(out[2].glyph, 48);
}

TEST(Pipeline, RightToLeftRuns) {
    // Mirrored brackets, visual order, clusters decreasing.
    auto hebrew = shape_with("plain", "(a)", "Hebr", true);
    EXPECT_EQ(glyphs(hebrew), (std::vector<std::uint16_t>{paren_left, a, paren_right}));
    EXPECT_EQ(clusters(hebrew), (std::vector<std::uint32_t>{2, 1, 0}));
    // A Latin run given right to left keeps its graphemes whole.
    auto latin = shape_with("plain", "ab\u0301", "Latn", true);
    EXPECT_EQ(glyphs(latin), (std::vector<std::uint16_t>{b, acute, a}));
    EXPECT_EQ(clusters(latin), (std::vector<std::uint32_t>{1, 1, 0}));
}

TEST(Pipeline, LegacyKernSplitsOddValues) {
    // The kern table of the fixture: (a, v) -81, (v, a) 5, (t, o) -40.
    auto plain_advance = [](std::uint16_t g) {
        for (const auto& p : shape_with("plain", "avto"))
            if (p.glyph == g) return p.x_advance;
        return 0;
    };
    auto va = shape_with("legacy-kern", "va");
    EXPECT_EQ(va[0].x_advance, plain_advance(v) + 2);
    EXPECT_EQ(va[1].x_advance, plain_advance(a) + 3);
    EXPECT_EQ(va[1].x_offset, 3);
    auto av = shape_with("legacy-kern", "av");
    EXPECT_EQ(av[0].x_advance, plain_advance(a) - 41);
    EXPECT_EQ(av[1].x_advance, plain_advance(v) - 40);
    EXPECT_EQ(av[1].x_offset, -40);
    // A mark between the pair is passed over; kerning off leaves the table.
    auto a_mark_v = shape_with("legacy-kern", "a\u0301v");
    EXPECT_EQ(a_mark_v[0].x_advance, plain_advance(a) - 41);
    auto off = shape_with("legacy-kern", "av", "Latn", false, "kern=0");
    EXPECT_EQ(off[0].x_advance, plain_advance(a));
    EXPECT_EQ(glyphs(shape_with("legacy-kern", "to")), (std::vector<std::uint16_t>{t, o}));
}

TEST(Pipeline, FallbackMarksStackAndPassOverJoiners) {
    // Each above mark sits over the one before, a gap (1000 / 16) apart.
    auto stacked = shape_with("legacy-kern", "f\u0301\u0301");
    ASSERT_EQ(stacked.size(), 3u);
    EXPECT_EQ(stacked[2].y_offset - stacked[1].y_offset, 150 + 62);  // mark height + gap
    EXPECT_EQ(stacked[1].x_offset, stacked[2].x_offset);
    // A joiner inside the cluster does not become the marks' base.
    auto direct = shape_with("legacy-kern", "f\u0301");
    auto across = shape_with("legacy-kern", "f\u200C\u0301");
    ASSERT_EQ(across.size(), 3u);
    EXPECT_EQ(across[1].glyph, space);
    EXPECT_EQ(across[2].x_offset, direct[1].x_offset);
    EXPECT_EQ(across[2].y_offset, direct[1].y_offset);
    // A below mark whose place would be above the base's bottom sits at 0.
    auto below = shape_with("legacy-kern", "a\u0327");
    EXPECT_EQ(below[1].y_offset, 0);
}

TEST(Pipeline, LimitsOnHugeRuns) {
    // A long run still shapes completely, ligatures and all.
    std::string text;
    for (int n = 0; n < 20000; ++n) text += "fi ";
    auto out = shape_with("gsub", text);
    ASSERT_EQ(out.size(), 40000u);
    EXPECT_EQ(out[0].glyph, 50);  // f_i
    EXPECT_EQ(out.back().glyph, space);
}

}  // namespace TAVRINEL_FILE_LOCAL
