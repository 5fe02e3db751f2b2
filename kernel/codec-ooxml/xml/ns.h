// The canonical namespace prefixes of every OOXML tree in the system: each
// Transitional namespace and its Strict counterpart share one prefix, so
// readers compare fixed names such as "w:p" whatever the file declares.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace codec_ooxml::ns {

struct Binding {
    std::string_view uri;
    std::string_view prefix;
};

// The table in search order; Transitional rows come before their Strict ones.
std::span<const Binding> table();

// The prefix of the first row with exactly this URI.
std::optional<std::string_view> canonical_prefix(std::string_view uri);
// The URI of the first row with this prefix (the Transitional one).
std::optional<std::string_view> uri_of(std::string_view prefix);

}  // namespace codec_ooxml::ns
