// Rows, columns and merged cells of a table: where new rows and columns go
// and what they copy, what deleting takes (the whole table at the end), how
// merges widen over merged cells, and each command as one step.
#include <gtest/gtest.h>

#include "editor_invariants.h"
#include "marker_docs.h"
#include "tavrinel-edit/commands/table_grid.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using history::StepKind;
using path::PrintTo;
using testing::para;
using testing::render;

// The path of the document's main story with no steps into a table. Chaining cell() onto it
// descends into a cell, and para() and at() then finish a caret position.
path::ContainerPath body() {
    return path::ContainerPath{path::Body{0}, {}};
}

// A table written as rows split by " / ", cells by "|": a cell's text, "*n"
// after it for a span of n columns, "v" before it for the start of a
// vertical merge and "^" for its continuation; "<n" first in a row is a gap
// of n columns before its cells. Every grid column is 1000 EMU wide.
tm::Table grid(std::string_view shape) {
    tm::Table t;
    std::size_t columns = 0;
    // The bound is inclusive so that text ending in a separator still yields its last, empty row.
    // In "a /  / b" the second row's text is empty and becomes one row with one empty cell.
    // Without a further separator, end is the size, and adding 3 to it ends the loop.
    for (std::size_t at = 0; at <= shape.size();) {
        std::size_t end = shape.find(" / ", at);
        if (end == std::string_view::npos) end = shape.size();
        std::string_view row_text = shape.substr(at, end - at);
        tm::TableRow row;
        if (row_text.starts_with('<')) {
            // The gap is read as a single digit, so a shape can ask for at most 9 columns, and the
            // space after the digit is needed to find where the cells begin.
            row.grid_before = static_cast<std::uint16_t>(row_text[1] - '0');
            row_text.remove_prefix(row_text.find(' ') + 1);
        }
        // Counting starts after the gap, because the skipped columns are grid columns too: "<1 b"
        // uses two columns, just as "c|d" does.
        std::size_t used = row.grid_before;
        // Inclusive again, so a trailing bar makes an empty cell: "|" is two empty cells and
        // "a||b" is three cells with the middle one empty.
        for (std::size_t c = 0; c <= row_text.size();) {
            std::size_t bar = row_text.find('|', c);
            if (bar == std::string_view::npos) bar = row_text.size();
            std::string text(row_text.substr(c, bar - c));
            tm::TableCell cell;
            // The comma puts both the mark and its removal under the if. A cell's own text
            // therefore can't begin with "v" or "^" in this notation.
            if (text.starts_with('v')) cell.vmerge = tm::VMerge::Restart, text.erase(0, 1);
            if (text.starts_with('^')) cell.vmerge = tm::VMerge::Continue, text.erase(0, 1);
            // The span is read from the digits after the star, then everything from the star on is
            // cut, so "a*2" leaves the text "a" and a span of 2. The merge mark is already gone by
            // now, which is why "^*3" works as well.
            if (auto star = text.find('*'); star != std::string::npos) {
                cell.span = static_cast<std::uint16_t>(std::stoi(text.substr(star + 1)));
                text.erase(star);
            }
            // The width has to agree with the grid built at the end: a span of 2 is 2000 EMU wide
            // over two columns of 1000.
            cell.width = tm::Length{1000 * static_cast<std::int64_t>(cell.span)};
            cell.blocks.emplace_back(para(text));
            used += cell.span;
            row.cells.push_back(std::move(cell));
            c = bar + 1;
        }
        // The widest row decides the size of the grid, with gaps and spans counted. "a*2|b / c|d"
        // gives three columns although neither row has three cells.
        columns = std::max(columns, used);
        t.rows.push_back(std::move(row));
        at = end + 3;
    }
    t.grid.assign(columns, tm::Length{1000});
    return t;
}

