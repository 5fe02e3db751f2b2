#include "tavrinel-unicode/utf8_check.h"

#include "tavrinel-base/cpu.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_unicode::utf8_check {

bool valid_portable(std::string_view bytes) {
    return utf::first_invalid_utf8(bytes) == bytes.size();
}

#if !(defined(__x86_64__) || defined(__i386__))
namespace detail {
bool valid_avx2(std::string_view bytes) {
    return valid_portable(bytes);
}
}  // namespace detail
#endif

bool valid(std::string_view bytes) {
    static const bool avx2 = tavrinel_base::cpu::features().avx2;
    return avx2 ? detail::valid_avx2(bytes) : valid_portable(bytes);
}

}  // namespace tavrinel_unicode::utf8_check
