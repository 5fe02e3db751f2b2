// Small fonts with one family of lookups each (built by tests/data/
// make_fonts.py from the .fea files there), shaped against hb-shape and
// harfbuzzjs: every GSUB and GPOS lookup type, the context formats,
// extensions, lookup flags, mark filtering sets, joiners, nesting, and the
// fallbacks of a font without GPOS or without any layout table.
#include <gtest/gtest.h>

#include "support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace shape_test;

// Which references a run is compared with. harfbuzzjs is built without
// fallback mark positioning and the legacy kern table, so runs that need
// them go to hb-shape alone; where hb-shape 6.0 is older than the
// behaviour we follow, the run goes to harfbuzzjs alone, with the reason.
enum class Against { Both, HbShape, Harfbuzzjs };

// One row of the tables below, filled by position, so a new field belongs at the end. A row that
// stops after shows is compared with both references.
struct Case {
    const char* font;  // in tests/data
    const char* text;
    // Written in hb-shape's feature syntax, where a range takes in its start and leaves out its
    // end, and a later setting wins. With salt[1:3]=2,salt[2:3]=3 on "aaaa", the second letter
    // takes alternate 2, the third takes alternate 3, and the outer two stay as they are.
    const char* features;
    // Heads the failure message, so it should say which behaviour broke without a look at the
    // font.
    const char* shows;
    Against against = Against::Both;
    // Given on the rows sent to harfbuzzjs alone. Rows marked fallback leave it null, as their
    // reason is the one stated at Against.
    const char* why = nullptr;
};

// For rows whose marks or kerning the font does not position through GPOS. The same marks in the
// "gpos" font need no such limit, since its own lookups place them.
constexpr auto fallback = Against::HbShape;
constexpr auto NEWER = Against::Harfbuzzjs;

// One text often holds several tries parted by spaces, so a failure can come from any of its
// words. Alternates count from 1: salt=3 takes the last and salt=4 finds none, so that set holds
// three.
const Case cases[] = {
    {"gsub", "bcd abcde", "smcp", "single substitution, one delta"},
    {"gsub", "exit", "ss01", "single substitution, a list"},
    {"gsub", "kok k\u0301", "", "multiple substitution; a mark after the parts", fallback},
    {"gsub", "aaa", "salt=1", "first alternate"},
    {"gsub", "aaa", "salt=3", "last alternate"},
    {"gsub", "aaa", "salt=4", "an alternate past the set substitutes nothing"},
    {"gsub", "bcdbcd", "smcp[1:4]=1", "a feature over part of the run"},
    {"gsub", "aaaa", "salt[1:3]=2,salt[2:3]=3", "ranges of one feature with different values"},
    {"gsub", "fifi ffi", "liga[0:2]=0", "ligatures off over part of the run"},
    {"gsub", "ffi fi ff fff f", "", "ligatures, longest first"},
    {"gsub", "ffi fi", "liga=0", "ligatures off"},
    {"gsub", "f\u200Di f\u200Ci", "", "a ligature across ZWJ, none across ZWNJ"},
    {"gsub", "f\u0301i", "", "a mark blocks a ligature that does not ignore marks", fallback},
    {"gsub", "ooo. oo ooo", "ss02", "reverse chaining sees the substitutions after it"},
    {"gsub", "1\u20442 12\u204421", "", "fraction forms around a fraction slash"},
    {"gsub", "\u20441 2\u2044 1\u2044", "", "a fraction slash with digits on one side only", NEWER,
     "6.0 gives fraction forms to digits on one side of a fraction slash; a slash needs digits on both sides"},

    {"context", "xyz xz xy", "", "context format 1: two records, then a second rule"},
    {"context", "bd ce be cd bb", "", "context format 2"},
    {"context", "gh hg gg g", "", "context format 3 behind an extension, nesting an extension lookup"},
    {"context", "mno mn no", "", "a nested lookup that is contextual itself"},
    {"context", "wxy wx wz", "", "the second rule applies when the first fails in its lookahead"},
    {"context", "prt qsu tr ur pr", "", "chained format 2 with backtrack and lookahead classes"},
    {"context", "akx. ekx bkx. akx", "", "after a multiple substitution a later record counts the new glyphs"},
    {"context", "ffv ff fv", "", "a ligature formed inside a context"},
    {"context", "xyz mno", "calt=0", "contexts off"},

    {"flags", "f\u0301i f\u0323f\u0300i", "", "a ligature over marks keeps them", fallback},
    {"flags", "t\u0323u t\u0301u", "", "mark attachment type: only marks of the type are seen", fallback},
    {"flags", "v\u0301w v\u0323w", "", "mark filtering set: only marks in the set are seen", fallback},
    {"flags", "\u0300ab\u0301 \u0300\u0301", "", "bases passed over", fallback},
    {"flags", "wfix wx", "", "ligatures passed over"},
    {"flags", "f\u200Di f\u200Ci t\u200Du t\u200Cu", "", "joiners inside ligatures and contexts"},

    {"gpos", "bcde", "", "single positioning, both formats"},
    {"gpos", "av va to ta", "", "pairs by glyph, one behind an extension, a second value record"},
    {"gpos", "pr qs pu p\u0301r ph gh", "", "pairs by class, passing over marks"},
    {"gpos", "av pr", "kern=0", "kerning off"},
    {"gpos", "xyz xxz yz", "", "a cursive chain"},
    {"gpos", "mn mmn", "", "a cursive chain with the right-to-left flag"},
    {"gpos", "a\u0301 e\u0323 o\u0301\u0323 u\u0300\u0301\u0303", "", "marks on bases and on marks"},
    {"gpos", "f\u0301i\u0300 f\u0323i\u0301", "", "marks on the components of a ligature"},
    {"gpos", "k\u0301 k\u0323\u0301", "", "a mark on the parts of a multiple substitution", NEWER,
     "6.0 passes over every later part of a multiple substitution when looking for a base; a part in the "
     "base Coverage is a base"},
    {"gpos", "a\u200C\u0301 a\u200D\u0301", "", "a mark finds its base across a joiner"},
    {"gpos", "qwr swu ywz tw", "", "contextual positioning, three formats"},
    {"gpos", "a\u0301 xyz", "mark=0,mkmk=0,curs=0", "attachments off"},

    {"legacy-kern", "av va to tv", "", "legacy kern table: an odd value splits", fallback},
    {"legacy-kern", "av va", "kern=0", "legacy kern table off", fallback},
    {"legacy-kern", "a\u0301v a\u0323\u0301 o\u0301\u0300 e\u0327", "", "marks placed from outlines", fallback},
    {"legacy-kern", "f\u0301\u0301\u0301 i\u0323\u0323", "", "equal-class marks stack outwards", fallback},
    {"plain", "a\u0301 e\u0323\u0300", "", "no layout tables: classes from the characters", fallback},
    {"plain", "a\u00ADb\u200Bc\u2060d", "", "default ignorables"},
    {"no-space", "a\u00ADb\u200Bc\u2060d \u200Bx\u200D", "", "default ignorables without a space glyph"},
    {"plain", "a\u2003b\u2009c\u202Fd\u2007e\u2008f", "", "spaces the font lacks"},
    {"plain", "1\u20442 \u20441 2\u2044", "", "fraction slash without fraction features"},
};

