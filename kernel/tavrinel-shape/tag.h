#pragma once
// OpenType and ISO 15924 tags as the 32-bit value of their four bytes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrinel-font/read.h"

namespace tavrinel_shape {

using Tag = std::uint32_t;

constexpr Tag tag(std::string_view four) {
    return tavrinel_font::read::tag(four);
}

inline Tag tag(const std::array<char, 4>& four) {
    return tag(std::string_view(four.data(), 4));
}

inline std::string tag_text(Tag t) {
    return {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
}

}  // namespace tavrinel_shape
