// Levels of long random paragraphs checked against fribidi, an independent
// implementation. The conformance files hold short texts; these reach what
// only longer ones do (many runs and sequences, long runs of numbers and
// separators, removed characters between them, whitespace before tabs). Compared as the conformance files are: no
// paragraph separator before the end, and the levels of removed characters are not looked at.
#include "tavrinel-unicode/bidi.h"

#include <gtest/gtest.h>

#include <fribidi/fribidi.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_unicode::bidi;
using tavrinel_unicode::testing::to_utf8;

// Paragraph levels as fribidi resolves them; `direction` as ours takes it.
std::vector<std::uint8_t> fribidi_levels(const std::u32string& text, std::uint8_t direction, int& paragraph_level) {
    auto n = static_cast<FriBidiStrIndex>(text.size());
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    fribidi_get_bidi_types(chars, n, types.data());
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    FriBidiParType base = direction == 0 ? FRIBIDI_PAR_LTR : direction == 1 ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0) return {};
    paragraph_level = FRIBIDI_DIR_TO_LEVEL(base);
    return {levels.begin(), levels.end()};
}

bool removed(char32_t c) {
    BidiClass k = bidi_class(c);
    return k == BidiClass::BN || k == BidiClass::LRE || k == BidiClass::RLE || k == BidiClass::LRO ||
           k == BidiClass::RLO || k == BidiClass::PDF;
}

struct Alphabet {
    const char* name;
    std::u32string characters;
    std::size_t length;
};

// Characters of long standing, so both sides read them alike. No brackets
// and no isolates: fribidi 1.0.8 departs from the rules there (it takes a
// bracket pair's context from the embedding level instead of sos, leaves a
// mark after a resolved bracket alone, and mis-resolves sos and eos of
// sequences after an unclosed isolate), and the conformance files cover them.
const Alphabet ALPHABETS[] = {
    {"left to right with numbers and separators", U"abZ19+-$%,.:/ !\"\u0300\t", 400},
    {"strong, numbers, separators and soft hyphens",
     U"aZ\u05D0\u05D1\u0627\u0628"
     U"09\u0660\u0661+-$%,.:/ !\"\u0300\u0301\t\u00AD",
     400},
    {"embeddings, overrides and removed characters",
     U"a\u05D0\u0627"
     U"1\u0661+$,. !\t\u00AD\u200B\u0300\u202A\u202B\u202C\u202D\u202E",
     300},
};

class AgreesWithFribidi : public ::testing::TestWithParam<Alphabet> {};

TEST_P(AgreesWithFribidi, OnRandomParagraphs) {
    const Alphabet& alphabet = GetParam();
    std::mt19937 rng(17);
    int failures = 0;
    for (int round = 0; round < 300 && failures < 5; ++round) {
        std::u32string text;
        std::size_t length = 1 + rng() % alphabet.length;
        for (std::size_t i = 0; i < length; ++i) text += alphabet.characters[rng() % alphabet.characters.size()];
        if (rng() % 4 == 0) text += U'\u2029';
        for (std::uint8_t direction : {0, 1, 2}) {
            int want_paragraph = 0;
            auto want = fribidi_levels(text, direction, want_paragraph);
            auto got = levels(to_utf8(text), direction);
            bool same = got.paragraph_level == want_paragraph && got.levels.size() == want.size();
            for (std::size_t i = 0; same && i < want.size(); ++i) {
                same = removed(text[i]) || got.levels[i] == want[i];
            }
            if (!same) {
                ++failures;
                std::string hex;
                for (char32_t c : text) {
                    char code[12];
                    std::snprintf(code, sizeof code, "%04X ", static_cast<unsigned>(c));
                    hex += code;
                }
                ADD_FAILURE() << alphabet.name << ", direction " << int{direction} << ": " << hex;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Alphabets, AgreesWithFribidi, ::testing::ValuesIn(ALPHABETS),
                         [](const auto& info) { return "alphabet_" + std::to_string(info.index); });

}  // namespace TAVRINEL_FILE_LOCAL
