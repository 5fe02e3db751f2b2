// Inserting and deleting rows and columns, shifting cells and moving blocks:
// cells, references, names, tables and hidden rows follow.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "engine_fixture.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/formula/print.h"

using namespace engine_test;
using tavrinel_calc::book::FormulaState;
using tavrinel_calc::graph::Area;
using tavrinel_calc::tables::Table;

namespace TAVRINEL_FILE_LOCAL {

// Row indexes in the API calls are 0-based, so this is the row written 1048576 in A1 text.
constexpr std::uint32_t LAST_ROW = 1'048'575;

// Index 0 is the sheet formulas call Sheet1. Sheet2 and Sheet3 are indexes 1 and 2, which makes 3
// the first invalid sheet index for the refusal cases below.
struct Three : Book {
    Three() {
        wb.add_sheet("Sheet2");
        wb.add_sheet("Sheet3");
    }
    // Gives the formula's text rather than its value, so rewriting can be checked without a
    // recalculation. The placeholder turns a cell without a formula into a readable mismatch
    // instead of a dereferenced empty result.
    std::string text(std::string_view a1, std::size_t sheet = 0) const {
        auto [r, c] = at(a1);
        auto f = wb.formula(sheet, r, c);
        return f ? *f : "<none>";
    }
    // Takes 0-based coordinates, unlike text(), and asks whether a cell is stored at all. That
    // tells a vacated position from one that merely shows an empty value.
    bool has(std::size_t sheet, std::uint32_t r, std::uint32_t c) const { return wb.sheets[sheet].cells.find(r, c); }
};

enum class Op { InsertRows, DeleteRows, InsertCols, DeleteCols };

// Maps a table row's operation to the workbook call, with `at` the 0-based first line and `count`
// the number of lines. The result is handed back unchecked because several tests expect a refusal.
tavrinel_calc::book::EditResult apply(Three& b, std::size_t sheet, Op op, std::uint32_t at, std::uint32_t count) {
    switch (op) {
        case Op::InsertRows:
            return b.wb.insert_rows(sheet, at, count);
        case Op::DeleteRows:
            return b.wb.delete_rows(sheet, at, count);
        case Op::InsertCols:
            return b.wb.insert_cols(sheet, at, count);
        case Op::DeleteCols:
            return b.wb.delete_cols(sheet, at, count);
    }
    // Each enumerator returns inside the switch, so only a value outside the enum would get here.
    return {};
}

// A formula on `sheet` at `where` (a cell the edit does not move) before and
// after an edit of sheet 0.
TEST(Band, ReferenceTable) {
    // An insertion at 4 goes in before row 5, so A5 (index 4) becomes A7 while A4 (index 3) stays.
    // A deletion of 3 at 2 removes rows 3 to 5: A4:A8 loses its first two rows and closes up to
    // A3:A5, while A3:A5 has nothing left and becomes #REF!.
    struct Row {
        Op op;
        std::uint32_t at, count;
        std::size_t sheet;
        const char* where;
        const char* before;
        const char* after;
        // Needed when the edit carries the formula's own cell along: Z1000 is read at Z1005 after
        // five rows go in above it. Left null, the formula is read where it was written.
        const char* read = nullptr;  // where the formula is after the edit, when it moved
    } rows[] = {
        {Op::InsertRows, 4, 2, 0, "Z1", "=A5", "=A7"},
        {Op::InsertRows, 4, 2, 0, "Z1", "=A4", "=A4"},
        {Op::InsertRows, 4, 2, 0, "Z1", "=A1:B10", "=A1:B12"},
        {Op::InsertRows, 4, 2, 0, "Z1", "=A5:A7", "=A7:A9"},
        {Op::InsertRows, 4, 2, 0, "Z1", "=$A$5", "=$A$7"},
        {Op::InsertRows, 4, 2, 0, "Z1", "=A10:A1", "=A1:A12"},
        {Op::InsertRows, 4, 2, 0, "Z1", "=A:A", "=A:A"},
        {Op::InsertRows, 4, 2, 0, "Z1", "=5:5", "=7:7"},
        {Op::InsertRows, 4, 2, 0, "Z1", "=SUM(Sheet1:Sheet2!A5)", "=SUM(Sheet1:Sheet2!A5)"},
        {Op::InsertRows, 0, 5, 0, "Z1000", "=A1048575", "=A1048576", "Z1005"},
        {Op::DeleteRows, 2, 3, 0, "Z1", "=A4", "=#REF!"},
        {Op::DeleteRows, 2, 3, 0, "Z1", "=A1:A10", "=A1:A7"},
        {Op::DeleteRows, 2, 3, 0, "Z1", "=A4:A8", "=A3:A5"},
        {Op::DeleteRows, 2, 3, 0, "Z1", "=A3:A5", "=#REF!"},
        {Op::DeleteRows, 2, 3, 0, "Z1", "=A9+A2", "=A6+A2"},
        {Op::InsertCols, 1, 1, 0, "A1", "=B1+C5", "=C1+D5"},
        {Op::InsertCols, 1, 1, 0, "A1", "=1:1", "=1:1"},
        {Op::InsertCols, 1, 1, 0, "A1", "=B:C", "=C:D"},
        {Op::DeleteCols, 1, 2, 0, "A1", "=D1", "=B1"},
        {Op::DeleteCols, 1, 2, 0, "A1", "=B1:C1", "=#REF!"},
        {Op::DeleteCols, 1, 2, 0, "A1", "=A1:E1", "=A1:C1"},
        // On another sheet only references qualified with the edited sheet move.
        {Op::InsertRows, 0, 1, 1, "Z1", "=Sheet1!A1+A1", "=Sheet1!A2+A1"},
        {Op::InsertRows, 0, 1, 1, "Z1", "=sheet1!A1", "=sheet1!A2"},
        {Op::InsertRows, 0, 1, 1, "Z1", "=[1]Sheet1!A1", "=[1]Sheet1!A1"},
        {Op::InsertRows, 0, 1, 0, "Z5", "=Sheet2!A1+Sheet1!A1", "=Sheet2!A1+Sheet1!A2", "Z6"},
    };
    for (const Row& r : rows) {
        Three b;
        b.set(r.where, r.before, r.sheet);
        ASSERT_TRUE(apply(b, 0, r.op, r.at, r.count));
        // Only text is compared and nothing is recalculated, so the rewritten reference must
        // already be in place when the edit returns.
        EXPECT_EQ(b.text(r.read ? r.read : r.where, r.sheet), r.after) << r.before;
    }
}

// Formulas that read the same cells after a whole-line edit keep their
// values without being computed again; every other one, and its dependants,
// must be. Each case checks one cell, then that a full recalculation changes
// no value anywhere.
TEST(Band, RecomputesWhatReadsOtherCells) {
    // `read` is an address after the edit. In "own row" the formula written in A5 is read at A7,
    // and in "range shrinks" removing row 2 leaves 1 + 3 = 4.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> cells;
        Op op;
        std::uint32_t at, count;
        const char* read;
        const char* expected;
    } cases[] = {
        {"range grows", {{"A1", "1"}, {"B1", "=ROWS(A1:A3)"}}, Op::InsertRows, 1, 1, "B1", "4"},
        {"dependant of a grown range", {{"B1", "=ROWS(A1:A3)"}, {"C1", "=B1*10"}}, Op::InsertRows, 1, 1, "C1", "40"},
        {"range shrinks",
         {{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "=SUM(A1:A3)"}},
         Op::DeleteRows,
         1,
         1,
         "B1",
         "4"},
        {"own row", {{"A5", "=ROW()"}}, Op::InsertRows, 0, 2, "A7", "7"},
        {"row of a reference", {{"A1", "=ROW(C5)"}}, Op::InsertRows, 2, 1, "A1", "6"},
        {"own column", {{"C1", "=COLUMN()"}}, Op::InsertCols, 0, 1, "D1", "4"},
        {"formula text", {{"B1", "=A1"}, {"C1", "=FORMULATEXT(B1)"}}, Op::InsertRows, 0, 1, "C2", "\"=A2\""},
        {"whole column", {{"A1", "1"}, {"A2", "2"}, {"B1", "=INDEX(A:A,1)"}}, Op::InsertRows, 0, 1, "B2", "0"},
        {"deleted cell", {{"A2", "5"}, {"B1", "=A2"}, {"C1", "=B1"}}, Op::DeleteRows, 1, 1, "C1", "#REF!"},
        {"sheet span", {{"A1", "5"}, {"B9", "=SUM(Sheet1:Sheet2!A1)"}}, Op::InsertRows, 0, 1, "B10", "0"},
        {"deleted column", {{"D1", "7"}, {"E1", "=D1*2"}}, Op::DeleteCols, 1, 2, "C1", "14"},
        {"blocked spill finds room", {{"A1", "=SEQUENCE(2)"}, {"A2", "x"}}, Op::InsertRows, 1, 1, "A2", "2"},
    };
    for (const Case& c : cases) {
        Three b;
        for (auto [where, text] : c.cells) b.set(where, text);
        // Values must exist before the edit. Without this pass every formula would still be
        // waiting for its first computation, and a formula wrongly left alone could not show a
        // stale value.
        b.recalc();
        ASSERT_TRUE(apply(b, 0, c.op, c.at, c.count)) << c.name;
        b.recalc();
        EXPECT_EQ(b.get(c.read), c.expected) << c.name;
        // Snapshot of what the partial recalculation left, taken before everything is marked for
        // computing again. Both snapshots are compared by position, so they rely on for_each
        // visiting the unchanged set of cells in the same order.
        std::vector<std::string> seen;
        b.wb.sheets[0].cells.for_each([&](std::uint32_t, std::uint32_t, const tavrinel_calc::book::Cell& cell) {
            seen.push_back(show(cell.value));
        });
        // Forces the full recalculation that serves as the reference. A formula the edit should
        // have marked but did not changes its value here and makes the two lists differ.
        b.wb.mark_all_dirty();
        b.recalc();
        std::vector<std::string> full;
        b.wb.sheets[0].cells.for_each([&](std::uint32_t, std::uint32_t, const tavrinel_calc::book::Cell& cell) {
            full.push_back(show(cell.value));
        });
        EXPECT_EQ(seen, full) << c.name;
    }
}

