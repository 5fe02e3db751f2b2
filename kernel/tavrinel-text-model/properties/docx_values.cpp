#include "tavrinel-text-model/properties/docx_values.h"

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-text-model/properties/docx_variants.h"
#include "tavrinel-text-model/properties/property_namespaces.h"
#include "tavrinel-text-model/properties/property_patch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>

namespace tavrinel_text_model::properties::docx_parts {

namespace {

using tavrinel_xml::source::SourceDocument;

struct Name {
    std::string_view ns;
    std::string_view local;
};

// The core elements read as single values: a second copy would make the value
// depend on which one a reader happens to take.
constexpr std::array<Name, 11> UNIQUE_CORE = {{
    {DC_NAMESPACE, "title"},
    {DC_NAMESPACE, "subject"},
    {DC_NAMESPACE, "description"},
    {DC_NAMESPACE, "language"},
    {DC_NAMESPACE, "identifier"},
    {DC_NAMESPACE, "creator"},
    {CORE_NAMESPACE, "lastModifiedBy"},
    {DC_TERMS_NAMESPACE, "created"},
    {DC_TERMS_NAMESPACE, "modified"},
    {CORE_NAMESPACE, "lastPrinted"},
    {CORE_NAMESPACE, "keywords"},
}};

std::string expanded_name(std::string_view ns, std::string_view local) {
    return "{" + std::string(ns) + "}" + std::string(local);
}

std::optional<std::string> attribute(const SourceDocument& doc, const tavrinel_xml::source::SourceElement& e,
                                     std::string_view name) {
    for (const auto& a : e.attributes)
        if (a.expanded == name) return doc.value(a);
    return std::nullopt;
}

std::expected<void, PropertyError> unique_core_elements(const SourceDocument& doc) {
    std::set<std::string, std::less<>> seen;
    for (auto child : doc.elements[0].children) {
        const auto& name = doc.elements[child].expanded;
        for (const auto& wanted : UNIQUE_CORE) {
            if (name != expanded_name(wanted.ns, wanted.local)) continue;
            if (!seen.insert(name).second)
                return fail(PropertyError::Kind::Malformed,
                            "свойство документа задано дважды: " + std::string(wanted.local) +
                                " / Ambiguous document property: " + std::string(wanted.local));
        }
    }
    return {};
}

std::expected<void, PropertyError> read_core(const DocxPropertyPart& part, const SourceDocument& doc,
                                             PropertyValues& v) {
    if (auto unique = unique_core_elements(doc); !unique) return unique;
    TAVRINEL_LET(core, DocumentProperties::from_xml(PropertySource::Docx, as_text(part.bytes)));
    const PropertyValues& c = *core.values;
    v.title = c.title;
    v.subject = c.subject;
    v.description = c.description;
    v.language = c.language;
    v.identifier = c.identifier;
    v.initial_creator = c.initial_creator;
    v.creator = c.creator;
    v.creation_date = c.creation_date;
    v.modification_date = c.modification_date;
    v.print_date = c.print_date;
    auto keywords = scalar(doc, CORE_NAMESPACE, "keywords");
    if (!keywords) return std::unexpected(keywords.error());
    if (*keywords) v.keywords = {std::move(**keywords)};
    return {};
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Minutes as a signed 32-bit decimal, the schema's xsd:int.
std::expected<std::string, PropertyError> total_time_duration(std::string_view text) {
    text = trimmed(text);
    bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return fail(INVALID_TOTAL_TIME);
    const std::uint64_t limit = negative ? 2'147'483'648u : 2'147'483'647u;
    std::uint64_t minutes = 0;
    for (char c : text) {
        minutes = minutes * 10 + static_cast<std::uint64_t>(c - '0');
        if (minutes > limit) return fail(INVALID_TOTAL_TIME);
    }
    if (negative && minutes != 0) return fail(NEGATIVE_TOTAL_TIME);
    return "PT" + std::to_string(minutes) + "M";
}

std::expected<void, PropertyError> read_app(const SourceDocument& doc, PropertyValues& v) {
    TAVRINEL_LET(name, scalar(doc, APP_NAMESPACE, "Template"));
    if (name) v.template_ = DocumentTemplate{std::nullopt, std::move(*name)};
    TAVRINEL_LET(total, scalar(doc, APP_NAMESPACE, "TotalTime"));
    if (total) {
        TAVRINEL_LET(duration, total_time_duration(*total));
        v.editing_duration = std::move(duration);
    }
    return {};
}

// The rows of a custom part; with `decoded` false only their pids are
// checked and no row is made.
std::expected<std::vector<CustomRow>, PropertyError> rows_of(const SourceDocument& part, bool decoded) {
    auto property = expanded_name(CUSTOM_NAMESPACE, "property");
    auto variant_prefix = "{" + std::string(VARIANT_NAMESPACE) + "}";
    std::set<std::uint32_t> pids;
    std::vector<CustomRow> rows;
    for (auto index : part.elements[0].children) {
        const auto& e = part.elements[index];
        if (e.expanded != property) continue;
        auto pid_text = attribute(part, e, "pid");
        auto pid = pid_text ? pid_value(*pid_text) : std::nullopt;
        if (!pid || *pid < 2) return fail(INVALID_PID);
        if (!pids.insert(*pid).second) return fail(DUPLICATE_PID);
        if (!decoded) continue;
        auto name = attribute(part, e, "name");
        if (e.children.size() != 1 || !name) continue;
        const auto& v = part.elements[e.children.front()];
        if (!v.expanded.starts_with(variant_prefix)) continue;
        auto local = std::string_view(v.expanded).substr(variant_prefix.size());
        auto type = type_word(local);
        if (!type) continue;
        rows.push_back({std::string(local), *name, part.text_value(e.children.front()).value_or(""), std::string(*type),
                        index, e.children.front()});
    }
    return rows;
}

std::expected<void, PropertyError> read_custom(const SourceDocument& doc, PropertyValues& v) {
    TAVRINEL_LET(rows, custom_rows(doc));
    for (auto& row : rows) v.custom.push_back({std::move(row.name), std::move(row.value_type), std::move(row.value)});
    return {};
}

// The reading of `values`; with `decoded` false the custom parts are only
// checked. The parts' indexes go to `keep` when they read.
std::expected<PropertyValues, PropertyError> read_values(const std::vector<DocxPropertyPart>& parts, bool decoded,
                                                         std::vector<SourceDocument>* keep = nullptr) {
    PropertyValues out;
    std::set<std::string, std::less<>> paths;
    std::array<bool, 3> roles{};
    std::vector<SourceDocument> indexed;
    indexed.reserve(parts.size());
    for (const auto& part : parts) {
        auto role = static_cast<std::size_t>(DocxPropertyRole::Value(part.role));
        if (!valid_path(part.path) || !paths.insert(tavrinel_base::ascii::to_lower(part.path)).second || roles[role])
            return fail(INVALID_PARTS);
        roles[role] = true;
        if (part.bytes.size() > MAX_PART_BYTES) return fail(PART_TOO_LARGE);
        auto doc = SourceDocument::parse(as_text(part.bytes));
        if (!doc) return fail(PropertyError::Kind::Xml, doc.error().display());
        if (doc->elements[0].expanded != part.role.root())
            return fail(PropertyError::Kind::Malformed, "неверное пространство имён или корень части свойств " +
                                                            std::string(part.role.word()) + " / Wrong " +
                                                            std::string(part.role.word()) + " property namespace/root");
        if (part.role == DocxPropertyRole::Core) TAVRINEL_TRY(read_core(part, *doc, out));
        indexed.push_back(std::move(*doc));
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::expected<void, PropertyError> read;
        if (parts[i].role == DocxPropertyRole::App) read = read_app(indexed[i], out);
        if (parts[i].role == DocxPropertyRole::Custom) {
            if (decoded)
                read = read_custom(indexed[i], out);
            else if (auto checked = rows_of(indexed[i], false); !checked)
                read = std::unexpected(checked.error());
        }
        if (!read) return std::unexpected(read.error());
    }
    if (keep) *keep = std::move(indexed);
    return out;
}

}  // namespace

std::optional<std::uint32_t> pid_value(std::string_view text) {
    return tavrinel_base::ascii::parse_unsigned<std::uint32_t>(text);
}

std::expected<std::optional<std::string>, PropertyError> scalar(const SourceDocument& part, std::string_view ns,
                                                                std::string_view local) {
    TAVRINEL_LET(found, edit::unique(part, 0, ns, local));
    if (!found) return std::optional<std::string>{};
    if (!part.elements[*found].children.empty())
        return fail(PropertyError::Kind::Opaque, "значение с вложенной разметкой: " + std::string(local) +
                                                     " / Opaque scalar: " + std::string(local));
    return part.text_value(*found);
}

std::expected<std::vector<CustomRow>, PropertyError> custom_rows(const SourceDocument& part) {
    return rows_of(part, true);
}

std::expected<PropertyValues, PropertyError> values(const std::vector<DocxPropertyPart>& parts) {
    return read_values(parts, true);
}

std::expected<void, PropertyError> check_values(const std::vector<DocxPropertyPart>& parts,
                                                std::vector<SourceDocument>* indexes) {
    TAVRINEL_TRY(read_values(parts, false, indexes));
    return {};
}

}  // namespace tavrinel_text_model::properties::docx_parts
