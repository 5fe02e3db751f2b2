// The writer side of XML text: escaping of element content and attribute
// values. Every format fixes its output byte for byte, so each difference
// between the writers (which quotes, tabs and line ends, what becomes of a
// character XML 1.0 forbids or of bytes that are not UTF-8) is a named choice
// here rather than an escaper of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_xml::escape {

// Which quotation marks become "&quot;" and "&apos;".
enum class Quotes : std::uint8_t { kept, double_quote, single_quote, both };

// Whether ">" becomes "&gt;" ("&" and "<" always become references).
enum class GreaterThan : std::uint8_t { reference, kept };

// Which of tab, line feed and carriage return become "&#9;", "&#10;" and
// "&#13;"; an attribute value needs all three, or the reader's attribute
// normalisation turns them into spaces.
enum class Breaks : std::uint8_t { kept, carriage_return, line_ends, all };

// What becomes of a character XML 1.0 forbids even as a reference (a control
// other than tab, line feed and carriage return; U+FFFE, U+FFFF). There is
// no form that copies one: no part this writer makes may hold such a
// character, or no reader would open it.
enum class Forbidden : std::uint8_t {
    dropped,   // left out
    replaced,  // U+FFFD in its place
    // "_x" and four upper-case hexadecimal digits and "_", the form
    // SpreadsheetML readers decode; a literal "_xHHHH_" in the text then has
    // its underscore written "_x005F_", so decoding gives the text back.
    spreadsheet,
};

// What becomes of bytes that are not UTF-8.
enum class Malformed : std::uint8_t {
    kept,           // copied as they are
    each_byte,      // one U+FFFD per byte
    each_sequence,  // one U+FFFD per maximal ill-formed subpart, as a UTF-8 decoder reads it
};

struct Options {
    Quotes quotes = Quotes::double_quote;
    GreaterThan greater_than = GreaterThan::reference;
    Breaks breaks = Breaks::kept;
    Forbidden forbidden = Forbidden::dropped;
    Malformed malformed = Malformed::kept;
};

// `text` escaped as `how` says, appended to `out`.
void append(std::string& out, std::string_view text, const Options& how);
std::string escaped(std::string_view text, const Options& how);

// A forbidden character the escaping stopped at.
struct Stop {
    std::size_t at = 0;      // where it starts; the size of the text when none follows
    std::size_t length = 0;  // its byte count (0 when none follows)
    std::uint32_t code = 0;  // its code point
};

// Appends the escaped copy of `text` from `from` (which starts a character) up
// to the first character XML 1.0 forbids, and says where that one is; for a
// writer that puts such characters in a form of its own. `how.forbidden` is
// not consulted. One pass over the text.
Stop append_until_forbidden(std::string& out, std::string_view text, std::size_t from, const Options& how);

// The first position at or after `from` (which starts a character) holding a
// byte escaping under `how` must look at, or the size of `text`: markup
// characters, controls, and, when forbidden or malformed characters are
// handled, every byte of a sequence other than a whole two-byte one. Sixteen
// bytes at a time where the processor has SSE2; the portable form gives the
// same answers. The size of the text means the copy equals the text.
std::size_t next_stop(std::string_view text, std::size_t from, const Options& how);
std::size_t next_stop_portable(std::string_view text, std::size_t from, const Options& how);

// The code point of a character XML 1.0 forbids, when `text` at `pos` starts
// with one; `length` receives its byte count either way (1 for a byte that
// does not start a UTF-8 sequence).
std::optional<std::uint32_t> forbidden_at(std::string_view text, std::size_t pos, std::size_t& length);

// Only the SpreadsheetML form: forbidden characters and literal "_xHHHH_"
// written as above, every other byte (markup included) copied; for a writer
// that escapes markup afterwards by rules of its own.
void append_spreadsheet_form(std::string& out, std::string_view text);
// Whether `append_spreadsheet_form` would change the text.
bool needs_spreadsheet_form(std::string_view text);

// The reference for one markup character ("&amp;", "&lt;", "&gt;", "&quot;",
// "&apos;") or break ("&#9;", "&#10;", "&#13;"); empty for any other byte.
std::string_view reference(char c);

}  // namespace tavrinel_xml::escape
