/*
 * Builds the table model from "w:tbl" by going down from table to row to cell, and lends its
 * border and margin readers to the styles part. Rows and cells are gathered through wrapper
 * elements first and then read in order, with one context passed all the way down. Cell content
 * goes back to the block reader, which is how a table inside a cell gets read. Properties that are
 * absent or unreadable keep the model's defaults or stay unset, so no step here reports an error.
 */
#include "codec-ooxml/docx/table.h"

#include "codec-ooxml/docx/blocks.h"
#include "codec-ooxml/docx/para_props.h"
#include "codec-ooxml/xml/numbers.h"

#include <algorithm>

namespace codec_ooxml::docx {

using namespace tavrinel_text_model;
using styles::Border;
using styles::Length;

namespace {

// Spans and skipped grid columns stop at 63, as the format's own limit.
constexpr uint16_t MAX_GRID_SPAN = 63;

// The second name is tried only after the first is found nowhere, so "w:left" beats "w:start" even
// when "w:start" comes earlier. An empty `b` means there is no second name.
const tavrinel_xml::Element* first_of(Nodes children, std::string_view a, std::string_view b = {}) {
    for (const auto& n : children)
        if (const auto* e = n.element(); e && e->name == a) return e;
    if (b.empty()) return nullptr;
    for (const auto& n : children)
        if (const auto* e = n.element(); e && e->name == b) return e;
    return nullptr;
}

// The outer optional tells whether the side is written at all, the inner one is what `border`
// makes of it. A side that is present but yields no border thus stays distinct from one left out.
std::optional<std::optional<Border>> side(Nodes children, std::string_view a, std::string_view b = {}) {
    const auto* e = first_of(children, a, b);
    if (!e) return std::nullopt;
    return border(e->attrs);
}

// A missing type is read as twips. Other types such as "pct" or "auto" give nothing, because their
// number is not a length. "nil" becomes zero only when the caller asks for it: margins and the
// table indent do, cell widths do not.
std::optional<Length> typed_width(const tavrinel_xml::Element& e, bool nil_is_zero) {
    const auto type = e.attr("w:type");
    if (nil_is_zero && type == "nil") return Length{0};
    if (!type || *type == "dxa") return attr_twips(e.attrs, "w:w");
    return std::nullopt;
}

// Absent or unreadable counts are 0, and large ones are capped, so 80 becomes 63.
uint16_t grid_count(const tavrinel_xml::Element* e) {
    const auto v = e ? e->attr("w:val") : std::nullopt;
    const auto n = v ? numbers::unsigned_decimal<uint16_t>(*v) : std::nullopt;
    return n ? std::min(*n, MAX_GRID_SPAN) : 0;
}

TableCell read_cell(const tavrinel_xml::Element& tc, Ctx& ctx) {
    TableCell cell;
    if (const auto* pr = tc.child("w:tcPr")) {
        if (const auto* span = pr->child("w:gridSpan")) {
            const auto v = span->attr("w:val");
            // A span covers at least one column: 0 becomes 1 and 100 becomes 63. An unreadable
            // value leaves the default span.
            if (const auto n = v ? numbers::unsigned_decimal<uint16_t>(*v) : std::nullopt)
                cell.span = std::clamp<uint16_t>(*n, 1, MAX_GRID_SPAN);
        }
        // Only "restart" opens a merge; the element with no value, or with another one, continues
        // the cell above.
        if (const auto* merge = pr->child("w:vMerge"))
            cell.vmerge = merge->attr("w:val") == "restart" ? VMerge::Restart : VMerge::Continue;
        if (const auto* w = pr->child("w:tcW")) cell.width = typed_width(*w, false);
        if (const auto* b = pr->child("w:tcBorders")) {
            cell.borders.top = side(b->children, "w:top");
            cell.borders.left = side(b->children, "w:left", "w:start");
            cell.borders.bottom = side(b->children, "w:bottom");
            cell.borders.right = side(b->children, "w:right", "w:end");
        }
        if (const auto* shd = pr->child("w:shd")) cell.fill = shading(shd->attrs);
        if (const auto* mar = pr->child("w:tcMar")) cell.margins = cell_margins(mar->children);
        if (const auto* va = pr->child("w:vAlign")) {
            const auto v = va->attr("w:val");
            // "both" is treated as centred; a missing or unknown value falls to the top.
            cell.valign = (v == "center" || v == "both") ? CellVAlign::Center
                          : v == "bottom"                ? CellVAlign::Bottom
                                                         : CellVAlign::Top;
        }
    }
    // Sections found inside a cell end up here and go no further. Unlike a note or comment, a cell
    // does not reset the field and link state of `ctx`.
    std::vector<Section> scratch;
    read_blocks(tc, ctx, cell.blocks, scratch, false);
    // A continuation cell's placeholder paragraph is not content.
    if (cell.vmerge == VMerge::Continue && cell.blocks.size() == 1)
        if (const auto* p = cell.blocks[0].paragraph();
            p && !p->style && p->props == ParaProps{} && p->mark == CharProps{} && p->inlines.empty())
            cell.blocks.clear();
    return cell;
}

TableRow read_row(const tavrinel_xml::Element& tr, Ctx& ctx) {
    TableRow row;
    if (const auto* pr = tr.child("w:trPr")) {
        if (const auto* e = pr->child("w:cantSplit")) row.cant_split = on_off(e->attrs);
        if (const auto* e = pr->child("w:tblHeader")) row.header = on_off(e->attrs);
        // The height is set only if its value can be read. Any rule other than "exact", or none,
        // leaves the flag false.
        if (const auto* e = pr->child("w:trHeight"))
            if (const auto h = attr_twips(e->attrs, "w:val")) row.height = RowHeight{*h, e->attr("w:hRule") == "exact"};
        row.grid_before = grid_count(pr->child("w:gridBefore"));
        row.grid_after = grid_count(pr->child("w:gridAfter"));
    }
    for (const auto* tc : wrapped(tr, "w:tc")) row.cells.push_back(read_cell(*tc, ctx));
    return row;
}

// Goes into the wrappers only, never into an element that matched, so the rows of a table nested
// in a cell are not mistaken for rows of the outer one. Wrappers may sit inside each other to any
// depth, and the recursion follows them.
void collect(const tavrinel_xml::Element& parent, std::string_view name,
             std::vector<const tavrinel_xml::Element*>& out) {
    for (const auto& child : parent.elements()) {
        if (child.name == name)
            out.push_back(&child);
        else if (child.name == "w:customXml")
            collect(child, name, out);
        else if (child.name == "w:sdt")
            if (const auto* content = child.child("w:sdtContent")) collect(*content, name, out);
    }
}

}  // namespace

styles::TableBorders table_borders(Nodes children) {
    styles::TableBorders b;
    b.top = side(children, "w:top");
    b.left = side(children, "w:left", "w:start");
    b.bottom = side(children, "w:bottom");
    b.right = side(children, "w:right", "w:end");
    b.inside_h = side(children, "w:insideH");
    b.inside_v = side(children, "w:insideV");
    return b;
}

styles::CellMargins cell_margins(Nodes children) {
    styles::CellMargins m;
    // Passes true so that a "nil" margin becomes an explicit zero, while a margin not written
    // stays unset.
    auto margin = [&](std::string_view a, std::string_view b = {}) -> std::optional<Length> {
        const auto* e = first_of(children, a, b);
        return e ? typed_width(*e, true) : std::nullopt;
    };
    m.top = margin("w:top");
    m.left = margin("w:left", "w:start");
    m.bottom = margin("w:bottom");
    m.right = margin("w:right", "w:end");
    return m;
}

// The pointers refer into the parsed tree and own nothing, so the tree must outlive the result.
std::vector<const tavrinel_xml::Element*> wrapped(const tavrinel_xml::Element& parent, std::string_view name) {
    std::vector<const tavrinel_xml::Element*> out;
    collect(parent, name, out);
    return out;
}

Table read_table(const tavrinel_xml::Element& tbl, Ctx& ctx) {
    Table t;
    if (const auto* pr = tbl.child("w:tblPr")) {
        if (const auto* e = pr->child("w:tblStyle"))
            if (const auto v = e->attr("w:val")) t.style = std::string(*v);
        if (const auto* e = pr->child("w:bidiVisual")) t.bidi_visual = on_off(e->attrs);
        if (const auto* e = pr->child("w:tblBorders")) t.borders = table_borders(e->children);
        if (const auto* e = pr->child("w:tblCellMar")) t.cell_margins = cell_margins(e->children);
        if (const auto* e = pr->child("w:tblInd")) t.indent = typed_width(*e, true);
        if (const auto* e = pr->child("w:jc")) {
            // "start", "left" and unknown values all give left alignment; without a "w:jc" the
            // field is not touched.
            const auto v = e->attr("w:val");
            t.align = v == "center"                  ? TableAlign::Center
                      : (v == "right" || v == "end") ? TableAlign::Right
                                                     : TableAlign::Left;
        }
    }
    // A column whose width cannot be read is stored as zero, not skipped, so later columns keep
    // their index: with the second of three unreadable, the third is still at index 2.
    if (const auto* grid = tbl.child("w:tblGrid"))
        for (const auto& col : grid->children_named("w:gridCol"))
            t.grid.push_back(attr_twips(col.attrs, "w:w").value_or(Length{0}));
    for (const auto* tr : wrapped(tbl, "w:tr")) t.rows.push_back(read_row(*tr, ctx));
    return t;
}

}  // namespace codec_ooxml::docx