// The text =ROWS(Span) is the same before and after, and B1 itself does not move. It has to be
// recomputed because the name it reads grew from A1:A3 to A1:A4.
TEST(Band, NamesAndTheirReadersFollow) {
    Three b;
    b.set("A1", "1");
    b.wb.define_name("Span", std::nullopt, "=Sheet1!$A$1:$A$3");
    b.set("B1", "=ROWS(Span)");
    b.recalc();
    ASSERT_TRUE(b.wb.insert_rows(0, 1, 1));
    b.recalc();
    EXPECT_EQ(b.get("B1"), "4");
}

// Every formula moves down one row together with the cells it reads, so no value can change. The
// sum is 2 * (1 + ... + 50) = 2550.
TEST(Band, FormulasReadingTheSameCellsAreNotComputedAgain) {
    Three b;
    for (int r = 1; r <= 50; ++r) {
        b.set("A" + std::to_string(r), std::to_string(r));
        b.set("B" + std::to_string(r), "=A" + std::to_string(r) + "*2");
    }
    b.set("C1", "=SUM(B1:B50)");
    b.recalc();
    ASSERT_TRUE(b.wb.insert_rows(0, 0, 1));
    // Nothing is waiting for computation, so the 2550 read next is the value carried along by the
    // edit, not a new result.
    EXPECT_TRUE(b.wb.dirty.empty());
    EXPECT_EQ(b.get("C2"), "2550");
    // A2 now holds what was A1, the number 1. Raising it to 11 adds 10 * 2 to the sum, giving
    // 2570, which shows that dependencies were moved with the cells and still reach C2 through B2.
    b.set("A2", "11");
    b.recalc();
    EXPECT_EQ(b.get("C2"), "2570");
}

