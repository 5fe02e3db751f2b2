/*
 * Writes a sheet's XML, its relationships and the shared string table. Every position that needs a
 * cell element is first gathered into one sorted list; worksheet_xml then walks that list beside
 * the rows that only carry settings, while SheetWriter advances through the sorted format and
 * style maps. All of this is a single forward pass, so it depends on ascending order throughout.
 * Cell texts get their shared index as they are met, which means the string table can be written
 * only after all the sheets. The ids in worksheet_xml and sheet_rels are formed separately and
 * must match.
 */
#include "tavrinel-calc-xlsx/write/worksheet_part.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "tavrinel-calc-xlsx/file_form.h"
#include "tavrinel-calc-xlsx/write/drawing.h"
#include "tavrinel-calc-xlsx/write/names.h"
#include "tavrinel-calc-xlsx/write/workbook_part.h"
#include "tavrinel-calc-xlsx/xml_text.h"
#include "tavrinel-calc/formula/address.h"

namespace tavrinel_calc_xlsx::write {

namespace {

// Every reader turns a raw carriage return before a line feed into the line
// feed alone, so a text keeps its returns as "_x000D_", or as a character
// reference in a formula's cached text: there LibreOffice shows the escape
// itself, while every XML reader gives the reference back as the return.
enum class Returns : std::uint8_t { Escaped, Referenced };

// Text between returns is escaped piece by piece and the replacement is added raw, since escaping
// "&#13;" would spoil its ampersand. "a\rb" becomes "a_x000D_b" or "a&#13;b".
void append_text(std::string& out, std::string_view text, Returns returns = Returns::Escaped) {
    for (std::size_t cr; (cr = text.find('\r')) != std::string_view::npos; text.remove_prefix(cr + 1)) {
        append_esc(out, text.substr(0, cr));
        out += returns == Returns::Escaped ? "_x000D_" : "&#13;";
    }
    append_esc(out, text);
}

// Readers drop white space around a text unless told to keep it.
bool spaced(std::string_view text) {
    // Only the two ends matter, and an empty text needs no attribute.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !text.empty() && (space(text.front()) || space(text.back()));
}

namespace book = tavrinel_calc::book;
namespace ast = tavrinel_calc::ast;
using tavrinel_calc::value::Value;

// A written position and its stored cell, when it has one.
struct Position {
    // Packed row and column. Sorting by it has to keep the cells of a row together, because
    // worksheet_xml opens a new row element whenever the row changes.
    std::uint64_t key;
    // Points into the sheet's own storage, so the sheet must not change while positions are in
    // use; null for a bare position.
    const book::Cell* cell;
};

// Stored cells first among equal keys, so the duplicate dropped is a bare position.
bool before(const Position& a, const Position& b) {
    return a.key != b.key ? a.key < b.key : (a.cell != nullptr) > (b.cell != nullptr);
}

// Both inputs must already be sorted by before. The output is sized in advance because std::merge
// writes through a plain iterator.
std::vector<Position> merged(const std::vector<Position>& a, const std::vector<Position>& b) {
    std::vector<Position> out(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), out.begin(), before);
    return out;
}

// Each source comes sorted but the spills, so the union is a few merges.
std::vector<Position> positions(const book::Sheet& sheet, std::size_t s, const XlsxExtras& extras) {
    // Collects the stored cells, the cells covered by a spill, and the places that have only a
    // number format or a style. The bare ones are listed so that their value or look still reaches
    // the file.
    std::vector<Position> cells;
    cells.reserve(sheet.cells.size());
    sheet.cells.for_each([&](std::uint32_t r, std::uint32_t c, const book::Cell& cell) {
        cells.push_back({book::pack(r, c), &cell});
    });
    std::vector<Position> spilled, formats, styles;
    for (const auto& [covered, anchor] : sheet.spill_anchors) spilled.push_back({covered, nullptr});
    std::sort(spilled.begin(), spilled.end(), before);
    auto range = [&](const auto& map, std::vector<Position>& out) {
        // The map is ordered by sheet, then row, then column, so one sheet's entries form a
        // contiguous run starting at or after {s, 0, 0}.
        for (auto it = map.lower_bound(Place{s, 0, 0}); it != map.end() && std::get<0>(it->first) == s; ++it)
            out.push_back({book::pack(std::get<1>(it->first), std::get<2>(it->first)), nullptr});
    };
    range(extras.number_formats, formats);
    range(extras.cell_styles, styles);
    // With stored cells alone there is nothing to merge and no duplicate to remove.
    if (spilled.empty() && formats.empty() && styles.empty()) return cells;
    std::vector<Position> out = merged(merged(cells, spilled), merged(formats, styles));
    // A stored cell with a format appears twice under one key. unique keeps the first, the stored
    // one, and nothing is lost: SheetWriter looks up the format and style by place.
    out.erase(std::unique(out.begin(), out.end(), [](const Position& a, const Position& b) { return a.key == b.key; }),
              out.end());
    return out;
}

// Rows the side model gives a setting, whether or not they hold cells.
std::vector<std::uint32_t> setting_rows(const sheet_layout::SheetLayout& l) {
    // The set removes rows named by several settings and yields them in ascending order, which the
    // walk in worksheet_xml relies on.
    std::set<std::uint32_t> rows;
    for (const auto& [r, v] : l.custom_row_heights) rows.insert(r);
    for (const auto& [r, v] : l.row_heights) rows.insert(r);
    rows.insert(l.hidden_rows.begin(), l.hidden_rows.end());
    for (const auto& [r, v] : l.row_levels) rows.insert(r);
    rows.insert(l.collapsed_rows.begin(), l.collapsed_rows.end());
    // Marks kept on rows past the grid are never written: no program opens such a row.
    rows.erase(rows.lower_bound(1'048'576), rows.end());
    return {rows.begin(), rows.end()};
}

void append_ref(std::string& out, std::uint32_t row, std::uint32_t col) {
    ast::append_col_name(out, col);
    // Large enough for any 32-bit row plus one, 4294967296 at most, which is ten digits.
    char buf[16];
    auto end = std::to_chars(buf, buf + sizeof buf, std::uint64_t{row} + 1).ptr;
    out.append(buf, end);
}

void append_uint(std::string& out, std::uint64_t v) {
    // The largest 64-bit value has 20 digits, so the conversion cannot run out of room.
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end);
}

