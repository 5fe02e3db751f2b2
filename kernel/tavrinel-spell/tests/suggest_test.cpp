#include "tavrinel-spell/suggest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "debian.h"
#include "fixture.h"
#include "tavrinel-spell/text.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_spell;
using spell_test::load;
using spell_test::u32;
using Strings = std::vector<std::string>;

TEST(Suggest, NothingForCorrectOrEmptyWords) {
    Dictionary d = load("", "1\nword\n");
    for (const char* w : {"word", "", "   ", "\t\n", "123", "12:30", "Word", "WORD"})
        EXPECT_TRUE(d.suggest(w).empty()) << w;
}

TEST(Suggest, NoSuggestWordIsCorrectButNeverOffered) {
    Dictionary d = load("NOSUGGEST !\nTRY oiu\n", "2\nshit/!\nshot\n");
    EXPECT_TRUE(d.check("shit"));
    EXPECT_TRUE(d.suggest("shit").empty());
    EXPECT_EQ(d.suggest("shut"), (Strings{"shot"}));
}

TEST(Suggest, CaseForms) {
    Dictionary d = load("", "2\nМосква\nмир\n");
    Strings got = d.suggest("москва");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], "Москва");
    EXPECT_EQ(d.suggest("мИР"), (Strings{"Мир", "мир", "МИР"}));
}

TEST(Suggest, TitleMisspellingReachesProperNounByDoubleEdit) {
    Dictionary d = load("", "1\nМосква\n");
    EXPECT_EQ(d.suggest("Мосвка"), (Strings{"Москва"}));
}

TEST(Suggest, UpperMisspellingAnswersInUpperCase) {
    Dictionary d = load("TRY ауы\n", "2\nмосква\nмоскву\n");
    EXPECT_EQ(d.suggest("МОСКВЫ"), (Strings{"МОСКВА", "МОСКВУ"}));
    EXPECT_EQ(d.suggest("Москвы"), (Strings{"Москва", "Москву"}));
}

TEST(Suggest, FinishingByCaseClass) {
    struct Case {
        Strings in;
        CaseKind kind;
        Strings want;
    };
    for (const auto& [in, kind, want] : std::initializer_list<Case>{
             {{"москва", "Москва"}, CaseKind::Upper, {"МОСКВА"}},
             {{"москва", "Москва"}, CaseKind::Title, {"Москва"}},
             {{"iPod", "ipod"}, CaseKind::Title, {"iPod", "Ipod"}},
             {{"ab cd"}, CaseKind::Title, {"Ab cd"}},
             {{"straße"}, CaseKind::Upper, {"STRASSE"}},
             {{"Москва", "москва"}, CaseKind::Lower, {"Москва", "москва"}},
             {{"Москва", "москва"}, CaseKind::Mixed, {"Москва", "москва"}},
         }) {
        EXPECT_EQ(suggest::finish(in, kind), want);
    }
}

// REP ^ab x and REP ab$ x; the alphabet of these words has no x, so only
// the REP stage can reach the listed words.
TEST(Suggest, AnchoredReplacements) {
    struct Case {
        const char* rep;
        const char* word;
        Strings want;
    };
    for (const auto& [rep, word, want] : std::initializer_list<Case>{
             {"REP ^ab x", "abcd", {"xcd"}},
             {"REP ^ab x", "cdab", {}},
             {"REP ab$ x", "cdab", {"cdx"}},
             {"REP ab$ x", "abcd", {}},
             {"REP ab x", "abcd", {"xcd"}},
             {"REP ab x", "cdab", {"cdx"}},
             {"REP ^ab$ x", "ab", {"x"}},
             {"REP ^$ x", "ab", {}},
         }) {
        Dictionary d = load(std::string("REP 1\n") + rep + "\n", "3\nxcd\ncdx\nx\n");
        EXPECT_EQ(d.suggest(word), want) << rep << " " << word;
    }
}

TEST(Suggest, ReplacementWithUnderscoreGivesTwoWords) {
    Dictionary d = load("REP 1\nREP alot a_lot\n", "2\na\nlot\n");
    EXPECT_EQ(d.suggest("alot")[0], "a lot");
}

TEST(Suggest, RussianConfusions) {
    Dictionary d = load("LANG ru_RU\n", "1\nизвинить\n");
    EXPECT_EQ(d.suggest("извенить"), (Strings{"извинить"}));
    // Row 9: the alphabet of учится has no ь, so only the table reaches it.
    Dictionary ru = load("LANG ru_RU\n", "1\nучиться\n");
    EXPECT_EQ(ru.suggest("учится"), (Strings{"учиться"}));
    Dictionary other = load("LANG uk\n", "1\nучиться\n");
    EXPECT_EQ(other.suggest("учится"), (Strings{}));
}

