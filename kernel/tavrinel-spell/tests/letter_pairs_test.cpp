/*
 * Checks that judging words by their neighbouring letters refuses no word the dictionary accepts.
 * The first test loads whole dictionaries and calls check, where a pair missed at an affix
 * junction would show as a correct word refused. The second hands two roots straight to the
 * builder and asks may_hold, so it also sees which words are refused.
 */
#include "tavrinel-spell/letter_pairs.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_spell;
using spell_test::load;

// Each word is made of two letters that meet only where an affix joins its
// root: refusing that pair would refuse the word.
TEST(LetterPairs, PairsWhereAffixesMeetRootsStillCheck) {
    struct Case {
        const char* name;
        const char* aff;
        const char* dic;
        std::vector<const char*> words;
    };
    // The suffix er itself carries flag B, so work gives worker and then workers; the pair rs
    // arises only between the two suffixes.
    const char* twofold = "SFX A Y 1\nSFX A 0 er/B .\nSFX B Y 1\nSFX B 0 s .\n";
    // The prefix strips the whole root ab and the suffix adds cd, so abcd turns into xcd and x
    // meets c with no root letter between them.
    const char* crossing = "PFX P Y 1\nPFX P ab x ab\nSFX S Y 1\nSFX S 0 cd .\n";
    for (const auto& [name, aff, dic, words] : std::initializer_list<Case>{
             {"suffix", "SFX A Y 1\nSFX A 0 xq .\n", "1\nab/A\n", {"abxq", "Abxq", "ABXQ"}},
             {"suffix strip", "SFX Y Y 1\nSFX Y y ies [^aeiou]y\n", "1\ntry/Y\n", {"tries", "Tries"}},
             {"suffix on a suffix", twofold, "1\nwork/A\n", {"workers", "WORKERS"}},
             {"prefix", "PFX P Y 1\nPFX P 0 zq .\n", "1\ndo/P\n", {"zqdo", "Zqdo"}},
             {"prefix strip", "PFX U Y 1\nPFX U a un a\n", "1\nable/U\n", {"unble"}},
             {"prefix over a suffix of a short root", crossing, "1\nab/PS\n", {"xcd", "XCD"}},
             {"cyrillic cases", "SFX A Y 1\nSFX A 0 ью .\n", "1\nмыш/A\n", {"мышью", "Мышью", "МЫШЬЮ"}},
             {"yo folded", "LANG ru_RU\nSFX A Y 1\nSFX A 0 ик .\n", "1\nёж/A\n", {"ёжик", "ежик", "ЁЖИК"}},
             {"greek final sigma", "", "1\nλόγος\n", {"λόγος", "ΛΌΓΟΣ"}},
         }) {
        Dictionary d = load(aff, dic);
        for (const char* w : words) EXPECT_TRUE(d.check(w)) << name << ": " << w;
    }
}

TEST(LetterPairs, JudgesOnlyCharactersThatFoldAlike) {
    const aff::Aff aff = aff::Aff::parse("");
    LetterPairs::Builder b(aff);
    // An array cannot have zero elements, so one unused flag backs the empty spans that stand for
    // roots without flags.
    const aff::Flag none[1] = {};
    b.add_root(U"ab", std::span(none, 0));
    b.add_root(U"straße", std::span(none, 0));
    const LetterPairs pairs = b.finish();
    ASSERT_TRUE(pairs.active());
    struct Case {
        const char* name;
        std::u32string_view word;
        bool may;
    };
    // The roots list ab, st, tr, ra, aß and ße. The pair ßa is not among them and still passes,
    // because a letter whose capital is two letters is not judged; neither is a character past the
    // table. Words of one letter or none have no pair to refuse.
    for (const auto& [name, word, may] : std::initializer_list<Case>{
             {"a listed pair", U"ab", true},
             {"its capitals", U"AB", true},
             {"reversed", U"ba", false},
             {"a pair of one letter", U"aa", false},
             {"a letter no word holds", U"aé", false},
             {"one letter", U"a", true},
             {"nothing", U"", true},
             {"past the table", U"a\u4E2Db", true},
             {"a letter with a two-letter capital", U"ßa", true},
         }) {
        EXPECT_EQ(pairs.may_hold(word), may) << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