// Writes the cells of one sheet. Calls to cell must come in ascending position order: the two map
// cursors only move forward, so a cell given late would miss its format and style. The extras maps
// must stay unmodified while a writer exists.
class SheetWriter {
  public:
    SheetWriter(const book::Workbook& wb, std::size_t s, const XlsxExtras& extras, style::StyleTable& styles,
                SharedStrings& strings)
        : wb_(wb),
          s_(s),
          styles_(styles),
          strings_(strings),
          fmt_(extras.number_formats.lower_bound(Place{s, 0, 0})),
          fmt_end_(extras.number_formats.end()),
          style_(extras.cell_styles.lower_bound(Place{s, 0, 0})),
          style_end_(extras.cell_styles.end()) {}

    void cell(std::string& out, const Position& p) {
        std::uint32_t row = book::packed_row(p.key), col = book::packed_col(p.key);
        std::string_view code;
        static const style::CellStyle DEFAULT_STYLE;
        const style::CellStyle* cs = &DEFAULT_STYLE;
        // Both cursors skip entries before this place and are used only on an exact match;
        // otherwise the empty code and the default style apply.
        Place here{s_, row, col};
        while (fmt_ != fmt_end_ && fmt_->first < here) ++fmt_;
        if (fmt_ != fmt_end_ && fmt_->first == here) code = fmt_->second;
        while (style_ != style_end_ && style_->first < here) ++style_;
        if (style_ != style_end_ && style_->first == here) cs = &style_->second;
        std::size_t index = styles_.index_of(code, *cs);

        // One buffer serves all cells, so it is emptied first lest the previous cell's formula
        // appear in this one.
        formula_.clear();
        const book::Formula* f = p.cell ? p.cell->formula.get() : nullptr;
        if (f && f->expr) formula(row, col, *f);
        // A bare position has no stored value; the workbook is asked instead, which is how the
        // cells under a spill get their values.
        Value v = p.cell ? p.cell->value : wb_.value(s_, row, col);

        // Starts the element once the style index is known. type is either empty or a whole
        // attribute with its leading space, and index 0 is left out because readers assume it.
        auto open = [&](std::string_view type) {
            out += "<c r=\"";
            append_ref(out, row, col);
            out += '"';
            if (index != 0) {
                out += " s=\"";
                append_uint(out, index);
                out += '"';
            }
            out += type;
            out += '>';
        };
        switch (v.kind()) {
            case Value::Kind::Number:
                open({});
                out += formula_;
                out += "<v>";
                xml_text::append_decimal(out, v.number());
                out += "</v></c>";
                return;
            case Value::Kind::Text:
                // A formula's text result is stored inside the cell itself; only constant texts go
                // to the shared table.
                if (f) {
                    open(" t=\"str\"");
                    out += formula_;
                    out += spaced(v.text_view()) ? "<v xml:space=\"preserve\">" : "<v>";
                    append_text(out, v.text_view(), Returns::Referenced);
                    out += "</v></c>";
                } else {
                    open(" t=\"s\"");
                    out += "<v>";
                    append_uint(out, strings_.index(v.text_view()));
                    out += "</v></c>";
                }
                return;
            case Value::Kind::Bool:
                open(" t=\"b\"");
                out += formula_;
                out += v.boolean() ? "<v>1</v></c>" : "<v>0</v></c>";
                return;
            case Value::Kind::Error:
                open(" t=\"e\"");
                out += formula_;
                out += "<v>";
                append_esc(out, tavrinel_calc::value::error_text(v.error()));
                out += "</v></c>";
                return;
            default:
                // A blank with neither formula nor style leaves no element. A blank with either
                // one does, but without a value.
                if (formula_.empty() && index == 0) return;
                open({});
                out += formula_;
                out += "</c>";
        }
    }

