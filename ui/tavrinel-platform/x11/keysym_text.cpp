#include "tavrinel-platform/x11/keysym_text.h"

#include <algorithm>

namespace tavrinel_platform::x11 {

namespace {

constexpr std::uint32_t UNICODE_KEYSYM = 0x01000000;
constexpr unsigned SHIFT_MASK = 1u << 0;

}  // namespace

std::uint32_t keysym_char(std::uint32_t keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return keysym;
    // Xlib reads any keysym of this block as its code point, also below U+0100.
    if (keysym > UNICODE_KEYSYM && keysym <= UNICODE_KEYSYM + 0x10ffff) return keysym - UNICODE_KEYSYM;
    const KeysymChar* end = KEYSYM_CHARS + KEYSYM_CHAR_COUNT;
    const KeysymChar* at =
        std::lower_bound(KEYSYM_CHARS, end, keysym, [](const KeysymChar& r, std::uint32_t k) { return r.keysym < k; });
    return at != end && at->keysym == keysym ? at->ch : 0;
}

std::uint32_t row_keysym(std::span<const std::uint32_t> row, unsigned state) {
    // XKB keeps the group in bits 13 and 14; a core row has two groups, and a
    // group it lacks reads as the first.
    std::size_t group = (state >> 13) & 3u;
    if (group * 2 >= row.size() || (row[group * 2] == 0 && (group * 2 + 1 >= row.size() || row[group * 2 + 1] == 0)))
        group = 0;
    const std::size_t base = group * 2;
    if (base >= row.size()) return 0;
    const bool shift = (state & SHIFT_MASK) != 0;
    if (shift && base + 1 < row.size() && row[base + 1] != 0) return row[base + 1];
    return row[base];
}

}  // namespace tavrinel_platform::x11