TEST(Band, CellsMoveAndAreDiscarded) {
    Three b;
    b.set("A4", "3");
    b.set("A5", "4");
    b.set("B9", "8");
    ASSERT_TRUE(b.wb.insert_rows(0, 4, 2));
    EXPECT_EQ(b.get("A4"), "3");
    EXPECT_EQ(b.get("A7"), "4");
    EXPECT_EQ(b.get("B11"), "8");
    // Row index 4 is A5, whose cell has gone to A7. The inserted rows must hold no leftover copy.
    EXPECT_FALSE(b.has(0, 4, 0));
    ASSERT_TRUE(b.wb.delete_rows(0, 2, 3));  // rows 2 to 4: A4 (row 3) goes, A7 takes its place
    EXPECT_EQ(b.get("A4"), "4");
    EXPECT_EQ(b.get("B8"), "8");
    // Three cells were set and one was deleted. The count would expose a discarded cell that is
    // still stored somewhere the reads above do not look.
    EXPECT_EQ(b.wb.sheets[0].cells.size(), 2u);
}

// An unqualified reference in a workbook name belongs to whichever sheet uses the name, so it
// stays A1 while Sheet1!A1 moves. In a name local to a sheet it means that sheet, so "Local" on
// the edited sheet moves and "Other" does not.
TEST(Band, NamesFollowByScope) {
    Three b;
    b.wb.define_name("Book", std::nullopt, "=A1+Sheet1!A1");
    b.wb.define_name("Local", 0, "=A1");
    b.wb.define_name("Other", 1, "=A1");
    ASSERT_TRUE(b.wb.insert_rows(0, 0, 1));
    // Takes the position in the list, which here is the order of definition. The printed
    // expression has no leading equals sign.
    auto printed = [&](std::size_t i) { return tavrinel_calc::print::print(*b.wb.names[i].expr); };
    EXPECT_EQ(printed(0), "A1+Sheet1!A2");
    EXPECT_EQ(printed(1), "A2");
    EXPECT_EQ(printed(2), "A1");
}

// An area lists sheet, first row, first column, last row, last column. Deleting rows 2 to 4
// removes "Whole", which lies exactly there, trims "Top" from rows 1-5 to 1-2, and lifts "Below"
// by three. "Elsewhere" is on another sheet and keeps its place.
TEST(Band, TablesMoveTrimAndGo) {
    Three b;
    b.wb.add_table({"Whole", 0, {0, 2, 0, 4, 1}, 1, 0, {"a", "b"}});
    b.wb.add_table({"Top", 0, {0, 1, 3, 5, 3}, 1, 0, {"c"}});
    b.wb.add_table({"Below", 0, {0, 10, 0, 12, 0}, 1, 0, {"d"}});
    b.wb.add_table({"Elsewhere", 1, {1, 2, 0, 4, 0}, 1, 0, {"e"}});
    ASSERT_TRUE(b.wb.delete_rows(0, 2, 3));
    ASSERT_EQ(b.wb.tables.size(), 3u);
    EXPECT_EQ(b.wb.tables[0].name, "Top");
    EXPECT_EQ(b.wb.tables[0].area, (Area{0, 1, 3, 2, 3}));
    EXPECT_EQ(b.wb.tables[1].area, (Area{0, 7, 0, 9, 0}));
    EXPECT_EQ(b.wb.tables[2].area, (Area{1, 2, 0, 4, 0}));
    ASSERT_TRUE(b.wb.insert_cols(0, 0, 2));
    // A column insertion changes only the column bounds, 3 to 5, and keeps the rows trimmed by the
    // deletion before it.
    EXPECT_EQ(b.wb.tables[0].area, (Area{0, 1, 5, 2, 5}));
}

