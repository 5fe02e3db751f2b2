// Debian extracts re-encoded by make_encodings.py (iconv): every word of an
// extract, and each of its single-edit misspellings, answers exactly as with
// the same extract in UTF-8.
#include <gtest/gtest.h>

#include <sstream>

#include "debian.h"
#include "tavrinel-spell/suggest.h"
#include "tavrinel-spell/text.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_spell;

// The parameter is a base name that stands for four files: name.aff and name.dic in the old
// encoding, name-utf8.aff and name-utf8.dic in UTF-8.
class Reencoded : public ::testing::TestWithParam<std::string> {};

TEST_P(Reencoded, AnswersAsTheUtf8Extract) {
    std::string dir = std::string(TAVRINEL_TEST_DATA) + "/encodings/";
    std::string name = GetParam();
    auto encoded =
        Dictionary::from_bytes(spell_test::read_file(dir + name + ".aff"), spell_test::read_file(dir + name + ".dic"));
    std::string dic = spell_test::read_file(dir + name + "-utf8.dic");
    auto utf8 = Dictionary::from_bytes(spell_test::read_file(dir + name + "-utf8.aff"), dic);
    ASSERT_TRUE(encoded.has_value());
    ASSERT_TRUE(utf8.has_value());
    EXPECT_EQ(encoded->word_table().size(), utf8->word_table().size());
    EXPECT_EQ(encoded->aff().suffixes.size(), utf8->aff().suffixes.size());
    EXPECT_EQ(encoded->aff().prefixes.size(), utf8->aff().prefixes.size());
    EXPECT_EQ(encoded->aff().try_chars, utf8->aff().try_chars);
    std::stringstream ss(dic);
    std::string line;
    // The first line of a .dic holds the entry count, so it is read and dropped.
    std::getline(ss, line);
    std::size_t words = 0, misspellings = 0, accepted = 0;
    while (std::getline(ss, line)) {
        // The word ends at the first slash, tab or space; without one, find_first_of gives npos
        // and substr keeps the whole line.
        std::u32string w = text::chars(line.substr(0, line.find_first_of("/\t ")));
        if (w.empty()) continue;
        ++words;
        std::string word = text::utf8(w);
        bool ok = utf8->check(word);
        accepted += ok;
        EXPECT_EQ(encoded->check(word), ok) << name << " " << word;
        // Six letters bound the work: a five-letter word gets at most 36 insertions and 30
        // substitutions.
        for (const auto& e : suggest::edits1(w, utf8->aff().try_chars.substr(0, 6))) {
            std::string typo = text::utf8(e);
            ++misspellings;
            // ASSERT ends the test at the first differing misspelling, so one bad letter does not
            // print thousands of failures.
            ASSERT_EQ(encoded->check(typo), utf8->check(typo)) << name << " " << typo;
        }
    }
    EXPECT_GT(words, 100u);
    // Both files refusing everything would also agree, so most words must be accepted; for 101
    // words the bound is 90, and 91 must pass.
    EXPECT_GT(accepted, words * 9 / 10);
    std::printf("%s: %zu words, %zu misspellings\n", name.c_str(), words, misspellings);
}

INSTANTIATE_TEST_SUITE_P(Debian, Reencoded,
                         ::testing::Values("ru_RU-koi8r", "ru_RU-cp1251", "ru_RU-iso88595", "de_DE-iso88591",
                                           "fr_FR-iso885915"),
                         [](const auto& info) {
                             // Test names take only letters, digits and underscores, so
                             // ru_RU-koi8r becomes ru_RU_koi8r.
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace TAVRINEL_FILE_LOCAL
