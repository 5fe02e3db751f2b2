// Table commands: where a new table goes and how wide its columns are, Tab
// between cells and past the last one, appended rows, header rows and rows
// that must not split.
#include <gtest/gtest.h>

#include "marker_docs.h"
#include "tavrinel-edit/commands/tables.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using history::StepKind;
using path::PrintTo;
using testing::blocks;
using testing::para;
using testing::render;
using testing::table;

path::ContainerPath body() {
    return path::ContainerPath{path::Body{0}, {}};
}

// The blocks are taken exactly as given, with no paragraph added at the end, so that a case can
// also begin with a document whose last block is the one being edited.
Editor editor(std::vector<tm::Block> list) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = std::move(list);
    return Editor(std::move(doc));
}

// Names each block at one level, without looking inside tables, so an expected list shows just the
// order of paragraphs and tables.
std::vector<std::string> texts(const std::vector<tm::Block>& list) {
    std::vector<std::string> out;
    for (const auto& b : list) out.push_back(b.paragraph() ? render(*b.paragraph()) : "[table]");
    return out;
}

tm::Block styled(std::string_view tokens, std::string style) {
    tm::Paragraph p = para(tokens);
    p.style = std::move(style);
    p.props.keep_next = true;
    return p;
}

// The block must be a table. The reference points into the editor's document, so read it again
// after a command that may change the blocks.
const tm::Table& table_at(const Editor& ed, std::uint64_t block) {
    return *ed.doc.sections[0].blocks[block].table();
}

TEST(InsertTable, ColumnWidthsRoundHalvesAwayFromZero) {
    struct Case {
        std::int64_t width;
        std::uint64_t columns;
        std::int64_t want;
    };
    // 11 over 2 is 5.5 and becomes 6, and -11 becomes -6. The extremes guard the arithmetic:
    // adding half the divisor to INT64_MAX would overflow, INT64_MIN has no positive counterpart,
    // and UINT64_MAX doesn't fit a signed divisor.
    const Case cases[] = {
        {10, 3, 3},
        {11, 2, 6},
        {-11, 2, -6},
        {-10, 3, -3},
        {0, 7, 0},
        {INT64_MAX, 1, INT64_MAX},
        {INT64_MAX, 2, INT64_MAX / 2 + 1},
        {INT64_MIN, 2, INT64_MIN / 2},
        {5, UINT64_MAX, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tables::column_width(c.width, c.columns), c.want) << c.width << " / " << c.columns;

    // Page less margins and gutter: 10 EMU of text over 3 columns.
    Editor ed = editor(blocks({"ab"}));
    // 40 - 12 - 13 - 5 leaves 10, and 10 over 3 rounds to 3. The columns then add up to 9: the
    // leftover EMU isn't handed to one of them.
    auto& props = ed.doc.sections[0].props;
    props.page_width = tm::Length{40};
    props.margin_left = tm::Length{12};
    props.margin_right = tm::Length{13};
    props.gutter = tm::Length{5};
    ed.selection = Selection::caret(body().para(0).at(2));
    ASSERT_EQ(ed.insert_table(2, 3), true);
    const auto& t = table_at(ed, 1);
    EXPECT_EQ(t.grid, std::vector<tm::Length>(3, tm::Length{3}));
    for (const auto& row : t.rows)
        for (const auto& cell : row.cells) EXPECT_EQ(cell.width, tm::Length{3});
    EXPECT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].cells.size(), 3u);
}

