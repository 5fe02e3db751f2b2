#pragma once
// The fixed-Huffman codes of the compressor's tokens, as tables ready to put.

#include "tavrinel-archive/deflate_tables.h"

#include <array>
#include <cstdint>

namespace tavrinel_archive::deflate::codes {

namespace tables = tavrinel_archive::deflate_tables;

// The longest match a length code takes.
inline constexpr unsigned LONGEST = tables::LENGTH_BASE.back();

// A code with its length, ready to put: bits already in stream order.
struct Code {
    uint32_t bits;
    uint8_t length;
};

inline constexpr Code fixed_code(unsigned symbol) {
    unsigned len = tables::FIXED_LIT_LENGTHS[symbol];
    uint32_t code = symbol < 144   ? 0x30 + symbol
                    : symbol < 256 ? 0x190 + (symbol - 144)
                    : symbol < 280 ? symbol - 256
                                   : 0xC0 + (symbol - 280);
    return {tables::reverse_bits(code, len), static_cast<uint8_t>(len)};
}

inline constexpr std::array<Code, 288> make_lit_codes() {
    std::array<Code, 288> t{};
    for (unsigned s = 0; s < 288; ++s) t[s] = fixed_code(s);
    return t;
}

// Length 3..258: symbol code followed by its extra bits.
inline constexpr std::array<Code, LONGEST + 1> make_length_codes() {
    std::array<Code, LONGEST + 1> t{};
    for (unsigned len = tables::LENGTH_BASE.front(); len <= LONGEST; ++len) {
        unsigned i = 28;
        while (tables::LENGTH_BASE[i] > len) --i;
        Code c = fixed_code(257 + i);
        unsigned extra = tables::LENGTH_EXTRA[i];
        t[len] = {c.bits | ((len - tables::LENGTH_BASE[i]) << c.length), static_cast<uint8_t>(c.length + extra)};
    }
    return t;
}

inline constexpr unsigned dist_symbol(unsigned distance) {
    unsigned i = 29;
    while (tables::DIST_BASE[i] > distance) --i;
    return i;
}

// Distance symbols: directly for 1..256, by (distance - 1) >> 7 above.
inline constexpr std::array<uint8_t, 512> make_dist_symbols() {
    std::array<uint8_t, 512> t{};
    for (unsigned d = 1; d <= 256; ++d) t[d - 1] = static_cast<uint8_t>(dist_symbol(d));
    for (unsigned k = 2; k < 256; ++k) t[256 + k] = static_cast<uint8_t>(dist_symbol((k << 7) + 1));
    return t;
}

inline constexpr auto LIT_CODES = make_lit_codes();
inline constexpr auto LENGTH_CODES = make_length_codes();
inline constexpr auto DIST_SYMBOLS = make_dist_symbols();

// Distance symbol 0..29: its 5-bit code in stream order and extra-bit count.
inline constexpr std::array<Code, 30> make_dist_codes() {
    std::array<Code, 30> t{};
    for (unsigned s = 0; s < 30; ++s) t[s] = {tables::reverse_bits(s, 5), tables::DIST_EXTRA[s]};
    return t;
}

inline constexpr auto DIST_CODES = make_dist_codes();

}  // namespace tavrinel_archive::deflate::codes
