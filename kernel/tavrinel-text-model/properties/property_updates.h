// Property edits applied to the stored source as byte-span patches, so that
// everything the user did not touch stays exactly as it was stored.
#pragma once

#include "tavrinel-text-model/properties/property_error.h"

#include "tavrinel-text-model/properties/properties.h"
#include "tavrinel-text-model/properties/property_lists.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_text_model::properties {

// Absent: leave the field alone. Present and empty: remove it. Present with
// a value: set it (an empty text is a value).
template <typename T>
using Change = std::optional<std::optional<T>>;

template <typename T>
Change<T> set_to(T value) {
    return Change<T>(std::in_place, std::move(value));
}
template <typename T>
Change<T> cleared() {
    return Change<T>(std::in_place, std::nullopt);
}

struct PropertyUpdates {
    Change<std::string> title;
    Change<std::string> subject;
    Change<std::string> description;
    Change<std::string> language;
    Change<std::string> identifier;
    Change<std::string> initial_creator;
    Change<std::string> creator;
    Change<std::string> creation_date;
    Change<std::string> modification_date;
    Change<std::string> print_date;
    Change<DocumentTemplate> template_;
    std::optional<std::vector<PropertyEntryUpdate<std::string>>> keywords;
    std::optional<std::vector<PropertyEntryUpdate<CustomProperty>>> custom;
    Change<std::string> editing_cycles;
    Change<std::string> editing_duration;

    // Every change absent.
    bool empty() const;
};

inline constexpr PropertyMessage OPAQUE_UPDATE{
    PropertyError::Kind::Opaque,
    "импортированные непрозрачные свойства можно только заменить целиком / Opaque imported document properties require "
    "explicit whole-source replacement"};
inline constexpr PropertyMessage CORE_ONLY_UPDATE{PropertyError::Kind::Unsupported,
                                                  "для этого изменения нужны части app и custom DOCX, а не только core "
                                                  "/ Property update requires DOCX app/custom parts, not core XML"};
inline constexpr PropertyMessage MISSING_OFFICE_META{PropertyError::Kind::Malformed,
                                                     "нет office:meta / Missing office:meta"};
inline constexpr PropertyMessage TEMPLATE_WITHOUT_HREF{
    PropertyError::Kind::Unsupported,
    "шаблону ODF нужен явный href; пустой href не равен отсутствующему / ODF template requires an explicit href; an "
    "empty href is distinct from absence"};
inline constexpr PropertyMessage UNSUPPORTED_TEMPLATE_TYPE{
    PropertyError::Kind::Unsupported, "неподдерживаемый xlink:type шаблона ODF / Unsupported ODF template xlink:type"};

}  // namespace tavrinel_text_model::properties

namespace tavrinel_text_model::properties::edit {

// One scalar field located in the source.
struct Update {
    std::string_view ns;
    std::string_view local;
    std::optional<std::string_view> attribute;  // the value lives in this unqualified attribute
    bool shared = false;                        // other fields live on the same element
    std::optional<std::string> value;           // none clears
};

// The core part of a DOCX envelope, or the empty core document when there is
// none, updated with the ten core text fields of `updates` (the rest is the
// envelope's business). The new part bytes, or none when nothing changed.
std::expected<std::optional<std::string>, PropertyError> updated_docx_core(const std::optional<std::string_view>& core,
                                                                           const PropertyUpdates& updates);

// "<c:coreProperties xmlns:c='...'/>": the core part created for a first edit.
std::string empty_docx_core();

}  // namespace tavrinel_text_model::properties::edit
