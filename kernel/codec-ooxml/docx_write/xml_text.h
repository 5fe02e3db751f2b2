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

// Appends the copy `esc` makes of `text` from `from` up to the first
// character XML 1.0 cannot carry, and returns where that one starts (the size
// of `text` when none follows); `length` and `code` receive its byte count
// and code point (0 and 0 when none follows). One pass over the text.
size_t append_esc_until_illegal(std::string& out, std::string_view text, size_t from, size_t& length, uint32_t& code);

// The first position at or after `from` (which starts a character) holding a
// byte the copy must look at: a control, '"', '&', '<', '>', or a byte of a
// sequence other than a whole two-byte one (C2 to DF, then a continuation
// byte). The size of `text` when there is none. Sixteen bytes at a time where
// the processor has SSE2; the portable form is the same function.
size_t next_look(std::string_view text, size_t from);
size_t next_look_portable(std::string_view text, size_t from);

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