TEST(Band, HiddenRowsFollowWholeRowEdits) {
    Three b;
    b.wb.set_row_visibility(0, {3, 10}, {3, 10});
    ASSERT_TRUE(b.wb.delete_rows(0, 3, 1));
    // Row 3 was deleted and drops out of the set; row 10 closes up to 9. The filtered set must
    // follow in the same way.
    EXPECT_EQ(b.wb.sheets[0].hidden_rows, (std::set<std::uint32_t>{9}));
    EXPECT_EQ(b.wb.sheets[0].filtered_rows, (std::set<std::uint32_t>{9}));
    b.wb.set_row_visibility(0, {LAST_ROW - 1, LAST_ROW}, {});
    ASSERT_TRUE(b.wb.insert_rows(0, 0, 5));
    // Both rows would land past the end, so they stop at the last row and merge into one entry.
    // Hidden rows do not block an insertion the way cells at the edge do.
    EXPECT_EQ(b.wb.sheets[0].hidden_rows, (std::set<std::uint32_t>{LAST_ROW}));
    b.wb.set_row_visibility(0, {5}, {});
    ASSERT_TRUE(b.wb.insert_cols(0, 0, 1));
    // Shifts column B alone. Neither this nor the column insertion moves a whole row, so row 5
    // stays hidden where it is.
    ASSERT_TRUE(b.wb.shift_cells(0, true, 0, 2, 1, 1));
    EXPECT_EQ(b.wb.sheets[0].hidden_rows, (std::set<std::uint32_t>{5}));
}

// Cells an insertion would push off the sheet are refused rather than lost.
TEST(Band, RefusesPushingCellsOffTheSheet) {
    struct Row {
        Op op;
        const char* cell;
        bool spill;  // the cell is covered by a spill rather than stored
    } rows[] = {
        {Op::InsertRows, "A1048576", false},
        {Op::InsertCols, "XFD1", false},
        {Op::InsertRows, "A1048576", true},
    };
    for (const Row& r : rows) {
        Three b;
        auto [row, col] = at(r.cell);
        // The array is stored one row above the edge and its second value, 2, spills into the last
        // row. The refusal must therefore look at covered cells, not only at stored ones.
        if (r.spill)
            b.set("A1048575", "={1;2}");
        else
            b.set(r.cell, "5");
        b.set("B1", "=A1");
        b.recalc();
        auto ok = apply(b, 0, r.op, 0, 1);
        ASSERT_FALSE(ok) << r.cell;
        EXPECT_EQ(ok.error(), "ячейки вышли бы за край листа / cells would be pushed off the sheet");
        EXPECT_EQ(b.get(r.cell), r.spill ? "2" : "5");
        // A refused edit must leave the book as it was, including references it would otherwise
        // have rewritten.
        EXPECT_EQ(b.text("B1"), "=A1");
        (void)row, (void)col;
    }
    Three b;
    b.set("A1048576", "5");
    // A count of zero pushes nothing over the edge, so it succeeds even with a cell in the last
    // row.
    ASSERT_TRUE(b.wb.insert_rows(0, 0, 0));              // nothing inserted
    ASSERT_TRUE(b.wb.shift_cells(0, true, 0, 1, 1, 1));  // column B only
}

