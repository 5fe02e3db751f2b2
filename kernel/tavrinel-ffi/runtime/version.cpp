#include "tavrinel-ffi/runtime/version.h"

#include <optional>

#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_ffi::version {

namespace {

std::optional<std::uint32_t> piece(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::uint32_t number(std::string_view text) {
    std::uint32_t parts[3] = {0, 0, 0};
    for (std::uint32_t& part : parts) {
        std::size_t dot = text.find('.');
        part = piece(text.substr(0, dot)).value_or(0);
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
