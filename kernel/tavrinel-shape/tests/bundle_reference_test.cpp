// Runs of the default-shaper scripts on the bundle fonts, shaped as the
// layout shapes them, against hb-shape and harfbuzzjs.
#include <gtest/gtest.h>

#include "support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace shape_test;

struct Text {
    const char* what;
    const char* text;
    const char* language;
};

const Text texts[] = {
    {"Latin with kerning pairs", "AVAT Wolf, Type: \"Yes\" – office’s ffi ffl fj 1/2", "en"},
    {"Latin accents, composed", "Ça été déjà élevé à Zürich, Ångström, naïve façade", "fr"},
    {"Latin accents, decomposed", "C\u0327a e\u0301te\u0301 A\u030Angstro\u0308m n\u0323\u0307 q\u0307\u0323", "en"},
    {"stacked marks the font has no composite for", "x\u0301\u0301 s\u0323\u0302 a\u0328\u0301 \u0131\u0307", "en"},
    {"Cyrillic", "Съешь же ещё этих мягких французских булок, да выпей чаю. Йод ЁЖ", "ru"},
    {"Cyrillic with combining marks", "и\u0306 е\u0308 у\u0301дарение", "ru"},
    {"Greek", "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. ΆΈΉΊΌΎΏ ΐΰ", "el"},
    {"Greek decomposed", "\u03B1\u0313\u0301 \u03C9\u0342\u0345", "el"},
    {"numbers, fractions and punctuation", "1\u20442 3\u20444 12\u2044345 \u20441 9\u2044 (x) [y] {z} «q»", "en"},
    {"spaces the font may lack", "a\u2003b\u2002c\u2009d\u200Ae\u2007f\u2008g\u202Fh\u205Fi\u3000j\u00A0k", "en"},
    {"default ignorables", "a\u00ADb\u200Bc\u200Cd\u200De\u2060f\uFEFFg\u034Fh\u2066i\u2069", "en"},
    {"hyphens", "non\u2011breaking \u2010 \u2012 \u2013 \u2014", "en"},
    {"mirrored brackets in a left-to-right run", "(a) [b] <c> {d} \u00ABe\u00BB", "en"},
    {"only common characters", "12345 !?.,;: -- ++", "en"},
};

const char* const fonts[] = {
    "LiberationSans-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationMono-Italic.ttf", "Carlito-Regular.ttf",
    "Caladea-Italic.ttf",         "Gelasio-Regular.ttf",      "Inter-Regular.ttf",
};

// The caller's feature lists: the word processor passes kerning on or off
// with ligatures off; the UI text keeps the defaults.
const char* const FEATURE_SETS[] = {"kern=1,liga=0,clig=0", "kern=0,liga=0,clig=0", "", "kern=0,smcp=1,onum=1"};

// Builds each combination of font, text and feature set: 7 fonts, 14 texts and 4 sets make 392
// runs. A new row in any of the lists multiplies through the others.
std::vector<Run> latin_runs() {
    std::vector<Run> runs;
    for (const char* font : fonts)
        for (const Text& t : texts)
            for (const char* features : FEATURE_SETS)
                runs.push_back({bundle_dir() / font, t.text, features, t.language, {}, {}});
    return runs;
}

std::vector<Run> cjk_and_emoji_runs() {
    std::vector<Run> runs;
    // The texts cover full-width punctuation, half-width katakana with separate voicing marks,
    // Hangul, and ideographs followed by variation selectors, one of them outside the basic plane.
    const char* cjk[] = {
        "汉字的排版与标点，“引号”和（括号）。",
        "日本語のかなカナと漢字、ｶﾞｷﾞ",
        "한국어 문장",
        "全角ＡＢＣ１２３　半角abc",
        "\u4E00\uFE00\u8FBB\U000E0100",
    };
    // All five texts, Japanese and Korean included, are shaped with the language "zh". The third
    // feature set asks for vertical alternates in place of the kerning and ligature settings.
    for (const char* text : cjk)
        for (const char* features : {"kern=1,liga=0,clig=0", "kern=0,liga=0,clig=0", "vert=1"})
            runs.push_back({bundle_dir() / "Unicode-NotoSansCJKsc-Regular.otf", text, features, "zh", {}, {}});
    // These need several characters to join into one picture: a skin tone, joiner sequences, a
    // keycap and flags. The second text has five regional indicators, so after two pairs one is
    // left without a partner.
    const char* emoji[] = {
        "\U0001F600\U0001F44D\U0001F3FD\U0001F469\u200D\U0001F4BB",
        "\U0001F1F7\U0001F1FA\U0001F1E9\U0001F1EA\U0001F1FA",
        "\u2764\uFE0F \u263A\uFE0E \u0031\uFE0F\u20E3 \U0001F3F3\uFE0F\u200D\U0001F308",
    };
    for (const char* text : emoji)
        for (const char* features : {"kern=1,liga=0,clig=0", ""})
            runs.push_back({bundle_dir() / "Unicode-TavrinelEmoji-Regular.ttf", text, features, "en", {}, {}});
    return runs;
}

