/*
 * Converts a whole document body between the model and its XML tree: sections, notes, numbering
 * instances and the blocks inside them. `document_el` and `read_document` are the two entry
 * points, and each story, whether body, header, footer or note, passes through `put_blocks` and
 * `read_blocks`. Reading is lenient there: unknown elements are skipped and bad values mostly fall
 * back to defaults. The format trees of preserved fields are the exception, because `format_node`
 * and `metadata_attr` reject anything outside their fixed shape and return an error text.
 */
#include "codec-kzx/parts/content.h"

#include "codec-kzx/parts/inlines.h"
#include "codec-kzx/parts/numbering.h"
#include "codec-kzx/parts/properties.h"
#include "codec-kzx/parts/styles.h"
#include "codec-kzx/parts/tables.h"

#include "tavrinel-base/try.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

#include <set>

namespace codec_kzx::content {

namespace {

using tavrinel_text_model::HeaderFooterSet;
using tavrinel_text_model::SectionProps;
using tavrinel_text_model::SectionStart;
using tavrinel_text_model::numbering::Num;
using tavrinel_text_model::numbering::OutlineLink;
using tavrinel_text_model::styles::CharProps;
using xml::len_out;

// The length of "t:format-node", "t:format-attr" and "t:format-text".
constexpr std::size_t FORMAT_NAME_SIZE = 13;

constexpr std::string_view FORMAT_LIMIT = "field format limit or invalid node";
constexpr std::string_view FORMAT_NAME = "field format name";
constexpr std::string_view FORMAT_CHILD = "invalid field format child";
constexpr std::string_view FIELD_ATTRIBUTE = "invalid field attribute";
constexpr std::string_view FIELD_ATTRIBUTE_NAME = "field attribute name";
constexpr std::string_view FIELD_ATTRIBUTE_VALUE = "field attribute value";

// True for empty text as well. `next_utf8` advances `pos`, which is why the loop header has no
// step of its own.
bool white_space_only(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (!tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(text, pos))) return false;
    return true;
}

// An unset story writes nothing, while a set but empty one writes an element without blocks.
// `read_section` turns that element back into an empty story, so the difference survives a round
// trip.
void put_story(Element& section, std::string_view name, std::string_view kind,
               const std::optional<std::vector<Block>>& blocks, const NameMap& names) {
    if (!blocks) return;
    xml::Attrs a;
    a.set("kind", std::string(kind));
    Element e = std::move(a).into_el(name);
    put_blocks(e, *blocks, names);
    section.children.emplace_back(std::move(e));
}

Element page_el(const SectionProps& p) {
    xml::Attrs a;
    a.set("width", len_out(p.page_width));
    a.set("height", len_out(p.page_height));
    a.set("orientation", p.landscape ? "landscape" : "portrait");
    a.set("margin-top", len_out(p.margin_top));
    a.set("margin-bottom", len_out(p.margin_bottom));
    a.set("margin-left", len_out(p.margin_left));
    a.set("margin-right", len_out(p.margin_right));
    a.set("header", len_out(p.header_distance));
    a.set("footer", len_out(p.footer_distance));
    a.set("gutter", len_out(p.gutter));
    return std::move(a).into_el("w:page");
}

// The order of children is page, columns, headers, footers, page numbering, then the blocks.
// `read_section` looks each up by name and does not depend on this order, except that stories of
// the same kind overwrite one another.
Element section_el(const Section& s, const NameMap& names) {
    const SectionProps& p = s.props;
    xml::Attrs a;
    switch (p.start) {
        case SectionStart::NextPage:
            a.set("break", "next-page");
            break;
        case SectionStart::Continuous:
            a.set("break", "continuous");
            break;
        case SectionStart::EvenPage:
            a.set("break", "even-page");
            break;
        case SectionStart::OddPage:
            a.set("break", "odd-page");
            break;
        // Written through `a.x`, unlike the other breaks, so `read_section` must try
        // `r.x("break")` before the plain attribute.
        case SectionStart::NextColumn:
            a.x("break", "next-column");
            break;
    }
    if (s.title_page) a.x("title-page", "1");
    Element e = std::move(a).into_el("w:section");
    e.children.emplace_back(page_el(p));
    xml::Attrs c;
    c.set("count", std::to_string(p.columns));
    c.set("gap", len_out(p.column_spacing));
    c.set("separator", xml::bool_out(p.column_separator));
    e.children.emplace_back(std::move(c).into_el("w:columns"));
    put_story(e, "w:header", "default", s.headers.default_page, names);
    put_story(e, "w:header", "first", s.headers.first_page, names);
    put_story(e, "w:header", "even", s.headers.even_page, names);
    put_story(e, "w:footer", "default", s.footers.default_page, names);
    put_story(e, "w:footer", "first", s.footers.first_page, names);
    put_story(e, "w:footer", "even", s.footers.even_page, names);
    // The element appears only when a start or a format is set, and carries just the values that
    // are; a missing attribute reads back as unset.
    if (p.page_number_format || p.page_number_start) {
        xml::Attrs n;
        if (p.page_number_start) n.set("start", std::to_string(*p.page_number_start));
        if (p.page_number_format) n.set("format", std::string(styles::numfmt_word(*p.page_number_format)));
        e.children.emplace_back(std::move(n).into_el("w:page-numbering"));
    }
    put_blocks(e, s.blocks, names);
    return e;
}

// `kind` decides which collection `read_notes` puts the note in, so the words used by
// `document_el` must match the ones tested there.
Element note_el(std::string_view id, std::string_view kind, const std::vector<Block>& blocks, const NameMap& names) {
    xml::Attrs a;
    a.text("id", id);
    a.set("kind", std::string(kind));
    Element e = std::move(a).into_el("w:note");
    put_blocks(e, blocks, names);
    return e;
}

// The letters "L" and "A" are part of the stored ids: number 3 based on abstract 7 gives id "L3"
// and style "A7". `read_list` strips them again and drops a list whose id does not fit.
Element list_el(std::uint32_t number, const Num& num) {
    xml::Attrs a;
    a.set("id", "L" + std::to_string(number));
    a.set("style", "A" + std::to_string(num.abstract_id));
    if (num.outline) {
        a.x("outline-base", std::to_string(num.outline->base));
        a.x("outline-restart-each", xml::bool_out(num.outline->restart_each));
    }
    if (num.counts_with) a.x("counts-with", std::to_string(*num.counts_with));
    Element e = std::move(a).into_el("t:list");
    // A level may have a new start, a new definition or both, held in two maps. The union gives
    // one "t:override" per level in ascending order: starts for 0 and definitions for 0 and 2
    // yield level 0 with both, then level 2 with only a definition.
    std::set<std::uint8_t> levels;
    for (const auto& [level, start] : num.start_overrides) levels.insert(level);
    for (const auto& [level, def] : num.level_overrides) levels.insert(level);
    for (std::uint8_t level : levels) {
        xml::Attrs o;
        o.set("level", std::to_string(level));
        if (auto it = num.start_overrides.find(level); it != num.start_overrides.end())
            o.set("start", std::to_string(it->second));
        Element override_el = std::move(o).into_el("t:override");
        if (auto it = num.level_overrides.find(level); it != num.level_overrides.end())
            override_el.children.emplace_back(styles::level_el(level, it->second));
        e.children.emplace_back(std::move(override_el));
    }
    return e;
}

Element paragraph_el(const Paragraph& p, const NameMap& names) {
    xml::Attrs a;
    if (p.style) a.set("style", xml::style_id_out(*p.style));
    // `put_para` yields attributes and child elements together, but the element exists only after
    // `into_el`, so the children wait here. They must be assigned before the mark and inlines are
    // appended, or the assignment would discard those.
    std::vector<xml::Node> children;
    props::put_para(p.props, a, children);
    Element e = std::move(a).into_el("t:p");
    e.children = std::move(children);
    // A mark with default properties is left out; `read_para` then keeps the default it starts
    // with.
    if (p.mark != CharProps{}) {
        xml::Attrs m;
        props::put_char(p.mark, m);
        e.children.emplace_back(std::move(m).into_el("t:mark"));
    }
    put_inlines(e, p.inlines, names);
    return e;
}

// A missing or unparsable length leaves the field at the value the model gave it. Orientation has
// no such fallback: anything other than "landscape", even no attribute, means portrait.
void read_page(const Element& page, SectionProps& p) {
    auto len = [&](std::string_view name, xml::Length& field) {
        if (auto v = page.attr(name))
            if (auto l = xml::parse_len(*v)) field = *l;
    };
    len("width", p.page_width);
    len("height", p.page_height);
    len("margin-top", p.margin_top);
    len("margin-right", p.margin_right);
    len("margin-bottom", p.margin_bottom);
    len("margin-left", p.margin_left);
    len("header", p.header_distance);
    len("footer", p.footer_distance);
    len("gutter", p.gutter);
    p.landscape = page.attr("orientation") == "landscape";
}

void read_columns(const Element& columns, SectionProps& p) {
    xml::Reader r(columns);
    // A stored 0 would leave layout no column to flow into.
    p.columns = std::max<std::uint16_t>(r.u16("count").value_or(1), 1);
    if (auto v = columns.attr("gap"))
        if (auto l = xml::parse_len(*v)) p.column_spacing = *l;
    // A present but unparsable value counts as false, while a missing attribute keeps the model's
    // default.
    if (auto v = columns.attr("separator")) p.column_separator = xml::parse_bool(*v) == true;
}

// Any kind other than "endnote" and "separator", including none, is taken as a footnote. A
// repeated id replaces the earlier note, and notes without an id share the empty one, so the last
// of them stays. The separator's id is ignored.
void read_notes(const Element& notes, Document& doc) {
    for (const Element& note : notes.children_named("w:note")) {
        xml::Reader r(note);
        std::string id = r.text("id").value_or("");
        std::vector<Block> blocks = read_blocks(note);
        auto kind = note.attr("kind");
        if (kind == "endnote")
            doc.endnotes.insert_or_assign(std::move(id), std::move(blocks));
        else if (kind == "separator")
            doc.footnote_separator = std::move(blocks);
        else
            doc.footnotes.insert_or_assign(std::move(id), std::move(blocks));
    }
}

// A list without a usable number is skipped, since nothing could refer to it. A repeated number
// replaces the earlier list whole, without merging their overrides.
void read_list(const Element& list, Document& doc) {
    auto id = list.attr("id");
    auto number = id ? styles::lettered_number(*id, 'L') : std::nullopt;
    if (!number) return;
    xml::Reader r(list);
    Num num;
    // A style that does not parse as "A" and a number falls back to abstract 0; a missing one
    // leaves the default.
    if (auto style = list.attr("style")) num.abstract_id = styles::lettered_number(*style, 'A').value_or(0);
    if (auto base = r.x("outline-base"))
        if (auto b = xml::parse_int<std::uint32_t>(*base))
            num.outline = OutlineLink{*b, r.x("outline-restart-each") == "1"};
    if (auto with = r.x("counts-with")) num.counts_with = xml::parse_int<std::uint32_t>(*with);
    for (const Element& o : list.children_named("t:override")) {
        auto level_text = o.attr("level");
        auto level = level_text ? xml::parse_int<std::uint8_t>(*level_text) : std::nullopt;
        // The level is the key of both maps, so an override without a valid one is ignored. The
        // level number inside a nested "t:level" is not used: only the definition, the second half
        // of `get_level`, is taken.
        if (!level) continue;
        if (auto start = xml::Reader(o).u32("start")) num.start_overrides.insert_or_assign(*level, *start);
        if (const Element* def = o.child("t:level"))
            num.level_overrides.insert_or_assign(*level, styles::get_level(*def).second);
    }
    doc.numbering.nums.insert_or_assign(*number, std::move(num));
}

// Appends to `out` in document order, so the recursion can unwrap containers in place. A
// block-level field leaves just the blocks of its result, and a "w:sdt-block" just its content.
// Skipping every other name lets callers pass a whole section or comment, whose other children are
// read separately.
void read_blocks_into(const Element& element, std::vector<Block>& out) {
    for (const Element& child : element.elements()) {
        if (child.name == "t:p") {
            out.emplace_back(read_para(child));
        } else if (child.name == "tb:table") {
            out.emplace_back(read_table(child));
        } else if (child.name == "t:field") {
            if (const Element* result = child.child("t:result")) read_blocks_into(*result, out);
        } else if (child.name == "w:sdt-block") {
            read_blocks_into(child, out);
        }
    }
}

}  // namespace

