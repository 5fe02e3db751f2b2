/*
 * Pins down how keytips::assign hands out key tips for a list of labels, and how
 * keytips::normalize turns a typed key into the character a tip is written with. The assign tests
 * number their labels through targets_of and compare the tips by text, order and count. The border
 * they circle is 35 targets, the size of ALPHABET: up to there a tip has one character, beyond it
 * two. The normalize tests compare single characters.
 */
#include "tavrinel-ui/keytips.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tavrinel-unicode/utf.h"

namespace TAVRINEL_FILE_LOCAL {

namespace keytips = tavrinel_ui::keytips;
using keytips::Id;
using keytips::Target;

// Label i gets id i + 1, duplicates and empty labels included. No id is 0, so the random test can
// start its last seen id at 0.
std::vector<Target> targets_of(const std::vector<std::string>& labels) {
    std::vector<Target> targets;
    for (std::size_t i = 0; i < labels.size(); ++i) targets.push_back({Id{i + 1}, labels[i]});
    return targets;
}

// A target that assign leaves without a tip has no entry here, so the result can be shorter than
// the labels.
std::vector<std::string> tips_of(const std::vector<std::string>& labels) {
    std::vector<std::string> tips;
    for (const auto& tip : keytips::assign(targets_of(labels))) tips.push_back(tip.tip);
    return tips;
}

// Each target takes the first free alphabet character of its own label, in either case, else the
// first free one of ALPHABET. "Вставить" takes В, so "Вид" gets И, and "Вырезать" passes over В
// and Ы (not in the alphabet) to Р. Ё does not count as Е here: "Ёлка" gives Л. Malformed UTF-8
// falls back as an empty label does.
TEST(KeytipsAssign, OneCharacter) {
    struct Case {
        std::vector<std::string> labels;
        std::vector<std::string> tips;
    } cases[] = {
        {{}, {}},
        {{"Вставить", "Вид", "Вырезать"}, {"В", "И", "Р"}},
        {{"Вставить", "Вид", "Вырезать", "Ёлка"}, {"В", "И", "Р", "Л"}},
        {{"PDF"}, {"А"}},
        {{"2 колонки"}, {"2"}},
        {{"шрифт"}, {"Ш"}},
        {{""}, {"А"}},
        {{"Абв", ""}, {"А", "Б"}},
        {{"Абв", "Абв", "Абв", "Абв"}, {"А", "Б", "В", "Г"}},
        {{"ЁЁЁ", "zzz"}, {"А", "Б"}},
        {{"\xFF\xFE", "\xD0"}, {"А", "Б"}},
    };
    for (const auto& c : cases) EXPECT_EQ(tips_of(c.labels), c.tips) << testing::PrintToString(c.labels);
}

TEST(KeytipsAssign, AlphabetInItsOrder) {
    EXPECT_EQ(keytips::ALPHABET, U"АБВГДЕЖИКЛМНОПРСТУФХЦЧШЭЮЯ123456789");
}

// Names that share a first letter, or have none of the alphabet's letters.
TEST(KeytipsAssign, SharedAndMissingLetters) {
    // 34 fillers and two names make 36 targets, one too many for single characters. The label
    // gives the first character, the second counts through ALPHABET, and a label with no letter to
    // offer is led by Я.
    std::vector<std::string> two(34, "x");
    two.insert(two.begin(), {"Поля", "Печать"});
    const auto pairs = tips_of(two);
    ASSERT_GE(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], "ПА");
    EXPECT_EQ(pairs[1], "ПБ");
    EXPECT_EQ(pairs[2], "ЯА");
    EXPECT_EQ(tips_of({"Масштаб", "100 %"}), (std::vector<std::string>{"М", "1"}));
    std::vector<std::string> many(35, "Вид");
    many.push_back("100 %");
    EXPECT_EQ(tips_of(many).back(), "ЯА");
}

TEST(KeytipsAssign, ThirtySixTargetsTakeTwoCharacters) {
    // One leading letter has only 35 pairs, ША to Ш9. The last target gets no tip instead of
    // borrowing another letter.
    std::vector<std::string> labels(36, "Шрифт");
    auto tips = tips_of(labels);
    ASSERT_EQ(tips.size(), 35u) << "the 36th Ш pair does not exist";
    EXPECT_EQ(tips[0], "ША");
    EXPECT_EQ(tips[1], "ШБ");
    EXPECT_EQ(tips[34], "Ш9");

    // The fillers use up exactly the 35 pairs of Я; the last label passes over its 9 and leads
    // with В, so all 36 get a tip.
    std::vector<std::string> mixed(35, "x");
    mixed.push_back("9 Вид");
    auto more = tips_of(mixed);
    ASSERT_EQ(more.size(), 36u);
    EXPECT_EQ(more[0], "ЯА") << "no alphabet letter in the label";
    EXPECT_EQ(more[35], "ВА") << "digits never lead";
}

