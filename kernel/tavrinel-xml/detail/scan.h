// Pieces shared by the parser and the source index: decoding the stored
// bytes to UTF-8, line ends, and the byte-parallel checks (the character
// classes and references are public, in chars.h).
// Private to the XML library: other libraries use its public headers.
#pragma once

#include "tavrinel-base/byte_order.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/chars.h"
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
// The text with each character XML 1.0 forbids replaced by U+FFFD.
std::string replace_forbidden(std::string_view text);

// Appends text to an element, joining it to a trailing text child.
void push_text(Element& element, std::string_view text);
void push_text(Element& element, std::string&& text);

}  // namespace tavrinel_xml
