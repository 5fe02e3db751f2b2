// Text escaping shared by every writer of worksheet and workbook parts, and
// its inverse for the readers.
//
// XML 1.0 forbids most control characters even as character references, so a
// pasted vertical tab would make a whole part unreadable. The file format's
// own convention writes such a character as "_x" and four hexadecimal digits
// and "_"; a literal "_xHHHH_" in the text then has its underscore written as
// "_x005F_", so the reader's decoding gives the text back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace tavrinel_calc_xlsx::xml_text {

// Appends `text` with forbidden characters and literal "_xHHHH_" escaped as
// above; every other byte, markup characters included, is copied as it is.
// The caller escapes "&", "<" and the like afterwards by its own rules.
void append_x_escaped(std::string& out, std::string_view text);
std::string x_escaped(std::string_view text);

// `append_x_escaped`, then "&", "<" and ">" as entities, and the double quote
// too when `quote` is set: the escaping of texts and attribute values that the
// conditional-format and header-footer writers share.
void append_escaped(std::string& out, std::string_view text, bool quote);

// `append_x_escaped`, then "&" and "<" as entities, and of ">", the double
// quote, line feed and carriage return those `chars` lists (line feed only
// with carriage return); the writers differ in which of them they replace.
std::string escaped_chars(std::string_view text, std::string_view chars);

// One attribute with its leading space, the value as given.
void append_attr(std::string& out, std::string_view name, std::string_view value);

// Without the spaces, tabs and line ends around it.
std::string_view trim(std::string_view text);

// The inverse: every "_xHHHH_" (hexadecimal digits of either case) becomes the
// character it names; a code that is no Unicode scalar value stays as written.
std::string x_decoded(std::string_view text);

// The shortest decimal text that reads back to the same double, never in
// exponent form: 0.0000001, 1 followed by 21 zeros for 1e21.
std::string decimal(double v);
void append_decimal(std::string& out, double v);

// Whether the text holds a character that `append_x_escaped` would change.
bool needs_x_escape(std::string_view text);

}  // namespace tavrinel_calc_xlsx::xml_text