  private:
    void formula(std::uint32_t row, std::uint32_t col, const book::Formula& f) {
        // tree keeps the expression alive; e only points into it until the text has been appended.
        book::ExprPtr tree = f.tree(row, col);
        const ast::Expr* e = tree.get();
        if (auto* at = std::get_if<ast::Expr::Implicit>(&e->node)) e = at->operand.get();
        // A legacy array formula keeps its area the same way as a spill.
        std::optional<book::Extent> extent = f.spill ? f.spill : f.array;
        // Only an area of two or more cells is written as an array; a one-cell extent gives a
        // plain formula. The product is taken in 64 bits so that large extents cannot overflow.
        if (extent && std::uint64_t{extent->rows} * extent->cols >= 2) {
            formula_ = "<f t=\"array\" ref=\"";
            append_ref(formula_, row, col);
            formula_ += ':';
            // From B2, held as row 1 and column 1, three rows by two columns end in column 2 and
            // row number 1 + 3 = 4, giving "B2:C4". The row needs no minus one, as the one-based
            // number makes up for it.
            ast::append_col_name(formula_, std::uint32_t(std::uint64_t{col} + extent->cols - 1));
            append_uint(formula_, std::uint64_t{row} + extent->rows);
            formula_ += "\">";
        } else {
            formula_ = "<f>";
        }
        append_esc(formula_, file_text(*e));
        formula_ += "</f>";
    }

    const book::Workbook& wb_;
    std::size_t s_;
    style::StyleTable& styles_;
    SharedStrings& strings_;
    std::map<Place, std::string>::const_iterator fmt_, fmt_end_;
    std::map<Place, style::CellStyle>::const_iterator style_, style_end_;
    std::string formula_;
};

// With empty set the element is closed at once; otherwise the caller must add the closing tag
// after the cells.
void append_row(std::string& out, const sheet_layout::SheetLayout& layout, std::uint32_t row, bool empty) {
    out += "<row r=\"";
    append_uint(out, std::uint64_t{row} + 1);
    out += '"';
    out += layout.row_attrs(row);
    out += empty ? "/>" : ">";
}

}  // namespace

// Numbers texts by first appearance: "a", "b", "a" return 0, 1, 0. A returned number is already in
// some cell's XML, so stored texts must never be reordered or removed.
std::uint32_t SharedStrings::index(std::string_view text) {
    auto it = index_.find(text);
    if (it != index_.end()) return it->second;
    std::uint32_t i = std::uint32_t(texts_.size());
    texts_.emplace_back(text);
    index_.emplace(texts_.back(), i);
    return i;
}

std::string SharedStrings::xml() const {
    std::string out(names::DECLARATION);
    std::string u = std::to_string(texts_.size());
    out += "<sst xmlns=\"";
    out += names::MAIN_NS;
    out += "\" count=\"" + u + "\" uniqueCount=\"" + u + "\">";
    // Written in index order, since a cell refers to its text by position alone.
    for (const std::string& t : texts_) {
        out += spaced(t) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        append_text(out, t);
        out += "</t></si>";
    }
    out += "</sst>";
    return out;
}

// The order within wb.tables gives each table its rIdKvTable number, in the sheet's XML and in its
// relationships alike. The pointers hold only while wb.tables is unchanged.
std::vector<const tavrinel_calc::tables::Table*> sheet_tables(const book::Workbook& wb, std::size_t s) {
    std::vector<const tavrinel_calc::tables::Table*> out;
    for (const auto& t : wb.tables)
        if (t.sheet == s) out.push_back(&t);
    return out;
}

