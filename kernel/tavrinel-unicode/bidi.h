#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Embedding levels of one paragraph by the Unicode Bidirectional Algorithm
// (rules P2-P3, X1-X10, W1-W7, N0-N2, I1-I2 and L1). Reordering and mirroring
// are left to the caller.
namespace tavrinel_unicode::bidi {

// Numbered in the alphabetical order of the short names.
enum class BidiClass : std::uint8_t {
    AL,
    AN,
    B,
    BN,
    CS,
    EN,
    ES,
    ET,
    FSI,
    L,
    LRE,
    LRI,
    LRO,
    NSM,
    ON,
    PDF,
    PDI,
    R,
    RLE,
    RLI,
    RLO,
    S,
    WS,
};

struct ParagraphLevels {
    std::uint8_t paragraph_level = 0;
    std::vector<std::uint8_t> levels;  // one per Unicode scalar value of the text
};

BidiClass bidi_class(char32_t c);

// `direction`: 0 left-to-right, 1 right-to-left, 2 from the text (P2, P3).
// Ill-formed UTF-8 is read as U+FFFD.
ParagraphLevels levels(std::string_view text, std::uint8_t direction);

}  // namespace tavrinel_unicode::bidi