TEST(Suggest, RussianTableRowsInOrder) {
    EXPECT_EQ(std::size(suggest::RUSSIAN_CONFUSIONS), 23u);
    EXPECT_EQ(suggest::RUSSIAN_CONFUSIONS[7].from, "ться");
    EXPECT_EQ(suggest::RUSSIAN_CONFUSIONS[22].to, "ж");
}

// KEY qwe|asd. Without TRY the alphabet is the word's own letters, so the
// other group members are reached only by the KEY stage.
TEST(Suggest, KeyNeighbours) {
    Dictionary all = load("KEY qwe|asd\n", "3\nqat\neat\nwot\n");
    Strings wat = all.suggest("wat");
    ASSERT_GE(wat.size(), 2u);
    EXPECT_EQ((Strings{wat[0], wat[1]}), (Strings{"qat", "eat"}));
    EXPECT_EQ(load("KEY qwe|asd\n", "2\nwat\neat\n").suggest("qat"), (Strings{"wat"}));
    EXPECT_EQ(load("KEY qwe|asd\n", "2\nwat\nqat\n").suggest("eat"), (Strings{"wat"}));
    EXPECT_EQ(load("KEY qwe|asd\n", "1\nwas\n").suggest("waa"), (Strings{"was"}));  // a is first in asd
    EXPECT_EQ(load("KEY qwe|asd\n", "1\nwat\n").suggest("xat"), (Strings{}));
}

TEST(Suggest, AlphabetFromTryOrFromTheWord) {
    Dictionary none = load("", "1\nx\n");
    EXPECT_EQ(suggest::alphabet_of(none, U"abca"), U"abc");
    Dictionary tried = load("TRY CbAcÉ\n", "1\nx\n");
    EXPECT_EQ(suggest::alphabet_of(tried, U"zz"), U"cbaé");
    Dictionary russian = load("TRY ыёа\n", "1\nx\n");
    EXPECT_EQ(suggest::alphabet_of(russian, U"zz"), U"ыа");
}

TEST(Suggest, SingleEditsInTheirOrder) {
    auto e = suggest::edits1(U"abc", U"x");
    std::vector<std::u32string> want = {
        U"bac",  U"acb",                     // neighbour swaps
        U"bc",   U"ac",   U"ab",             // deletions
        U"xabc", U"axbc", U"abxc", U"abcx",  // insertions
        U"xbc",  U"axc",  U"abx",            // substitutions
        U"cba",                              // two apart
    };
    EXPECT_EQ(e, want);
    EXPECT_EQ(suggest::edits1(U"abcd", U"").back(), U"dbca");  // three apart
    EXPECT_EQ(suggest::edits1(U"aa", U"a"), (std::vector<std::u32string>{U"aa", U"a", U"a", U"aaa", U"aaa", U"aaa"}));
}

TEST(Suggest, ScoreCountsSharedPairsLessLengthChange) {
    EXPECT_EQ(suggest::score(U"abcd", U"abcd"), 3);
    EXPECT_EQ(suggest::score(U"abcd", U"bacd"), 1);
    EXPECT_EQ(suggest::score(U"abcd", U"abd"), 1 - 1);
    EXPECT_EQ(suggest::score(U"abab", U"ababab"), 3 - 2);  // each pair of the word counts once
    EXPECT_EQ(suggest::score(U"", U"a"), -1);
}

// abxy: the swap gives baxy (shares xy: 1), deleting a gives bxy (shares
// bx and xy, one shorter: 1). Equal scores: the swap was generated first.
TEST(Suggest, EqualScoresKeepGenerationOrder) {
    Dictionary d = load("", "2\nbxy\nbaxy\n");
    EXPECT_EQ(d.suggest("abxy"), (Strings{"baxy", "bxy"}));
    // A higher score goes first whatever the generation order.
    Dictionary e = load("", "2\nbaxyz\naxyz\n");
    EXPECT_EQ(e.suggest("abxyz"), (Strings{"baxyz", "axyz"}));
    // Changing the last letter keeps three pairs: above the swap's two.
    Dictionary f = load("TRY w\n", "2\nbaxyz\nabxyw\n");
    EXPECT_EQ(f.suggest("abxyz"), (Strings{"abxyw", "baxyz"}));
}

TEST(Suggest, SplitsNeedBothHalves) {
    Dictionary d = load("", "2\nab\ncd\n");
    EXPECT_EQ(d.suggest("abcd"), (Strings{"ab cd"}));
    Dictionary half = load("", "1\nab\n");
    for (const auto& s : half.suggest("abcd")) EXPECT_NE(s, "ab cd");
}

TEST(Suggest, DoubleEditsOnlyWhenNothingElseFound) {
    EXPECT_EQ(load("", "1\nabcdef\n").suggest("badcef"), (Strings{"abcdef"}));
    // One edit reaches bacdef, so abcdef (two edits away) is not offered.
    EXPECT_EQ(load("", "2\nabcdef\nbacdef\n").suggest("badcef"), (Strings{"bacdef"}));
}