// Writes a table back in the notation grid() reads, so that a case can state its result as one
// string. Blocks of a cell are joined by "+", which also shows leftovers: "a" followed by an empty
// paragraph prints as "a+", so a merge that kept empty paragraphs would not match its expected
// shape.
std::string shape(const tm::Table& t) {
    std::string out;
    for (const auto& row : t.rows) {
        if (!out.empty()) out += " / ";
        if (row.grid_before) out += "<" + std::to_string(row.grid_before) + " ";
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const auto& cell = row.cells[i];
            if (i) out += "|";
            if (cell.vmerge == tm::VMerge::Restart) out += "v";
            if (cell.vmerge == tm::VMerge::Continue) out += "^";
            std::string text;
            for (const auto& b : cell.blocks) {
                if (!text.empty()) text += "+";
                text += b.paragraph() ? render(*b.paragraph()) : "[table]";
            }
            out += text;
            if (cell.span > 1) out += "*" + std::to_string(cell.span);
        }
    }
    return out;
}

// The table is block 0 and the paragraph "after" is block 1. The tests use that paragraph as a
// place outside the table and as the spot where the caret lands once the table is deleted.
Editor editor_with(tm::Table t) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = {tm::Block(std::move(t)), para("after")};
    return Editor(std::move(doc));
}

// The cell number is an index into the row's cells, not a grid column. In "<1 b / c|d" cell 0 of
// the first row is "b", which stands in grid column 1.
path::Pos in_cell(std::uint64_t row, std::uint64_t cell, std::uint64_t offset = 0) {
    return body().cell(0, row, cell).para(0).at(offset);
}

// Block 0 must still be a table, so tests that delete the whole table look at the blocks directly.
// The reference points into the editor's document, so take it after the command has run.
const tm::Table& table_of(const Editor& ed) {
    return *ed.doc.sections[0].blocks[0].table();
}

// One run of a command, with the table before and after in the notation of grid(). The caret is
// expected at offset 0 of the named cell, counted in the table as it is after the command.
struct Case {
    const char* name;
    const char* table;
    // Either end may come first in the table; several cases put the focus above or left of the
    // anchor to show that the command orders them itself.
    std::pair<std::uint64_t, std::uint64_t> anchor, focus;  // (row, cell)
    const char* want;
    std::pair<std::uint64_t, std::uint64_t> caret;
};

// Runs `command` on each case: the new shape, the caret, one step that undo
// takes back whole, and a document without stray markers.
template <class Command>
void check(std::span<const Case> cases, Command command, StepKind kind) {
    for (const auto& c : cases) {
        Editor ed = editor_with(grid(c.table));
        ed.selection = Selection{in_cell(c.anchor.first, c.anchor.second), in_cell(c.focus.first, c.focus.second)};
        const auto before = ed.doc;
        // Comparing with true rejects both an error and a result of false, which stands for no
        // change. A failed ASSERT leaves this function, so the remaining cases of the array are
        // skipped while the calling test goes on.
        ASSERT_EQ(command(ed), true) << c.name;
        EXPECT_EQ(shape(table_of(ed)), c.want) << c.name;
        EXPECT_EQ(ed.selection, Selection::caret(in_cell(c.caret.first, c.caret.second))) << c.name;
        EXPECT_EQ(testing::editor_faults(ed), std::vector<std::string>{}) << c.name;
        // Exactly one entry, however many rows, cells and merge marks the command touched. The
        // undo further down then has to bring back the whole document, not just part of it.
        EXPECT_EQ(ed.history.undo.size(), 1u) << c.name;
        EXPECT_EQ(ed.history.undo.back().kind, kind) << c.name;
        ASSERT_TRUE(ed.undo());
        EXPECT_EQ(ed.doc, before) << c.name << ": one step";
    }
}

