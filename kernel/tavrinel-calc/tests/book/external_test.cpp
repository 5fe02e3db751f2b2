// Cached external books, validation list evaluation, hidden rows, and a
// recalculation that ends with formulas still pending.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "tavrinel-calc/formula/parser.h"

using namespace engine_test;
using tavrinel_calc::book::ExternalBook;
using tavrinel_calc::book::ExternalSheet;
using tavrinel_calc::book::FormulaState;
using tavrinel_calc::book::RecalcStatus;

namespace TAVRINEL_FILE_LOCAL {

// Formulas number these books from 1, while the cell keys are {row, column} from 0. In Rates {9,
// 2} is C10, which makes its used area 10 rows by 3 columns though column A ends at row 2; in Tall
// {49, 0} is A50.
std::vector<ExternalBook> books() {
    ExternalSheet rates{"Rates",
                        {{{0, 0}, Value(1.5)}, {{0, 1}, Value::text("b")}, {{1, 0}, Value(3.0)}, {{9, 2}, Value(7.0)}}};
    ExternalSheet empty{"Empty", {}};
    ExternalSheet tall{"Tall", {{{49, 0}, Value(1.0)}}};
    return {ExternalBook{"A.xlsx", {ExternalSheet{"S", {{{0, 0}, Value(10.0)}}}}},
            ExternalBook{"C:\\Data\\Prices.xlsx", {rates, empty, tall}}, ExternalBook{"dir/", {rates}}};
}

// Indexes 0 and 4 fall outside the three books. A book name matches the last part of the stored
// path whatever its case, so "prices.XLSX" is found but "Data\Prices.xlsx" is not. A blank cell of
// a known sheet reads as 0, whereas an unknown sheet is #REF!.
TEST(External, References) {
    struct Row {
        const char* formula;
        const char* value;
    } rows[] = {
        {"=[2]Rates!A1", "1.5"},
        {"='[+2]Rates'!A1", "1.5"},
        {"=[0]Rates!A1", "#REF!"},
        {"=[4]Rates!A1", "#REF!"},
        {"='[prices.XLSX]Rates'!A1", "1.5"},
        {"='[Data\\Prices.xlsx]Rates'!A1", "#REF!"},
        {"=[2]RATES!B1", "\"b\""},
        {"=[2]Rates!D4", "0"},
        {"=[2]Nowhere!A1", "#REF!"},
        {"=[1]S!A1*2", "20"},
        {"='[dir/]Rates'!A1", "#REF!"},
    };
    Book b;
    b.wb.set_external_books(books());
    for (const Row& r : rows) {
        auto ok = b.wb.set_formula(0, 0, 0, r.formula);
        ASSERT_TRUE(ok) << r.formula << ": " << ok.error().message;
        b.recalc();
        EXPECT_EQ(b.get("A1"), r.value) << r.formula;
    }
}

// Arrays through list evaluation, which takes a reference's value as it is.
TEST(External, RangesAsArrays) {
    // A whole column or row is cut to the sheet's used area: A:A of Rates gives 10 values because
    // of C10, and 1:1 gives 3. An empty sheet still gives one empty value. A1:A60000 keeps its
    // full size, but A1:A100000 is cut to Tall's 50 used rows. Reversed corners give the same
    // block.
    struct Row {
        const char* formula;
        std::size_t count;
        const char* first;
        const char* last;
    } rows[] = {
        {"[2]Rates!A1:B2", 4, "1.5", "<empty>"},    {"[2]Rates!B2:A1", 4, "1.5", "<empty>"},
        {"[2]Rates!A:A", 10, "1.5", "<empty>"},     {"[2]Empty!A:A", 1, "<empty>", "<empty>"},
        {"[2]Tall!A1:A100000", 50, "<empty>", "1"}, {"[2]Tall!A1:A60000", 60'000, "<empty>", "<empty>"},
        {"[2]Rates!1:1", 3, "1.5", "<empty>"},
    };
    Book b;
    b.wb.set_external_books(books());
    for (const Row& r : rows) {
        auto e = tavrinel_calc::parser::parse_root(r.formula, false);
        ASSERT_TRUE(e) << r.formula;
        // The limit lies above the expected counts, so it is the cutting of the range that sets
        // the size here.
        auto list = b.wb.evaluate_list(0, 0, 0, *e, 100'000);
        // Must stay an assertion: front and back need a list that isn't empty.
        ASSERT_EQ(list.size(), r.count) << r.formula;
        EXPECT_EQ(show(list.front()), r.first) << r.formula;
        EXPECT_EQ(show(list.back()), r.last) << r.formula;
    }
}

// Books are compared by content, since books() builds new objects on each call. A1 counts as
// changed even though "=1" refers to no external book.
TEST(External, ReplacingMarksDirtyOnlyOnChange) {
    Book b;
    b.set("A1", "=1");
    b.wb.set_external_books(books());
    b.recalc();
    b.wb.set_external_books(books());
    EXPECT_TRUE(b.wb.dirty.empty());
    auto changed = books();
    changed[1].sheets[0].cells[{0, 0}] = Value(1.6);
    b.wb.set_external_books(changed);
    EXPECT_EQ(b.wb.dirty.size(), 1u);
    b.recalc();
    auto renamed = changed;
    renamed[1].sheets[0].name = "rates";
    // A change of case in a sheet name is a change as well, although lookups ignore case. The
    // recalculation before it emptied the dirty set, so the 1 comes from this call.
    b.wb.set_external_books(renamed);
    EXPECT_EQ(b.wb.dirty.size(), 1u);
}

// Ranges are read row by row with blanks kept, so $A$1:$B$2 gives 1, 10, 2 and an empty value. A
// union appends its areas in order, a single value or an error becomes a list of one, and the
// limit cuts the tail without an error.
TEST(ListEvaluation, Table) {
    struct Row {
        const char* formula;
        std::size_t limit;
        std::vector<std::string> values;
    } rows[] = {
        {"=$A$1:$A$5", 100, {"1", "2", "<empty>", "\"x\"", "5"}},
        {"=$A$1:$B$2", 100, {"1", "10", "2", "<empty>"}},
        {"=($A$1:$A$2,$C$1)", 100, {"1", "2", "30"}},
        {"={1,2;3,4}", 100, {"1", "2", "3", "4"}},
        {"={1,2;3,4}", 3, {"1", "2", "3"}},
        {"=\"only\"", 100, {"\"only\""}},
        {"=1/0", 100, {"#DIV/0!"}},
        {"=LAMBDA(x,x)", 100, {"#CALC!"}},
        {"=$A$1:$A$5", 2, {"1", "2"}},
        {"=$B$1*2", 100, {"20"}},
    };
    Book b;
    b.set("A1", "1");
    b.set("A2", "2");
    b.set("A4", "x");
    b.set("A5", "5");
    b.set("B1", "=10");
    b.set("C1", "30");
    b.recalc();
    for (const Row& r : rows) {
        auto e = tavrinel_calc::parser::parse_root(r.formula, false);
        ASSERT_TRUE(e) << r.formula;
        std::vector<std::string> got;
        // Evaluated as if from J10, away from the data; the references in the table are absolute,
        // so the position doesn't shift them.
        for (const Value& v : b.wb.evaluate_list(0, 9, 9, *e, r.limit)) got.push_back(show(v));
        EXPECT_EQ(got, r.values) << r.formula;
    }
    // 40,000 cells with the validation limit.
    for (std::uint32_t r = 0; r < 40'000; ++r) b.wb.set_value(0, r, 5, Value(double(r)));
    auto e = tavrinel_calc::parser::parse_root("$F$1:$F$40000", false);
    // The values start at 0, so the last of the 32,767 that are kept is 32766.
    auto list = b.wb.evaluate_list(0, 0, 0, *e, 32'767);
    ASSERT_EQ(list.size(), 32'767u);
    EXPECT_EQ(show(list.back()), "32766");
}

TEST(HiddenRows, Visibility) {
    Book b;
    b.wb.add_sheet("Two");
    b.set("A1", "=1");
    b.set("A1", "=2", 1);
    b.recalc();
    // The second set is the hidden rows, the third the filtered ones, reduced to those also
    // hidden: {10, 12} within {3, 10} leaves {10}. Formulas on both sheets become dirty, as a
    // formula elsewhere may depend on the visibility of these rows.
    EXPECT_TRUE(b.wb.set_row_visibility(0, {3, 10}, {10, 12}));
    EXPECT_EQ(b.wb.sheets[0].filtered_rows, (std::set<std::uint32_t>{10}));
    EXPECT_EQ(b.wb.dirty.size(), 2u);
    b.recalc();
    EXPECT_FALSE(b.wb.set_row_visibility(0, {3, 10}, {10, 99}));  // the filtered subset is unchanged
    EXPECT_TRUE(b.wb.dirty.empty());
    // The hidden rows stay the same; a different filtered subset is enough to count as a change.
    EXPECT_TRUE(b.wb.set_row_visibility(0, {3, 10}, {3}));
    b.recalc();
    EXPECT_TRUE(b.wb.set_row_visibility(0, {}, {}));
    EXPECT_EQ(b.wb.formula_at(1, 0, 0)->state, FormulaState::Pending);
    // A sheet index that doesn't exist is answered with false.
    EXPECT_FALSE(b.wb.set_row_visibility(5, {1}, {}));
}

// Two spills that each blank the cell deciding the other never settle:
// the recalculation gives up at its pass limit and says so.
TEST(Recalc, PassLimitReportsIncomplete) {
    // With C2 blank, A1 spills into A2; that makes C1 spill into C2, so A1 shrinks to 1 and A2
    // goes blank; C1 then shrinks, C2 is blank again and the round restarts.
    Book b;
    b.set("A1", "=IF(C2=\"\",{1;2},1)");
    b.set("C1", "=IF(A2=\"\",1,{1;2})");
    EXPECT_EQ(b.wb.recalc(), RecalcStatus::Incomplete);
    EXPECT_FALSE(b.wb.dirty.empty());
    // This spill covers A1:B1 and stops short of C1, the cell it depends on, so the result
    // settles.
    Book calm;
    calm.set("A1", "=IF(C1=\"\",{1,2},1)");
    EXPECT_EQ(calm.wb.recalc(), RecalcStatus::Complete);
}

}  // namespace TAVRINEL_FILE_LOCAL
