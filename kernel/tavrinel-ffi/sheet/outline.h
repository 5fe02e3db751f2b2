#pragma once
// Rows and columns not shown and their outline groups, over the C interface.
// The kernel keeps the state; hiding what a collapsed group covers is the
// caller's own call.

#include <cstdint>

namespace tavrinel_ffi::sheet::outline {

inline constexpr std::uint8_t MAX_LEVEL = 7;
inline constexpr std::uint32_t FORMAT_COLUMNS = 0x8;
inline constexpr std::uint32_t FORMAT_ROWS = 0x10;

}  // namespace tavrinel_ffi::sheet::outline
