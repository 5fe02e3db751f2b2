/*
 * Checks UTF-8 text, and lines for possible control characters, choosing between a portable path
 * and an AVX2 path by what the processor offers. On other architectures the AVX2 names forward to
 * the portable code, so callers link everywhere.
 */
#include "tavrinel-unicode/utf8_check.h"

#include "tavrinel-base/cpu.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_unicode::utf8_check {

bool valid_portable(std::string_view bytes) {
    return utf::first_invalid_utf8(bytes) == bytes.size();
}

LinesCheck check_lines_portable(std::string_view bytes) {
    unsigned char any = 0;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // C2 leads U+0080 to U+00BF, so a hit means only that a control is possible.
        any |= static_cast<unsigned char>((c < 0x20) & (c != '\n')) | static_cast<unsigned char>(c == 0x7F) |
               static_cast<unsigned char>(c == 0xC2);
    }
    return {valid_portable(bytes), any != 0};
}

#if !(defined(__x86_64__) || defined(__i386__))
namespace detail {
bool valid_avx2(std::string_view bytes) {
    return valid_portable(bytes);
}
LinesCheck check_lines_avx2(std::string_view bytes) {
    return check_lines_portable(bytes);
}
}  // namespace detail
#endif

bool valid(std::string_view bytes) {
    // Initialised on the first call and kept for later ones.
    static const bool avx2 = tavrinel_base::cpu::features().avx2;
    return avx2 ? detail::valid_avx2(bytes) : valid_portable(bytes);
}

LinesCheck check_lines(std::string_view bytes) {
    static const bool avx2 = tavrinel_base::cpu::features().avx2;
    return avx2 ? detail::check_lines_avx2(bytes) : check_lines_portable(bytes);
}

}  // namespace tavrinel_unicode::utf8_check
