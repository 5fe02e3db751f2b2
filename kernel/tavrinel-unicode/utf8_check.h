// Whether bytes are well-formed UTF-8: what `utf::valid_utf8` runs on long
// texts. A vector path (AVX2) checks 32 bytes a step and is chosen once at
// start-up; the portable check is always there and is what the vector path
// is tested against.
#pragma once

#include <string_view>

namespace tavrinel_unicode::utf8_check {

// No overlong forms, surrogates, values past U+10FFFF or cut sequences.
bool valid(std::string_view bytes);
bool valid_portable(std::string_view bytes);

// The check of a text of lines in the same pass, with whether some byte
// could begin a control character other than the line feed: a C0 byte but
// LF, DEL, or 0xC2 (the lead byte of every C1 character). A text without
// one needs no scan for control characters of its own.
struct LinesCheck {
    bool valid = false;
    bool may_hold_control = false;
    bool operator==(const LinesCheck&) const = default;
};
LinesCheck check_lines(std::string_view bytes);
LinesCheck check_lines_portable(std::string_view bytes);

namespace detail {
bool valid_avx2(std::string_view bytes);  // only where the processor has AVX2
LinesCheck check_lines_avx2(std::string_view bytes);
}  // namespace detail

}  // namespace tavrinel_unicode::utf8_check