TEST(InsertRow, AboveAndBelowKeepMergesAndHeaders) {
    // Going above, the new row takes the index of the topmost selected row, so the caret's row
    // number equals that row's old one. Cells copy their spans from that row. Above row 1 of "va|b
    // / ^|d" the merge in the first column passes through the insertion point, so the new cell
    // continues it.
    const Case above[] = {
        {"above the first row", "a|b / c|d", {0, 1}, {0, 1}, "| / a|b / c|d", {0, 1}},
        {"above the second", "a|b / c|d", {1, 0}, {1, 0}, "a|b / | / c|d", {1, 0}},
        {"inside a vertical merge it runs through the new row",
         "va|b / ^|d",
         {1, 1},
         {1, 1},
         "va|b / ^| / ^|d",
         {1, 1}},
        {"a span is copied", "a*2 / c|d", {0, 0}, {0, 0}, "*2 / a*2 / c|d", {0, 0}},
        {"a selection over two rows: above the first", "a / b / c", {2, 0}, {1, 0}, "a /  / b / c", {1, 0}},
    };
    check(
        above, [](Editor& ed) { return ed.insert_row(false); }, StepKind::TableProps);
    // Going below, the new row follows the lowest selected row. Under "^|d", the last row of the
    // merge, nothing continues the merge, so the new cell is plain.
    const Case below[] = {
        {"below the last row", "a|b / c|d", {1, 0}, {1, 0}, "a|b / c|d / |", {2, 0}},
        {"below the first", "a|b / c|d", {0, 1}, {0, 1}, "a|b / | / c|d", {1, 1}},
        {"below a merge's last row it stays out of it", "va|b / ^|d", {1, 0}, {1, 0}, "va|b / ^|d / |", {2, 0}},
        {"a selection over two rows: below the last", "a / b / c", {0, 0}, {1, 0}, "a / b /  / c", {2, 0}},
    };
    check(
        below, [](Editor& ed) { return ed.insert_row(true); }, StepKind::TableProps);

    tm::Table headed = grid("a / b / c");
    headed.rows[0].header = headed.rows[1].header = true;
    headed.rows[0].cells[0].blocks[0].paragraph()->style = "Quote";
    // With rows 0 and 1 as headers, a row added between them must be a header too, or the run
    // would be broken. Below row 1 the run is already over, so the new row stays an ordinary one.
    for (auto [row, below, want] : {std::tuple{1u, false, true}, {1u, true, false}, {0u, true, true}}) {
        Editor ed = editor_with(headed);
        ed.selection = Selection::caret(in_cell(row, 0));
        ASSERT_EQ(ed.insert_row(below), true);
        // A row inserted above pushes the old one down and takes its index; one inserted below
        // sits at the next index.
        const auto& added = table_of(ed).rows[below ? row + 1 : row];
        EXPECT_EQ(added.header == true, want) << row << " " << below << ": a header inside the header run";
    }
    Editor ed = editor_with(headed);
    ed.selection = Selection::caret(in_cell(0, 0));
    ASSERT_EQ(ed.insert_row(true), true);
    EXPECT_EQ(table_of(ed).rows[1].cells[0].blocks[0].paragraph()->style, "Quote") << "the paragraph's style";
}

TEST(InsertColumn, LeftAndRightWidenSpansAndKeepTheWidth) {
    // The place is a boundary between grid columns, not a cell index. Left of "d" in "a*2 / c|d"
    // is boundary 1, which falls inside "a", so "a" grows to three columns while the second row
    // gets a new cell. A gap covering the place grows in the same way.
    const Case left[] = {
        {"left of the first", "a|b / c|d", {0, 0}, {0, 0}, "|a|b / |c|d", {0, 0}},
        {"left of the second", "a|b / c|d", {1, 1}, {1, 1}, "a||b / c||d", {1, 1}},
        {"a cell spanning the place gets wider", "a*2 / c|d", {1, 1}, {1, 1}, "a*3 / c||d", {1, 1}},
        {"a gap before the row gets wider", "<1 b / c|d", {1, 0}, {1, 0}, "<2 b / |c|d", {1, 0}},
        {"a vertical merge beside the place is copied", "va|b / ^|d", {0, 0}, {0, 0}, "v|va|b / ^|^|d", {0, 0}},
    };
    check(
        left, [](Editor& ed) { return ed.insert_column(false); }, StepKind::TableProps);
    // Going right, the boundary is the right edge of the selected cells. For "a*2" that is
    // boundary 2, so the row "c|d|e" gets its new cell after "d", not after "c".
    const Case right[] = {
        {"right of the last", "a|b / c|d", {0, 1}, {0, 1}, "a|b| / c|d|", {0, 2}},
        {"right of the first", "a|b / c|d", {1, 0}, {1, 0}, "a||b / c||d", {1, 1}},
        {"a selection's right edge", "a|b|c", {0, 0}, {0, 1}, "a|b||c", {0, 2}},
        {"right of a span", "a*2|b / c|d|e", {0, 0}, {0, 0}, "a*2||b / c|d||e", {0, 1}},
    };
    check(
        right, [](Editor& ed) { return ed.insert_column(true); }, StepKind::TableProps);

    // The table's total width must stay the same. Three columns of 1000 become four of 750, and
    // "d", now spanning all four, stays at 4 * 750 = 3000.
    Editor ed = editor_with(grid("a|b|c / d*3"));
    ed.selection = Selection::caret(in_cell(0, 1));
    ASSERT_EQ(ed.insert_column(true), true);
    const auto& t = table_of(ed);
    EXPECT_EQ(t.grid, std::vector<tm::Length>(4, tm::Length{750})) << "3,000 EMU over four columns";
    EXPECT_EQ(t.rows[0].cells[2].width, tm::Length{750});
    EXPECT_EQ(t.rows[1].cells[0].width, tm::Length{3000}) << "the span's width follows the grid";
}

