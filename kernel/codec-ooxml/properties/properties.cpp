/*
 * Reads the property parts and the carrier out of a package, ties them to a document, and supplies
 * the content types, relationships and hashes that a save needs. `Import::read` validates the
 * relationships and collects bytes without building any properties. `install` then puts the parts
 * among the document's raw parts, and `attach` builds the properties from the bytes it finds
 * there, so the calls belong in that order. The carried source wins over the parts only when
 * `binding` of the current parts equals the hash stored at the save. Failures come back as
 * strings, and the first one ends the call.
 */
#include "codec-ooxml/properties/properties.h"

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-text-model/properties/docx_values.h"
#include "tavrinel-text-model/properties/properties.h"
#include "tavrinel-xml/parser.h"

#include <algorithm>
#include <array>
#include <limits>

namespace codec_ooxml::properties {

namespace tp = tavrinel_text_model::properties;
using tavrinel_text_model::Document;
using tp::docx_parts::DocxPropertyRole;

namespace {

constexpr std::string_view RELS_NS = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view TYPES_NS = "http://schemas.openxmlformats.org/package/2006/content-types";

// Gives the "{namespace}local" form that element names are compared in here. The extra two in
// `reserve` are the braces.
std::string qualified(std::string_view ns, std::string_view local) {
    std::string out;
    out.reserve(ns.size() + local.size() + 2);
    out += '{';
    out += ns;
    out += '}';
    out += local;
    return out;
}

// Holds views, so the table below can be constexpr; a string is built only when an error is
// reported. The Russian text comes first, then " / " and the English.
struct Message {
    std::string_view ru, en;
    std::string text() const { return std::string(ru) + " / " + std::string(en); }
    operator std::string() const { return text(); }
};

constexpr Message MISSING_PACKAGE_ID{"нет Id у связи пакета", "Missing package relationship Id"};
constexpr Message DUPLICATE_PACKAGE_ID{"повтор Id связи пакета", "Duplicate package relationship Id"};
constexpr Message WRONG_RELATIONSHIP_NAMESPACE{"неверное пространство имён связи свойств",
                                               "Wrong property relationship namespace"};
constexpr Message MISSING_PROPERTY_ID{"нет Id у связи свойств", "Missing property relationship Id"};
constexpr Message DUPLICATE_PROPERTY_ID{"повтор Id связи свойств", "Duplicate property relationship Id"};
constexpr Message EXTERNAL_TARGET{"внешняя связь свойств не указывает на часть пакета",
                                  "External property relationship is not a package source"};
constexpr Message MISSING_TARGET{"нет цели у связи свойств", "Missing property relationship target"};
constexpr Message INVALID_TARGET{"недопустимая цель связи свойств", "Invalid internal property target"};
constexpr Message ESCAPING_TARGET{"цель свойств выходит за пределы пакета", "Property target escapes package"};
constexpr Message MISSING_PART_TARGET{"пустая цель части свойств", "Missing property part target"};
constexpr Message DUPLICATE_PART_TARGET{"повтор цели части свойств", "Duplicate property part target"};
constexpr Message AGGREGATE_EXCEEDED{"метаданные превышают общий предел", "Metadata exceeds aggregate source limit"};
constexpr Message DANGLING{"связь свойств указывает на отсутствующую часть", "Dangling property relationship"};
constexpr Message LENGTH_OVERFLOW{"переполнение длины метаданных", "Metadata length overflow"};
constexpr Message NO_CONTENT_TYPES{"для метаданных нужен [Content_Types].xml",
                                   "Metadata requires package content types"};
constexpr Message WRONG_TYPES_NAMESPACE{"неверное пространство имён типов содержимого",
                                        "Wrong content-types namespace"};
constexpr Message MISSING_CONTENT_TYPE{"нет типа содержимого метаданных", "Missing metadata content type"};
constexpr Message AMBIGUOUS_CONTENT_TYPE{"неоднозначный тип содержимого метаданных", "Ambiguous metadata content type"};
constexpr Message NO_SINGLE_DEFAULT{"тип содержимого метаданных отсутствует или неоднозначен",
                                    "Missing or ambiguous metadata content type"};
constexpr Message DUPLICATE_CARRIER{"повтор носителя исходных свойств документа",
                                    "Duplicate document property origin carrier"};
constexpr Message WRONG_CARRIER_TYPE{"неверный тип содержимого исходных свойств", "Wrong property origin content type"};
constexpr Message UNSUPPORTED_ORIGIN{"неподдерживаемый источник свойств DOCX", "Unsupported DOCX property origin"};
constexpr Message UNKNOWN_FORMAT{"неизвестный формат исходных свойств", "Unknown property origin format"};
constexpr Message OPAQUE_PAYLOAD{"непрозрачное содержимое исходных свойств", "Opaque property origin payload"};
constexpr Message INVALID_BASE64{"неверный base64 исходных свойств", "Invalid property origin base64"};
constexpr Message CHECKSUM_MISMATCH{"контрольная сумма исходных свойств не совпала",
                                    "Property origin checksum mismatch"};

std::string wrong_content_type(std::string_view role) {
    return "неверный тип содержимого для " + std::string(role) + " / Wrong content type for " + std::string(role);
}

// Views the bytes as text without copying them. The error keeps the parser's byte position, so a
// broken part can be located.
std::expected<tavrinel_xml::Element, std::string> parse(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto root = tavrinel_xml::parse_complete(text);
    if (!root)
        return std::unexpected("XML: " + std::string(root.error().message) + " (байт / byte " +
                               std::to_string(root.error().at) + ")");
    return std::move(*root);
}

struct Role {
    std::string_view relationship, content_type;
};
// Indexed by role; the carrier is the fourth.
constexpr std::array<Role, 4> ROLES = {{
    {tp::docx_parts::CORE_RELATIONSHIP, CORE_CONTENT_TYPE},
    {tp::docx_parts::APP_RELATIONSHIP, APP_CONTENT_TYPE},
    {tp::docx_parts::CUSTOM_RELATIONSHIP, CUSTOM_CONTENT_TYPE},
    {CARRIER_RELATIONSHIP, CARRIER_CONTENT_TYPE},
}};
// Has to match the carrier's place in `ROLES`. The entries before it are indexed by the value of
// `DocxPropertyRole`, so reordering the table breaks the casts and lookups below.
constexpr size_t CARRIER = 3;

// Nullopt means the relationship has nothing to do with properties. The match on the type is
// exact, including case.
std::optional<size_t> role_of(std::optional<std::string_view> type) {
    if (!type) return std::nullopt;
    for (size_t i = 0; i < ROLES.size(); ++i)
        if (*type == ROLES[i].relationship) return i;
    return std::nullopt;
}

// Refuses control characters and the characters that would give a target URI meaning beyond a
// plain path. With '%' excluded, no escape ever needs decoding: "docProps/core%2Exml" is refused,
// not read as "core.xml". An empty target passes here and fails in `joined_target`.
bool valid_target_text(std::string_view target) {
    for (size_t i = 0; i < target.size(); ++i) {
        const auto c = static_cast<unsigned char>(target[i]);
        if (c < 0x20 || c == 0x7F) return false;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < target.size()) {
            const auto next = static_cast<unsigned char>(target[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return false;
        }
        if (c == '#' || c == '%' || c == ':' || c == '?' || c == '\\') return false;
    }
    return true;
}

// Resolves a target against the package root, so a leading slash makes no difference.
// "/docProps/./x/../core.xml" keeps "docProps", drops ".", adds and removes "x", and ends as
// "docProps/core.xml".
std::expected<std::string, std::string> joined_target(std::string_view target) {
    std::vector<std::string_view> segments;
    size_t start = 0;
    // The `<=` lets an empty target or a trailing slash yield one last empty segment. When no
    // slash is left, `start` becomes the size plus one, which ends the loop.
    while (start <= target.size()) {
        size_t end = target.find('/', start);
        if (end == std::string_view::npos) end = target.size();
        const auto segment = target.substr(start, end - start);
        if (segment == "..") {
            // Climbing above the root is an error and is not clamped to it: in "a/../../b" the
            // second ".." finds no segment to remove.
            if (segments.empty()) return std::unexpected(ESCAPING_TARGET.text());
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& s : segments) {
        if (!out.empty()) out += '/';
        out += s;
    }
    // Reached by targets such as "/" or "a/..", which name no part at all.
    if (out.empty()) return std::unexpected(MISSING_PART_TARGET.text());
    return out;
}

}  // namespace

std::string_view role_content_type(DocxPropertyRole role) {
    return ROLES[role].content_type;
}

std::string_view role_relationship(DocxPropertyRole role) {
    return ROLES[role].relationship;
}

// Gives 64 lowercase digits, high half of each byte first, so 0xA7 becomes "a7". Stored hashes are
// compared as text, so the letter case matters.
std::string hash(std::span<const uint8_t> bytes) {
    static constexpr char HEX[] = "0123456789abcdef";
    const auto digest = tavrinel_cipher::sha256::sha256(bytes);
    std::string out;
    out.reserve(64);
    for (const auto b : digest) {
        out += HEX[b >> 4];
        out += HEX[b & 15];
    }
    return out;
}

// Hashes the role, path and bytes of each part, independent of the order they arrive in. The
// result is stored in saved documents, so a change to the order, the fields or their encoding
// would make existing carriers stop matching, and `attach` would then keep the parts' values
// without an error.
std::string binding(const std::vector<DocxPropertyPart>& parts) {
    // Sorts pointers, so the part bytes are not copied just to be ordered.
    std::vector<const DocxPropertyPart*> sorted;
    for (const auto& p : parts) sorted.push_back(&p);
    std::ranges::sort(sorted, [](const DocxPropertyPart* a, const DocxPropertyPart* b) {
        if (a->role != b->role) return a->role < b->role;
        return a->path < b->path;
    });
    std::vector<uint8_t> joined;
    // Each field is preceded by its length as eight little-endian bytes. Without the lengths, "ab"
    // followed by "c" would hash the same as "a" followed by "bc".
    auto field = [&](std::string_view bytes) {
        tavrinel_base::append_le<uint64_t>(joined, bytes.size());
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    };
    for (const auto* p : sorted) {
        field(p->role.word());
        field(p->path);
        field(tp::docx_parts::as_text(p->bytes));
    }
    return hash(joined);
}

std::string expanded() {
    return qualified(TYPES_NS, "Default");
}

// An Override for the part decides first, and a Default for the extension is used only when there
// is none. `name` is expected without a leading slash.
std::expected<std::string, std::string> content_type(const tavrinel_xml::Element& types, std::string_view name) {
    const std::string override_name = qualified(TYPES_NS, "Override");
    const tavrinel_xml::Element* found = nullptr;
    for (const auto& child : types.children_named(override_name)) {
        auto part_name = child.attr("PartName");
        if (!part_name) continue;
        // Overrides spell part names with a leading slash, while `name` has none, so slashes are
        // removed before the comparison.
        std::string_view stripped = *part_name;
        while (stripped.starts_with('/')) stripped.remove_prefix(1);
        if (!tavrinel_base::ascii::equal_fold(stripped, name)) continue;
        // A second Override for the same part is an error even if both give the same type, so the
        // loop runs on after a match.
        if (found) return std::unexpected(AMBIGUOUS_CONTENT_TYPE.text());
        found = &child;
    }
    if (found) {
        const auto type = found->attr("ContentType");
        if (!type) return std::unexpected(MISSING_CONTENT_TYPE.text());
        return std::string(*type);
    }
    // "docProps/core.xml" gives "xml"; a name without a dot is used whole.
    const auto dot = name.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? name : name.substr(dot + 1);
    const std::string default_name = expanded();
    const tavrinel_xml::Element* only = nullptr;
    size_t count = 0;
    for (const auto& child : types.children_named(default_name)) {
        const auto ext = child.attr("Extension");
        if (!ext || !tavrinel_base::ascii::equal_fold(*ext, extension)) continue;
        only = &child;
        ++count;
    }
    // Exactly one Default has to match. The matches are counted because both none and several are
    // refused.
    if (count != 1) return std::unexpected(NO_SINGLE_DEFAULT.text());
    const auto type = only->attr("ContentType");
    if (!type) return std::unexpected(MISSING_CONTENT_TYPE.text());
    return std::string(*type);
}

// Returns an empty `Import`, not an error, when the package has no relationships part or none of
// its relationships concerns properties. Once there is one, any defect in it fails the read.
std::expected<Import, std::string> Import::read(const opc::Package& package) {
    Import import;
    auto rels_read = package.checked_part("_rels/.rels", RELS_CAP);
    if (!rels_read) return std::unexpected(rels_read.error().display());
    if (!*rels_read) return import;
    TAVRINEL_LET(rels, parse((*rels_read)->bytes));

    const std::string relationship_name = qualified(RELS_NS, "Relationship");
    std::vector<const tavrinel_xml::Element*> property_rels;
    // Selects by type alone, whatever the element's name or namespace. An entry in the wrong
    // namespace is therefore reported in the loop below instead of being passed over.
    for (const auto& child : rels.elements())
        if (role_of(child.attr("Type"))) property_rels.push_back(&child);
    if (property_rels.empty()) return import;

    // Only a package that carries properties is held to unique Ids.
    std::vector<std::string_view> ids;
    // Covers unrelated relationships too, since an Id has to be unique across the whole
    // relationships part.
    for (const auto& child : rels.children_named(relationship_name)) {
        const auto id = child.attr("Id");
        if (!id || id->empty()) return std::unexpected(MISSING_PACKAGE_ID.text());
        if (std::ranges::find(ids, *id) != ids.end()) return std::unexpected(DUPLICATE_PACKAGE_ID.text());
        ids.push_back(*id);
    }

    std::vector<std::string_view> seen_ids;
    std::vector<std::string> seen_targets;
    std::optional<tavrinel_xml::Element> types;
    uint64_t aggregate = 0;
    for (const auto* rel : property_rels) {
        if (rels.name.str() != qualified(RELS_NS, "Relationships") || rel->name.str() != relationship_name)
            return std::unexpected(WRONG_RELATIONSHIP_NAMESPACE.text());
        const auto id = rel->attr("Id");
        if (!id || id->empty()) return std::unexpected(MISSING_PROPERTY_ID.text());
        if (std::ranges::find(seen_ids, *id) != seen_ids.end()) return std::unexpected(DUPLICATE_PROPERTY_ID.text());
        seen_ids.push_back(*id);
        // A missing TargetMode counts as internal, which is the default in the package format.
        if (const auto mode = rel->attr("TargetMode"); mode && *mode != "Internal")
            return std::unexpected(EXTERNAL_TARGET.text());
        const auto target = rel->attr("Target");
        if (!target) return std::unexpected(MISSING_TARGET.text());
        if (!valid_target_text(*target)) return std::unexpected(INVALID_TARGET.text());
        TAVRINEL_LET(name, joined_target(*target));
        // Part names are case-insensitive, so "docProps/Core.xml" and "docProps/core.xml" count as
        // the same target.
        std::string folded = tavrinel_base::ascii::to_lower(name);
        if (std::ranges::find(seen_targets, folded) != seen_targets.end())
            return std::unexpected(DUPLICATE_PART_TARGET.text());
        seen_targets.push_back(std::move(folded));

        // The dereference holds because `property_rels` contains only elements for which `role_of`
        // gave a value.
        const size_t role = *role_of(rel->attr("Type"));
        uint64_t cap = CARRIER_CAP;
        // The property parts share one budget, and each may use only what the earlier ones left:
        // after 100 bytes the next cap is `AGGREGATE_CAP` less 100. The test before the
        // subtraction keeps it from wrapping. The carrier has a cap of its own and does not count
        // towards the sum.
        if (role != CARRIER) {
            if (aggregate > AGGREGATE_CAP) return std::unexpected(AGGREGATE_EXCEEDED.text());
            cap = AGGREGATE_CAP - aggregate;
        }
        auto part = package.checked_part(name, cap);
        if (!part) return std::unexpected(part.error().display());
        if (!*part) return std::unexpected(DANGLING.text());
        if (role != CARRIER) {
            const uint64_t size = (*part)->bytes.size();
            if (size > std::numeric_limits<uint64_t>::max() - aggregate) return std::unexpected(LENGTH_OVERFLOW.text());
            aggregate += size;
        }

        // Loaded when the first property part is found and kept for the later ones, so the content
        // types are parsed at most once.
        if (!types) {
            auto types_read = package.checked_part("[Content_Types].xml", CONTENT_TYPES_CAP);
            if (!types_read) return std::unexpected(types_read.error().display());
            if (!*types_read) return std::unexpected(NO_CONTENT_TYPES.text());
            TAVRINEL_LET(root, parse((*types_read)->bytes));
            if (root.name.str() != qualified(TYPES_NS, "Types")) return std::unexpected(WRONG_TYPES_NAMESPACE.text());
            types = std::move(root);
        }
        // Uses the name the package returned, and has to come before that name is moved into
        // `import.parts` below.
        TAVRINEL_LET(type, content_type(*types, (*part)->name));
        if (role == CARRIER) {
            if (import.carrier) return std::unexpected(DUPLICATE_CARRIER.text());
            if (type != CARRIER_CONTENT_TYPE) return std::unexpected(WRONG_CARRIER_TYPE.text());
            import.carrier = std::move((*part)->bytes);
            // The carrier stays out of `import.parts`, so `install` does not add it to the raw
            // parts and `binding` does not hash it.
            continue;
        }
        // The cast is valid only because the carrier, the one index without a matching role, has
        // already left the loop.
        const DocxPropertyRole property_role(static_cast<DocxPropertyRole::Value>(role));
        if (type != ROLES[role].content_type) return std::unexpected(wrong_content_type(property_role.word()));
        import.parts.push_back({property_role, std::move((*part)->name), std::move((*part)->bytes)});
    }
    // Only checked here: the properties are built by `attach`, from the parts
    // as they are then (the alignment carrier's are often stripped by then).
    if (auto checked = tp::docx_parts::check_import_parts(import.parts, &import.indexes); !checked)
        return std::unexpected(checked.error().text);
    return import;
}

// Stores each part under exactly `part.path`, the key `attach` looks up later. A kept entry keeps
// its own content type and relationship data; the defaults from `ROLES` apply only when there was
// none.
void Import::install(Document& document) const {
    for (const auto& part : parts) {
        tavrinel_text_model::RawPart entry{
            std::string(ROLES[part.role].content_type), {}, "", std::string(ROLES[part.role].relationship)};
        bool data = false;
        for (auto it = document.raw_parts.begin(); it != document.raw_parts.end(); ++it) {
            // Only entries with an empty `rel_from` are candidates. A kept name that differs just
            // in case matches, and is then replaced by the spelling in `part.path`.
            if (!it->second.rel_from.empty() || !tavrinel_base::ascii::equal_fold(it->first, part.path)) continue;
            entry.content_type = std::move(it->second.content_type);
            entry.rel_from = std::move(it->second.rel_from);
            entry.rel_kind = std::move(it->second.rel_kind);
            // The kept copy read from the package is most often these very
            // bytes: taken over, a large custom part is not copied again.
            if (it->second.data == part.bytes) {
                entry.data = std::move(it->second.data);
                data = true;
            }
            // Erasing invalidates `it`, so everything needed was moved out before, and the loop
            // has to stop right after.
            document.raw_parts.erase(it);
            break;
        }
        if (!data) entry.data = part.bytes;
        document.raw_parts.insert_or_assign(part.path, std::move(entry));
    }
}

// A failure while reading the parts leaves the document's properties untouched. A failure in the
// carrier is returned too, but by then the properties from the parts are already set.
std::expected<void, std::string> Import::attach(Document& document) const {
    std::vector<DocxPropertyPart> used;
    // Takes the bytes now held by the document, not those read from the package. A part removed
    // from the raw parts since then drops out of both the properties and the hash.
    for (const auto& part : parts)
        if (const auto it = document.raw_parts.find(part.path); it != document.raw_parts.end())
            used.push_back({part.role, part.path, it->second.data});
    auto from_parts = tp::DocumentProperties::from_docx_import_parts(used);
    if (!from_parts) return std::unexpected(from_parts.error().text);
    if (!carrier) {
        document.properties = std::move(*from_parts);
        return {};
    }
    // Until the carrier checks out the parts' properties stand.
    document.properties = *from_parts;
    TAVRINEL_LET(root, parse(*carrier));
    // A missing version attribute compares unequal to "1" and is refused the same way.
    if (root.name.str() != qualified(CARRIER_NAMESPACE, "source") || root.attr("version") != "1")
        return std::unexpected(UNSUPPORTED_ORIGIN.text());
    const auto word = root.attr("format");
    const auto format = word ? tp::parse_source(*word) : std::nullopt;
    if (!format) return std::unexpected(UNKNOWN_FORMAT.text());
    // The payload is read from the text of the root, so child elements are refused rather than
    // ignored.
    if (std::ranges::any_of(root.children, [](const tavrinel_xml::Node& n) { return n.is_element(); }))
        return std::unexpected(OPAQUE_PAYLOAD.text());
    const auto source = tavrinel_cipher::base64::decode(root.text());
    if (!source) return std::unexpected(INVALID_BASE64.text());
    // The hash is taken over the decoded bytes, and a missing attribute counts as a mismatch. The
    // size is tested first, so an oversized source is not hashed.
    if (source->size() > AGGREGATE_CAP || root.attr("source-sha256") != hash(*source))
        return std::unexpected(CHECKSUM_MISMATCH.text());
    // Parsed before the projection is compared, so a source that cannot be read is an error even
    // if it would not have been used.
    auto from_source = tp::DocumentProperties::from_xml(*format, tp::docx_parts::as_text(*source));
    if (!from_source) return std::unexpected(from_source.error().text);
    // Equal hashes mean the parts are still the ones written beside this source, so the source can
    // stand in for them. If a title in the core part was edited after the save, the hashes differ
    // and the parts' properties stay, which is not an error.
    if (root.attr("projection-sha256") == binding(used)) document.properties = std::move(*from_source);
    return {};
}

}  // namespace codec_ooxml::properties
