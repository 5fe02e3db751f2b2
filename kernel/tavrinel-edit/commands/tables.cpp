/*
 * Measures and builds tables, then puts them into the document or moves the caret through them.
 * The free functions read the document or return new values; the Editor methods check the caret or
 * their arguments first and change the document only inside run, whose lambda returns the
 * selection to leave behind. caret_table turns the selection's focus into a table, row and cell,
 * from which the Tab, header and no-split commands start. Tab past the last cell goes on to
 * append_row, which takes the new row's shape from row_after.
 */
#include "tavrinel-edit/commands/tables.h"

#include <algorithm>
#include <limits>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/commands/range_delete.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor::tables {

namespace {

// Clamps instead of wrapping, so a result worked out in 128 bits can go back into a 64-bit length.
std::int64_t saturated(__int128 v) {
    constexpr auto lo = std::numeric_limits<std::int64_t>::min();
    constexpr auto hi = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::clamp<__int128>(v, lo, hi));
}

// Body, header and footer roots carry their own section; any other root falls through to section
// 0.
std::uint64_t section_of(const path::Root& root) {
    if (const auto* b = std::get_if<path::Body>(&root)) return b->section;
    if (const auto* h = std::get_if<path::Header>(&root)) return h->section;
    if (const auto* f = std::get_if<path::Footer>(&root)) return f->section;
    return 0;
}

// Takes over style and direct properties but no content; a null `like` gives a paragraph with the
// defaults.
tm::Block empty_paragraph(const tm::Paragraph* like) {
    tm::Paragraph p;
    if (like) {
        p.style = like->style;
        p.props = like->props;
    }
    return p;
}

}  // namespace

// A section index past the document's sections gives 0. Margins wider than the page give a
// negative width, which column_width accepts.
std::int64_t text_width(const tm::Document& doc, const path::Root& root) {
    auto s = section_of(root);
    if (s >= doc.sections.size()) return 0;
    const auto& props = doc.sections[s].props;
    // Stored lengths are any 64-bit values; the sum must not wrap.
    __int128 w = props.page_width.emu;
    w -= props.margin_left.emu;
    w -= props.margin_right.emu;
    w -= props.gutter.emu;
    return saturated(w);
}

// `columns` is the divisor and must not be zero; insert_table refuses zero before it gets here.
std::int64_t column_width(std::int64_t width, std::uint64_t columns) {
    const __int128 n = columns;
    // Division truncates toward zero, so half the divisor is added on the side away from zero
    // first: 10 over 4 is (10 + 2) / 4 = 3, and -10 over 4 is (-10 - 2) / 4 = -3.
    const __int128 half = n / 2;
    const __int128 w = width;
    return saturated(w >= 0 ? (w + half) / n : (w - half) / n);
}

// `width` is one column's width, not the table's. The same value goes into the grid and into each
// cell, so the two agree from the start.
tm::Table new_table(std::uint64_t rows, std::uint64_t columns, std::int64_t width) {
    tm::TableCell cell;
    cell.width = tm::Length{width};
    cell.blocks.push_back(empty_paragraph(nullptr));
    tm::TableRow row;
    row.cells.assign(columns, cell);
    tm::Table table;
    table.grid.assign(columns, tm::Length{width});
    table.rows.assign(rows, row);
    // An inserted table shows its grid: a table of invisible cells reads as
    // stray text.
    const std::optional<tm::styles::Border> line = GRID_LINE;
    table.borders->top = table.borders->left = table.borders->bottom = table.borders->right = line;
    table.borders->inside_h = table.borders->inside_v = line;
    return table;
}

// Copies field by field rather than the whole row, so the header flag and any vertical merge stay
// at their defaults; a copied merge would tie the new cells to those above.
tm::TableRow row_after(const tm::TableRow& last) {
    tm::TableRow row;
    row.height = last.height;
    row.cant_split = last.cant_split;
    row.grid_before = last.grid_before;
    row.grid_after = last.grid_after;
    row.cells.reserve(last.cells.size());
    for (const auto& from : last.cells) {
        tm::TableCell cell;
        cell.width = from.width;
        cell.margins = from.margins;
        cell.borders = from.borders;
        cell.fill = from.fill;
        cell.span = from.span;
        cell.valign = from.valign;
        // Stays null when the cell holds no paragraph of its own, for instance only a nested
        // table; the new cell then gets a default paragraph.
        const tm::Paragraph* first = nullptr;
        for (const auto& b : from.blocks)
            if ((first = b.paragraph())) break;
        cell.blocks.push_back(empty_paragraph(first));
        row.cells.push_back(std::move(cell));
    }
    return row;
}

// Climbs one level only, which is what makes the table the innermost one. A paragraph whose
// container has no parent is outside any table.
std::optional<CaretTable> caret_table(const path::Pos& pos) {
    auto up = pos.para.container.parent();
    if (!up) return std::nullopt;
    return CaretTable{std::move(up->first), up->second};
}

