#pragma once
// Trimming of Unicode White_Space around value texts (identifiers, measurements).

#include <string_view>

namespace tavrinel_core::trim {

std::string_view trim_white_space(std::string_view text);

}  // namespace tavrinel_core::trim