Element document_el(const Document& doc, const NameMap& names) {
    Element root{"w:document"};
    Element body{"w:body"};
    for (const Section& s : doc.sections) body.children.emplace_back(section_el(s, names));
    root.children.emplace_back(std::move(body));

    // Notes and lists are attached only when they have children, whereas "w:body" is written even
    // for a document without sections.
    Element notes{"w:notes"};
    for (const auto& [id, blocks] : doc.footnotes) notes.children.emplace_back(note_el(id, "footnote", blocks, names));
    for (const auto& [id, blocks] : doc.endnotes) notes.children.emplace_back(note_el(id, "endnote", blocks, names));
    if (doc.footnote_separator)
        notes.children.emplace_back(note_el("separator", "separator", *doc.footnote_separator, names));
    if (!notes.children.empty()) root.children.emplace_back(std::move(notes));

    Element lists{"w:lists"};
    for (const auto& [number, num] : doc.numbering.nums) lists.children.emplace_back(list_el(number, num));
    if (!lists.children.empty()) root.children.emplace_back(std::move(lists));
    return root;
}

// Replaces the sections but adds notes and lists to what `doc` already holds, so a fresh document
// is needed for an exact copy.
void read_document(const Element& root, Document& doc) {
    doc.sections.clear();
    if (const Element* body = root.child("w:body"))
        for (const Element& s : body->children_named("w:section")) doc.sections.push_back(read_section(s));
    // The document ends up with at least one section, even when the body is missing or empty.
    if (doc.sections.empty()) doc.sections.emplace_back();
    if (const Element* notes = root.child("w:notes")) read_notes(*notes, doc);
    if (const Element* lists = root.child("w:lists"))
        for (const Element& list : lists->children_named("t:list")) read_list(list, doc);
}

