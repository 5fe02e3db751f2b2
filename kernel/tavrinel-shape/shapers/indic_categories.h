#pragma once
// The shaper category and the Indic position of a code point, for the
// Indic, Khmer and Myanmar shapers.
#include <cstdint>
#include <utility>

namespace tavrinel_shape::shapers::indic {

// Also the bit numbers of the grammars' category sets.
enum Category : std::uint8_t {
    Other = 0,
    Consonant = 1,
    IndependentVowel = 2,
    Nukta = 3,
    Halant = 4,
    Zwnj = 5,
    Zwj = 6,
    Matra = 7,
    SyllableModifier = 8,
    VedicAccent = 9,
    Placeholder = 10,
    DottedCircle = 11,
    RegisterShifter = 12,
    PostMatra = 13,
    Repha = 14,
    Ra = 15,
    ConsonantMedial = 16,
    Symbol = 17,
    ConsonantWithStacker = 18,
    VowelAbove = 20,
    VowelBelow = 21,
    VowelPre = 22,
    VowelPost = 23,
    Robatic = 25,
    XGroup = 26,
    YGroup = 27,
    Asat = 32,
    MedialHa = 35,
    MedialRa = 36,
    MedialWa = 37,
    MedialYa = 38,
    Tone = 39,
    VariationSelector = 40,
    MedialLa = 41,
    PostModifier = 57,
};

// Numeric order is visual order: a syllable is sorted by it.
enum Position : std::uint8_t {
    Start,
    RaToBecomeReph,
    PreMatra,
    PreConsonant,
    BaseConsonant,
    AfterMain,
    AboveConsonant,
    BeforeSub,
    BelowConsonant,
    AfterSub,
    BeforePost,
    PostConsonant,
    AfterPost,
    Modifier,
    End,
};

std::pair<Category, Position> categories(std::uint32_t u);

}  // namespace tavrinel_shape::shapers::indic
