#pragma once
// What the about block reads out of the notices text: the components the
// installer carries, with their licences.

#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_hub::about {

struct Component {
    std::string name;
    // Empty when no licence line follows the bullet.
    std::string licence;
    bool operator==(const Component&) const = default;
};

// The bullets of the first numbered section, in order; none without one.
std::vector<Component> product_components(std::string_view text);

// The text's lines: split at line feeds, a carriage return before one
// dropped, no line after the last line feed.
std::vector<std::string_view> split_lines(std::string_view text);

// The notices text built into the program.
std::string_view notices_text();

}  // namespace tavrinel_hub::about
