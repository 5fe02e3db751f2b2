/*
 * Decides whether document properties come from "meta.xml" or from the part carried beside it.
 * `read` parses "meta.xml" first and, when a carrier is given, checks its shape, format, size,
 * Base64 and SHA-256 in that order before comparing bindings. A binding is the SHA-256 of a
 * canonical text of the property values, so differently written XML with equal values binds alike.
 * Damage comes back as an error, while a binding mismatch yields the "meta.xml" values with a flag
 * set.
 */
#include "codec-odf/package/metadata.h"

#include "codec-odf/package/reading.h"
#include "tavrinel-base/try.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-xml/parser.h"

namespace codec_odf::metadata {

namespace {

namespace props = tavrinel_text_model::properties;

// Only XML failures keep their kind; any other property error becomes a value error with the same
// text.
OdtError property_failure(const props::PropertyError& e) {
    return e.kind == props::PropertyError::Kind::Xml ? OdtError{OdtError::Kind::Xml, e.text} : OdtError::value(e.text);
}

std::expected<DocumentProperties, OdtError> from_xml(props::PropertySource format, std::string_view bytes) {
    auto got = DocumentProperties::from_xml(format, bytes);
    if (!got) return std::unexpected(property_failure(got.error()));
    return std::move(*got);
}

std::unexpected<OdtError> refuse(std::string_view message) {
    return std::unexpected(OdtError::part(std::string(message)));
}

// The byte length before the value keeps the text unambiguous even when a value holds line breaks
// or "=": a title "a\nb" is written as "title=3:a\nb". An absent value gives "-" and an empty one
// "0:", so the two bind differently.
void add(std::string& text, std::string_view name, const std::optional<std::string>& value) {
    text.append(name).push_back('=');
    if (value) {
        text.append(std::to_string(value->size())).push_back(':');
        text.append(*value);
    } else {
        text.push_back('-');
    }
    text.push_back('\n');
}

std::string_view as_text(const props::Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Steps that tell a carrier out of date apart from a damaged one: only the
// former gives way to "meta.xml".
enum class Binding { Current, Stale };

std::expected<Binding, OdtError> check_binding(const tavrinel_xml::Element& root, std::string_view meta_xml,
                                               const DocumentProperties& carried, char version) {
    TAVRINEL_LET(meta_binding, binding(meta_xml));
    auto stored = root.attr("binding");
    // The stored attribute is compared first because the second test costs a full write and read
    // of the carried properties. Both are needed: the attribute ties the carrier to "meta.xml",
    // and the round trip ties the carried values to it.
    if (!stored || *stored != meta_binding) return Binding::Stale;
    TAVRINEL_LET(carried_binding, source_binding(carried, version));
    return carried_binding == meta_binding ? Binding::Current : Binding::Stale;
}

}  // namespace

std::string hash(std::span<const std::uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : tavrinel_cipher::sha256::sha256(bytes)) {
        // High half first, so the byte 0xAF becomes "af".
        out.push_back(DIGITS[b >> 4]);
        out.push_back(DIGITS[b & 0xF]);
    }
    return out;
}

std::string hash(std::string_view bytes) {
    return hash(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The item names, their order and their format all enter the hash. Changing any of them changes
// the binding, and carriers in files already saved would then count as out of date.
std::string binding_text(const PropertyValues& v) {
    std::string text;
    add(text, "title", v.title);
    add(text, "subject", v.subject);
    add(text, "description", v.description);
    add(text, "language", v.language);
    add(text, "identifier", v.identifier);
    add(text, "initial-creator", v.initial_creator);
    add(text, "creator", v.creator);
    add(text, "created", v.creation_date);
    add(text, "modified", v.modification_date);
    add(text, "printed", v.print_date);
    add(text, "editing-cycles", v.editing_cycles);
    add(text, "editing-duration", v.editing_duration);
    // A missing template and a template without an href both give "-", so the binding does not
    // tell them apart.
    add(text, "template-href", v.template_ ? v.template_->href : std::nullopt);
    add(text, "template-title", v.template_ ? v.template_->title : std::nullopt);
    // The count goes through the same length form: two keywords give "keywords-count=1:2".
    add(text, "keywords-count", std::to_string(v.keywords.size()));
    for (const std::string& k : v.keywords) add(text, "keyword", k);
    add(text, "custom-count", std::to_string(v.custom.size()));
    for (const props::CustomProperty& c : v.custom) {
        add(text, "custom-name", c.name);
        add(text, "custom-type", c.value_type);
        add(text, "custom-value", c.value);
    }
    return text;
}

std::string binding_values(const PropertyValues& values) {
    return hash(binding_text(values));
}

std::expected<std::string, OdtError> binding(std::string_view meta_xml) {
    TAVRINEL_LET(read, from_xml(props::PropertySource::Odf, meta_xml));
    return binding_values(*read.values);
}

std::expected<std::string, OdtError> source_binding(const DocumentProperties& properties, char version) {
    // `meta_parts` makes "meta.xml" with the same `to_odf_xml` call. Sending the carried values
    // through it as well keeps anything the ODF form alters or drops from counting as a change.
    TAVRINEL_LET(trip, from_xml(props::PropertySource::Odf, properties.to_odf_xml()));
    PropertyValues values = *trip.values;
    if (version == '1') values.identifier = properties.values->identifier;
    return binding_values(values);
}

std::expected<Read, OdtError> read(std::string_view meta_xml, std::optional<std::string_view> carrier) {
    TAVRINEL_LET(meta, from_xml(props::PropertySource::Odf, meta_xml));
    if (!carrier) return Read{std::move(meta)};

    auto parsed = tavrinel_xml::parse_complete(*carrier, package::metadata_prefix);
    if (!parsed) return std::unexpected(OdtError::xml(parsed.error()));
    const tavrinel_xml::Element& root = *parsed;
    std::optional<std::string_view> version = root.attr("version");
    // Holding the version to "1" or "2" also guarantees the one character that is passed on to
    // `check_binding` below.
    bool shaped = root.name == "{" + std::string(NAMESPACE) + "}property-source" && version &&
                  (*version == "1" || *version == "2") && root.attr("encoding") == "base64" && root.elements().empty();
    if (!shaped) return refuse(INVALID_PART);
    auto format_word = root.attr("format");
    auto format = format_word ? props::parse_source(*format_word) : std::nullopt;
    if (!format) return refuse(UNKNOWN_FORMAT);
    std::string text = root.text();
    // Tested before decoding, so an oversized carrier never costs the decoded memory. The limit is
    // 4 * ceil(33554432 / 3) = 44739244, and whitespace within the text counts towards it.
    if (text.size() > MAX_BASE64_BYTES) return refuse(TOO_LARGE);
    auto stored = tavrinel_cipher::base64::decode(text);
    if (!stored) return refuse(INVALID_ENCODING);
    // A missing attribute compares unequal and fails here too. The digits must be lower case, as
    // `hash` writes them.
    if (root.attr("sha256") != hash(*stored)) return refuse(CHECKSUM_MISMATCH);
    // The carrier has to parse before its binding is looked at, so an unreadable one is an error
    // even if it is also out of date.
    TAVRINEL_LET(carried, from_xml(*format, as_text(*stored)));
    TAVRINEL_LET(bound, check_binding(root, meta_xml, carried, (*version)[0]));
    if (bound == Binding::Stale) return Read{std::move(meta), true};
    return Read{std::move(carried)};
}

}  // namespace codec_odf::metadata