// Formulas near the last row or column: an insertion pushes their relative
// references against the edge, where they stop, and a deletion cuts them.
// The edit that leaves unaffected formulas alone must give what the full
// rewrite gives; a cycle elsewhere in the book forces the full rewrite.
TEST(Band, NearTheEdgeSameAsFullRewrite) {
    using Cells = std::vector<std::pair<std::string, std::string>>;
    // Column `col` of rows first..last (1-based), each reading `offset` rows below in column A.
    auto down = [](const std::string& col, std::uint32_t first, std::uint32_t last, int offset) {
        // The sum is taken in signed 64 bits because some cases pass a negative offset. With
        // offset 2, B1048573 reads A1048575; inserting two rows above would put that reference
        // past the end, so it stops at A1048576.
        Cells out;
        for (std::uint32_t r = first; r <= last; ++r)
            out.emplace_back(col + std::to_string(r), "=A" + std::to_string(std::int64_t(r) + offset));
        return out;
    };
    // Row 5 of columns first..last (0-based), each reading `offset` columns right in row 1.
    auto across = [](std::uint32_t first, std::uint32_t last, int offset) {
        // Columns here are 0-based and turned into letters by col_name. With last 16380 and offset
        // 3 the final formula reads column 16383, which is XFD, the last one.
        Cells out;
        for (std::uint32_t c = first; c <= last; ++c)
            out.emplace_back(tavrinel_calc::ast::col_name(c) + "5",
                             "=" + tavrinel_calc::ast::col_name(std::uint32_t(std::int64_t(c) + offset)) + "1");
        return out;
    };
    // No expected values are listed: the book that takes the full rewrite supplies them.
    struct Case {
        const char* name;
        Cells cells;
        Op op;
        std::uint32_t at, count;
    } cases[] = {
        {"reference stops at the edge", {{"Z1048570", "=A1048576+1"}}, Op::InsertRows, 0, 2},
        {"range end stops at the edge",
         {{"A1048570", "4"}, {"Z1048560", "=ROWS(A1048570:A1048576)+SUM(A1048570:A1048576)"}},
         Op::InsertRows,
         1048565,
         3},
        {"upward reference stays", {{"A1048570", "9"}, {"Z1048575", "=A1048570"}}, Op::InsertRows, 1048572, 1},
        {"filled column at the edge", down("B", 1048560, 1048573, 2), Op::InsertRows, 1048000, 2},
        {"filled column, insertion among it", down("B", 1048560, 1048573, 2), Op::InsertRows, 1048566, 1},
        {"far reader", {{"Z10", "=A1048575"}, {"Z11", "=A1048574"}}, Op::InsertRows, 0, 2},
        {"column reference stops at the edge", {{"XFA1", "=XFC1+1"}, {"XEZ1", "=XFB1"}}, Op::InsertCols, 0, 2},
        {"filled row at the edge", across(16370, 16380, 3), Op::InsertCols, 100, 2},
        {"range cut at the end",
         {{"A1048571", "1"}, {"A1048572", "2"}, {"A1048574", "8"}, {"Z1048575", "=SUM(A1048570:A1048574)"}},
         Op::DeleteRows,
         1048570,
         3},
        {"reference deleted", {{"Z1048576", "=A1048572"}, {"Z1048575", "=A1048573"}}, Op::DeleteRows, 1048571, 1},
        {"deletion to the last row",
         {{"Z1048560", "=A1048575"}, {"Z1048561", "=SUM(A1048560:A1048576)"}},
         Op::DeleteRows,
         1048570,
         6},
        {"deletion past the last row", down("B", 1048560, 1048576, -3), Op::DeleteRows, 1048570, 20},
        {"filled column, deletion among it", down("B", 1048560, 1048576, -3), Op::DeleteRows, 1048565, 3},
        {"columns cut at the edge", {{"XFD1", "=XFA1+XFB1"}, {"XFC2", "=SUM(XEZ1:XFD1)"}}, Op::DeleteCols, 16380, 1},
        {"filled row, deletion among it", across(16370, 16380, 3), Op::DeleteCols, 16375, 2},
    };
    for (const Case& k : cases) {
        Three fast, full;
        // The self-reference sits on the third sheet, which no case edits, so it picks the path
        // without changing the cells being compared.
        full.set("A1", "=A1+1", 2);
        for (Three* b : {&fast, &full}) {
            // Even where an insertion at row 0 carries this to C5 as =B5*1, it reads the same cell
            // as before. Each case thus has at least one formula that the fast edit can keep
            // computed.
            b->set("C3", "=B3*1");  // untouched by every edit
            for (const auto& [where, text] : k.cells) b->set(where, text);
            b->recalc();
        }
        // The cycle has to be recorded before the edit. Otherwise both books could take the same
        // path and the comparison would prove nothing.
        ASSERT_FALSE(full.wb.circular.empty());
        auto a = apply(fast, 0, k.op, k.at, k.count), b = apply(full, 0, k.op, k.at, k.count);
        ASSERT_EQ(bool(a), bool(b)) << k.name;
        ASSERT_TRUE(a) << k.name << ": " << a.error();
        // The fast edit left the unaffected formulas computed.
        bool kept = false;
        // Must run before the recalculation, which would finish the pending formulas and hide
        // whether any had been kept. Cells holding plain values have no formula and are skipped.
        fast.wb.sheets[0].cells.for_each([&](std::uint32_t, std::uint32_t, const tavrinel_calc::book::Cell& cell) {
            kept |= cell.formula && cell.formula->state == FormulaState::Done;
        });
        EXPECT_TRUE(kept) << k.name;
        fast.recalc();
        full.recalc();
        std::size_t cells = 0;
        full.wb.sheets[0].cells.for_each([&](std::uint32_t r, std::uint32_t c, const tavrinel_calc::book::Cell&) {
            ++cells;
            EXPECT_EQ(fast.wb.formula(0, r, c), full.wb.formula(0, r, c)) << k.name << " row " << r << " col " << c;
            EXPECT_EQ(show(fast.wb.value(0, r, c)), show(full.wb.value(0, r, c)))
                << k.name << " row " << r << " col " << c;
        });
        // The loop visits only the cells of the full book, so an extra cell in the fast one would
        // go unnoticed without this count.
        EXPECT_EQ(fast.wb.sheets[0].cells.size(), cells) << k.name;
    }
}

