#pragma once
// The upper halves of the two Cyrillic code pages a text import falls back to.
#include <array>

namespace tavrinel_vizaza::text_import {

// Windows-1251 bytes 80 to BF (C0 to FF are U+0410 to U+044F in order). Byte
// 98 is unassigned in the code page; the web's index maps it to U+0098, so a
// file keeps its byte instead of losing it to U+FFFD.
extern const std::array<char16_t, 0x40> WINDOWS_1251_HIGH;

// KOI8-R bytes 80 to FF.
extern const std::array<char16_t, 0x80> KOI8_R_HIGH;

}  // namespace tavrinel_vizaza::text_import
