// Keyword and custom-property lists edited position by position.
#pragma once

#include "tavrinel-text-model/properties/property_error.h"

#include "tavrinel-text-model/properties/properties.h"
#include "tavrinel-text-model/properties/property_patch.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrinel_text_model::properties {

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

inline constexpr PropertyMessage INDEX_OUT_OF_RANGE{
    PropertyError::Kind::InvalidRequest,
    "индекс исходного элемента списка свойств вне диапазона / Property list source index out of range"};
inline constexpr PropertyMessage REPEATED_INDEX{
    PropertyError::Kind::InvalidRequest,
    "индекс исходного элемента списка свойств повторяется / Repeated property list source index"};

template <typename T>
std::expected<bool, PropertyError> list_changed(const std::optional<std::vector<PropertyEntryUpdate<T>>>& updates,
                                                const std::vector<T>& current) {
    if (!updates) return false;
    bool changed = updates->size() != current.size();
    std::vector<bool> used(current.size(), false);
    for (std::size_t position = 0; position < updates->size(); ++position) {
        const auto& entry = (*updates)[position].entry;
        if (std::holds_alternative<typename PropertyEntryUpdate<T>::Insert>(entry)) {
            changed = true;
            continue;
        }
        const auto* replace = std::get_if<typename PropertyEntryUpdate<T>::Replace>(&entry);
        std::size_t index = replace ? replace->index : std::get<typename PropertyEntryUpdate<T>::Keep>(entry).index;
        if (index >= current.size()) return fail(INDEX_OUT_OF_RANGE);
        if (used[index]) return fail(REPEATED_INDEX);
        used[index] = true;
        if (position != index || (replace && !(replace->value == current[index]))) changed = true;
    }
    return changed;
}

inline constexpr PropertyMessage PROJECTION_MISMATCH{
    PropertyError::Kind::InvalidRequest,
    "список свойств не совпадает с исходным / Property list source/projection mismatch"};
inline constexpr PropertyMessage UNSUPPORTED_CUSTOM_TYPE{
    PropertyError::Kind::Unsupported,
    "тип пользовательского свойства не поддерживается этим форматом / Unsupported custom property type for source "
    "format"};

// A stored item that a new value is written over.
template <typename T>
struct ExistingItem {
    std::size_t element;
    const T* current;  // none when there is nothing to compare with
};

// The markup of one list item: an existing item patched in place (unchanged
// parts byte for byte), or a new item named in the scope of `parent`.
template <typename T>
struct Entry;

template <>
struct Entry<std::string> {
    static std::expected<std::string, PropertyError> xml(const std::string& value, const SourceDocument& doc,
                                                         std::size_t parent,
                                                         const std::optional<ExistingItem<std::string>>& existing,
                                                         bool native, const Prefixes& reserved);
};

template <>
struct Entry<CustomProperty> {
    static std::expected<std::string, PropertyError> xml(const CustomProperty& value, const SourceDocument& doc,
                                                         std::size_t parent,
                                                         const std::optional<ExistingItem<CustomProperty>>& existing,
                                                         bool native, const Prefixes& reserved);
};

// Rewrites a changed list slot by slot: position j of the stored items takes
// the text of whichever entry the new list puts at j. `wrapper` is "keywords"
// or "custom"; ODF items live directly in `container` (office:meta), native
// ones in that wrapper under the root. Items for ODF beyond the stored ones,
// and a new native wrapper, go to `new_markup` for the caller to append.
template <typename T>
std::expected<void, PropertyError> list(const SourceDocument& doc, std::size_t container, bool native,
                                        std::string_view wrapper, const std::vector<PropertyEntryUpdate<T>>& updates,
                                        const std::vector<T>& current, const Prefixes& reserved, Replacements& out,
                                        std::string& new_markup);

extern template std::expected<void, PropertyError> list<std::string>(
    const SourceDocument&, std::size_t, bool, std::string_view, const std::vector<PropertyEntryUpdate<std::string>>&,
    const std::vector<std::string>&, const Prefixes&, Replacements&, std::string&);
extern template std::expected<void, PropertyError> list<CustomProperty>(
    const SourceDocument&, std::size_t, bool, std::string_view, const std::vector<PropertyEntryUpdate<CustomProperty>>&,
    const std::vector<CustomProperty>&, const Prefixes&, Replacements&, std::string&);

}  // namespace tavrinel_text_model::properties::edit
