// Keyword and custom-property lists edited position by position.
#pragma once

#include "tavrinel-text-model/properties.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrinel_text_model::properties {

// One slot of the edited list, in its new order. Keep and Replace name a position in the stored
// list, not in the new one; a stored entry that no slot names makes the list count as changed.
template <typename T>
struct PropertyEntryUpdate {
    struct Keep {
        std::size_t index;
    };
    struct Replace {
        T value;
        std::size_t index;
    };
    struct Insert {
        T value;
    };
    std::variant<Keep, Replace, Insert> entry;
};

}  // namespace tavrinel_text_model::properties

namespace tavrinel_text_model::properties::edit {

inline constexpr std::string_view INDEX_OUT_OF_RANGE = "Property list source index out of range";
inline constexpr std::string_view REPEATED_INDEX = "Repeated property list source index";

// Compares the slots with `current` without applying them. Absent updates mean no change, while an
// empty vector against a non-empty list is one.
template <typename T>
std::expected<bool, std::string> list_changed(
    const std::optional<std::vector<PropertyEntryUpdate<T>>>& updates, const std::vector<T>& current) {
    if (!updates) return false;
    bool changed = updates->size() != current.size();
    std::vector<bool> used(current.size(), false);
    // The loop runs on after a change is found, so a bad index further down is still reported.
    for (std::size_t position = 0; position < updates->size(); ++position) {
        const auto& entry = (*updates)[position].entry;
        if (std::holds_alternative<typename PropertyEntryUpdate<T>::Insert>(entry)) {
            changed = true;
            continue;
        }
        const auto* replace = std::get_if<typename PropertyEntryUpdate<T>::Replace>(&entry);
        std::size_t index = replace ? replace->index : std::get<typename PropertyEntryUpdate<T>::Keep>(entry).index;
        if (index >= current.size()) return std::unexpected(std::string(INDEX_OUT_OF_RANGE));
        if (used[index]) return std::unexpected(std::string(REPEATED_INDEX));
        used[index] = true;
        // Staying in place with an equal value is no change. For [a, b], Keep 1 then Keep 0 is
        // one, found at position 0; Replace 0 with another a is not.
        if (position != index || (replace && !(replace->value == current[index]))) changed = true;
    }
    return changed;
}

}  // namespace tavrinel_text_model::properties::edit
