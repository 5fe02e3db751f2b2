// The text helpers every DOCX part writer shares: escaping, the removal of
// characters XML 1.0 cannot carry, and the number forms of lengths.
#pragma once

#include "tavrinel-core/units.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codec_ooxml::docx_write {

using tavrinel_core::units::Length;

// The XML declaration every part starts with, line feed included.
inline constexpr std::string_view DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// A copy fit for element content and double-quoted attribute values: markup
// characters and tab, line feed and carriage return as references; controls,
// U+FFFE and U+FFFF left out (no XML 1.0 part can hold them); a byte that is
// not UTF-8 becomes U+FFFD, so no input can make a part malformed.
std::string esc(std::string_view text);
void append_esc(std::string& out, std::string_view text);

// The first position at or after `from` holding a control byte or 0xEF (the
// lead of U+FFFE and U+FFFF): only there can a character XML 1.0 cannot
// carry start. The size of `text` when there is none.
size_t next_control_or_ef(std::string_view text, size_t from);

// The code point of a character XML 1.0 cannot carry, when `text` at `pos`
// starts with one; `length` receives its byte count either way.
std::optional<uint32_t> illegal_at(std::string_view text, size_t pos, size_t& length);

// Whole twips (635 EMU), rounded to the nearest, halves away from zero: every
// twips attribute is an integer.
std::string tw(Length length);
void append_tw(std::string& out, Length length);
// Half-points (6350 EMU), rounded to the nearest, halves away from zero.
int64_t half_points(Length length);
// Eighths of a point for border widths, rounded the same way.
int64_t eighth_points(Length length);
// Six upper-case hexadecimal digits of a 24-bit RGB value.
std::string rgb(uint32_t color);
void append_rgb(std::string& out, uint32_t color);
// Decimal digits, as std::to_string writes them.
void append_int(std::string& out, int64_t value);
void append_uint(std::string& out, uint64_t value);

}  // namespace codec_ooxml::docx_write