TEST(DeleteRows, TheSelectionsRowsAndAtTheEndTheTable) {
    // Deleting rows can cut a vertical merge. Without its first row, the next continuation has to
    // become the start, and a start left with no continuation turns plain. The text "a" goes with
    // its row, since the continuation cells held none of it.
    const Case cases[] = {
        {"the caret's row", "a|b / c|d / e|f", {1, 1}, {1, 1}, "a|b / e|f", {1, 1}},
        {"the last row: the caret goes up", "a|b / c|d", {1, 0}, {1, 0}, "a|b", {0, 0}},
        {"rows from anchor to focus", "a / b / c / d", {2, 0}, {1, 0}, "a / d", {1, 0}},
        {"a merge's start row: its continuation starts it", "va|b / ^|d / ^|f", {0, 1}, {0, 1}, "v|d / ^|f", {0, 1}},
        {"a merge's last row: its start is left plain", "va|b / ^|d / e|f", {1, 1}, {1, 1}, "a|b / e|f", {1, 1}},
    };
    check(
        cases, [](Editor& ed) { return ed.delete_rows(); }, StepKind::DeleteSelection);

    Editor ed = editor_with(grid("a|b / c|d"));
    // The selection reaches from the first row to the last. A table without rows can't stay, so
    // the block itself is removed and "after" moves up to block 0.
    ed.selection = Selection{in_cell(0, 0), in_cell(1, 1)};
    ASSERT_EQ(ed.delete_rows(), true);
    ASSERT_EQ(ed.doc.sections[0].blocks.size(), 1u) << "every row: the table goes";
    EXPECT_EQ(render(*ed.doc.sections[0].blocks[0].paragraph()), "after");
    EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(0)));
}

TEST(DeleteColumns, SpansNarrowAndAtTheEndTheTable) {
    // Columns are matched by grid position, so a cell or gap that only partly covers the deleted
    // range loses just the overlap: "a*2" without column 1 is "a". In "a|b / <1 d" column 1 holds
    // the only cell of the second row, so that row goes as well.
    const Case cases[] = {
        {"the caret's column", "a|b|c / d|e|f", {1, 1}, {1, 1}, "a|c / d|f", {1, 1}},
        {"the last column: the caret goes left", "a|b / c|d", {0, 1}, {0, 1}, "a / c", {0, 0}},
        {"a span over it narrows", "a*2 / c|d", {1, 1}, {1, 1}, "a / c", {1, 0}},
        {"columns from anchor to focus", "a|b|c|d", {0, 2}, {0, 1}, "a|d", {0, 1}},
        {"a row left without cells goes", "a|b / <1 d", {0, 1}, {0, 1}, "a", {0, 0}},
        {"a gap over it narrows", "<2 c / a|b|e", {1, 0}, {1, 0}, "<1 c / b|e", {1, 0}},
    };
    check(
        cases, [](Editor& ed) { return ed.delete_columns(); }, StepKind::DeleteSelection);

    Editor ed = editor_with(grid("a|b / c|d"));
    // The corners are bottom left and top right, so the column range has to come from both ends of
    // the selection: columns 0 to 1, which is all of them.
    ed.selection = Selection{in_cell(1, 0), in_cell(0, 1)};
    ASSERT_EQ(ed.delete_columns(), true);
    EXPECT_EQ(ed.doc.sections[0].blocks.size(), 1u) << "every column: the table goes";
}

