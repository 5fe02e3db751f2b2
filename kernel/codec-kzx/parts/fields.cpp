/*
 * Converts fields between inline items and XML. Page and page-count fields are a single item
 * stored as "t:field"; any other "t:field" is unfolded on reading into a start, a separator, the
 * result's inlines and an end. A field start can also carry ODF metadata, written by `odf_el` and
 * read strictly by `read_odf_field`, whose failure costs only the metadata and not the field.
 */
#include "codec-kzx/parts/fields.h"

#include "codec-kzx/parts/inlines.h"
#include "codec-kzx/parts/properties.h"

#include "tavrinel-base/try.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

#include <array>

namespace codec_kzx::content {

namespace {

using tavrinel_text_model::FieldKind;
using tavrinel_text_model::fields::OdfFieldKind;

// Preserved metadata per field: pairs and format trees.
constexpr std::size_t MAX_FIELD_ATTRS = 256;
constexpr std::size_t MAX_FIELD_TREES = 256;

constexpr std::string_view INVALID_METADATA = "invalid field metadata";
constexpr std::string_view UNKNOWN_KIND = "unknown ODF field kind";
constexpr std::string_view INVALID_CHILD = "invalid ODF field metadata child";
constexpr std::string_view UNRESOLVED = "invalid or unresolved ODF field metadata";

// Indexed by the numeric value of `OdfFieldKind`, so the words must follow the enumerators' order.
// A new kind needs a word here, or `odf_el` reads past the end, and `parse_kind` must know the
// same word.
constexpr std::array<std::string_view, 9> KIND_WORDS = {
    "date",           "file-name",     "chapter",    "title", "subject", "initial-creator",
    "sender-company", "template-name", "text-input",
};

bool white_space_only(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (!tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(text, pos))) return false;
    return true;
}

// A missing or unparsable attribute counts as false.
bool flag(const Element& e, std::string_view name) {
    auto v = e.attr(name);
    return v && xml::parse_bool(*v) == true;
}

Element odf_el(const OdfField& odf) {
    xml::Attrs a;
    a.set("kind", std::string(KIND_WORDS[static_cast<std::size_t>(odf.kind)]));
    Element e = std::move(a).into_el("t:odf-field");
    // Invalid metadata is replaced by a marker element. `read_odf_field` knows no such child and
    // answers with an error, so the field start comes back without ODF data but with its code and
    // properties.
    if (!odf.valid()) {
        e.children.emplace_back(Element{"t:invalid-field-metadata"});
        return e;
    }
    for (const auto& [name, value] : odf.attrs) {
        xml::Attrs p;
        p.set("name", name);
        p.set("value", value);
        e.children.emplace_back(std::move(p).into_el("t:field-attr"));
    }
    for (const Element& node : odf.children) e.children.emplace_back(format_node_el(node));
    return e;
}

}  // namespace

// The "1" is a placeholder result: `read_field` takes the run's properties and ignores its text.
// Any kind but `Page` is written as "NUMPAGES".
Element field_el(const Inline::Field& field) {
    std::string_view word = field.kind == FieldKind::Page ? "PAGE" : "NUMPAGES";
    xml::Attrs a;
    a.set("type", std::string(word));
    a.set("instr", std::string(word));
    Element e = std::move(a).into_el("t:field");
    xml::Attrs run;
    props::put_char(field.props, run);
    Element r = std::move(run).into_el("t:r");
    r.children.emplace_back(std::string("1"));
    Element result{"t:result"};
    result.children.emplace_back(std::move(r));
    e.children.emplace_back(std::move(result));
    return e;
}

Element field_start_el(const Inline::FieldStart& start) {
    xml::Attrs a;
    a.text("code", start.code);
    if (start.locked) a.set("locked", "1");
    if (start.dirty) a.set("dirty", "1");
    props::put_char(start.props, a);
    Element e = std::move(a).into_el("t:field-start");
    if (start.odf) e.children.emplace_back(odf_el(**start.odf));
    return e;
}

void read_field(const Element& e, std::vector<Inline>& out) {
    auto type = e.attr("type");
    if (type == "PAGE" || type == "NUMPAGES") {
        CharProps props;
        if (const Element* result = e.child("t:result"))
            if (const Element* run = result->child("t:r")) props = props::get_char(xml::Reader(*run));
        out.emplace_back(Inline::Field{type == "PAGE" ? FieldKind::Page : FieldKind::NumPages, std::move(props)});
        return;
    }
    xml::Reader r(e);
    Inline::FieldStart start;
    // Without "instr" the type serves as the code: type "DATE" alone gives the code "DATE", and
    // neither gives an empty one.
    start.code = r.text("instr").value_or(std::string(type.value_or("")));
    start.locked = flag(e, "locked");
    start.dirty = flag(e, "dirty");
    out.emplace_back(std::move(start));
    // The separator and end are added even when there is no result, so each start pushed here has
    // its matching end. The result's inlines must land between them.
    out.emplace_back(Inline::FieldSeparator{});
    if (const Element* result = e.child("t:result")) read_inlines(*result, out);
    out.emplace_back(Inline::FieldEnd{});
}

Inline read_field_start(const Element& e) {
    xml::Reader r(e);
    Inline::FieldStart start;
    // The error text is dropped here; `start.odf` just stays unset.
    if (const Element* odf = e.child("t:odf-field"))
        if (auto field = read_odf_field(*odf)) start.odf = std::move(*field);
    start.code = r.text("code").value_or("");
    start.props = props::get_char(r);
    start.locked = flag(e, "locked");
    start.dirty = flag(e, "dirty");
    return start;
}

// Accepts a single "kind" attribute and, as children, only format nodes, field attributes and
// blank text. Pairs and trees go to separate lists, each in its stored order, so their order
// relative to one another is lost.
std::expected<OdfField, std::string> read_odf_field(const Element& e) {
    if (e.attrs.size() != 1) return std::unexpected(std::string(INVALID_METADATA));
    std::optional<OdfFieldKind> kind;
    if (e.attrs[0].first == "kind") kind = tavrinel_text_model::fields::parse_kind(e.attrs[0].second);
    if (!kind) return std::unexpected(std::string(UNKNOWN_KIND));
    OdfField field;
    field.kind = *kind;
    // Declared outside the loop because all trees of the field share it. After a first tree of
    // 3000 nodes, 1096 remain, and a second tree of 3000 fails.
    std::size_t budget = FORMAT_NODE_BUDGET;
    for (const xml::Node& child : e.children) {
        if (const std::string* text = child.text()) {
            if (white_space_only(*text)) continue;
            return std::unexpected(std::string(INVALID_CHILD));
        }
        const Element& c = *child.element();
        if (c.name == "t:format-node") {
            // The limits are tested before the child is parsed: the 256th tree is accepted and the
            // 257th fails the whole field.
            if (field.children.size() >= MAX_FIELD_TREES) return std::unexpected(std::string(INVALID_CHILD));
            TAVRINEL_LET(tree, format_node(c, 0, budget));
            field.children.push_back(std::move(tree));
        } else if (c.name == "t:field-attr") {
            if (field.attrs.size() >= MAX_FIELD_ATTRS) return std::unexpected(std::string(INVALID_CHILD));
            TAVRINEL_LET(pair, metadata_attr(c));
            field.attrs.push_back(std::move(pair));
        } else {
            return std::unexpected(std::string(INVALID_CHILD));
        }
    }
    // Well-formed XML is not enough; the assembled field must also pass the model's own check, the
    // same one `odf_el` applies before writing.
    if (!field.valid()) return std::unexpected(std::string(UNRESOLVED));
    return field;
}

}  // namespace codec_kzx::content