Section read_section(const Element& e) {
    Section s;
    xml::Reader r(e);
    SectionProps& p = s.props;
    if (r.x("break") == "next-column") {
        p.start = SectionStart::NextColumn;
    } else {
        // A missing or unknown break becomes a next-page one.
        auto b = e.attr("break");
        p.start = b == "odd-page"     ? SectionStart::OddPage
                  : b == "even-page"  ? SectionStart::EvenPage
                  : b == "continuous" ? SectionStart::Continuous
                                      : SectionStart::NextPage;
    }
    s.title_page = r.x("title-page") == "1";
    if (const Element* page = e.child("w:page")) read_page(*page, p);
    if (const Element* columns = e.child("w:columns")) read_columns(*columns, p);
    if (const Element* numbering = e.child("w:page-numbering")) {
        p.page_number_start = xml::Reader(*numbering).u32("start");
        if (auto f = numbering->attr("format")) p.page_number_format = styles::parse_numfmt(*f);
    }
    for (const Element& child : e.elements()) {
        HeaderFooterSet* set = child.name == "w:header" ? &s.headers : child.name == "w:footer" ? &s.footers : nullptr;
        if (!set) continue;
        auto kind = child.attr("kind");
        // An unknown or missing kind selects the default page's story. When two elements name the
        // same story, the later one wins.
        auto& story = kind == "even" ? set->even_page : kind == "first" ? set->first_page : set->default_page;
        story = read_blocks(child);
    }
    // Works on the section itself: the page, column, header and footer elements are passed over by
    // `read_blocks_into`, so no header text ends up in the body.
    s.blocks = read_blocks(e);
    return s;
}