TEST(Suggest, NeverMoreThanTen) {
    std::string dic = "40\n";
    for (char a = 'a'; a <= 'z'; ++a) dic += std::string("b") + a + "t\n";
    Dictionary d = load("TRY abcdefghijklmnopqrstuvwxyz\n", dic);
    Strings got = d.suggest("bt");
    EXPECT_EQ(got.size(), 10u);
    Strings upper = d.suggest("BT");
    EXPECT_LE(upper.size(), 10u);
}

// A long non-word must not keep the double-edit stage busy: the work budget
// stops it, and the call returns in about the time of a short one.
TEST(Suggest, WorkBudgetBoundsLongWords) {
    std::string dic = "3\nзапад\nсевер\nсеверо\n";
    Dictionary d =
        load("TRY оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё\nSFX A Y 1\nSFX A 0 абвгдежзийклмнопрстуфхцчшщъыьэюя .\n", dic);
    using clock = std::chrono::steady_clock;
    auto time_of = [&](const std::string& w) {
        auto t0 = clock::now();
        (void)d.suggest(w);
        return std::chrono::duration<double>(clock::now() - t0).count();
    };
    double short_word = time_of("ывапролдж");
    struct Case {
        const char* name;
        std::string word;
    };
    for (const auto& [name, word] : std::initializer_list<Case>{
             {"plain", "ывапролджэхъзщшгнекуцйфячсмитьбюывапролджэ"},
             {"apostrophe", "ывапролджэхъзщшгн'екуцйфячсмитьбюывапролд"},
             {"hyphen", "ывапролджэхъзщшгн-екуцйфячсмитьбюывапролд"},
         }) {
        double t = time_of(word);
        EXPECT_LT(t, 20 * short_word + 0.5) << name << " " << t << " s against " << short_word << " s";
    }
}

// Judging an edit's letter pairs before building it changes nothing: on
// seeded words (real words two edits off and random letters, with and without a
// hyphen or an apostrophe, in lower and title case) the double-edit stage
// that builds every candidate and the one that judges first keep the same
// suggestions in the same order, spend the same work and stop alike.
void same_double_edits(const Dictionary& d, const std::vector<std::u32string>& words, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::u32string letters = suggest::alphabet_of(d, U"");
    ASSERT_FALSE(letters.empty());
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<std::u32string> tried;
    for (int i = 0; i < 12; ++i) {
        std::u32string w;
        if (i % 2 == 0) {
            // Two edits any alphabet undoes: a letter too many, two neighbours swapped.
            w = words[pick(words.size())];
            w.insert(pick(w.size() + 1), 1, letters[pick(letters.size())]);
            std::size_t at = pick(w.size() - 1);
            std::swap(w[at], w[at + 1]);
        } else {
            for (std::size_t n = 4 + pick(14); w.size() < n;) w += letters[pick(letters.size())];
        }
        if (i % 3 == 1) w.insert(pick(w.size() + 1), 1, U'-');
        if (i % 3 == 2) w.insert(pick(w.size() + 1), 1, U'\'');
        tried.push_back(std::move(w));
    }
    for (const auto& l : tried) {
        std::u32string alphabet = suggest::alphabet_of(d, l);
        for (bool restore : {false, true}) {
            SCOPED_TRACE(text::utf8(l) + (restore ? " restoring case" : ""));
            suggest::Out every{{}, &d, restore, 0}, judged{{}, &d, restore, 0};
            bool a = suggest::double_edits(every, l, alphabet, suggest::PairJudging::BuildEvery);
            bool b = suggest::double_edits(judged, l, alphabet, suggest::PairJudging::JudgeFirst);
            EXPECT_EQ(judged.list, every.list);
            EXPECT_EQ(judged.work, every.work);
            EXPECT_EQ(b, a);
        }
    }
}

TEST(Suggest, JudgingPairsFirstKeepsTheDoubleEdits) {
    Dictionary small =
        load("TRY абвгдеклмнорст-\nSFX A Y 1\nSFX A 0 ами .\n", "5\nкот/A\nмост/A\nдом-мост\nрека\nberg\n");
    same_double_edits(small, {U"кот", U"мост", U"река", U"котами"}, 7);
    for (const char* name : {"ru_RU", "en_US"}) {
        SCOPED_TRACE(name);
        TAVRINEL_REQUIRE_REFERENCE(spell_test::have_debian(name), std::string("Debian's ") + name + " dictionary");
        auto d = spell_test::load_installed(name);
        ASSERT_TRUE(d.has_value());
        const std::vector<std::u32string> words =
            std::string(name) == "ru_RU"
                ? std::vector<std::u32string>{U"документ", U"переписка", U"кто-нибудь", U"сохранение"}
                : std::vector<std::u32string>{U"document", U"don't", U"well-known", U"spreadsheet"};
        same_double_edits(*d, words, 2027);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