std::string worksheet_xml(const book::Workbook& wb, std::size_t s, const sheet_layout::SheetLayout& layout,
                          const XlsxExtras& extras, style::StyleTable& styles, SharedStrings& strings) {
    const book::Sheet& sheet = wb.sheets[s];
    std::vector<Position> cells = positions(sheet, s, extras);
    std::vector<std::uint32_t> pending = setting_rows(layout);
    std::string out(names::DECLARATION);
    // A rough size estimate that only saves reallocations; a longer text still fits.
    out.reserve(64 + cells.size() * 24);
    out += "<worksheet xmlns=\"";
    out += names::MAIN_NS;
    out += "\" xmlns:r=\"";
    out += names::REL_NS;
    out += "\">";
    out += layout.head_xml();
    out += "<sheetData>";
    SheetWriter writer(wb, s, extras, styles, strings);
    auto next = pending.begin();
    // Empty until the first row is opened, so row 0 is not mistaken for a row already open.
    std::optional<std::uint32_t> open;
    for (const Position& p : cells) {
        std::uint32_t row = book::packed_row(p.key);
        if (open != row) {
            if (open) out += "</row>";
            // Setting rows before this one are written as empty elements, and an equal one is used
            // up without output because its settings go on the row opened below. With settings on
            // rows 2, 5 and 9 and cells in 5 and 7, the output order is 2, 5, 7, 9.
            for (; next != pending.end() && *next <= row; ++next)
                if (*next < row) append_row(out, layout, *next, true);
            append_row(out, layout, row, false);
            open = row;
        }
        writer.cell(out, p);
    }
    if (open) out += "</row>";
    // Writes the setting rows below the last cell, or all of them when the sheet has no cells.
    for (; next != pending.end(); ++next)
        if (!open || *next != *open) append_row(out, layout, *next, true);
    out += "</sheetData>";
    out += layout.tail_xml_with(styles.registrar());
    // The schema fixes this order too: drawing, legacy drawing, table parts, and the extension
    // list last.
    if (layout.drawing) out += "<drawing r:id=\"rIdKvDrawing\"/>";
    if (!layout.comments.empty()) out += "<legacyDrawing r:id=\"rIdKvVml\"/>";
    auto tables = sheet_tables(wb, s);
    if (!tables.empty()) {
        out += "<tableParts count=\"" + std::to_string(tables.size()) + "\">";
        for (std::size_t k = 1; k <= tables.size(); ++k)
            out += "<tablePart r:id=\"rIdKvTable" + std::to_string(k) + "\"/>";
        out += "</tableParts>";
    }
    if (layout.raw.ext_list) out += *layout.raw.ext_list;
    out += "</worksheet>";
    return out;
}

// Returns nothing when the sheet refers to no other part, so an empty relationships part is not
// produced. first_table is the package-wide number of the sheet's first table.
std::optional<std::string> sheet_rels(const book::Workbook& wb, std::size_t s, const sheet_layout::SheetLayout& layout,
                                      std::size_t first_table) {
    auto type = [](std::string_view last) { return std::string(names::REL_TYPE_PREFIX) + std::string(last); };
    auto rel = [](std::string_view path) { return drawing::relative("xl/worksheets", path); };
    std::string body;
    std::string i = std::to_string(s + 1);
    if (layout.drawing) append_rel(body, "rIdKvDrawing", type("drawing"), rel(layout.drawing->name));
    // Comments need two parts, the texts and the VML shapes; the sheet's XML names only the VML
    // one by id.
    if (!layout.comments.empty()) {
        append_rel(body, "rIdKvComments", type("comments"), "../comments" + i + ".xml");
        append_rel(body, "rIdKvVml", type("vmlDrawing"), "../drawings/vmlDrawingKv" + i + ".vml");
    }
    std::size_t k = 0;
    // k advances only for links with a target, so if the first and third have one they get
    // rIdKvLink1 and rIdKvLink2.
    for (const auto& link : layout.hyperlinks)
        if (link.target) append_rel(body, "rIdKvLink" + std::to_string(++k), type("hyperlink"), *link.target, true);
    if (layout.raw.printer_settings)
        append_rel(body, "rIdKvPrinter", type("printerSettings"), rel(layout.raw.printer_settings->name));
    // One bundle may name several parts joined by '|', each getting its own numbered relationship;
    // an absent bundle adds none.
    auto pieces = [&](const drawing::SharedDrawing& bundle, std::string_view id, std::string_view last) {
        if (!bundle) return;
        auto list = split_pieces(bundle->name, true);
        for (std::size_t j = 0; j < list.size(); ++j)
            append_rel(body, std::string(id) + std::to_string(j + 1), type(last), rel(list[j]));
    };
    pieces(layout.single_cells_part, "rIdKvCells", "tableSingleCells");
    pieces(layout.pivot_part, "rIdKvPivot", "pivotTable");
    auto tables = sheet_tables(wb, s);
    // Ids restart at 1 on each sheet while file numbers continue: with first_table 4, two tables
    // are rIdKvTable1 for table4.xml and rIdKvTable2 for table5.xml.
    for (std::size_t j = 0; j < tables.size(); ++j)
        append_rel(body, "rIdKvTable" + std::to_string(j + 1), type("table"),
                   "../tables/table" + std::to_string(first_table + j) + ".xml");
    if (body.empty()) return std::nullopt;
    return rels_head() + body + "</Relationships>";
}

}  // namespace tavrinel_calc_xlsx::write
