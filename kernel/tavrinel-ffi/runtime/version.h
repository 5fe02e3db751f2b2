#pragma once
// The version of the kernel interface.

#include <cstdint>
#include <string_view>

namespace tavrinel_ffi::version {

inline constexpr std::int32_t ABI_VERSION = 1;

// (major << 16) | (minor << 8) | patch of a dotted text; a missing or
// malformed piece counts as 0, and pieces are not masked to 8 bits.
std::uint32_t number(std::string_view text);

}  // namespace tavrinel_ffi::version
