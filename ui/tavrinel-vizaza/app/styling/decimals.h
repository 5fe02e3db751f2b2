#pragma once
// One decimal more or fewer in a number-format code, as a rewrite of the
// code's text.
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrinel_vizaza::app::decimals {

// A code longer than this is returned unchanged: the workbook keeps at most
// 255 characters of a code, and a file can hand any length.
inline constexpr std::size_t MAX_CODE_BYTES = 4096;

// `shown` is the count of decimals the active cell shows, used by the
// General code only.
std::string step_decimals(std::string_view code, bool add, std::uint32_t shown);

// The digits after the last "," of a shown text, up to the first other
// character.
std::uint32_t shown_decimals(std::string_view text);

}  // namespace tavrinel_vizaza::app::decimals
