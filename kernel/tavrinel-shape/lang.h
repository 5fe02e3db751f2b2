#pragma once
// OpenType script and language system tags for a run's ISO 15924 script
// and its BCP 47 language.
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrinel-shape/tag.h"

namespace tavrinel_shape::lang {

// At most three tags, to be tried in order.
struct Tags {
    Tag tags[3] = {};
    std::uint8_t count = 0;

    void push(Tag t) {
        if (count < 3) tags[count++] = t;
    }
    const Tag* begin() const { return tags; }
    const Tag* end() const { return tags + count; }
};

Tags script_tags(std::optional<Tag> script);
Tags language_tags(std::optional<std::string_view> language);

}  // namespace tavrinel_shape::lang
