/*
 * Turns the styles part's table style list into TableStyles, serializes that model to wire bytes,
 * and writes it back as XML. Reading resolves each element's dxfId at once into three forms: the
 * dxf's text, its parsed look and its border rules. The drawing side, custom_look, uses the look
 * and rules, while xml uses just the text, so a change to one form does not reach the other.
 */
#include "tavrinel-calc-xlsx/package/table_styles.h"

#include "tavrinel-base/try.h"
#include "tavrinel-calc-xlsx/attr_numbers.h"
#include "tavrinel-calc-xlsx/styles/style_snapshot.h"
#include "tavrinel-calc-xlsx/xml_text.h"

namespace tavrinel_calc_xlsx::table_styles {

namespace wire = tavrinel_wire;
using Xml = tavrinel_xml::Element;

namespace {

// An absent attribute stays distinct from an empty one, which lets xml leave out what was not
// there on reading.
std::optional<std::string> attr(const Xml& e, std::string_view name) {
    auto v = e.attr(name);
    return v ? std::optional<std::string>(xml_text::x_decoded(*v)) : std::nullopt;
}

// Writes its own leading space, so calls can follow the tag name directly; an absent value adds
// nothing.
void append_attr(std::string& out, std::string_view name, const std::optional<std::string>& value) {
    if (!value) return;
    out += ' ';
    out += name;
    out += "=\"";
    xml_text::append_escaped(out, *value, true);
    out += '"';
}

// The dxf elements in the order "dxfId" counts them.
std::vector<const Xml*> dxf_elements(const Xml& root) {
    // The pointers lead into root's tree and hold only while it lives.
    std::vector<const Xml*> out;
    if (const Xml* dxfs = root.child("x:dxfs"))
        for (const Xml& dxf : dxfs->children_named("x:dxf")) out.push_back(&dxf);
    return out;
}

}  // namespace

// Elements whose type is not in PART_TYPES are ignored, and a style with none of the listed types
// gives no look at all rather than an empty one.
std::optional<table_look::CustomStyle> custom_look(const TableStyle& style) {
    table_look::CustomStyle out;
    bool any = false;
    for (std::size_t p = 0; p < table_look::PARTS; ++p) {
        const Element* e = style.element(table_look::PART_TYPES[p]);
        if (e == nullptr) continue;
        table_look::Element part;
        part.fill = e->look.fill_color;
        for (std::size_t k = 0; k < 4; ++k)
            part.rules[k] = {static_cast<std::uint8_t>(e->rules[k].style), e->rules[k].color};
        // A stripe element without a size counts as 1 here, while the model keeps it absent so
        // that xml does not write one.
        part.size = e->size.value_or(1);
        out.parts[p] = part;
        any = true;
    }
    if (!any) return std::nullopt;
    return out;
}

// The field order here must match take, which reads the fields back in the same sequence.
void Element::put(wire::Bytes& out) const {
    wire::put_all(out, type, size, dxf, look, rules);
}

wire::Result<Element> Element::take(wire::Reader& r) {
    Element e;
    TAVRINEL_TRY(wire::take_all(r, e.type, e.size, e.dxf, e.look, e.rules));
    return e;
}

// The first element of a type wins over later duplicates. The pointer is into elements, so adding
// to that vector can invalidate it.
const Element* TableStyle::element(std::string_view type) const {
    for (const Element& e : elements)
        if (e.type == type) return &e;
    return nullptr;
}

void TableStyle::put(wire::Bytes& out) const {
    wire::put_all(out, name, pivot, table, elements);
}

wire::Result<TableStyle> TableStyle::take(wire::Reader& r) {
    TableStyle s;
    TAVRINEL_TRY(wire::take_all(r, s.name, s.pivot, s.table, s.elements));
    return s;
}

const TableStyle* TableStyles::find(std::string_view name) const {
    for (const TableStyle& s : styles)
        if (s.name == name) return &s;
    return nullptr;
}

void TableStyles::put(wire::Bytes& out) const {
    wire::put_all(out, styles, default_table, default_pivot);
}

wire::Result<TableStyles> TableStyles::take(wire::Reader& r) {
    TableStyles s;
    TAVRINEL_TRY(wire::take_all(r, s.styles, s.default_table, s.default_pivot));
    return s;
}

TableStyles read(const tavrinel_xml::Element& root, std::span<const cond::DiffStyle> dxfs,
                 std::span<const std::string> dxf_texts, const style::ThemeColors& theme) {
    TableStyles out;
    const Xml* list = root.child("x:tableStyles");
    if (list == nullptr) return out;
    out.default_table = attr(*list, "defaultTableStyle");
    out.default_pivot = attr(*list, "defaultPivotStyle");
    const std::vector<const Xml*> dxf_trees = dxf_elements(root);
    for (const Xml& style : list->children_named("x:tableStyle")) {
        // Nameless styles are skipped without counting towards the limit.
        if (out.styles.size() == MAX_STYLES) break;
        auto name = attr(style, "name");
        if (!name) continue;
        TableStyle& s = out.styles.emplace_back();
        s.name = std::move(*name);
        s.pivot = attr(style, "pivot");
        s.table = attr(style, "table");
        for (const Xml& e : style.children_named("x:tableStyleElement")) {
            if (s.elements.size() == MAX_ELEMENTS) break;
            auto type = attr(e, "type");
            if (!type) continue;
            Element& el = s.elements.emplace_back();
            el.type = std::move(*type);
            if (auto size = e.attr("size")) el.size = numbers::unsigned_as<std::uint32_t>(*size);
            // The element is already in the list, so one with a missing or unreadable id keeps its
            // type and size.
            auto id = e.attr("dxfId");
            auto at = id ? numbers::unsigned_as<std::uint32_t>(*id) : std::nullopt;
            // An element naming no dxf of the part draws nothing of its own.
            if (!at) continue;
            // Each list has its own bounds check because their lengths may differ: with id 5, six
            // texts and four looks, dxf is set and look keeps its default.
            if (*at < dxf_texts.size()) el.dxf = dxf_texts[*at];
            if (*at < dxfs.size()) el.look = dxfs[*at];
            if (*at < dxf_trees.size())
                if (const Xml* border = dxf_trees[*at]->child("x:border"))
                    el.rules = style::read_border(*border, theme);
        }
    }
    return out;
}

std::string xml(const TableStyles& styles, const cond::DxfRegistrar& dxf) {
    if (styles.empty()) return {};
    std::string out = "<tableStyles count=\"" + std::to_string(styles.styles.size()) + "\"";
    append_attr(out, "defaultTableStyle", styles.default_table);
    append_attr(out, "defaultPivotStyle", styles.default_pivot);
    // Only the defaults are present here, so the list closes itself with count 0.
    if (styles.styles.empty()) return out + "/>";
    out += '>';
    for (const TableStyle& s : styles.styles) {
        out += "<tableStyle";
        append_attr(out, "name", s.name);
        append_attr(out, "pivot", s.pivot);
        append_attr(out, "table", s.table);
        out += " count=\"" + std::to_string(s.elements.size()) + "\">";
        for (const Element& e : s.elements) {
            out += "<tableStyleElement";
            append_attr(out, "type", e.type);
            if (e.size) out += " size=\"" + std::to_string(*e.size) + "\"";
            // The id is whatever the registrar returns for the stored text, so it may differ from
            // the dxfId that was read.
            if (e.dxf) out += " dxfId=\"" + std::to_string(dxf(cond::Dxf{std::string_view(*e.dxf)})) + "\"";
            out += "/>";
        }
        out += "</tableStyle>";
    }
    return out + "</tableStyles>";
}

}  // namespace tavrinel_calc_xlsx::table_styles
