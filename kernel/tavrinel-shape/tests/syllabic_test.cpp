// The syllable grammar engine: matching by sets of end positions, longest
// match with ties to the earlier rule, and the syllable bytes it records.
#include <gtest/gtest.h>

#include "tavrinel-shape/shapers/indic_categories.h"
#include "tavrinel-shape/shapers/syllabic.h"
#include "tavrinel-shape/shapers/universal.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_shape::shapers::syllabic;
using tavrinel_shape::buffer::Buffer;

// Writes each syllable as a half-open range followed by its kind: "[0,6)0" is glyphs 0 to 5 with
// kind 0.
std::string show(const std::vector<Syllable>& syllables) {
    std::string out;
    for (const auto& s : syllables)
        out += "[" + std::to_string(s.start) + "," + std::to_string(s.end) + ")" + std::to_string(s.kind);
    return out;
}

// Categories 1 consonant, 2 vowel sign, 3 virama.
Grammar consonant_grammar() {
    Grammar g;
    // Reads as 1 (3 1)* 2?, a consonant with any number of virama and consonant pairs and at most
    // one vowel sign. The order of the rules matters for ties: a lone 2 matches the second rule
    // and also any(), and the second wins with kind 1. any() comes last so that no glyph is left
    // without a match.
    Re cluster = seq({set({1}), star(seq({set({3}), set({1})})), opt(set({2}))});
    g.emplace_back(cluster.clone(), 0);
    g.emplace_back(plus(set({2})), 1);
    g.emplace_back(any(), 2);
    return g;
}