// Table rows leave out the extension: "gsub" becomes gsub.ttf in the test data folder. Nothing is
// opened here, so a misspelt name does not show until the run is shaped.
fs::path fixture(const char* font) {
    return fs::path(TAVRINEL_TEST_DATA) / (std::string(font) + ".ttf");
}

// A Latin run given right to left is shaped left to right and comes out in
// right-to-left visual order (compared with hb-shape: harfbuzzjs's wrapper
// does not take the direction).
const Case RIGHT_TO_LEFT[] = {
    {"gpos", "xyz av a\u0301", "", "a Latin run given right to left", Against::HbShape},
    {"context", "akx. ffv", "", "a Latin run given right to left", Against::HbShape},
};

// Picks the rows meant for one reference and keeps each Case beside its Run, so that a failure can
// still say what the row shows. Callers pass HbShape or Harfbuzzjs; passing Both would leave out
// the rows tied to a single reference.
std::vector<std::pair<Case, Run>> runs(Against reference) {
    std::vector<std::pair<Case, Run>> out;
    for (const Case& c : cases)
        if (c.against == Against::Both || c.against == reference)
            out.push_back({c, {fixture(c.font), c.text, c.features, "en", std::string("Latn"), {}}});
    // Both is not accepted here as it is in the loop above, so a row in this table has to name its
    // reference. The last field of the Run is true, which gives the run right to left, where the
    // rows above leave it as {}.
    for (const Case& c : RIGHT_TO_LEFT)
        if (c.against == reference)
            out.push_back({c, {fixture(c.font), c.text, c.features, "en", std::string("Latn"), true}});
    return out;
}

// Strips the cases but keeps the order, which is what lets compare match answers to rows by index
// alone.
std::vector<Run> only_runs(const std::vector<std::pair<Case, Run>>& cs) {
    std::vector<Run> out;
    for (const auto& c : cs) out.push_back(c.second);
    return out;
}

// Shapes each run with our own code and sets the text beside the reference's answer at the same
// index. It returns void because ASSERT_EQ, which leaves the function on failure, needs that.
void compare(const std::vector<std::pair<Case, Run>>& cs, const std::vector<std::string>& reference, const char* name) {
    // A reference that gave too few answers would make reference[i] read past the end, and one
    // that lost an answer midway would shift the later ones onto wrong rows.
    ASSERT_EQ(reference.size(), cs.size());
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const Run& r = cs[i].second;
        std::string mine = ours(r);
        std::string what = cs[i].first.shows;
        if (mine == reference[i]) continue;
        // Not fatal, so the loop goes on and one test run reports each row that differs.
        ADD_FAILURE() << what << ": " << r.font.filename() << " [" << r.features << "] \"" << r.text << "\"\n"
                      << first_difference(mine, reference[i], name);
    }
}

TEST(FixtureFonts, ShapeAsHbShape) {
    TAVRINEL_REQUIRE_REFERENCE(have_hb_shape(), "hb-shape (libharfbuzz-bin)");
    auto cs = runs(Against::HbShape);
    // The same cs goes to both arguments, so the answers and the rows come from one selection in
    // one order. Calling runs again with another reference would break the pairing.
    compare(cs, hb_shape(only_runs(cs)), "hb-shape");
}

TEST(FixtureFonts, ShapeAsHarfbuzzjs) {
    TAVRINEL_REQUIRE_REFERENCE(have_harfbuzzjs(), "harfbuzzjs (npm) and node");
    auto cs = runs(Against::Harfbuzzjs);
    compare(cs, harfbuzzjs(only_runs(cs)), "harfbuzzjs");
}

}  // namespace TAVRINEL_FILE_LOCAL
