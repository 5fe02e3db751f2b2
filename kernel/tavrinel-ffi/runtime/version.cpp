#include "tavrinel-ffi/runtime/version.h"

#include "tavrinel-base/ascii.h"
#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_ffi::version {

std::uint32_t number(std::string_view text) {
    std::uint32_t parts[3] = {0, 0, 0};
    for (std::uint32_t& part : parts) {
        std::size_t dot = text.find('.');
        part = tavrinel_base::ascii::parse_unsigned<std::uint32_t>(text.substr(0, dot)).value_or(0);
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return (parts[0] << 16) | (parts[1] << 8) | parts[2];
}

}  // namespace tavrinel_ffi::version

extern "C" const char* tavrinel_version(void) noexcept {
    return tavrinel_ffi::version::VERSION;
}

extern "C" uint32_t tavrinel_version_number(void) noexcept {
    return tavrinel_ffi::version::number(tavrinel_ffi::version::VERSION);
}

extern "C" int32_t tavrinel_abi_version(void) noexcept {
    return tavrinel_ffi::version::ABI_VERSION;
}