TEST(KeytipsAssign, RandomLabelsGiveUniqueTipsFromTheAlphabet) {
    const std::vector<std::string> words = {"Вставить", "Шрифт", "Абзац", "Стили", "Правка", "Вид",   "Find",   "PDF",
                                            "Zoom",     "",      "12",    "Ёж",    "ЪЫЬ",    "quick", "Таблица"};
    // A fixed seed, so a failing n fails again with the same labels.
    std::mt19937 random(104);
    for (std::size_t n = 1; n <= 400; ++n) {
        std::vector<std::string> labels;
        for (std::size_t i = 0; i < n; ++i) labels.push_back(words[random() % words.size()]);
        auto tips = keytips::assign(targets_of(labels));
        std::set<std::string> seen;
        std::uint64_t last = 0;
        for (const auto& tip : tips) {
            EXPECT_TRUE(seen.insert(tip.tip).second) << n << " " << tip.tip;
            EXPECT_GT(tip.id.value, last) << "target order";
            last = tip.id.value;
            std::u32string chars;
            for (std::size_t pos = 0; pos < tip.tip.size();)
                chars.push_back(tavrinel_unicode::utf::next_utf8(tip.tip, pos));
            // One length for the whole set: no tip can then be the beginning of another.
            EXPECT_EQ(chars.size(), n <= 35 ? 1u : 2u) << n;
            for (char32_t c : chars) EXPECT_NE(keytips::ALPHABET.find(c), std::u32string_view::npos) << n;
        }
        // Beyond 35 the count is left open, since labels sharing a leading letter can run out of
        // pairs.
        if (n <= 35) EXPECT_EQ(tips.size(), n);
    }
}

TEST(KeytipsAssign, TenThousandTargets) {
    std::vector<std::string> labels;
    for (int i = 0; i < 10000; ++i) labels.push_back(i % 2 ? "Шрифт" : std::string(i % 7, 'q'));
    auto tips = keytips::assign(targets_of(labels));
    std::set<std::string> seen;
    for (const auto& tip : tips) EXPECT_TRUE(seen.insert(tip.tip).second);
    EXPECT_EQ(tips.size(), 70u) << "35 pairs led by Ш, 35 by Я";
}

// A Latin key stands for the Russian letter on the same key, and Ё folds to Е. The result need not
// be in ALPHABET: q gives Й and 0 stays 0. ß has a two-letter upper case, of which one S comes
// back.
TEST(KeytipsNormalize, Keys) {
    struct Case {
        char32_t typed;
        char32_t tip;
    } cases[] = {
        {U'f', U'А'}, {U'F', U'А'}, {U'а', U'А'}, {U'А', U'А'}, {U'ё', U'Е'},  {U'Ё', U'Е'}, {U'1', U'1'}, {U'0', U'0'},
        {U'q', U'Й'}, {U'[', U'Х'}, {U']', U'Ъ'}, {U';', U'Ж'}, {U'\'', U'Э'}, {U',', U'Б'}, {U'.', U'Ю'}, {U'M', U'Ь'},
        {U'z', U'Я'}, {U'ю', U'Ю'}, {U'ß', U'S'}, {U'é', U'É'}, {U' ', U' '},  {U'{', U'{'}, {U'µ', U'Μ'},
    };
    for (const auto& c : cases) EXPECT_EQ(keytips::normalize(c.typed), c.tip) << static_cast<std::uint32_t>(c.typed);
}

TEST(KeytipsNormalize, EveryLetterAndDigit) {
    // Paired by position: latin[i] and russian[i] share a key.
    const std::u32string_view latin = U"qwertyuiop[]asdfghjkl;'zxcvbnm,.";
    const std::u32string_view russian = U"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ";
    for (std::size_t i = 0; i < latin.size(); ++i) {
        EXPECT_EQ(keytips::normalize(latin[i]), russian[i]);
        if (latin[i] >= U'a' && latin[i] <= U'z') EXPECT_EQ(keytips::normalize(latin[i] - 32), russian[i]);
    }
    // А to Я are contiguous in Unicode, each small letter 0x20 above its capital; Ё lies outside
    // that run and is tested in the table above.
    for (char32_t c = U'А'; c <= U'Я'; ++c) {
        EXPECT_EQ(keytips::normalize(c), c);
        EXPECT_EQ(keytips::normalize(c + 0x20), c);
    }
    for (char32_t c = U'0'; c <= U'9'; ++c) EXPECT_EQ(keytips::normalize(c), c);
}

}  // namespace TAVRINEL_FILE_LOCAL