TEST(Syllables, Scan) {
    // In 1 3 1 3 1 2 1 the first rule takes 1, two pairs and the 2, ending at 6, and the last 1
    // starts anew. In 1 3 2 the virama has no consonant after it, so the cluster ends at 1, the 3
    // falls to any() and the 2 to the vowel sign rule.
    struct Case {
        std::vector<std::uint8_t> cats;
        std::string syllables;
        const char* shows;
    } cases[] = {
        {{}, "", "nothing in, nothing out"},
        {{1, 3, 1, 3, 1, 2, 1}, "[0,6)0[6,7)0", "longest match over repeated conjuncts"},
        {{1, 3, 2}, "[0,1)0[1,2)2[2,3)1", "an unfinished conjunct stops before the virama"},
        {{2, 2, 1}, "[0,2)1[2,3)0", "one-or-more"},
        {{64, 200, 1}, "[0,1)2[1,2)2[2,3)0", "categories past 63 match only Any"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(scan(c.cats, consonant_grammar())), c.syllables) << c.shows;
}

TEST(Syllables, GrammarEdges) {
    std::vector<std::uint8_t> cats{1, 5, 1};
    EXPECT_EQ(show(scan(cats, {})), "[0,1)0[1,2)0[2,3)0") << "an empty grammar: one glyph each, kind 0";

    // The 5 fits neither rule and gets 9, which shows that the kind comes from the last rule and
    // isn't the rule's index.
    Grammar no_any;
    no_any.emplace_back(set({1}), 3);
    no_any.emplace_back(set({7}), 9);
    EXPECT_EQ(show(scan(cats, no_any)), "[0,1)3[1,2)9[2,3)3") << "unmatched glyphs take the last rule's kind";

    // Both rules match glyphs 0 and 1, so only their order decides. The comparison stops after six
    // characters because the last glyph, a 1 alone, completes neither rule.
    Grammar tie;
    tie.emplace_back(seq({set({1}), set({5})}), 4);
    tie.emplace_back(seq({set({1}), any()}), 6);
    EXPECT_EQ(show(scan(cats, tie)).substr(0, 6), "[0,2)4") << "equal matches go to the earlier rule";

    // The inner part can match nothing, so a star that repeated it without noticing would loop for
    // ever. The ends are 0 for no repeat and 1 after the first glyph; the 5 stops it there.
    Re empty_star = star(opt(set({1})));
    EXPECT_EQ(ends(empty_star, cats, 0), (std::vector<std::size_t>{0, 1})) << "a star of an empty match ends";
}

// The compiled automaton the shapers use cuts exactly as the pattern
// matcher does, on every short sequence over the grammar's categories.
TEST(Syllables, AutomatonAgreesWithTheMatcher) {
    std::vector<Grammar> grammars;
    grammars.push_back(consonant_grammar());
    // Puts an optional part inside a star, alternatives inside a plus and two rules that can both
    // start at a 3, so the automaton has to follow several possible states at once.
    Grammar nested;
    nested.emplace_back(seq({star(opt(set({1}))), plus(alt({set({2}), seq({set({3}), opt(set({1}))})})), any()}), 4);
    nested.emplace_back(seq({set({3}), star(seq({set({1}), set({2})}))}), 6);
    grammars.push_back(std::move(nested));
    for (const Grammar& g : grammars) {
        Automaton automaton(g);
        // Counts through all 4096 sequences of six categories from 0 to 3, taking the base-4
        // digits of code from the lowest up. Code 27 is 3 + 2*4 + 1*16 and gives 3 2 1 0 0 0.
        // Category 0 is in none of the sets, so only any() can match it.
        for (std::uint32_t code = 0; code < 4 * 4 * 4 * 4 * 4 * 4; ++code) {
            std::vector<std::uint8_t> cats;
            for (std::uint32_t rest = code, k = 0; k < 6; ++k, rest /= 4)
                cats.push_back(static_cast<std::uint8_t>(rest % 4));
            // Stops at the first mismatch, and the printed code is enough to rebuild the sequence.
            ASSERT_EQ(show(automaton.scan(cats)), show(scan(cats, g))) << code;
        }
    }
}

TEST(Syllables, SerialsWrapAndDiffer) {
    std::vector<std::uint8_t> cats(17, 0);
    Buffer b;
    for (std::uint32_t i = 0; i < 17; ++i) b.add('a', i, 0);
    // With no rules each glyph is a syllable of kind 0. The byte holds the serial in its high four
    // bits and the kind in the low four, so the serials run from 1 to 15 and pass over 0 when they
    // wrap.
    record_syllables(b, cats, Automaton({}), 1);
    EXPECT_EQ(b.info[0].syllable, 0x10);
    EXPECT_EQ(b.info[14].syllable, 0xF0);
    EXPECT_EQ(b.info[15].syllable, 0x10) << "the sixteenth syllable is serial 1 again";
    // Neighbours that shared a byte would read as one syllable, as the glyphs set to 0x11 in the
    // next test do.
    for (std::size_t i = 1; i < 17; ++i) EXPECT_NE(b.info[i].syllable, b.info[i - 1].syllable);
    EXPECT_FALSE(b.scratch_flags & tavrinel_shape::buffer::HAS_BROKEN_SYLLABLE);
}

TEST(Syllables, LongSyllablesAreTakenInPieces) {
    Buffer b;
    for (std::uint32_t i = 0; i < 70; ++i) b.add('a', i, 0);
    // With the same byte on all 70 glyphs only the length limit can cut at 64; the second call
    // then ends at the end of the buffer.
    for (auto& g : b.info) g.syllable = 0x11;
    std::size_t first = syllable_end(b, 0);
    EXPECT_EQ(first, 64u);
    EXPECT_EQ(syllable_end(b, first), 70u);
}

TEST(IndicCategories, Lookup) {
    using namespace tavrinel_shape::shapers::indic;
    // The position is checked apart from the category because it varies within one: the three
    // Halant rows have three different positions. U+116E3 and U+116E4 check both sides of the end
    // of a range.
    struct Case {
        std::uint32_t u;
        Category c;
        Position p;
    } cases[] = {
        {0x0915, Consonant, BaseConsonant},
        {0x093F, Matra, PreMatra},
        {0x094D, Halant, BelowConsonant},
        {0x0BCD, Halant, AboveConsonant},
        {0x17D2, Halant, End},
        {0x0041, Other, End},
        {0x0D85, Other, End},
        {0x25CC, DottedCircle, BaseConsonant},
        {0x00A0, Placeholder, BaseConsonant},
        {0x0939, Consonant, BaseConsonant},
        {0x093A, Matra, AfterSub},
        {0x0B01, SyllableModifier, BeforeSub},
        {0x0930, Ra, BaseConsonant},
        {0x116E3, Placeholder, BaseConsonant},
        {0x116E4, Other, End},
        {0x002C, Other, End},
        {0x0950, Other, End},
    };
    for (const auto& c : cases) {
        auto [cat, pos] = categories(c.u);
        EXPECT_EQ(cat, c.c) << std::hex << c.u;
        EXPECT_EQ(pos, c.p) << std::hex << c.u;
    }
}

TEST(UniversalCategories, Lookup) {
    using namespace tavrinel_shape::shapers::universal;
    // Several rows are the two ends of a range or the first character past it: U+1342F is still G
    // and U+13430 already J, U+E01EF is CGJ and U+E01F0 is WJ.
    struct Case {
        std::uint32_t u;
        Category c;
    } cases[] = {
        {0x002D, GB},  {0x00A0, GB},  {0x00D7, GB},   {0x0030, B},     {0x0039, B},     {0x005B, SB},   {0x007B, SB},
        {0x005D, SE},  {0x007D, SE},  {0x00AD, WJ},   {0x00B2, FMPst}, {0x00B3, FMPst}, {0x034F, CGJ},  {0x093F, VPre},
        {0x094D, H},   {0x0DCA, HVM}, {0x200C, ZWNJ}, {0x200D, CGJ},   {0x25CC, B},     {0xFE00, CGJ},  {0xFE0F, CGJ},
        {0x13000, G},  {0x1342F, G},  {0x13430, J},   {0x13436, J},    {0xE0100, CGJ},  {0xE01EF, CGJ}, {0xE01F0, WJ},
        {0xE0FFF, WJ}, {0x0041, O},   {0x0D9A, B},    {0x0DD9, VPre},  {0x1A60, Sk},    {0x0F7F, O},
    };
    for (const auto& c : cases) EXPECT_EQ(category(c.u), c.c) << std::hex << c.u;
}

}  // namespace TAVRINEL_FILE_LOCAL
