// Edits applied to stored DOCX property parts element by element: what the
// user did not touch stays byte for byte as the package had it.
#pragma once

#include "tavrinel-text-model/properties/property_error.h"

#include "tavrinel-text-model/properties/docx_envelope.h"
#include "tavrinel-text-model/properties/properties.h"
#include "tavrinel-text-model/properties/property_lists.h"
#include "tavrinel-text-model/properties/property_updates.h"
#include "tavrinel-xml/source.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_text_model::properties::docx_parts {

inline constexpr PropertyMessage NOT_EDITING_CYCLES{
    PropertyError::Kind::Unsupported,
    "номер редакции в основных свойствах DOCX не равен числу циклов правки / DOCX core revision is not editing cycles"};
inline constexpr PropertyMessage ONE_KEYWORD{
    PropertyError::Kind::Unsupported,
    "ключевые слова в основных свойствах DOCX хранятся одной строкой / DOCX core keywords is one literal string"};
inline constexpr PropertyMessage TEMPLATE_IS_NAME{
    PropertyError::Kind::Unsupported,
    "шаблон в свойствах приложения DOCX задаётся именем, а не адресом / DOCX app Template is a name, not a URL"};
inline constexpr PropertyMessage TEMPLATE_NEEDS_NAME{
    PropertyError::Kind::Unsupported,
    "шаблону в свойствах приложения DOCX нужно явное имя / DOCX app Template requires an explicit name"};
inline constexpr PropertyMessage WHOLE_MINUTES{PropertyError::Kind::Unsupported,
                                               "время правки в DOCX должно быть целым числом минут в пределах xsd:int "
                                               "/ DOCX editing duration requires exact whole minutes within xsd:int"};
inline constexpr PropertyMessage PATH_COLLIDES{PropertyError::Kind::Unsupported,
                                               "путь новой части свойств уже занят / New property part path collides"};
inline constexpr PropertyMessage OPAQUE_VARIANT{
    PropertyError::Kind::Opaque,
    "смена типа значения удалила бы непрозрачный XML / Changing variant would discard opaque custom XML"};
inline constexpr PropertyMessage NO_FREE_PID{
    PropertyError::Kind::Unsupported, "нет свободного PID для пользовательского свойства / No custom PID available"};
inline constexpr PropertyMessage ROLE_DISAPPEARED{
    PropertyError::Kind::Internal, "часть свойств исчезла из конверта / Property envelope role disappeared"};

inline constexpr std::string_view CUSTOM_FMTID = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

// TotalTime is an xsd:int of minutes.
inline constexpr std::uint64_t MAX_MINUTES = 2'147'483'647;

// Where a part goes, and what it holds, when an edit needs one the package lacks.
struct RoleDefaults {
    std::string_view path;
    std::string initial;
};
const RoleDefaults& defaults(DocxPropertyRole role);

using EditStep = std::function<std::expected<Bytes, PropertyError>(const Bytes&)>;

std::expected<void, PropertyError> update_part(std::vector<DocxPropertyPart>& parts, DocxPropertyRole role,
                                               std::string_view default_path, std::string_view initial,
                                               const EditStep& step);

std::expected<Bytes, PropertyError> set_scalar(const Bytes& part, std::string_view ns, std::string_view local,
                                               const std::optional<std::string>& value);

// "PT1H30M" gives "90"; only days, hours, minutes and seconds adding up to
// whole minutes are accepted.
std::expected<std::string, PropertyError> minutes(std::string_view duration);

template <typename T>
std::vector<T> list_values(const std::vector<PropertyEntryUpdate<T>>& updates, const std::vector<T>& current) {
    std::vector<T> out;
    out.reserve(updates.size());
    for (const auto& update : updates) {
        if (const auto* keep = std::get_if<typename PropertyEntryUpdate<T>::Keep>(&update.entry))
            out.push_back(current[keep->index]);
        else if (const auto* replace = std::get_if<typename PropertyEntryUpdate<T>::Replace>(&update.entry))
            out.push_back(replace->value);
        else
            out.push_back(std::get<typename PropertyEntryUpdate<T>::Insert>(update.entry).value);
    }
    return out;
}

// The PIDs taken in a custom part: every child of the root with a pid that
// reads as an unsigned 32-bit number, readable property or not.
std::set<std::uint32_t> custom_edit(const tavrinel_xml::source::SourceDocument& part);

// The custom part rewritten slot by slot: the element of readable row i
// becomes entry i; elements that are not readable rows stay where they are.
std::expected<Bytes, PropertyError> edit_custom_part(const Bytes& part,
                                                     const std::vector<PropertyEntryUpdate<CustomProperty>>& updates);

// An update of properties read from DOCX parts, applied to the parts it
// touches; the result holds the patched envelope and the values read back.
std::expected<DocumentProperties, PropertyError> apply(const DocumentProperties& current,
                                                       const PropertyUpdates& updates);

// The envelope with the changed parts' Base64 replaced and new parts appended;
// unchanged parts are not re-encoded.
std::expected<std::string, PropertyError> patch_envelope(std::string_view envelope,
                                                         const std::vector<DocxPropertyPart>& decoded,
                                                         const std::vector<DocxPropertyPart>& working);

}  // namespace tavrinel_text_model::properties::docx_parts