TEST(Band, LegacyArraysAreNeverCut) {
    // The array covers row indexes 2 to 4 and columns 0 to 1. An edit is refused when it would
    // split the array or remove part of it, and accepted when the array moves whole, goes whole or
    // is not touched.
    struct Row {
        Op op;
        std::uint32_t at, count;
        bool refused;
    } rows[] = {
        {Op::DeleteRows, 3, 1, true},   // a row below the anchor, inside the array
        {Op::InsertRows, 3, 1, true},   // inside its rows
        {Op::InsertRows, 2, 1, false},  // at the anchor: it moves whole
        {Op::DeleteRows, 2, 3, false},  // the whole array goes
        {Op::DeleteRows, 0, 1, false}, {Op::InsertCols, 1, 1, true},
        {Op::DeleteCols, 0, 1, true},  {Op::DeleteCols, 0, 2, false},
    };
    for (const Row& r : rows) {
        Three b;
        ASSERT_TRUE(b.wb.set_array_formula(0, 2, 0, 3, 2, "={1,2;3,4;5,6}"));  // A3:B5
        auto ok = apply(b, 0, r.op, r.at, r.count);
        EXPECT_EQ(!ok, r.refused) << int(r.op) << " " << r.at;
        if (!ok) {
            EXPECT_EQ(ok.error(), "Нельзя изменить часть массива");
            // The anchor's formula is still at A3 after a refusal.
            EXPECT_TRUE(b.wb.formula_at(0, 2, 0));
        }
    }
}

// Two rows go in at index 1 of column B only. B1:B10 lies wholly in that column and its end moves
// to B12, while A1:B10 also takes in column A, which stays, and so is left unchanged.
TEST(Shift, CrossRangeLimitsTheEdit) {
    Three b;
    b.set("B3", "2");
    b.set("A3", "1");
    b.set("D1", "=B3+SUM(B1:B10)+SUM(A1:B10)");
    ASSERT_TRUE(b.wb.shift_cells(0, true, 1, 2, 1, 1));
    EXPECT_EQ(b.get("B5"), "2");
    EXPECT_EQ(b.get("A3"), "1");
    EXPECT_EQ(b.text("D1"), "=B5+SUM(B1:B12)+SUM(A1:B10)");
}

TEST(Shift, Refusals) {
    // `first` and `last` are columns for a vertical shift and rows for a horizontal one. A
    // negative delta removes that many lines starting at `at`: -2 at row 4 would cut two rows out
    // of the table in rows 4 to 8 and is refused, while -5 takes all of it and is accepted.
    struct Row {
        bool vertical;
        std::uint32_t at;
        std::int64_t delta;
        std::uint32_t first, last;
        const char* error;  // nullptr: done
    } rows[] = {
        {true, 0, 1, 1, 2, "Нельзя сдвинуть ячейки таблицы «Sales»: сдвиг задевает её не целиком"},
        {true, 0, 1, 1, 3, nullptr},
        {true, 4, -2, 1, 3, "Нельзя сдвинуть ячейки таблицы «Sales»: сдвиг задевает её не целиком"},
        {true, 4, -5, 1, 3, nullptr},
        {true, 20, 1, 1, 2, nullptr},
        {false, 0, 1, 5, 5, "Нельзя сдвинуть ячейки таблицы «Sales»: сдвиг задевает её не целиком"},
        {true, 0, 1, 5, 5, "Нельзя изменить часть массива"},
        {true, 0, 1, 5, 6, nullptr},
    };
    for (const Row& r : rows) {
        Three b;
        b.wb.add_table({"Sales", 0, {0, 4, 1, 8, 3}, 1, 0, {"x", "y", "z"}});  // B5:D9
        ASSERT_TRUE(b.wb.set_array_formula(0, 20, 5, 2, 2, "={1,2;3,4}"));     // F21:G22
        // Empties the dirty set, so that the check after a refusal can show that the attempt
        // marked nothing.
        b.recalc();
        auto ok = b.wb.shift_cells(0, r.vertical, r.at, r.delta, r.first, r.last);
        if (r.error) {
            ASSERT_FALSE(ok) << r.at;
            EXPECT_EQ(ok.error(), r.error);
            EXPECT_TRUE(b.wb.dirty.empty());
        } else {
            EXPECT_TRUE(ok) << r.at << " " << r.delta;
        }
    }
}

// The block A1:B2 lands on D4:E5 and replaces the 99 there. A reference to a moved cell follows
// it, so G1 reads D4, but a range only partly inside the block, A1:C3, stays. Unlike a copy, the
// moved formula keeps reading C1, because that cell did not move.
TEST(Move, WithinOneSheet) {
    Three b;
    b.set("A1", "1");
    b.set("A2", "=C1+1");
    b.set("D4", "99");
    b.set("C1", "5");
    b.set("G1", "=A1");
    b.set("G2", "=SUM(A1:C3)");
    b.set("G3", "=D4");
    ASSERT_TRUE(b.wb.move_range(0, {0, 0, 0, 1, 1}, 0, 3, 3));
    EXPECT_EQ(b.text("G1"), "=D4");
    EXPECT_EQ(b.text("G2"), "=SUM(A1:C3)");
    EXPECT_EQ(b.text("G3"), "=D4");
    EXPECT_EQ(b.text("D5"), "=C1+1");
    EXPECT_EQ(b.get("D4"), "1");
    EXPECT_FALSE(b.has(0, 0, 0));
    b.recalc();
    EXPECT_EQ(b.get("D5"), "6");
}

