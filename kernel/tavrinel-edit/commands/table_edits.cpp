// The editor's commands on a table's rows, columns and merged cells: each
// puts the table table_grid makes in place of the caret's table as one step.
#include "tavrinel-base/try.h"
#include "tavrinel-edit/commands/table_grid.h"
#include "tavrinel-edit/commands/tables.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {

namespace {

using history::Selection;
using history::StepKind;
using PE = path::PathError;

// The caret's table and the cells the selection's two ends are in; the
// anchor counts only when it is in the same table.
struct Cells {
    tables::CaretTable where;
    // Points into the document, so it must not be used after a step has changed the document; the
    // commands build their new table from it first.
    const tm::Table* table = nullptr;
    std::uint64_t row_a = 0, cell_a = 0;  // the anchor's, or the focus's
};

// A focus outside a table, or a path that no longer fits the table, is an error. An anchor that
// does not fit is merely dropped, and the range is then the focus's cell alone.
Result<Cells> cells_of(const tm::Document& doc, const Selection& selection) {
    auto where = tables::caret_table(selection.focus);
    if (!where) return refuse(EditError::Kind::OutsideTable);
    TAVRINEL_LET(list, path::blocks(doc, where->container));
    const auto& step = where->step;
    if (step.block >= list->size() || !(*list)[step.block].table()) return std::unexpected(PE{PE::Kind::NoBlock});
    const tm::Table* table = (*list)[step.block].table();
    const auto fits = [&](const path::CellStep& s) {
        return s.row < table->rows.size() && s.cell < table->rows[s.row].cells.size();
    };
    if (!fits(step)) return std::unexpected(PE{PE::Kind::NoCell});
    Cells out{*where, table, step.row, step.cell};
    auto anchor = tables::caret_table(selection.anchor);
    // Container and block must both match, so an anchor in a nested table or in a neighbouring one
    // does not count.
    if (anchor && anchor->container == where->container && anchor->step.block == step.block && fits(anchor->step)) {
        out.row_a = anchor->step.row;
        out.cell_a = anchor->step.cell;
    }
    return out;
}

tables::CellRange range(const Cells& c) {
    return tables::range_of(*c.table, c.row_a, c.cell_a, c.where.step.row, c.where.step.cell);
}

// The table at `where` replaced by `edited`, the caret at the start of its cell.
Result<bool> replace_table(Editor& ed, const tables::CaretTable& where, tables::Edited edited, StepKind kind) {
    return ed.run(kind, false, [&](Tx& tx) -> Result<Selection> {
        // Taken before the first edit, so that fix_markers gets the index where this replacement's
        // inverse entries begin.
        const std::size_t recorded = tx.inverse.size();
        const auto& c = where.container;
        const auto block = where.step.block;
        // Removing and inserting at the same index keeps the paths of the blocks that follow
        // unchanged.
        TAVRINEL_TRY(tx.apply(op::Op::RemoveBlocks{c, block, 1}));
        TAVRINEL_TRY(tx.apply(op::Op::InsertBlocks{c, block, {std::move(edited.table)}}));
        // `row` and `cell` are indexes into the new table, so the position can be looked up only
        // after the insert.
        TAVRINEL_LET(at, first_pos(tx.doc, c.cell(block, edited.row, edited.cell)));
        TAVRINEL_LET(caret, fix_markers(tx, recorded, at));
        return Selection::caret(caret);
    });
}

}  // namespace

Result<bool> Editor::insert_row(bool below) {
    TAVRINEL_LET(c, cells_of(doc, selection));
    last_typed = NOTHING_TYPED;
    typing.reset();
    const auto r = range(c);
    const std::uint64_t row = below ? r.last : r.first;
    // The caret is carried over by grid column, since cell indexes differ between rows with spans:
    // after a cell of span 2 at column 0, the cell with index 1 starts at column 2.
    const std::uint64_t column = tables::cell_starts(*c.table)[c.where.step.row][c.where.step.cell];
    auto edited = tables::with_row(*c.table, row, below, column);
    return replace_table(*this, c.where, std::move(edited), StepKind::TableProps);
}

