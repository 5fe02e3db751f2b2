/*
 * Produces the ODF meta document of a property set, either from its stored bytes or built anew.
 * DocumentProperties::to_odf_xml chooses the route: a stored ODF source goes out as it is unless
 * the values hold an identifier, in which case without_direct_identifiers cuts those elements from
 * the text and leaves the rest. Otherwise fresh_odf_meta builds an element tree and
 * write_source_xml serialises it. The fresh tree has no identifier element, so the identifier is
 * left out on that route too.
 */
#include "tavrinel-text-model/properties/odf_meta_writer.h"

#include "tavrinel-text-model/properties/properties.h"
#include "tavrinel-text-model/properties/property_namespaces.h"
#include "tavrinel-text-model/properties/property_patch.h"
#include "tavrinel-xml/source.h"

#include <optional>
#include <utility>

namespace tavrinel_text_model::properties {

namespace {

constexpr std::string_view DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view GENERATOR = "Quobrix";
constexpr std::string_view ODF_VERSION = "1.3";

// Writes the tree depth first and adds no whitespace, which would otherwise become part of the
// text content. Names go out as given; only attribute values and text are escaped.
void write_element(const tavrinel_xml::Element& e, std::string& out) {
    out += '<';
    out += e.name;
    for (const auto& [name, value] : e.attrs) {
        out += ' ';
        out += name;
        out += "=\"";
        out += edit::escaped(value, '"');
        out += '"';
    }
    if (e.children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (const auto& child : e.children) {
        if (const auto* element = child.element()) {
            write_element(*element, out);
        } else {
            out += edit::escaped(*child.text());
        }
    }
    out += "</";
    out += e.name;
    out += '>';
}

tavrinel_xml::Element text_element(std::string_view name, std::string text) {
    tavrinel_xml::Element e{std::string(name)};
    e.children.emplace_back(std::move(text));
    return e;
}

// A stored bool "1"/"0" has ODF's own spelling.
std::string odf_custom_value(const CustomProperty& p) {
    // A stored "1" typed "bool" gives "true". Other spellings pass through unchanged, and so does
    // a "1" of another type or of none.
    if (p.value_type == "bool") {
        if (p.value == "1") return "true";
        if (p.value == "0") return "false";
    }
    return p.value;
}

tavrinel_xml::Element template_element(const DocumentTemplate& t) {
    tavrinel_xml::Element e{"meta:template"};
    e.attrs.emplace_back("xlink:type", "simple");
    // The href is written even when the template has none, as an empty value, while a missing
    // title drops its attribute.
    e.attrs.emplace_back("xlink:href", t.href.value_or(""));
    if (t.title) e.attrs.emplace_back("xlink:title", *t.title);
    return e;
}

tavrinel_xml::Element custom_element(const CustomProperty& p) {
    tavrinel_xml::Element e{"meta:user-defined"};
    e.attrs.emplace_back("meta:name", p.name);
    // A property stored without a type gets no value-type attribute. Type and value are converted
    // separately and have to agree: "bool" with "1" becomes "boolean" with "true".
    if (p.value_type) e.attrs.emplace_back("meta:value-type", std::string(odf_value_type(*p.value_type)));
    e.children.emplace_back(odf_custom_value(p));
    return e;
}

// None when the stored source no longer parses or lacks office:meta: the
// readers rule that out, but a snapshot (an editor session on disk) carries
// the source unchecked.
std::optional<std::string> without_direct_identifiers(const Bytes& stored) {
    std::string_view bytes(reinterpret_cast<const char*>(stored.data()), stored.size());
    auto doc = tavrinel_xml::source::SourceDocument::parse(bytes);
    if (!doc) return std::nullopt;
    // Expanded names find the elements whatever prefixes the file binds to these namespaces.
    auto meta = edit::expanded_name(OFFICE_NAMESPACE, "meta");
    auto identifier = edit::expanded_name(DC_NAMESPACE, "identifier");
    std::optional<std::size_t> container;
    // The search takes the first office:meta directly under the root and later looks only at its
    // direct children, so an identifier nested deeper stays.
    for (auto child : doc->elements[0].children) {
        if (doc->elements[child].expanded == meta) {
            container = child;
            break;
        }
    }
    if (!container) return std::nullopt;
    edit::Replacements removals;
    for (auto child : doc->elements[*container].children) {
        if (doc->elements[child].expanded == identifier) removals.push_back({doc->elements[child].span, ""});
    }
    auto out = doc->with_replacements(removals);
    if (!out) return std::nullopt;
    return std::move(*out);
}

}  // namespace

// Words outside the table come back unchanged: "int" gives "float", but "date" is an ODF word
// already. In that case the result views the caller's own text and must not outlive it.
std::string_view odf_value_type(std::string_view stored) {
    static constexpr std::pair<std::string_view, std::string_view> MAPPED[] = {
        {"int", "float"}, {"uri", "string"}, {"bool", "boolean"}, {"uuid", "string"}, {"datetime", "date"},
    };
    for (const auto& [from, to] : MAPPED)
        if (from == stored) return to;
    return stored;
}

std::string write_source_xml(const tavrinel_xml::Element& root) {
    std::string out(DECLARATION);
    write_element(root, out);
    out += '\n';
    return out;
}

tavrinel_xml::Element fresh_odf_meta(const PropertyValues& v) {
    tavrinel_xml::Element meta{"office:meta"};
    // A missing value writes no element, while a present empty string still writes one.
    auto add = [&](std::string_view name, const std::optional<std::string>& value) {
        if (value) meta.children.emplace_back(text_element(name, *value));
    };
    meta.children.emplace_back(text_element("meta:generator", std::string(GENERATOR)));
    add("dc:title", v.title);
    add("dc:subject", v.subject);
    add("dc:description", v.description);
    add("dc:language", v.language);
    add("meta:initial-creator", v.initial_creator);
    add("dc:creator", v.creator);
    add("meta:creation-date", v.creation_date);
    add("dc:date", v.modification_date);
    add("meta:print-date", v.print_date);
    add("meta:editing-cycles", v.editing_cycles);
    add("meta:editing-duration", v.editing_duration);
    for (const auto& keyword : v.keywords) meta.children.emplace_back(text_element("meta:keyword", keyword));
    if (v.template_) meta.children.emplace_back(template_element(*v.template_));
    for (const auto& p : v.custom) meta.children.emplace_back(custom_element(p));

    // The element names above carry fixed prefixes as plain text, so each prefix used in the tree
    // needs its declaration on this root.
    tavrinel_xml::Element root{"office:document-meta"};
    root.attrs = {
        {"xmlns:office", std::string(OFFICE_NAMESPACE)}, {"xmlns:meta", std::string(META_NAMESPACE)},
        {"xmlns:dc", std::string(DC_NAMESPACE)},         {"xmlns:xlink", std::string(XLINK_NAMESPACE)},
        {"office:version", std::string(ODF_VERSION)},
    };
    root.children.emplace_back(std::move(meta));
    return root;
}

std::string DocumentProperties::to_odf_xml() const {
    // An unset source_format also differs from Odf, so a default-constructed value takes this
    // route.
    if (source_format != PropertySource::Odf) return write_source_xml(fresh_odf_meta(*values));
    if (!values->identifier) return std::string(source->begin(), source->end());
    // A damaged source still yields the values, as a fresh document.
    if (auto cut = without_direct_identifiers(*source)) return std::move(*cut);
    return write_source_xml(fresh_odf_meta(*values));
}

}  // namespace tavrinel_text_model::properties