// Checks the block but not the row or cell, so callers test those themselves. The result points
// into `doc`, so the commands below build their edits from it before run changes anything.
const tm::Table* table_at(const tm::Document& doc, const CaretTable& where) {
    auto list = path::blocks(doc, where.container);
    if (!list || where.step.block >= (*list)->size()) return nullptr;
    return (**list)[where.step.block].table();
}

}  // namespace tavrinel_edit::editor::tables

namespace tavrinel_edit::editor {

namespace {

using history::Selection;
using history::StepKind;
using PE = path::PathError;

// The cell after (before) the caret's in reading order, rows without cells
// passed over; none past the table's last (first) cell.
std::optional<path::CellStep> cell_beside(const tm::Table& table, const path::CellStep& at, bool backward) {
    // `at` must name an existing row and cell, since both are used as indexes unchecked; tab tests
    // them first.
    const auto& rows = table.rows;
    if (!backward) {
        if (at.cell + 1 < rows[at.row].cells.size()) return path::CellStep{at.block, at.row, at.cell + 1};
        for (auto r = at.row + 1; r < rows.size(); ++r)
            if (!rows[r].cells.empty()) return path::CellStep{at.block, r, 0};
        return std::nullopt;
    }
    if (at.cell > 0) return path::CellStep{at.block, at.row, at.cell - 1};
    // The index is unsigned, so it is tested before it is lowered: from row 2 the loop visits 1
    // and 0, and from row 0 it does not run.
    for (auto r = at.row; r-- > 0;)
        if (!rows[r].cells.empty()) return path::CellStep{at.block, r, rows[r].cells.size() - 1};
    return std::nullopt;
}

}  // namespace

Result<bool> Editor::insert_table(std::uint64_t rows, std::uint64_t columns) {
    if (rows == 0 || columns == 0) return refuse(EditError::Kind::EmptyTable);
    last_typed = NOTHING_TYPED;
    typing.reset();
    // Measured over the section of the caret's root, even when the caret is in a cell of another
    // table.
    const auto width = tables::column_width(tables::text_width(doc, selection.focus.para.container.root), columns);
    // While tracking, the replaced selection is marked deleted like typed-over text.
    auto spans = selection.is_collapsed() || !author ? std::vector<SelectedPara>{} : selected_paragraphs();
    return run(StepKind::InsertObject, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_LET(p, clear_selection(tx, spans));
        TAVRINEL_LET(len, tx.len(p.para));
        const path::ContainerPath& c = p.para.container;
        // By default the table goes right after the caret's paragraph. At the start of a paragraph
        // with content it takes that paragraph's index instead, and the paragraph moves down
        // behind it.
        std::uint64_t at = p.para.index + 1;
        if (p.offset == 0 && len != 0) {
            at = p.para.index;
        } else if (p.offset > 0 && p.offset < len) {
            // The first half keeps its index and the second lands at `at`, so a caret inside
            // paragraph 5 puts the table at 6 and the second half at 7.
            TAVRINEL_TRY(split_at(tx, p, std::nullopt));
        } else {
            // A table is always followed by a paragraph the caret can reach.
            TAVRINEL_LET(list, path::blocks(tx.doc, c));
            if (at >= list->size() || (*list)[at].table()) {
                // The paragraph goes in first and the table then takes the same index, pushing it
                // down: at the end of last block 3, the paragraph enters at 4 and ends at 5,
                // behind the table at 4.
                auto head = op::ParaHead::of(*(*list)[p.para.index].paragraph());
                tm::Paragraph after;
                after.style = std::move(head.style);
                after.props = std::move(head.props);
                after.mark = std::move(head.mark);
                TAVRINEL_TRY(tx.apply(op::Op::InsertBlocks{c, at, {std::move(after)}}));
            }
        }
        TAVRINEL_TRY(tx.apply(op::Op::InsertBlocks{c, at, {tables::new_table(rows, columns, width)}}));
        return Selection::caret(c.cell(at, 0, 0).para(0).at(0));
    });
}

Result<bool> Editor::append_row(const path::ContainerPath& container, std::uint64_t table) {
    TAVRINEL_LET(list, path::blocks(doc, container));
    if (table >= list->size() || !(*list)[table].table()) return std::unexpected(PE{PE::Kind::NoBlock});
    const auto& rows = (*list)[table].table()->rows;
    // A row without cells (possible in imported files) has no cell for the
    // caret; the new row copies the last row that has cells.
    auto source = std::find_if(rows.rbegin(), rows.rend(), [](const tm::TableRow& r) { return !r.cells.empty(); });
    // No row has a cell to copy or to hold the caret, so nothing is done, and that is not an
    // error.
    if (source == rows.rend()) return false;
    tm::TableRow row = tables::row_after(*source);
    // The row count before the insertion is the new row's index after it, which the caret needs.
    // The row goes to the end even when its source stands higher up.
    const std::uint64_t index = rows.size();
    return run(StepKind::TableProps, false, [&](Tx& tx) -> Result<Selection> {
        // Only the new row is stored, however long the table.
        TAVRINEL_TRY(tx.apply(op::Op::InsertRows{container, table, index, {std::move(row)}}));
        return Selection::caret(container.cell(table, index, 0).para(0).at(0));
    });
}