TEST(InsertTable, Placement) {
    struct Case {
        const char* name;
        std::vector<tm::Block> doc;
        Selection sel;
        bool tracking;
        std::vector<std::string> want;
        std::uint64_t table;  // the new table's block index
    };
    const auto p0 = body().para(0);
    // Two rules meet here. The caret's place decides between before, after and a split, with an
    // empty paragraph counting as its end. And a new table must be followed by a paragraph, so one
    // is added where the document ends or another table comes next, but not in front of "cd".
    const Case cases[] = {
        {"start of a paragraph: before it",
         {styled("ab", "Quote")},
         Selection::caret(p0.at(0)),
         false,
         {"[table]", "ab"},
         0},
        {"middle: between the halves",
         {styled("ab", "Quote")},
         Selection::caret(p0.at(1)),
         false,
         {"a", "[table]", "b"},
         1},
        {"end of the last paragraph: a paragraph follows",
         {styled("ab", "Quote")},
         Selection::caret(p0.at(2)),
         false,
         {"ab", "[table]", ""},
         1},
        {"end of a paragraph before another",
         {styled("ab", "Quote"), styled("cd", "Quote")},
         Selection::caret(p0.at(2)),
         false,
         {"ab", "[table]", "cd"},
         1},
        {"end of a paragraph before a table",
         {styled("ab", "Quote"), table({{blocks({"x"})}})},
         Selection::caret(p0.at(2)),
         false,
         {"ab", "[table]", "", "[table]"},
         1},
        {"empty paragraph: after it", {styled("", "Quote")}, Selection::caret(p0.at(0)), false, {"", "[table]", ""}, 1},
        {"selection removed first",
         {styled("abcd", "Quote")},
         Selection{p0.at(1), p0.at(3)},
         false,
         {"a", "[table]", "d"},
         1},
        {"while tracking the selection is marked deleted",
         {styled("abcd", "Quote")},
         Selection{p0.at(1), p0.at(3)},
         true,
         {"a D:1 bc /D:1", "[table]", "d"},
         1},
    };
    for (const auto& c : cases) {
        Editor ed = editor(c.doc);
        if (c.tracking) ed.set_tracking("ann");
        ed.selection = c.sel;
        // Taken after tracking is switched on, so the comparison after undo measures the insertion
        // alone.
        const auto before = ed.doc;
        ASSERT_EQ(ed.insert_table(1, 2), true) << c.name;
        EXPECT_EQ(texts(ed.doc.sections[0].blocks), c.want) << c.name;
        EXPECT_EQ(ed.selection, Selection::caret(body().cell(c.table, 0, 0).para(0).at(0))) << c.name;
        // This covers the added empty paragraphs as well as the halves of a split one: each
        // paragraph beside the new table carries the style of the paragraph the caret was in.
        for (const auto& b : ed.doc.sections[0].blocks)
            if (const auto* p = b.paragraph()) EXPECT_EQ(p->style, "Quote") << c.name << ": split halves keep the head";
        const auto& cell = table_at(ed, c.table).rows[0].cells[0];
        // The cell starts with one default paragraph. It doesn't inherit "Quote" from the text
        // around the table.
        EXPECT_EQ(cell.blocks, std::vector<tm::Block>{tm::Paragraph{}}) << c.name;
        EXPECT_EQ(ed.history.undo.back().kind, StepKind::InsertObject) << c.name;
        // One undo has to reverse the removal or marking of the selection, the split, the table
        // and any added paragraph together.
        ASSERT_TRUE(ed.undo());
        EXPECT_EQ(ed.doc, before) << c.name << ": one step";
    }
}

TEST(InsertTable, ShowsItsGrid) {
    Editor ed = editor(blocks({"ab"}));
    ed.selection = Selection::caret(body().para(0).at(2));
    ASSERT_EQ(ed.insert_table(2, 2), true);
    const auto& b = *table_at(ed, 1).borders;
    // A point is 12,700 EMU, so 6350 is half of one.
    const std::optional<tm::styles::Border> line = tm::styles::Border{tm::Length{6350}, 0, tm::Length{}};
    for (const auto* side : {&b.top, &b.left, &b.bottom, &b.right, &b.inside_h, &b.inside_v})
        EXPECT_EQ(*side, line) << "half a point of black on every side and between the cells";
}

TEST(InsertTable, NestedInACellAndRefusedWhenEmpty) {
    Editor ed = editor({table({{blocks({"x"})}})});
    const auto cell = body().cell(0, 0, 0);
    ed.selection = Selection::caret(cell.para(0).at(1));
    ASSERT_EQ(ed.insert_table(1, 1), true);
    const auto& blocks_in_cell = table_at(ed, 0).rows[0].cells[0].blocks;
    // The rule about a paragraph following the table holds inside a cell too: the table would be
    // the cell's last block, so an empty paragraph is added after it.
    EXPECT_EQ(texts(blocks_in_cell), (std::vector<std::string>{"x", "[table]", ""}));
    // The width comes from the section even inside a cell, and with a single column it isn't
    // divided: 6.5 inches of 914,400 EMU each.
    EXPECT_EQ(blocks_in_cell[1].table()->grid[0], tm::Length{5943600}) << "the section's text width";
    EXPECT_EQ(ed.selection, Selection::caret(cell.cell(1, 0, 0).para(0).at(0)));

    // Zero rows and zero columns are each enough for a refusal, which leaves the document as it
    // was.
    for (auto [r, c] : {std::pair{0u, 2u}, std::pair{2u, 0u}}) {
        const auto before = ed.doc;
        auto refused = ed.insert_table(r, c);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, EditError::Kind::EmptyTable);
        EXPECT_EQ(ed.doc, before);
    }
}