// Sheet qualifiers are added or dropped so that each reference keeps its target. The moved =C1
// needs Sheet1! on its new sheet, while Sheet2's own reference to the moved cell loses its
// qualifier. Names are treated alike: plain Rate was looked up from Sheet1 and becomes
// Sheet1!Rate.
TEST(Move, AcrossSheets) {
    Three b;
    b.set("A1", "=C1", 0);
    b.set("B1", "=A1", 0);
    b.set("A1", "=Sheet1!A1", 1);
    b.set("A1", "=Sheet1!A1", 2);
    b.set("A2", "=Rate+Sheet2!Rate", 0);
    ASSERT_TRUE(b.wb.move_range(0, {0, 0, 0, 1, 0}, 1, 3, 3));
    EXPECT_EQ(b.text("D4", 1), "=Sheet1!C1");
    EXPECT_EQ(b.text("B1", 0), "=Sheet2!D4");
    EXPECT_EQ(b.text("A1", 1), "=D4");
    EXPECT_EQ(b.text("A1", 2), "=Sheet2!D4");
    EXPECT_EQ(b.text("D5", 1), "=Sheet1!Rate+Rate");
}

// Only a table wholly inside the block travels. "Partly" reaches row 3, below the block's last row
// 2, and stays; so does the table already at the destination, although the block lands on it.
TEST(Move, TablesAndArrays) {
    Three b;
    b.wb.add_table({"Inside", 0, {0, 0, 0, 1, 1}, 1, 0, {"a", "b"}});
    b.wb.add_table({"Partly", 0, {0, 1, 1, 3, 1}, 1, 0, {"c"}});
    b.wb.add_table({"AtDestination", 1, {1, 5, 5, 6, 5}, 1, 0, {"d"}});
    ASSERT_TRUE(b.wb.move_range(0, {0, 0, 0, 2, 2}, 1, 5, 5));
    EXPECT_EQ(b.wb.tables[0].area, (Area{1, 5, 5, 6, 6}));
    // A table records its sheet both here and inside its area, and a move across sheets has to
    // update the two together.
    EXPECT_EQ(b.wb.tables[0].sheet, 1u);
    EXPECT_EQ(b.wb.tables[1].area, (Area{0, 1, 1, 3, 1}));
    EXPECT_EQ(b.wb.tables[2].area, (Area{1, 5, 5, 6, 5}));

    Three a;
    ASSERT_TRUE(a.wb.set_array_formula(0, 0, 0, 2, 2, "={1,2;3,4}"));
    auto half = a.wb.move_range(0, {0, 0, 0, 0, 1}, 0, 5, 5);
    ASSERT_FALSE(half);
    EXPECT_EQ(half.error(), "Нельзя изменить часть массива");
    // The refused half move left the array intact, so moving its full 2 by 2 extent still works.
    ASSERT_TRUE(a.wb.move_range(0, {0, 0, 0, 1, 1}, 0, 5, 5));
    ASSERT_TRUE(a.wb.formula_at(0, 5, 5));
    EXPECT_EQ(a.wb.formula_at(0, 5, 5)->array, (tavrinel_calc::book::Extent{2, 2}));
}

