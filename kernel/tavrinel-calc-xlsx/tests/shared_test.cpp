// Shared-formula groups expanded to one formula per cell.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/cells/shared.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/print.h"

namespace shared = tavrinel_calc_xlsx::shared;
using Kind = shared::ExpandError::Kind;
using Texts = std::vector<std::pair<shared::Cell, std::string>>;

namespace TAVRINEL_FILE_LOCAL {

// Wraps the rows in a worksheet and hands over its children. A fixture that is not well-formed XML
// throws in parse, so an ExpandError always comes from the expansion itself. The element tree is
// gone once this returns, so the tests can rely only on what the result holds.
std::expected<shared::Formulas, shared::ExpandError> expand(const std::string& rows) {
    auto root = sheet_test::parse(sheet_test::worksheet("<sheetData>" + rows + "</sheetData>"));
    return shared::expand(root.children);
}

// Copies the entries in iteration order. Comparing the whole list catches missing and surplus
// cells as well as a wrong order.
Texts texts(const shared::Formulas& f) {
    return Texts(f.begin(), f.end());
}

// The printer's own spelling of a formula.
std::string printed(const std::string& formula) {
    // Expanded members are compared in the printer's spelling, so the tests need not fix its
    // spacing. The parse result is used unchecked, so the formula given must parse.
    return tavrinel_calc::print::print(*tavrinel_calc::parser::parse(formula));
}

TEST(SharedFormulas, MembersMoveRelativeReferences) {
    // Cells are pairs of row and column counted from 0, so B2 is {1, 1}. B3 lies one row below the
    // master and turns A1 into A2, and B4 turns it into A3. A self-closed and an empty f element
    // both make a member.
    auto r = expand(R"(<row r="2"><c r="B2"><f t="shared" ref="B2:B4" si="0">A1 * 2</f><v>2</v></c></row>
        <row r="3"><c r="B3"><f t="shared" si="0"/></c></row>
        <row r="4"><c r="B4"><f t="shared" si="0"></f></c></row>)");
    ASSERT_TRUE(r) << r.error().message;
    // The master keeps its text exactly as written.
    EXPECT_EQ(texts(*r), (Texts{{{1, 1}, "A1 * 2"}, {{2, 1}, printed("A2*2")}, {{3, 1}, printed("A3*2")}}));
    // find returns a pointer, null for a cell without a formula such as {0, 0}.
    ASSERT_NE(r->find({2, 1}), nullptr);
    EXPECT_EQ(*r->find({2, 1}), printed("A2*2"));
    EXPECT_EQ(r->find({0, 0}), nullptr);
}

TEST(SharedFormulas, AbsolutePartsStay) {
    // C1 lies two columns right of the master, so A$1 becomes C$1. $A1 keeps its fixed column, and
    // its free row does not move because all members share row 1.
    auto r = expand(R"(<row r="1"><c r="A1"><f t="shared" ref="A1:C1" si="3">$A$1+A$1+$A1</f></c>
        <c r="B1"><f t="shared" si="3"/></c><c r="C1"><f t="shared" si="3"/></c></row>)");
    ASSERT_TRUE(r);
    EXPECT_EQ(texts(*r),
              (Texts{{{0, 0}, "$A$1+A$1+$A1"}, {{0, 1}, printed("$A$1+B$1+$A1")}, {{0, 2}, printed("$A$1+C$1+$A1")}}));
}

// The members come before their master in the text, so the group cannot be resolved in a single
// forward step.
TEST(SharedFormulas, NegativeOffsetsAndTheGridEdge) {
    // The master stands bottom-right of its area: members above and left of
    // it move back; one whose reference would leave the grid gets #REF!.
    auto r = expand(R"(<row r="1"><c r="A1"><f t="shared" si="1"/></c><c r="B1"><f t="shared" si="1"/></c></row>
        <row r="2"><c r="B2"><f t="shared" ref="A1:B2" si="1">A2+XFD1048576</f></c></row>)");
    ASSERT_TRUE(r) << r.error().message;
    // A1 is one row up and one column left of B2: A2 would need a column before A and becomes
    // #REF!, while XFD1048576 moves to XFC1048575. B1 is only one row up, which leaves A1 and
    // XFD1048575.
    EXPECT_EQ(
        texts(*r),
        (Texts{{{0, 0}, printed("#REF!+XFC1048575")}, {{0, 1}, printed("A1+XFD1048575")}, {{1, 1}, "A2+XFD1048576"}}));
    // The same at the bottom edge. The second row and its cell have no address and count on to
    // A1048576, where the reference would need row 1048577.
    auto down = expand(R"(<row r="1048575"><c r="A1048575"><f t="shared" ref="A1048575:A1048576" si="0">A1048576</f>
        </c></row><row><c><f t="shared" si="0"/></c></row>)");
    ASSERT_TRUE(down) << down.error().message;
    EXPECT_EQ(texts(*down), (Texts{{{1048574, 0}, "A1048576"}, {{1048575, 0}, printed("#REF!")}}));
}

// A cell without an address follows the one before it, even an empty one: the bare c takes B3, so
// the next is C3, two columns from the master, and Z1 becomes AB1. The row without a number is 4.
// The explicit B4 sets the column counter, which puts the last cell at C4.
TEST(SharedFormulas, CellsWithoutAddressesFollowTheCounters) {
    auto r = expand(R"(<row r="3"><c><f t="shared" ref="A3:C4" si="0">Z1</f></c><c/><c><f t="shared" si="0"/></c></row>
        <row><c r="B4"><f t="shared" si="0"/></c><c><f t="shared" si="0"/></c></row>)");
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(texts(*r),
              (Texts{{{2, 0}, "Z1"}, {{2, 2}, printed("AB1")}, {{3, 1}, printed("AA2")}, {{3, 2}, printed("AB2")}}));
}

// Plain and array formulas do not enter the result. A1 appears twice here without an error, unlike
// in the repeated-address case of Faults, where a shared group is present.
TEST(SharedFormulas, WithoutSharedFormulasNothingIsBuilt) {
    auto r = expand(R"(<row r="1"><c r="A1"><f>1+1</f></c><c r="A1"><f t="array" ref="A1">2</f></c></row>)");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->empty());
    auto none = shared::expand({});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(SharedFormulas, Faults) {
    // A group over A1:A3 for the cases that need a valid master and a fault elsewhere: a second
    // A2, which holds only a value, and A9 outside the area.
    const std::string master = R"(<c r="A1"><f t="shared" ref="A1:A3" si="0">B1</f></c>)";
    // Each case names the error kind and its full message. 4294967296 is 2^32, one more than 32
    // unsigned bits hold. The indexes "+2" and "2" mean the same group, which therefore has two
    // cells with a ref. The text for "SUM(" ends with the parser's own message, so a new wording
    // there does not break the case.
    struct Case {
        std::string rows;
        Kind kind;
        std::string message;
    } cases[] = {
        {R"(<row r="1"><c r="A1"><f t="shared" ref="A1" si="0">1</f><f>2</f></c></row>)", Kind::SeveralFormulas,
         "Общая формула: несколько формул в одной ячейке"},
        {R"(<row r="1"><c r="A1"><f t="shared" ref="A1" si="0">1<x/></f></c></row>)", Kind::NestedElements,
         "Общая формула: вложенные элементы не поддержаны"},
        {R"(<row r="1"><c r="A1"><f t="shared" ref="A1">1</f></c></row>)", Kind::BadGroupIndex,
         "Общая формула: отсутствует или неверен индекс группы"},
        {R"(<row r="1"><c r="A1"><f t="shared" ref="A1" si="">1</f></c></row>)", Kind::BadGroupIndex,
         "Общая формула: отсутствует или неверен индекс группы"},
        {R"(<row r="1"><c r="A1"><f t="shared" ref="A1" si="4294967296">1</f></c></row>)", Kind::BadGroupIndex,
         "Общая формула: отсутствует или неверен индекс группы"},
        {R"(<row r="1"><c r="A1"><f t="shared" si="7">1</f></c><c r="B1"><f t="shared" si="7"/></c></row>)",
         Kind::NoSingleMaster, "Общая формула 7: требуется одна главная ячейка с областью ref"},
        {R"(<row r="1"><c r="A1"><f t="shared" ref="A1:B1" si="+2">1</f></c><c r="B1"><f t="shared" ref="A1:B1" si="2"/>
         </c></row>)",
         Kind::NoSingleMaster, "Общая формула 2: требуется одна главная ячейка с областью ref"},
        {R"(<row r="1"><c r="A1"><f t="shared" ref="A1:B" si="0">1</f></c></row>)", Kind::BadArea,
         "Общая формула: неверная область"},
        {R"(<row r="2"><c r="B2"><f t="shared" ref="B4:B2" si="0">1</f></c></row>)", Kind::ReversedArea,
         "Общая формула: обратная область"},
        {R"(<row r="1"><c r="A1"><f t="shared" ref="A1:A2" si="5">SUM(</f></c></row>)", Kind::MasterDoesNotParse,
         "Общая формула 5: не удалось развернуть главную формулу: " +
             std::string(tavrinel_calc::parser::parse("SUM(").error().message)},
        {R"(<row r="1">)" + master +
             R"(</row><row r="2"><c r="A2"><f t="shared" si="0"/></c><c r="A2"><v>1</v></c></row>)",
         Kind::RepeatedAddress, "Общая формула: повторяющийся адрес ячейки"},
        {R"(<row r="1">)" + master + R"(</row><row r="9"><c r="A9"><f t="shared" si="0"/></c></row>)",
         Kind::OutsideArea, "Общая формула 0: ячейка вне области главной формулы"},
    };
    for (const auto& c : cases) {
        auto r = expand(c.rows);
        // error() may be read only when there is no value, so this has to stop the test.
        ASSERT_FALSE(r) << c.rows;
        EXPECT_EQ(r.error().kind, c.kind) << c.rows;
        EXPECT_EQ(r.error().message, c.message) << c.rows;
    }
}

