/*
 * Converts tables between the text model and tb: elements. Writing goes from table_el down through
 * row_el to cell_el, and reading from read_table through read_row to read_cell, with cell contents
 * handed to put_blocks and read_blocks. The model marks vertical merges cell by cell, so the
 * writer counts the merged rows by grid column, while the reader turns the attributes back into
 * marks. Margin and border helpers serve both directions. Table style ids pass through the calling
 * thread's style id map, so styles have to be read before tables that refer to hashed ids.
 */
#include "codec-kzx/parts/tables.h"

#include "codec-kzx/parts/properties.h"

#include <algorithm>

namespace codec_kzx::content {

namespace {

using tavrinel_text_model::CellBorders;
using tavrinel_text_model::CellVAlign;
using tavrinel_text_model::RowHeight;
using tavrinel_text_model::TableAlign;
using tavrinel_text_model::TableCell;
using tavrinel_text_model::TableRow;
using tavrinel_text_model::VMerge;
using tavrinel_text_model::styles::Border;
using Side = std::optional<std::optional<Border>>;
using xml::len_out;

// Empty grid columns before or after a row's cells are kept up to this many.
constexpr std::uint16_t MAX_GRID_GAP = 63;

// The two optional layers differ: an empty outer one means the side was not given and nothing is
// written, while a set outer one with an empty inner one still writes a tb:border element.
void put_side(Element& borders, std::string_view word, const Side& side) {
    if (side) borders.children.emplace_back(props::border_el("tb:border", word, *side));
}

// Grid column where a cell starts; a span of 0 still takes one column.
std::uint64_t step(std::uint16_t span) {
    // row_el and rowspan both advance by this value, so they agree on where a cell starts. If 0
    // were added as is, the next cell would get the same column as this one.
    return span == 0 ? 1 : span;
}

// Rows below `row` that continue the merge starting at grid column `col`.
std::size_t rowspan(const Table& t, std::size_t row, std::uint64_t col) {
    // The count includes the row that starts the merge, so a merge with nothing below it gives 1.
    std::size_t count = 1;
    for (std::size_t r = row + 1; r < t.rows.size(); ++r) {
        const TableRow& next = t.rows[r];
        // Cells hold no column number, so it is summed from the left. With grid_before 1 and spans
        // 2 and 1, the cells start at columns 1 and 3.
        std::uint64_t at = next.grid_before;
        const TableCell* found = nullptr;
        for (const TableCell& c : next.cells) {
            if (at == col) {
                found = &c;
                break;
            }
            // The column lies inside a wider cell or in the leading gap, so no cell starts there
            // and the merge ends at this row.
            if (at > col) break;
            at += step(c.span);
        }
        if (!found || found->vmerge != VMerge::Continue) break;
        ++count;
    }
    return count;
}

Element cell_el(const Table& t, std::size_t row, std::uint64_t col, const TableCell& c, const NameMap& names) {
    xml::Attrs a;
    if (c.span != 1) a.set("colspan", std::to_string(c.span));
    // Written even when the count is 1, because read_cell recognises the start of a merge by the
    // presence of this attribute and ignores its number.
    if (c.vmerge == VMerge::Restart) a.set("rowspan", std::to_string(rowspan(t, row, col)));
    // A continuing cell is still written as an element with its own properties and blocks, so the
    // cells after it keep their grid columns.
    if (c.vmerge == VMerge::Continue) a.set("phantom", "1");
    if (c.width) a.set("width", len_out(*c.width));
    if (c.fill) a.set("fill", xml::color_out(*c.fill));
    if (c.valign == CellVAlign::Center) a.set("valign", "center");
    if (c.valign == CellVAlign::Bottom) a.set("valign", "bottom");
    Element e = std::move(a).into_el("tb:cell");
    if (c.margins != CellMargins{}) {
        xml::Attrs m;
        put_margins(c.margins, m, "");
        e.children.emplace_back(std::move(m).into_el("tb:margins"));
    }
    if (c.borders != CellBorders{}) {
        Element b{"tb:borders"};
        put_side(b, "top", c.borders.top);
        put_side(b, "bottom", c.borders.bottom);
        put_side(b, "left", c.borders.left);
        put_side(b, "right", c.borders.right);
        e.children.emplace_back(std::move(b));
    }
    put_blocks(e, c.blocks, names);
    return e;
}

Element row_el(const Table& t, std::size_t index, const NameMap& names) {
    const TableRow& row = t.rows[index];
    xml::Attrs a;
    if (row.cant_split) a.set("cant-split", xml::bool_out(*row.cant_split));
    if (row.header) a.set("header", xml::bool_out(*row.header));
    if (row.height) {
        a.set("height", len_out(row.height->value));
        a.set("height-rule", row.height->exact ? "exact" : "at-least");
    }
    if (row.grid_before) a.set("grid-before", std::to_string(row.grid_before));
    if (row.grid_after) a.set("grid-after", std::to_string(row.grid_after));
    Element e = std::move(a).into_el("tb:row");
    // Leading empty columns count, so that the column given to cell_el matches the one rowspan
    // computes for the rows below.
    std::uint64_t col = row.grid_before;
    for (const TableCell& c : row.cells) {
        e.children.emplace_back(cell_el(t, index, col, c, names));
        col += step(c.span);
    }
    return e;
}

// Children without a side, or with a side word not listed here, are skipped. When a side is
// repeated, the later child wins.
CellBorders get_cell_borders(const Element& e) {
    CellBorders b;
    for (const Element& child : e.children_named("tb:border")) {
        auto side = child.attr("side");
        if (!side) continue;
        // The result is emplaced whole into the outer optional, so a side that is present counts
        // as given even if its border is empty.
        auto border = props::get_border(child);
        if (*side == "top")
            b.top.emplace(border);
        else if (*side == "left")
            b.left.emplace(border);
        else if (*side == "right")
            b.right.emplace(border);
        else if (*side == "bottom")
            b.bottom.emplace(border);
    }
    return b;
}

TableCell read_cell(const Element& e) {
    xml::Reader r(e);
    TableCell c;
    // A missing, malformed or too large colspan becomes 1, which is also the value cell_el leaves
    // out.
    c.span = r.u16("colspan").value_or(1);
    if (auto p = e.attr("phantom"); p && xml::parse_bool(*p) == true)
        c.vmerge = VMerge::Continue;
    else if (e.attr("rowspan"))
        c.vmerge = VMerge::Restart;
    if (auto v = e.attr("width")) c.width = xml::parse_len(*v);
    c.blocks = read_blocks(e);
    if (auto v = e.attr("fill")) c.fill = xml::parse_color(*v);
    auto valign = e.attr("valign");
    // An absent or unknown word gives Top, which cell_el never writes.
    c.valign = valign == "center" ? CellVAlign::Center : valign == "bottom" ? CellVAlign::Bottom : CellVAlign::Top;
    if (const Element* m = e.child("tb:margins")) c.margins = get_margins(xml::Reader(*m), "");
    if (const Element* b = e.child("tb:borders")) c.borders = get_cell_borders(*b);
    return c;
}

TableRow read_row(const Element& e) {
    xml::Reader r(e);
    TableRow row;
    // A height that does not parse leaves the row without one, and any rule other than "exact" is
    // read as at least.
    if (auto h = e.attr("height"))
        if (auto len = xml::parse_len(*h)) row.height = RowHeight{*len, e.attr("height-rule") == "exact"};
    if (auto v = e.attr("cant-split")) row.cant_split = xml::parse_bool(*v);
    if (auto v = e.attr("header")) row.header = xml::parse_bool(*v);
    // A value that does not fit 16 bits is absent and becomes 0, while one that fits is capped:
    // "100" gives 63, but "70000" gives 0.
    row.grid_before = std::min(r.u16("grid-before").value_or(0), MAX_GRID_GAP);
    row.grid_after = std::min(r.u16("grid-after").value_or(0), MAX_GRID_GAP);
    for (const Element& c : e.children_named("tb:cell")) row.cells.push_back(read_cell(c));
    return row;
}

}  // namespace

// Child order is tb:tpr, tb:cols, then the rows. Left alignment has no attribute, as read_table
// falls back to it.
Element table_el(const Table& t, const NameMap& names) {
    xml::Attrs a;
    if (t.bidi_visual) a.set("bidi-visual", xml::bool_out(*t.bidi_visual));
    if (t.style) a.set("style", xml::style_id_out(*t.style));
    if (t.align == TableAlign::Center) a.set("align", "center");
    if (t.align == TableAlign::Right) a.set("align", "right");
    if (t.indent) a.set("indent", len_out(*t.indent));
    Element e = std::move(a).into_el("tb:table");

    xml::Attrs tpr;
    put_margins(t.cell_margins, tpr, "cell-margin-");
    Element tpr_el = std::move(tpr).into_el("tb:tpr");
    if (*t.borders != TableBorders{}) tpr_el.children.emplace_back(table_borders_el(*t.borders));
    // The wrapper is dropped when it would carry neither margins nor borders.
    if (!tpr_el.attrs.empty() || !tpr_el.children.empty()) e.children.emplace_back(std::move(tpr_el));

    if (!t.grid.empty()) {
        Element cols{"tb:cols"};
        for (xml::Length w : t.grid) {
            xml::Attrs c;
            c.set("width", len_out(w));
            cols.children.emplace_back(std::move(c).into_el("tb:col"));
        }
        e.children.emplace_back(std::move(cols));
    }
    for (std::size_t i = 0; i < t.rows.size(); ++i) e.children.emplace_back(row_el(t, i, names));
    return e;
}

Table read_table(const Element& e) {
    Table t;
    if (auto v = e.attr("bidi-visual")) t.bidi_visual = xml::parse_bool(*v);
    if (auto v = e.attr("style")) t.style = xml::style_id_in(*v);
    auto align = e.attr("align");
    t.align = align == "right" ? TableAlign::Right : align == "center" ? TableAlign::Center : TableAlign::Left;
    if (auto v = e.attr("indent")) t.indent = xml::parse_len(*v);
    if (const Element* tpr = e.child("tb:tpr")) {
        t.cell_margins = get_margins(xml::Reader(*tpr), "cell-margin-");
        if (const Element* b = tpr->child("tb:borders")) t.borders = get_table_borders(*b);
    }
    if (const Element* cols = e.child("tb:cols"))
        for (const Element& col : cols->children_named("tb:col")) {
            auto w = col.attr("width");
            // A column with no usable width still gets an entry, so later widths keep their
            // positions in the grid.
            t.grid.push_back(w ? xml::parse_len(*w).value_or(xml::Length{}) : xml::Length{});
        }
    for (const Element& row : e.children_named("tb:row")) t.rows.push_back(read_row(row));
    return t;
}

// The prefix lets one routine serve two places: with "cell-margin-" the top margin becomes
// "cell-margin-top" on tb:tpr, and with an empty prefix it is "top" on tb:margins. Unset sides
// write nothing.
void put_margins(const CellMargins& m, xml::Attrs& a, std::string_view prefix) {
    auto put = [&](std::string_view side, const std::optional<xml::Length>& v) {
        if (v) a.set(std::string(prefix) + std::string(side), len_out(*v));
    };
    put("top", m.top);
    put("bottom", m.bottom);
    put("left", m.left);
    put("right", m.right);
}

// Needs the same prefix that was used for writing. A margin that is missing or does not parse
// stays unset.
CellMargins get_margins(const xml::Reader& r, std::string_view prefix) {
    auto get = [&](std::string_view side) -> std::optional<xml::Length> {
        auto v = r.attr(std::string(prefix) + std::string(side));
        return v ? xml::parse_len(*v) : std::nullopt;
    };
    CellMargins m;
    m.top = get("top");
    m.left = get("left");
    m.bottom = get("bottom");
    m.right = get("right");
    return m;
}

Element table_borders_el(const TableBorders& b) {
    Element e{"tb:borders"};
    put_side(e, "top", b.top);
    put_side(e, "bottom", b.bottom);
    put_side(e, "left", b.left);
    put_side(e, "right", b.right);
    put_side(e, "inside-h", b.inside_h);
    put_side(e, "inside-v", b.inside_v);
    return e;
}

// Children apply in document order, so "all" followed by "top" changes just the top, while "top"
// followed by "all" loses the earlier top. table_borders_el never writes "all"; it spells out each
// side that is set.
TableBorders get_table_borders(const Element& e) {
    TableBorders b;
    for (const Element& child : e.children_named("tb:border")) {
        auto side = child.attr("side");
        if (!side) continue;
        auto border = props::get_border(child);
        if (*side == "top")
            b.top.emplace(border);
        else if (*side == "left")
            b.left.emplace(border);
        else if (*side == "right")
            b.right.emplace(border);
        else if (*side == "bottom")
            b.bottom.emplace(border);
        else if (*side == "inside-h")
            b.inside_h.emplace(border);
        else if (*side == "inside-v")
            b.inside_v.emplace(border);
        else if (*side == "all")
            for (Side* s : {&b.top, &b.left, &b.right, &b.bottom, &b.inside_h, &b.inside_v}) s->emplace(border);
    }
    return b;
}

}  // namespace codec_kzx::content