TEST(Move, Refusals) {
    // The cases cover a source or destination sheet that does not exist, rows or columns given in
    // reverse, and a two-line block placed on the last row or column, where its second line has no
    // room.
    struct Row {
        std::size_t from;
        Area block;
        std::size_t to;
        std::uint32_t row, col;
        const char* error;
    } rows[] = {
        {3, {0, 0, 0, 0, 0}, 0, 1, 1, "неверный блок / bad block"},
        {0, {0, 0, 0, 0, 0}, 3, 1, 1, "неверный блок / bad block"},
        {0, {0, 2, 0, 1, 0}, 0, 1, 1, "неверный блок / bad block"},
        {0, {0, 0, 2, 0, 1}, 0, 1, 1, "неверный блок / bad block"},
        {0, {0, 0, 0, 1, 0}, 0, LAST_ROW, 0, "Блок не помещается на листе"},
        {0, {0, 0, 0, 0, 1}, 0, 0, 16'383, "Блок не помещается на листе"},
    };
    for (const Row& r : rows) {
        Three b;
        b.set("A1", "=B1");
        b.recalc();
        auto ok = b.wb.move_range(r.from, r.block, r.to, r.row, r.col);
        ASSERT_FALSE(ok);
        EXPECT_EQ(ok.error(), r.error);
        EXPECT_TRUE(b.wb.dirty.empty());
    }
    Three b;
    b.set("A1", "=B1");
    b.recalc();
    // Moving a block onto itself succeeds but changes nothing, so no formula is marked for
    // computing.
    ASSERT_TRUE(b.wb.move_range(0, {0, 0, 0, 0, 0}, 0, 0, 0));
    EXPECT_TRUE(b.wb.dirty.empty());
}

// Seeded moves over rows that cross a page, with cells beside the block in
// its rows, onto itself in every direction and across sheets, some reaching
// rows past every page: the cells land where a map of them moved the same
// way puts them, and a copy taken before keeps every cell it had.
TEST(Move, CellsLandAsInAMapOfThem) {
    using Key = std::tuple<std::size_t, std::uint32_t, std::uint32_t>;
    using Ref = std::map<Key, double>;
    // Flattens the stored cells into a map keyed by sheet, row and column. It reads each value as
    // a number, which holds because this test stores nothing else.
    auto cells_of = [](const tavrinel_calc::book::Workbook& wb) {
        Ref out;
        for (std::size_t s = 0; s < wb.sheets.size(); ++s)
            wb.sheets[s].cells.for_each([&](std::uint32_t r, std::uint32_t c, const tavrinel_calc::book::Cell& cell) {
                out[{s, r, c}] = cell.value.number();
            });
        return out;
    };
    // Sheet 1's rows cross a page; sheet 2's lie on one page, below them.
    constexpr std::uint32_t TOP[] = {1'010, 500}, ROWS = 30, COLS = 12;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        // A plain remainder keeps the sequence the same on every platform, since mt19937's output
        // is fixed by the standard and that of the library's distributions is not. `n` must not be
        // zero; the callers below pass at least 1.
        auto pick = [&](std::uint32_t n) { return std::uint32_t(rng() % n); };
        Three b;
        Ref ref;
        for (std::size_t s = 0; s < 2; ++s)
            for (int k = 0; k < 150; ++k) {
                // The same position can be drawn twice. The later value then replaces the earlier
                // one in the book and in the map alike.
                const std::uint32_t r = TOP[s] + pick(ROWS), c = pick(COLS);
                const double v = double(seed * 1000 + k);
                b.wb.set_value(s, r, c, v);
                ref[{s, r, c}] = v;
            }
        const std::size_t from = pick(2), to = pick(3) == 0 ? 1 - from : from;
        const std::uint32_t r1 = TOP[from] + pick(ROWS), c1 = pick(COLS);
        // About one block in four may run up to 1,199 rows past its first row, well beyond the
        // filled rows; the others end within them.
        const std::uint32_t r2 = r1 + (pick(4) == 0 ? pick(1'200) : pick(TOP[from] + ROWS - r1));
        const std::uint32_t c2 = c1 + pick(COLS - c1);
        const std::uint32_t to_row = pick(2) == 0 ? TOP[to] - 5 + pick(ROWS) : pick(1'100), to_col = pick(COLS);
        // The copy is compared at the end with the map saved beside it, so a move that wrote into
        // storage still used by the copy would be caught.
        const tavrinel_calc::book::Workbook before = b.wb;
        const Ref was = ref;
        ASSERT_TRUE(b.wb.move_range(from, {from, r1, c1, r2, c2}, to, to_row, to_col)) << seed;

        // Source cells are lifted out before the destination is cleared. With overlapping areas
        // the other order would erase cells that are still to be moved.
        Ref taken;
        for (auto it = ref.begin(); it != ref.end();) {
            const auto [s, r, c] = it->first;
            if (s == from && r >= r1 && r <= r2 && c >= c1 && c <= c2) {
                taken[{to, r - r1 + to_row, c - c1 + to_col}] = it->second;
                it = ref.erase(it);
            } else {
                ++it;
            }
        }
        // Clears the whole destination rectangle, because an empty cell of the block also replaces
        // what lay under it.
        std::erase_if(ref, [&](const auto& e) {
            const auto [s, r, c] = e.first;
            return s == to && r >= to_row && r <= to_row + (r2 - r1) && c >= to_col && c <= to_col + (c2 - c1);
        });
        // merge() skips keys that are already present. The destination was just cleared, so every
        // lifted cell goes in.
        ref.merge(taken);
        EXPECT_EQ(cells_of(b.wb), ref) << "seed " << seed;
        // Checks the stores' own counts against the map, since a count could drift while the
        // visited cells are still right.
        EXPECT_EQ(b.wb.sheets[0].cells.size() + b.wb.sheets[1].cells.size(), ref.size()) << seed;
        EXPECT_EQ(cells_of(before), was) << "seed " << seed;
    }
}

// The recorded cycle makes this a full rewrite: both formulas become pending, even the one on the
// sheet that was not edited, though the inserted row lies below them. The old cycle record is
// dropped and left for the next recalculation to find again.
TEST(Edits, LeaveEveryFormulaPendingAndNoCycleRecorded) {
    Three b;
    b.set("A1", "=A1+1");
    b.set("B1", "=1", 1);
    b.recalc();
    ASSERT_FALSE(b.wb.circular.empty());
    ASSERT_TRUE(b.wb.insert_rows(0, 5, 1));
    EXPECT_TRUE(b.wb.circular.empty());
    EXPECT_EQ(b.wb.dirty.size(), 2u);
    EXPECT_EQ(b.wb.formula_at(1, 0, 1)->state, FormulaState::Pending);
}

}  // namespace TAVRINEL_FILE_LOCAL