Result<bool> Editor::tab(bool backward) {
    // Outside a table, Tab types a tab character and Shift+Tab does nothing.
    auto where = tables::caret_table(selection.focus);
    if (!where) {
        if (backward) return false;
        return insert_inline(tm::Inline::Tab{typing_props()});
    }
    TAVRINEL_LET(list, path::blocks(doc, where->container));
    const auto& step = where->step;
    if (step.block >= list->size() || !(*list)[step.block].table()) return std::unexpected(PE{PE::Kind::NoBlock});
    const auto& table = *(*list)[step.block].table();
    if (step.row >= table.rows.size() || step.cell >= table.rows[step.row].cells.size())
        return std::unexpected(PE{PE::Kind::NoBlock});
    last_typed = NOTHING_TYPED;
    typing.reset();
    auto target = cell_beside(table, step, backward);
    // Shift+Tab in the first cell stays put; Tab in the last cell adds a row.
    if (!target) return backward ? Result<bool>(false) : append_row(where->container, step.block);
    const auto cell = where->container.cell(target->block, target->row, target->cell);
    // Selects the whole content of the target cell, so typing next replaces it.
    TAVRINEL_LET(from, first_pos(doc, cell));
    TAVRINEL_LET(to, last_pos(doc, cell));
    TAVRINEL_TRY(set_selection(from, to));
    return true;
}

std::optional<std::pair<bool, bool>> Editor::row_pagination() const {
    auto where = tables::caret_table(selection.focus);
    if (!where) return std::nullopt;
    const auto* table = tables::table_at(doc, *where);
    if (!table || where->step.row >= table->rows.size()) return std::nullopt;
    const auto& rows = table->rows;
    const auto& row = rows[where->step.row];
    auto style = table->style ? tm::styles::StyleId(*table->style) : std::nullopt;
    bool cant_split = doc.styles.row_cant_split(style, row.cant_split);
    // A row counts as a header only when it and all rows above it are marked; an unset flag counts
    // as not marked. With rows 0 and 1 marked and row 2 unset, row 1 reports true and row 2 false.
    bool header = std::all_of(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(where->step.row) + 1,
                              [](const tm::TableRow& r) { return r.header == true; });
    return std::pair{cant_split, header};
}

Result<bool> Editor::set_table_header(bool on) {
    // A value here proves that the caret's table and row exist, so the lookups below need no
    // checks of their own.
    if (!row_pagination()) return refuse(EditError::Kind::OutsideTable);
    const auto where = *tables::caret_table(selection.focus);
    const auto& rows = tables::table_at(doc, where)->rows;
    const std::uint64_t k = where.step.row;
    std::vector<op::Op> edits;
    for (std::uint64_t r = 0; r < rows.size(); ++r) {
        std::optional<bool> want = rows[r].header;
        // Turning on marks rows 0 to k and clears marks below; turning off clears all marks. With
        // k = 1, flags unset, unset, true become true, true, false. Other rows keep their value,
        // unset included.
        if (on && r <= k)
            want = true;
        else if (rows[r].header == true)
            want = false;
        // The operation sets both flags at once, so the row's no-split value is passed along
        // unchanged.
        if (want != rows[r].header)
            edits.emplace_back(
                op::Op::SetRowPagination{where.container, where.step.block, r, rows[r].cant_split, want});
    }
    last_typed = NOTHING_TYPED;
    typing.reset();
    const auto keep = selection;
    return run(StepKind::TableProps, false, [&](Tx& tx) -> Result<Selection> {
        for (auto& e : edits) TAVRINEL_TRY(tx.apply(std::move(e)));
        return keep;
    });
}

Result<bool> Editor::set_row_cant_split(bool on) {
    auto report = row_pagination();
    if (!report) return refuse(EditError::Kind::OutsideTable);
    // Compares the value in effect, table style included, so asking for what the style already
    // gives stores nothing on the row.
    if (report->first == on) return false;
    const auto where = *tables::caret_table(selection.focus);
    const auto& row = tables::table_at(doc, where)->rows[where.step.row];
    // Explicit either way, so the row's own value wins over its table style.
    op::Op edit = op::Op::SetRowPagination{where.container, where.step.block, where.step.row, on, row.header};
    last_typed = NOTHING_TYPED;
    typing.reset();
    const auto keep = selection;
    return run(StepKind::TableProps, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_TRY(tx.apply(std::move(edit)));
        return keep;
    });
}

}  // namespace tavrinel_edit::editor
