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

namespace detail {
bool valid_avx2(std::string_view bytes);  // only where the processor has AVX2
}  // namespace detail

}  // namespace tavrinel_unicode::utf8_check
