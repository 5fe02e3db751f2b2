/*
 * Hands C callers the release as text, as one comparable number worked out from that text, and the
 * interface's own version, which is a separate constant.
 */
#include "tavrinel-ffi/runtime/version.h"

#include <string>

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/release.h"
#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_ffi::version {

std::uint32_t number(std::string_view text) {
    std::uint32_t parts[3] = {0, 0, 0};
    // Reading stops at the last dot or after three pieces, so pieces never reached keep their 0
    // and a fourth is ignored.
    for (std::uint32_t& part : parts) {
        std::size_t dot = text.find('.');
        part = tavrinel_base::ascii::parse_unsigned<std::uint32_t>(text.substr(0, dot)).value_or(0);
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    // "2.5" gives 2 * 65536 + 5 * 256 + 0 = 132352.
    return (parts[0] << 16) | (parts[1] << 8) | parts[2];
}

}  // namespace tavrinel_ffi::version

extern "C" const char* tavrinel_version(void) noexcept {
    // The suite's release, read once: the text lives as long as the program.
    static const std::string text = tavrinel_base::release::version();
    return text.c_str();
}

extern "C" uint32_t tavrinel_version_number(void) noexcept {
    return tavrinel_ffi::version::number(tavrinel_version());
}

extern "C" int32_t tavrinel_abi_version(void) noexcept {
    return tavrinel_ffi::version::ABI_VERSION;
}