TEST(DeleteTable, TheCaretLandsOnAParagraph) {
    struct Placement {
        const char* name;
        std::vector<tm::Block> blocks;
        std::uint64_t table;
        std::vector<std::string> want;
        path::Pos caret;
    };
    const auto t = [] { return tm::Block(grid("x|y")); };
    // The caret prefers the start of the paragraph after the table, then the end of the one
    // before. With tables on both sides an empty paragraph takes the deleted table's place, which
    // gives the caret a home and keeps the neighbours from touching.
    const Placement cases[] = {
        {"a paragraph after it", {para("ab"), t(), para("cd")}, 1, {"ab", "cd"}, body().para(1).at(0)},
        {"last in the story: the end of the paragraph before", {para("ab"), t()}, 1, {"ab"}, body().para(0).at(2)},
        {"between two tables: a new paragraph",
         {t(), t(), t(), para("cd")},
         1,
         {"[table]", "", "[table]", "cd"},
         body().para(1).at(0)},
    };
    for (const auto& c : cases) {
        tm::Document doc;
        doc.sections.resize(1);
        doc.sections[0].blocks = c.blocks;
        Editor ed(std::move(doc));
        ed.selection = Selection::caret(body().cell(c.table, 0, 1).para(0).at(1));
        const auto before = ed.doc;
        ASSERT_EQ(ed.delete_table(), true) << c.name;
        std::vector<std::string> got;
        for (const auto& b : ed.doc.sections[0].blocks)
            got.push_back(b.paragraph() ? render(*b.paragraph()) : "[table]");
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(ed.selection, Selection::caret(c.caret)) << c.name;
        EXPECT_EQ(ed.history.undo.back().kind, StepKind::DeleteSelection) << c.name;
        ASSERT_TRUE(ed.undo());
        EXPECT_EQ(ed.doc, before) << c.name;
    }

    // A nested table that was its cell's only block leaves the cell a paragraph.
    tm::Block outer = grid("o");
    outer.table()->rows[0].cells[0].blocks = {grid("x")};
    Editor ed = editor_with(std::move(*outer.table()));
    // The first cell() enters the outer table's only cell, the second the table nested in it. The
    // command must act on the innermost table: the outer one is still there afterwards, and its
    // cell prints as empty text.
    ed.selection = Selection::caret(body().cell(0, 0, 0).cell(0, 0, 0).para(0).at(0));
    ASSERT_EQ(ed.delete_table(), true);
    EXPECT_EQ(shape(table_of(ed)), "");
    EXPECT_EQ(ed.selection, Selection::caret(in_cell(0, 0)));

    // A comment whose range ends in the table loses its stray start.
    tm::Document doc;
    doc.sections.resize(1);
    tm::Block commented = grid("x /C:c R:c|y");
    // The range opens in the paragraph before the table and closes inside the first cell. Deleting
    // the table takes the closing mark along, so the opening mark in the surviving paragraph has
    // to be removed too.
    doc.sections[0].blocks = {para("a C:c b"), std::move(commented), para("z")};
    doc.comments["c"] = testing::comment();
    Editor with_comment(std::move(doc));
    with_comment.selection = Selection::caret(body().cell(1, 0, 1).para(0).at(0));
    ASSERT_EQ(with_comment.delete_table(), true);
    EXPECT_EQ(testing::marker_faults(with_comment.doc), std::vector<std::string>{});
    EXPECT_EQ(testing::editor_faults(with_comment), std::vector<std::string>{});
}

