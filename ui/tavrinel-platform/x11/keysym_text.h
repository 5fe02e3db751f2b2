#pragma once
// A keysym as the character it types, and a key's keysym from a copy of its
// row of the keyboard map: what a window needs to read a key against the map
// that was in force when the key was sent, not the one Xlib fetches later.
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavrinel_platform::x11 {

struct KeysymChar {
    std::uint16_t keysym;
    std::uint32_t ch;
};

// Sorted by keysym: the legacy keysyms that stand for one character.
extern const KeysymChar KEYSYM_CHARS[];
extern const std::size_t KEYSYM_CHAR_COUNT;

// The character a keysym types; 0 for a function key or none.
std::uint32_t keysym_char(std::uint32_t keysym);

// The keysym of a key whose row (two keysyms a group, core order) is `row`,
// for the modifier state of the event: the event's group and Shift.
std::uint32_t row_keysym(std::span<const std::uint32_t> row, unsigned state);

}  // namespace tavrinel_platform::x11
