#pragma once
// The application core's small text functions.

#include <string>
#include <string_view>

namespace tavrinel_vizaza::app {

// Upper case letters go lower, everything else upper, with the full
// mappings (ß becomes SS). The keys of case-sensitive sorting.
std::string swap_case(std::string_view text);

}  // namespace tavrinel_vizaza::app