Result<bool> Editor::insert_column(bool right) {
    TAVRINEL_LET(c, cells_of(doc, selection));
    last_typed = NOTHING_TYPED;
    typing.reset();
    // Beside the selection's outer cell on that side, in the caret's row.
    const auto r = range(c);
    const auto starts = tables::cell_starts(*c.table);
    const std::uint64_t row = c.where.step.row;
    // `end` is exclusive: for columns 1 and 2 it is 3, so the right edge is column 2.
    const std::uint64_t edge = right ? r.end - 1 : r.begin;
    // The caret's row may have no cell at that column, for instance when it is shorter than the
    // anchor's; the caret's own cell then serves.
    const std::uint64_t cell = tables::cell_covering(*c.table, row, edge).value_or(c.where.step.cell);
    auto edited = tables::with_column(*c.table, row, cell, right);
    return replace_table(*this, c.where, std::move(edited), StepKind::TableProps);
}

Result<bool> Editor::delete_rows() {
    TAVRINEL_LET(c, cells_of(doc, selection));
    const auto r = range(c);
    auto edited = tables::without_rows(*c.table, r.first, r.last, r.begin);
    // No value means no cell would be left. delete_table reads the selection again and resets the
    // typing state itself.
    if (!edited) return delete_table();
    last_typed = NOTHING_TYPED;
    typing.reset();
    return replace_table(*this, c.where, std::move(*edited), StepKind::DeleteSelection);
}

Result<bool> Editor::delete_columns() {
    TAVRINEL_LET(c, cells_of(doc, selection));
    const auto r = range(c);
    // Columns are cut through every row of the table, whatever rows the selection covers; the row
    // passed here serves only to place the caret.
    auto edited = tables::without_columns(*c.table, r.begin, r.end, c.where.step.row);
    if (!edited) return delete_table();
    last_typed = NOTHING_TYPED;
    typing.reset();
    return replace_table(*this, c.where, std::move(*edited), StepKind::DeleteSelection);
}

Result<bool> Editor::merge_cells() {
    TAVRINEL_LET(c, cells_of(doc, selection));
    auto edited = tables::merged(*c.table, range(c));
    // The refusal also covers a range that some row does not fill without a gap, because merged
    // gives no value for that too.
    if (!edited) return refuse(EditError::Kind::OneCell);
    last_typed = NOTHING_TYPED;
    typing.reset();
    return replace_table(*this, c.where, std::move(*edited), StepKind::TableProps);
}

Result<bool> Editor::delete_table() {
    TAVRINEL_LET(c, cells_of(doc, selection));
    last_typed = NOTHING_TYPED;
    typing.reset();
    // Copied out because `c.table` points at the table about to be removed.
    const auto where = c.where;
    return run(StepKind::DeleteSelection, false, [&](Tx& tx) -> Result<Selection> {
        const std::size_t recorded = tx.inverse.size();
        const auto& container = where.container;
        const std::uint64_t block = where.step.block;
        TAVRINEL_TRY(tx.apply(op::Op::RemoveBlocks{container, block, 1}));
        TAVRINEL_LET(list, path::blocks(tx.doc, container));
        path::Pos at;
        // After the removal `block` is the index of what followed the table. The start of a
        // paragraph there is preferred, then the end of the paragraph before: in paragraph, table,
        // paragraph with the table at 1, the caret lands at the start of the new block 1.
        if (block < list->size() && (*list)[block].paragraph()) {
            at = container.para(block).at(0);
        } else if (block > 0 && (*list)[block - 1].paragraph()) {
            TAVRINEL_LET(len, tx.len(container.para(block - 1)));
            at = container.para(block - 1).at(len);
        } else {
            // Between two tables, or a cell that held only this one: the caret needs a paragraph.
            TAVRINEL_TRY(tx.apply(op::Op::InsertBlocks{container, block, {tm::Paragraph{}}}));
            at = container.para(block).at(0);
        }
        // Runs last because it takes the chosen position and returns where the caret stands after
        // its own fixes.
        TAVRINEL_LET(caret, fix_markers(tx, recorded, at));
        return Selection::caret(caret);
    });
}

}  // namespace tavrinel_edit::editor
