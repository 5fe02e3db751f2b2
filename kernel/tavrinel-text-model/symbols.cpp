/*
 * Translates characters of two symbol fonts to Unicode. The font name is trimmed and lower-cased,
 * a code in U+F000..U+F0FF is brought down to its low byte, and a linear search of that font's
 * pair table gives the answer. An empty or other font name returns the character as it came.
 */
#include "tavrinel-text-model/symbols.h"

#include <string>
#include <utility>

#include "tavrinel-base/ascii.h"
#include "tavrinel-core/trim.h"

namespace tavrinel_text_model::symbols {

namespace {

using Pair = std::pair<char32_t, char32_t>;

constexpr Pair WINGDINGS[] = {
    {0x6C, 0x25CF}, {0x6E, 0x25A0}, {0x76, 0x2756}, {0xA7, 0x25AA}, {0xA8, 0x25FB},
    {0xD8, 0x27A2}, {0xE0, 0x2192}, {0xFB, 0x2717}, {0xFC, 0x2713},
};

constexpr Pair SYMBOL[] = {
    {0x2D, 0x2212}, {0xA8, 0x2666}, {0xAE, 0x2192}, {0xB0, 0x00B0}, {0xB4, 0x00D7}, {0xB7, 0x2022}, {0xD8, 0x00AC},
};

std::string normalise(std::string_view name) {
    return tavrinel_base::ascii::to_lower(tavrinel_core::trim::trim_white_space(name));
}

template <std::size_t N>
char32_t lookup(const Pair (&table)[N], char32_t k, char32_t c) {
    for (const auto& [from, to] : table)
        if (from == k) return to;
    return c;
}

}  // namespace

char32_t symbol_to_unicode(std::string_view font, char32_t c) {
    std::string name = normalise(font);
    if (name.empty()) return c;
    // U+F0FC becomes 0xFC and finds 0x2713 in WINGDINGS; c is kept beside k because a miss must
    // return the unreduced character.
    char32_t k = (c >= 0xF000 && c <= 0xF0FF) ? c - 0xF000 : c;
    if (name == "wingdings") return lookup(WINGDINGS, k, c);
    if (name == "symbol") return lookup(SYMBOL, k, c);
    return c;
}

}  // namespace tavrinel_text_model::symbols