// A 2x2 table: "x" | "abc" / "" | "".
Editor two_by_two() {
    tm::Document doc;
    doc.sections.resize(1);
    tm::Block t = table({{blocks({"x"}), blocks({"abc"})}, {blocks({""}), blocks({""})}});
    // The last row is the pattern for an appended one, so it gets a value for what must be copied
    // (height, width, fill, borders, span, style) and for what must not (header flag, vertical
    // merge, text).
    auto& last = t.table()->rows[1];
    last.header = true;
    last.cant_split = true;
    last.height = tm::RowHeight{tm::Length{300}, true};
    last.cells[0].vmerge = tm::VMerge::Restart;
    last.cells[0].width = tm::Length{1000};
    last.cells[0].fill = 0xFF0000;
    last.cells[0].borders.top = std::optional<tm::styles::Border>{};
    last.cells[0].blocks[0].paragraph()->style = "Quote";
    // From here on this cell holds "old", which is why Tab into it selects offsets 0 to 3.
    last.cells[0].blocks[0].paragraph()->inlines = {tm::Inline::Text{"old", {}}};
    last.cells[1].span = 2;
    doc.sections[0].blocks = {std::move(t), para("after")};
    return Editor(std::move(doc));
}

TEST(Tab, WalksCellsAndAppendsRows) {
    struct Case {
        const char* name;
        Selection from;
        bool backward;
        bool result;
        Selection want;
    };
    const auto c00 = body().cell(0, 0, 0).para(0);
    const auto c01 = body().cell(0, 0, 1).para(0);
    const auto c10 = body().cell(0, 1, 0).para(0);
    const auto c11 = body().cell(0, 1, 1).para(0);
    // Entering a cell selects its whole text, "abc" as 0 to 3. Going forward past the end of a row
    // continues in the first cell of the next. A result of false means that nothing happened, and
    // the selection must then be unchanged.
    const Case cases[] = {
        {"Tab selects the next cell's word", Selection::caret(c00.at(0)), false, true, Selection{c01.at(0), c01.at(3)}},
        {"Tab to the next row", Selection::caret(c01.at(2)), false, true, Selection{c10.at(0), c10.at(3)}},
        {"Shift+Tab to the cell before", Selection::caret(c11.at(0)), true, true, Selection{c10.at(0), c10.at(3)}},
        {"Shift+Tab in the first cell does nothing", Selection::caret(c00.at(1)), true, false,
         Selection::caret(c00.at(1))},
        {"Shift+Tab outside a table does nothing", Selection::caret(body().para(1).at(2)), true, false,
         Selection::caret(body().para(1).at(2))},
        {"Tab outside a table types a tab", Selection::caret(body().para(1).at(2)), false, true,
         Selection::caret(body().para(1).at(3))},
    };
    for (const auto& c : cases) {
        Editor ed = two_by_two();
        ed.selection = c.from;
        EXPECT_EQ(ed.tab(c.backward), c.result) << c.name;
        EXPECT_EQ(ed.selection, c.want) << c.name;
    }

    Editor ed = two_by_two();
    const auto before = ed.doc;
    // The last cell of the last row has no next cell, so Tab appends a row and puts the caret in
    // its first cell.
    ed.selection = Selection::caret(c11.at(0));
    ASSERT_EQ(ed.tab(false), true);
    ASSERT_EQ(table_at(ed, 0).rows.size(), 3u);
    EXPECT_EQ(ed.selection, Selection::caret(body().cell(0, 2, 0).para(0).at(0)));
    EXPECT_EQ(ed.history.undo.back().kind, StepKind::TableProps);
    ASSERT_EQ(ed.tab(false), true);
    EXPECT_EQ(ed.selection, Selection::caret(body().cell(0, 2, 1).para(0).at(0))) << "an empty cell gives a caret";
    // The second Tab only moved the selection and added no step, so a single undo already removes
    // the new row.
    ASSERT_TRUE(ed.undo());
    EXPECT_EQ(ed.doc, before);
}

TEST(AppendRow, CopiesTheLastRowsShapeNotItsContent) {
    Editor ed = two_by_two();
    ASSERT_EQ(ed.append_row(body(), 0), true);
    // Taken after the call, because appending may move the rows in memory and leave older
    // references dangling.
    const auto& rows = table_at(ed, 0).rows;
    const auto& last = rows[1];
    const auto& added = rows[2];
    // The flag is unset, not copied as true: header rows form a run from the top, and a new last
    // row isn't meant to extend it.
    EXPECT_EQ(added.header, std::nullopt);
    EXPECT_EQ(added.cant_split, true);
    EXPECT_EQ(added.height, last.height);
    const auto& cell = added.cells[0];
    // The pattern cell starts a vertical merge. Copying that mark would start a second merge in
    // the new row.
    EXPECT_EQ(cell.vmerge, tm::VMerge::None);
    EXPECT_EQ(cell.width, tm::Length{1000});
    EXPECT_EQ(cell.fill, 0xFF0000u);
    EXPECT_EQ(cell.borders, last.cells[0].borders);
    EXPECT_EQ(added.cells[1].span, 2);
    ASSERT_EQ(cell.blocks.size(), 1u);
    const auto& p = *cell.blocks[0].paragraph();
    EXPECT_EQ(p.style, "Quote");
    EXPECT_TRUE(p.inlines.empty());

    // Block 1 is the paragraph "after", so the call reports a path error. A table without rows is
    // no error: there is no row to copy, and the result is just false.
    auto not_table = ed.append_row(body(), 1);
    ASSERT_FALSE(not_table);
    EXPECT_EQ(not_table.error(), path::PathError{path::PathError::Kind::NoBlock});
    Editor empty = editor({tm::Block{tm::Table{}}, para("x")});
    EXPECT_EQ(empty.append_row(body(), 0), false);
}