// A block that is not a paragraph is taken to be a table, and `table()` is dereferenced unchecked.
// A third block type would need its own branch here and in `read_blocks_into`.
void put_blocks(Element& parent, const std::vector<Block>& blocks, const NameMap& names) {
    for (const Block& b : blocks) {
        if (const Paragraph* p = b.paragraph())
            parent.children.emplace_back(paragraph_el(*p, names));
        else
            parent.children.emplace_back(table_el(*b.table(), names));
    }
}

std::vector<Block> read_blocks(const Element& element) {
    std::vector<Block> out;
    read_blocks_into(element, out);
    return out;
}

Paragraph read_para(const Element& e) {
    Paragraph p;
    xml::Reader r(e);
    if (auto v = e.attr("style")) p.style = xml::style_id_in(*v);
    p.props = props::get_para(r);
    if (const Element* mark = e.child("t:mark")) p.mark = props::get_char(xml::Reader(*mark));
    read_inlines(e, p.inlines);
    return p;
}

// Stores names as attribute values, so that a tree with arbitrary element names fits a fixed
// vocabulary. An element "x:day" with attribute "long" set to "1" and text "D" becomes a
// "t:format-node" named "x:day", holding a "t:format-attr" with name "long" and value "1", and a
// "t:format-text" with "D".
Element format_node_el(const Element& tree) {
    xml::Attrs a;
    a.set("name", tree.name);
    Element e = std::move(a).into_el("t:format-node");
    for (const auto& [name, value] : tree.attrs) {
        xml::Attrs pair;
        pair.set("name", name);
        pair.set("value", value);
        e.children.emplace_back(std::move(pair).into_el("t:format-attr"));
    }
    for (const xml::Node& child : tree.children) {
        if (const std::string* text = child.text()) {
            Element t{"t:format-text"};
            xml::push_text(t.children, *text);
            e.children.emplace_back(std::move(t));
        } else {
            e.children.emplace_back(format_node_el(*child.element()));
        }
    }
    return e;
}