// Looking up with a cursor gives what the plain look-up gives, whatever the
// order of the questions: ascending as sheets store cells, backwards,
// jumping, repeated, and positions that hold no formula.
TEST(SharedFormulas, CursorLookUpAgreesWithPlainLookUp) {
    auto f = expand(
        R"(<row r="1"><c r="A1"><f t="shared" ref="A1:B3" si="0">C1</f></c><c r="B1"><f t="shared" si="0"/></c></row>
        <row r="2"><c r="A2"><f t="shared" si="0"/></c><c r="B2"><f t="shared" si="0"/></c></row>
        <row r="3"><c r="B3"><f t="shared" si="0"/></c></row>)");
    ASSERT_TRUE(f);
    // A3, {2, 0}, lies inside the group's area but has no cell, so it is one of the positions
    // without a formula. The last order starts beyond all entries and then has to find {0, 0}
    // again.
    const std::vector<std::vector<shared::Cell>> orders = {
        {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 1}},
        {{2, 1}, {1, 1}, {1, 0}, {0, 1}, {0, 0}},
        {{0, 0}, {0, 2}, {1, 0}, {2, 0}, {2, 1}, {3, 0}},
        {{1, 1}, {1, 1}, {0, 0}, {2, 1}, {0, 1}},
        {{5, 5}, {0, 0}, {0, 0}, {9, 0}},
    };
    for (std::size_t o = 0; o < orders.size(); ++o) {
        // The cursor starts at 0 for each order and is carried from one question to the next, so
        // every look-up but the first begins where an earlier one left it.
        std::size_t next = 0;
        for (shared::Cell at : orders[o]) {
            // Pointers are compared, not texts, so both look-ups must land on the same entry or
            // both give null.
            EXPECT_EQ(f->find(at, next), f->find(at)) << "order " << o << " at " << at.first << "," << at.second;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
