// Pieces shared by the parser and the source index: decoding the stored
// bytes to UTF-8, character classes of names and whitespace, and references.
// Private to the XML library: other libraries use its public headers.
#pragma once

#include "tavrinel-base/byte_order.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/parser.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_xml {

class Element;

// Eight bytes from any address, in the machine's order: the word that the
// byte-parallel scans and the name table's hash work on.
inline std::uint64_t word_at(const char* p) {
    return tavrinel_base::load_le64(reinterpret_cast<const std::uint8_t*>(p));
}

// Bytes to UTF-8 text: a UTF-8 byte-order mark is dropped, UTF-16 with a
// byte-order mark is converted (a final odd byte ignored), anything else is
// read as UTF-8; ill-formed input becomes U+FFFD. The encoding named in an
// XML declaration is not consulted. Line ends are normalised (CR LF and CR
// become LF).
std::string decode_source(std::string_view bytes);

// Decodes into `storage` only when the text differs from the input (byte-order
// mark, UTF-16, ill-formed UTF-8, carriage returns); otherwise returns a view
// of the input itself. `known_valid` skips the UTF-8 check when the caller
// has already made it.
std::string_view decode_view(std::string_view bytes, std::string& storage, bool normalise_line_ends = true,
                             bool known_valid = false);

// Line-end normalisation done late, on the strings that need it, so that a
// document whose text is the input itself need not be copied for the sake of
// a few carriage returns.
class LineEnds {
  public:
    // For text that is still as stored.
    explicit LineEnds(std::string_view text);
    // For text already normalised.
    LineEnds() = default;

    bool any() const { return any_; }
    // Whether [begin, end) of the stored text may hold a carriage return.
    bool any_in(std::size_t begin, std::size_t end) const { return any_ && begin <= last_cr_ && end > first_cr_; }
    // Offset in the normalised text of offset `raw` in the stored one.
    std::uint64_t normalised_offset(std::size_t raw) const;
    // Appends `raw` (a piece of the stored text) normalised.
    void append(std::string_view raw, std::string& out) const;

  private:
    bool any_ = false;
    std::size_t first_cr_ = 0, last_cr_ = 0;
    std::vector<std::size_t> dropped_;  // each CR followed by an LF, in order
};

// `valid_xml_chars` without vector instructions: the reference the fast path
// is tested against.
bool valid_xml_chars_portable(std::string_view text);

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

// Appends text to an element, joining it to a trailing text child.
void push_text(Element& element, std::string_view text);
void push_text(Element& element, std::string&& text);

}  // namespace tavrinel_xml