TEST(HeaderRows, StayAContiguousRunFromTheTop) {
    tm::Block t = table({{blocks({"0"})}, {blocks({"1"})}, {blocks({"2"})}, {blocks({"3"})}, {blocks({"4"})}});
    Editor ed = editor({std::move(t), para("after")});
    auto flags = [&] {
        std::vector<std::optional<bool>> out;
        for (const auto& row : table_at(ed, 0).rows) out.push_back(row.header);
        return out;
    };
    // Unset and false are kept apart, since a row that was never marked must stay unset when the
    // run shrinks.
    const std::optional<bool> T = true, F = false, U;
    ed.selection = Selection::caret(body().cell(0, 2, 0).para(0).at(0));
    ASSERT_EQ(ed.set_table_header(true), true);
    // Marking row 2 also marks the rows above it, because only a run from the top counts. Rows 3
    // and 4 aren't touched.
    EXPECT_EQ(flags(), (std::vector{T, T, T, U, U}));
    EXPECT_EQ(ed.row_pagination(), (std::pair{false, true}));
    EXPECT_EQ(ed.set_table_header(true), false) << "nothing to change";
    ed.selection = Selection::caret(body().cell(0, 0, 0).para(0).at(0));
    ASSERT_EQ(ed.set_table_header(true), true);
    // Setting the header on row 0 ends the run there: rows 1 and 2 had been marked and are set to
    // false, while rows 3 and 4 stay unset.
    EXPECT_EQ(flags(), (std::vector{T, F, F, U, U}));
    ASSERT_EQ(ed.set_table_header(false), true);
    EXPECT_EQ(flags(), (std::vector{F, F, F, U, U}));
    // Four calls were made, but the repeated one changed nothing and left no step.
    EXPECT_EQ(ed.history.undo.size(), 3u);
    EXPECT_EQ(ed.history.undo.back().kind, StepKind::TableProps);

    auto& rows = ed.doc.sections[0].blocks[0].table()->rows;
    // Written straight into the document, since the command can't produce a marked row below an
    // unmarked one. Such a row must be reported as no header.
    rows[1].header = true;
    ed.selection = Selection::caret(body().cell(0, 1, 0).para(0).at(0));
    EXPECT_EQ(ed.row_pagination(), (std::pair{false, false})) << "marked below an unmarked row";

    ed.selection = Selection::caret(body().para(1).at(0));
    EXPECT_EQ(ed.row_pagination(), std::nullopt);
    for (auto r : {ed.set_table_header(true), ed.set_row_cant_split(true)}) {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, EditError::Kind::OutsideTable);
    }
}

TEST(RowSplitting, ExplicitAgainstTheTableStyle) {
    tm::Block t = table({{blocks({"0"})}});
    t.table()->style = "Grid";
    Editor ed = editor({std::move(t), para("after")});
    tm::styles::Style grid;
    grid.id = "Grid";
    grid.kind = tm::styles::StyleKind::Table;
    grid.cant_split = true;
    ed.doc.styles.styles["Grid"] = grid;
    ed.selection = Selection::caret(body().cell(0, 0, 0).para(0).at(0));
    // The first value tells whether the row must not split, the second whether it is a header. The
    // row itself says nothing, so true comes from the table's style.
    EXPECT_EQ(ed.row_pagination(), (std::pair{true, false}));
    EXPECT_EQ(ed.set_row_cant_split(true), false) << "the style already says so";
    // An explicit false on the row wins over the style's true. Repeating it changes nothing and
    // adds no step.
    ASSERT_EQ(ed.set_row_cant_split(false), true);
    EXPECT_EQ(table_at(ed, 0).rows[0].cant_split, false);
    EXPECT_EQ(ed.set_row_cant_split(false), false);
    EXPECT_EQ(ed.history.undo.size(), 1u);
    ASSERT_TRUE(ed.undo());
    // Undo must bring back the unset value, not true: only an unset row keeps following its table
    // style.
    EXPECT_EQ(table_at(ed, 0).rows[0].cant_split, std::nullopt);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
