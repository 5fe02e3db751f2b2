// Flash fill's learning: the programs the search settles on, the case
// conversions, the refusals, and the same answers as the plain transcription
// over generated example sets.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "oracle.h"
#include "tavrinel-vizaza/model/flash_fill.h"

namespace TAVRINEL_FILE_LOCAL {

namespace ff = tavrinel_vizaza::flash_fill;

// The typed text is what the user would enter beside the source cells; Row::from splits those
// cells into words once, here.
ff::Example ex(std::vector<std::string> cells, std::string typed) {
    return {ff::Row::from(std::move(cells)), std::move(typed)};
}

// Gives the learned program in its short notation, or "-" when nothing is learned. The reference
// script's answers are compared with this same text, so both must keep one notation.
std::string learned(const std::vector<ff::Example>& examples) {
    const auto p = ff::learn(examples);
    return p ? ff::describe(*p) : "-";
}

TEST(FlashFillLearn, ProgramsTheSearchSettlesOn) {
    // In the notation, W0.1c0 is word 1 of cell 0 in case mode 0, C0c3 is the whole of cell 0 in
    // mode 3, L'...' is a literal, and a trailing i takes only the initial. Cells and words count
    // from 0, and negative word numbers count from the end. A lone example never yields a pure
    // constant here: "abc" to "zzz" is refused, but two examples agreeing on "zzz" are accepted.
    // With "аа бб" and "вв гг дд", word 1 would give "гг" in the second row, so only -1 fits both.
    struct Case {
        const char* what;
        std::vector<ff::Example> examples;
        std::string program;
    } cases[] = {
        {"second word, not the last (cost 10 against 12)", {ex({"синий шар"}, "шар")}, "W0.1c0"},
        {"whole cell title-cased wins the tie with word 0", {ex({"шар"}, "Шар")}, "C0c3"},
        {"initial, joined literal, word", {ex({"синий шар"}, "с. шар")}, "W0.0c0i L'. ' W0.1c0"},
        {"nothing in common, one example", {ex({"abc"}, "zzz")}, "-"},
        {"a constant agreed by two examples", {ex({"abc"}, "zzz"), ex({"def"}, "zzz")}, "L'zzz'"},
        {"an empty typed result", {ex({"abc"}, "abc"), ex({"def"}, "")}, "-"},
        {"no examples", {}, "-"},
        {"two examples with a common piece", {ex({"синий шар"}, "шар"), ex({"красный куб"}, "куб")}, "W0.1c0"},
        {"two examples without one", {ex({"синий шар"}, "шар"), ex({"красный куб"}, "красный")}, "-"},
        {"only the first row's word indices are tried", {ex({"аа бб"}, "бб"), ex({"вв гг дд"}, "дд")}, "W0.-1c0"},
        {"the second cell, upper case", {ex({"x", "Иван Петров"}, "ПЕТРОВ")}, "W1.1c2"},
        {"first word title-cased, a space, the third word",
         {ex({"стол красный 120"}, "Стол 120")},
         "W0.0c3 L' ' W0.2c0"},
        {"a backward word pays 5 more, so counting from the end wins", {ex({"ab cd"}, "cd ab")}, "W0.1c0 L' ' W0.-2c0"},
    };
    for (const Case& c : cases) EXPECT_EQ(learned(c.examples), c.program) << c.what;
}

TEST(FlashFillLearn, ProgramsRunOnOtherRows) {
    // A program needing a word the row lacks gives no result at all, not a partial one: "малый"
    // has no second word, so not even "м. " comes back.
    struct Case {
        std::vector<ff::Example> examples;
        std::vector<std::string> source;
        std::optional<std::string> out;
    } cases[] = {
        {{ex({"синий шар"}, "шар")}, {"красный куб"}, "куб"},
        {{ex({"стол красный 120"}, "Стол 120")}, {"шкаф белый 80"}, "Шкаф 80"},
        {{ex({"синий шар"}, "с. шар")}, {"малый"}, std::nullopt},  // too few words
        {{ex({"синий шар"}, "с. шар")}, {"зелёный лист"}, "з. лист"},
    };
    for (const Case& c : cases) {
        const auto p = ff::learn(c.examples);
        ASSERT_TRUE(p);
        EXPECT_EQ(ff::run(ff::Row::from(c.source), *p), c.out) << c.source[0];
    }
}

TEST(FlashFillCase, FullMappings) {
    // Mode 0 keeps the text, 1 lowers it, 2 raises it, and 3 raises the first character and lowers
    // the rest. A mapping may lengthen the text: "straße" becomes "STRASSE", and in mode 3 the
    // leading "ß" becomes "SS", not "Ss". A leading digit is not skipped to reach a letter, so
    // "1abc" stays.
    struct Case {
        std::string text;
        ff::Case mode;
        std::string out;
    } cases[] = {
        {"шАР", 0, "шАР"}, {"шАР", 1, "шар"}, {"шАР", 2, "ШАР"},     {"шАР", 3, "Шар"},   {"straße", 2, "STRASSE"},
        {"ßa", 3, "SSa"},  {"", 3, ""},       {"ÉCOLE", 1, "école"}, {"ǉudi", 3, "Ǉudi"}, {"1abc", 3, "1abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(ff::cased(c.text, c.mode), c.out) << c.text << " " << int(c.mode);
}

TEST(FlashFillRow, WordsAndPieces) {
    // Hyphens, apostrophes, commas and spaces all separate words, and the double space makes no
    // empty word between its neighbours. Digits belong to words, so "x2y" stays whole.
    const ff::Row row = ff::Row::from({"Анна-Мария  o'Нил", "x2y, 3", ""});
    EXPECT_EQ(row.words[0], (std::vector<std::string>{"Анна", "Мария", "o", "Нил"}));
    EXPECT_EQ(row.words[1], (std::vector<std::string>{"x2y", "3"}));
    EXPECT_TRUE(row.words[2].empty());
    // Cell 0 has four words, so -4 is the first and both -5 and 4 fall outside. A missing cell
    // gives no value, but an empty cell taken whole gives an empty string; asking that empty cell
    // for a word gives no value again.
    struct Case {
        ff::Piece piece;
        std::optional<std::string> out;
    } cases[] = {
        {ff::Word{0, -4, 0, false}, "Анна"},      {ff::Word{0, -5, 0, false}, std::nullopt},
        {ff::Word{0, 4, 0, false}, std::nullopt}, {ff::Word{0, 1, 1, true}, "м"},
        {ff::WholeText{3, 0}, std::nullopt},      {ff::WholeText{2, 2}, ""},
        {ff::Word{2, 0, 0, true}, std::nullopt},  {ff::Literal{"·"}, "·"},
    };
    for (const Case& c : cases) EXPECT_EQ(ff::piece_text(row, c.piece), c.out) << ff::describe({c.piece});
}

// Long examples: the search stays within its budget and answers promptly.
TEST(FlashFillLearn, LongExamplesStayWithinTheBudget) {
    std::string words;
    while (words.size() < 32'000) words += "ab" + std::to_string(words.size() % 97) + " ";
    // The cells hold only "a", "b", digits, spaces and "q", so no piece copied from them can help
    // spell a run of "z".
    const std::string literal(32'767, 'z');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(learned({ex({words}, words), ex({words + "q"}, words + "q")}), "C0c0");
    EXPECT_EQ(learned({ex({words}, literal), ex({"q"}, "y")}), "-");
    // Both examples type the same long text, so a constant is possible, and running it on an
    // unrelated row must give that text back.
    const auto p = ff::learn({ex({words}, literal), ex({"q"}, literal)});
    ASSERT_TRUE(p);  // a constant: the budget's best so far, all literal
    EXPECT_EQ(ff::run(ff::Row::from({"x"}), *p), literal);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// Example sets built from random programs over short rows (and some typed
// at random), learned here and by the transcription.
TEST(FlashFillLearn, SameProgramsAsTheTranscription) {
    // The fixed seed repeats the same sets on every run, so a set number in a failure can be found
    // again.
    std::mt19937 rng(45207);
    // Neither list holds "|", ";", "=>" or a line break, which separate the parts of the input
    // built below.
    const std::vector<std::string> bits = {"a", "bc", "Кот", "лес", "7", "42", "Ёж", "xY"};
    const std::vector<std::string> gaps = {" ", "-", ". ", ", "};
    auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
    // Gives one to three bits with a gap between neighbours.
    auto text = [&] {
        std::string t = pick(bits);
        for (unsigned n = rng() % 3; n > 0; --n) t += pick(gaps) + pick(bits);
        return t;
    };
    std::string input;
    std::vector<std::vector<ff::Example>> sets;
    for (int s = 0; s < 2000; ++s) {
        const unsigned cells = 1 + rng() % 2;
        const unsigned count = 1 + rng() % 3;
        ff::Program program;
        for (unsigned n = 1 + rng() % 3; n > 0; --n) {
            switch (rng() % 3) {
                case 0:
                    program.push_back(ff::Literal{pick(gaps)});
                    break;
                case 1:
                    program.push_back(
                        ff::WholeText{static_cast<std::uint32_t>(rng() % cells), static_cast<ff::Case>(rng() % 4)});
                    break;
                default:
                    // The remainder is made signed before 2 is taken off, so word numbers run from
                    // -2 to 2 instead of wrapping. Some point past the words of a short row on
                    // purpose.
                    program.push_back(ff::Word{static_cast<std::uint32_t>(rng() % cells),
                                               static_cast<std::int32_t>(rng() % 5) - 2,
                                               static_cast<ff::Case>(rng() % 4), rng() % 3 == 0});
            }
        }
        std::vector<ff::Example> set;
        std::string line;
        for (unsigned e = 0; e < count; ++e) {
            std::vector<std::string> source;
            for (unsigned c = 0; c < cells; ++c) source.push_back(text());
            const ff::Row row = ff::Row::from(source);
            // About one result in eight is random, which lets refusals occur as well. Random text
            // also stands in when the program cannot run on the row.
            std::string typed = rng() % 8 == 0 ? text() : ff::run(row, program).value_or(text());
            if (!line.empty()) line += "|";
            // One set is one line: cells joined by ";", then "=>" and the typed text, with "|"
            // between examples, as in "a;7=>a|bc;42=>bc".
            for (unsigned c = 0; c < cells; ++c) line += (c ? ";" : "") + source[c];
            line += "=>" + typed;
            set.push_back({row, typed});
        }
        input += line + "\n";
        sets.push_back(std::move(set));
    }
    const auto lines = vizaza_test::run_reference("model/flash_fill_reference.py", input);
    // Answers are matched to sets by position, so a count that differs must stop the test before
    // the loop indexes lines.
    ASSERT_EQ(lines.size(), sets.size());
    for (std::size_t s = 0; s < sets.size(); ++s) EXPECT_EQ(learned(sets[s]), lines[s]) << "set " << s;
}

}  // namespace TAVRINEL_FILE_LOCAL
