// A hash for maps keyed by strings that are looked up by a view, without
// making a string for each look-up.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace tavrinel_base {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

}  // namespace tavrinel_base