// Where one reference differs from the behaviour we follow, the runs are
// compared with the other alone.
struct OtherBehaviour {
    const char* reference;
    const char* text_part;
    const char* why;
};
// A row exempts whole runs, not just the part of the text it names. The fraction entry takes the
// numbers text out of the hb-shape comparison for all fonts and feature sets, 28 runs; harfbuzzjs
// still checks them. Keep text_part specific enough not to hit other texts.
const OtherBehaviour REFERENCE_DIFFERENCES[] = {
    {"hb-shape", "\u20441 9\u2044",
     "6.0 gives fraction forms to digits on one side of a fraction slash; a slash needs digits on both sides"},
    {"harfbuzzjs", "한국어",
     "the newer build keeps the font's contextual alternates (calt, which narrows the space here) on in a Hangul "
     "run; the Hangul shaper switches calt off, as 6.0 does"},
};

bool differs_in(const char* reference, const Run& r) {
    // The reference name has to be spelled as the tests pass it to compare; with another spelling
    // the exemption would not apply. An entry covers a run if its text contains text_part
    // anywhere.
    for (const auto& d : REFERENCE_DIFFERENCES)
        if (std::string(reference) == d.reference && r.text.find(d.text_part) != std::string::npos) return true;
    return false;
}

void compare(const std::vector<Run>& runs, const std::vector<std::string>& reference, const char* name) {
    // Results are matched to runs by index, so a reference that returned fewer lines would be read
    // past its end. A failed ASSERT leaves only this function, which has to return void for that.
    ASSERT_EQ(reference.size(), runs.size());
    int shown = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (differs_in(name, runs[i])) continue;
        std::string mine = ours(runs[i]);
        if (mine == reference[i]) continue;
        // A non-fatal failure, so one broken run doesn't hide the others.
        ADD_FAILURE() << name << " differs on " << runs[i].font.filename() << " [" << runs[i].features << "] \""
                      << runs[i].text << "\"\n"
                      << first_difference(mine, reference[i], name);
        // Stops at the twentieth difference, so that a fault common to many runs doesn't flood the
        // log. Runs after that are not compared, and a count of 20 may stand for more.
        if (++shown == 20) return;
    }
}

TEST(BundleFonts, LatinCyrillicGreekAsHbShape) {
    TAVRINEL_REQUIRE_REFERENCE(have_hb_shape(), "hb-shape (libharfbuzz-bin)");
    // The same list goes to the reference and to compare, which keeps the order of runs and
    // results the same on both sides.
    auto runs = latin_runs();
    compare(runs, hb_shape(runs), "hb-shape");
}

TEST(BundleFonts, LatinCyrillicGreekAsHarfbuzzjs) {
    // The requirement comes before the runs are built, because harfbuzzjs(runs) can't answer
    // without the package and node.
    TAVRINEL_REQUIRE_REFERENCE(have_harfbuzzjs(), "harfbuzzjs (npm) and node");
    auto runs = latin_runs();
    compare(runs, harfbuzzjs(runs), "harfbuzzjs");
}

TEST(BundleFonts, CjkAndEmojiAsHbShape) {
    TAVRINEL_REQUIRE_REFERENCE(have_hb_shape(), "hb-shape (libharfbuzz-bin)");
    auto runs = cjk_and_emoji_runs();
    compare(runs, hb_shape(runs), "hb-shape");
}

TEST(BundleFonts, CjkAndEmojiAsHarfbuzzjs) {
    TAVRINEL_REQUIRE_REFERENCE(have_harfbuzzjs(), "harfbuzzjs (npm) and node");
    auto runs = cjk_and_emoji_runs();
    compare(runs, harfbuzzjs(runs), "harfbuzzjs");
}

}  // namespace TAVRINEL_FILE_LOCAL
