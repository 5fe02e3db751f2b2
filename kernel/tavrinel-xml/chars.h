// The parser's own character classes and reference decoding, for a reader
// that scans markup by itself where a tree would cost too much (a
// worksheet's cells): names, spaces and values then end exactly where the
// parser ends them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrinel_xml {

namespace chars {

// The ASCII name characters, by byte; none past ASCII is marked, so a caller
// taking the ASCII run itself leaves the rest to `name_end`.
inline constexpr std::array<bool, 256> ASCII_NAME_BYTE = [] {
    std::array<bool, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    t['-'] = t['.'] = t['_'] = t[':'] = true;
    return t;
}();

// Length in bytes of the name character at `pos`, or 0 when it is none.
// Name characters: Unicode letters and digits (Alphabetic, Numeric), "-",
// ".", "_", ":", U+00B7 and U+0300..U+036F; no rule on the first one.
std::size_t name_char(std::string_view text, std::size_t pos);
// Length of the whitespace character (Unicode White_Space) at `pos`, or 0.
std::size_t space_char(std::string_view text, std::size_t pos);

// End of the longest run of name characters starting at `pos`.
std::size_t name_end(std::string_view text, std::size_t pos);
std::size_t skip_space(std::string_view text, std::size_t pos);
std::size_t skip_space_back(std::string_view text, std::size_t end, std::size_t begin);
bool all_space(std::string_view text);

}  // namespace chars

// References: only lt, gt, amp, quot, apos and numeric character references;
// the name between "&" and ";" has at most this many bytes.
inline constexpr std::size_t MAX_REFERENCE_NAME = 32;

// Complete mode: every "&" starts a known reference to an allowed character
// (decimal, or "#x" with a lower-case x).
bool valid_references(std::string_view raw);

enum class UnescapeMode : std::uint8_t { Text, Attribute };

// Appends `raw` with references replaced; in attribute mode literal TAB and
// LF become spaces. Unknown or bad references of the right shape are
// removed; an "&" with no ";" close enough stays literal.
void unescape(std::string_view raw, UnescapeMode mode, std::string& out);

}  // namespace tavrinel_xml