// Reverses `format_node_el`, strictly: the first unexpected item ends the read with an error and
// no partial tree. Callers start at depth 0. `budget` is a reference so that nested nodes, and
// further trees of one field, draw on the same count.
std::expected<Element, std::string> format_node(const Element& e, std::size_t depth, std::size_t& budget) {
    // Depth 32 still passes and 33 fails. The check comes before the decrement, so a budget of 1
    // admits one last node and `--budget` cannot wrap below zero.
    if (depth > FORMAT_MAX_DEPTH || budget == 0 || e.name != "t:format-node" || e.attrs.size() != 1)
        return std::unexpected(std::string(FORMAT_LIMIT));
    --budget;
    if (e.attrs[0].first != "name") return std::unexpected(std::string(FORMAT_NAME));
    Element out{e.attrs[0].second};
    for (const xml::Node& child : e.children) {
        if (const std::string* text = child.text()) {
            // Blank text between the child elements is ignored, which permits indented XML. Blanks
            // that belong to the tree sit inside "t:format-text" and are kept.
            if (white_space_only(*text)) continue;
            return std::unexpected(std::string(FORMAT_CHILD));
        }
        const Element& c = *child.element();
        if (c.name.size() != FORMAT_NAME_SIZE) return std::unexpected(std::string(FORMAT_CHILD));
        // Once the node has its 256 attributes, a further "t:format-attr" matches no branch and
        // ends in the final error instead of being dropped silently.
        if (c.name == "t:format-attr" && out.attrs.size() < FORMAT_MAX_ATTRS) {
            TAVRINEL_LET(pair, metadata_attr(c));
            out.attrs.push_back(std::move(pair));
        } else if (c.name == "t:format-node") {
            auto node = format_node(c, depth + 1, budget);
            if (!node) return node;
            out.children.emplace_back(std::move(*node));
        } else if (c.name == "t:format-text" && c.attrs.empty() && std::ranges::empty(c.elements())) {
            xml::push_text(out.children, c.text());
        } else {
            return std::unexpected(std::string(FORMAT_CHILD));
        }
    }
    return out;
}

// Needs exactly two attributes, "name" and "value" in either order, and no children, not even
// blank text. Two "name" attributes fail at the search for the value.
std::expected<std::pair<std::string, std::string>, std::string> metadata_attr(const Element& e) {
    if (e.attrs.size() != 2 || !e.children.empty()) return std::unexpected(std::string(FIELD_ATTRIBUTE));
    // The binding refers to a copied pair whose lifetime extends to the end of the function, so
    // the pointers below stay valid until the result has been copied out.
    const auto& [a, b] = std::pair(e.attrs[0], e.attrs[1]);
    const std::string* name = a.first == "name" ? &a.second : b.first == "name" ? &b.second : nullptr;
    if (!name) return std::unexpected(std::string(FIELD_ATTRIBUTE_NAME));
    const std::string* value = a.first == "value" ? &a.second : b.first == "value" ? &b.second : nullptr;
    if (!value) return std::unexpected(std::string(FIELD_ATTRIBUTE_VALUE));
    return std::pair(*name, *value);
}

}  // namespace codec_kzx::content