TEST(MergeCells, RectanglesWidenOverMergedCells) {
    // The range is a rectangle of grid columns and rows that grows until no merged cell sticks
    // out. From "c" to "a*2" it widens to columns 0 and 1, which pulls in "d". Texts are gathered
    // row by row into the top left cell, and a merge within a single row needs no vertical marks.
    const Case cases[] = {
        {"two cells of a row", "a|b|c", {0, 0}, {0, 1}, "a+b*2|c", {0, 0}},
        {"two of a column", "a|b / c|d", {1, 0}, {0, 0}, "va+c|b / ^|d", {0, 0}},
        {"a block of four", "a|b|x / c|d|y", {0, 0}, {1, 1}, "va+b+c+d*2|x / ^*2|y", {0, 0}},
        {"empty cells add nothing", "a|| / ||b", {0, 0}, {1, 2}, "va+b*3 / ^*3", {0, 0}},
        {"a span crossing the edge widens it", "a*2|b / c|d|e", {1, 0}, {0, 0}, "va+c+d*2|b / ^*2|e", {0, 0}},
        {"a vertical merge crossing it widens it", "a|vb / c|^ / e|f", {0, 0}, {0, 1}, "va+b+c*2 / ^*2 / e|f", {0, 0}},
    };
    check(
        cases, [](Editor& ed) { return ed.merge_cells(); }, StepKind::TableProps);

    // Only the first element names its type; the braced one after it converts to that. In the
    // second table "a" covers columns 0 and 1 while the row below starts with a gap at column 0,
    // so the rectangle contains a place without a cell and the merge is refused.
    for (auto [table, anchor, focus] : {std::tuple{"a|b", std::pair{0u, 1u}, std::pair{0u, 1u}},
                                        {"a*2|b / <1 c|d", std::pair{0u, 0u}, std::pair{1u, 0u}}}) {
        Editor ed = editor_with(grid(table));
        ed.selection = Selection{in_cell(anchor.first, anchor.second), in_cell(focus.first, focus.second)};
        const auto before = ed.doc;
        auto refused = ed.merge_cells();
        ASSERT_FALSE(refused) << table << ": one cell, or a gap in the range";
        EXPECT_EQ(refused.error().kind, EditError::Kind::OneCell);
        EXPECT_EQ(ed.doc, before);
        EXPECT_TRUE(ed.history.undo.empty());
    }
    Editor ed = editor_with(grid("a|b"));
    ed.selection = Selection::caret(in_cell(0, 0));
    ASSERT_EQ(ed.merge_cells().error().kind, EditError::Kind::OneCell);

    Editor wide = editor_with(grid("a|b|c"));
    wide.selection = Selection{in_cell(0, 0), in_cell(0, 1)};
    ASSERT_EQ(wide.merge_cells(), true);
    // The merged cell takes the width of the columns it covers, 1000 + 1000.
    EXPECT_EQ(table_of(wide).rows[0].cells[0].width, tm::Length{2000});
}

TEST(TableEdits, OutsideATableRefused) {
    Editor ed = editor_with(grid("a|b"));
    ed.selection = Selection::caret(body().para(1).at(0));
    const auto before = ed.doc;
    // All the commands run on the same editor before the loop body starts, so the comparison after
    // the loop covers each of them.
    for (auto r : {ed.insert_row(true), ed.insert_column(false), ed.delete_rows(), ed.delete_columns(),
                   ed.delete_table(), ed.merge_cells()}) {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, EditError::Kind::OutsideTable);
    }
    EXPECT_EQ(ed.doc, before);
}

TEST(SettleMerges, StrayMergeMarksBecomePlain) {
    // A continuation with nothing above it becomes a start if the row below continues it, and a
    // start without a continuation becomes plain. Cells belong to one merge only when their spans
    // agree: a start of two columns over a continuation of one leaves both plain.
    const std::pair<const char*, const char*> cases[] = {
        {"^a|b / ^c|d", "va|b / ^c|d"},
        {"va|b / c|d", "a|b / c|d"},
        {"va*2 / ^c|d", "a*2 / c|d"},
    };
    for (auto [from, want] : cases) {
        tm::Table t = grid(from);
        tables::settle_merges(t);
        EXPECT_EQ(shape(t), want) << from;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
