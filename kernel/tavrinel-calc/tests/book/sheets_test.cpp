// Sheet names, renaming, reordering and deleting sheets.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "tavrinel-calc/book/book.h"

using namespace engine_test;
using tavrinel_calc::book::FormulaState;

namespace TAVRINEL_FILE_LOCAL {

// A book whose sheets Sheet1 to Sheet4 sit at indexes 0 to 3, so index 1 in the tests below is
// Sheet2.
struct Four : Book {
    Four() {
        for (const char* n : {"Sheet2", "Sheet3", "Sheet4"}) wb.add_sheet(n);
    }
    std::string text(std::string_view a1, std::size_t sheet = 0) const {
        auto [r, c] = at(a1);
        auto f = wb.formula(sheet, r, c);
        return f ? *f : "<none>";
    }
    // Cells without a formula are passed over, so a book with no formulas also answers true; the
    // check needs a formula in the book to mean anything.
    bool all_pending() const {
        bool all = true;
        for (const auto& sh : wb.sheets)
            sh.cells.for_each([&](std::uint32_t, std::uint32_t, const tavrinel_calc::book::Cell& c) {
                if (c.formula && c.formula->state != FormulaState::Pending) all = false;
            });
        return all;
    }
};

TEST(SheetNames, Check) {
    std::string cyrillic;
    // The limit of 31 counts characters, not bytes: 31 of these letters take 62 bytes in UTF-8 and
    // are still accepted, while a 32nd is refused.
    for (int i = 0; i < 31; ++i) cyrillic += "ж";
    struct Row {
        std::string name;
        const char* error;  // nullptr: accepted
    } rows[] = {
        {std::string(31, 'a'), nullptr},
        {std::string(32, 'a'), "недопустимое имя листа / bad sheet name: "},
        {cyrillic, nullptr},
        {cyrillic + "ж", "недопустимое имя листа / bad sheet name: "},
        {"", "недопустимое имя листа / bad sheet name: "},
        {"Q1:2024", "недопустимое имя листа / bad sheet name: "},
        {"A/B", "недопустимое имя листа / bad sheet name: "},
        {"[x]", "недопустимое имя листа / bad sheet name: "},
        {"Sheet?", "недопустимое имя листа / bad sheet name: "},
        {"a*b", "недопустимое имя листа / bad sheet name: "},
        {"a\\b", "недопустимое имя листа / bad sheet name: "},
        {"It's", nullptr},
        {"'x", "недопустимое имя листа / bad sheet name: "},
        {"x'", "недопустимое имя листа / bad sheet name: "},
        {" spaced ", nullptr},
        {"SHEET2", "лист уже есть / sheet exists: "},
    };
    Four b;
    for (const Row& r : rows) {
        // With no sheet index given, the name is compared with all the sheets, ignoring case, so
        // "SHEET2" collides with Sheet2.
        auto ok = b.wb.check_sheet_name(r.name, std::nullopt);
        if (!r.error) {
            EXPECT_TRUE(ok) << r.name;
        } else {
            ASSERT_FALSE(ok) << r.name;
            EXPECT_EQ(ok.error(), r.error + r.name);
        }
    }
    // Index 1 is Sheet2 itself, which is left out of the comparison, so a sheet may change the
    // case of its own name.
    EXPECT_TRUE(b.wb.check_sheet_name("SHEET2", 1));
}

// Empty, overlong and duplicate names all go in, so a caller that wants the rules kept must call
// check_sheet_name first.
TEST(SheetNames, AddSheetChecksNothing) {
    Book b;
    for (std::string n : {std::string(), std::string(40, 'x'), std::string("sheet1")}) b.wb.add_sheet(n);
    EXPECT_EQ(b.wb.sheets.size(), 4u);
}

TEST(SheetRename, RewritesQualifiers) {
    Four b;
    b.set("A1", "=Sheet2!A1+sheet2!B1");
    b.set("A2", "=SUM(Sheet1:Sheet2!A1)");
    b.set("A3", "=[1]Sheet2!A1+A1");
    b.wb.define_name("Rate", std::nullopt, "=Sheet2!$C$1");
    ASSERT_TRUE(b.wb.rename_sheet(1, "Sales"));
    EXPECT_EQ(b.text("A1"), "=Sales!A1+Sales!B1");
    EXPECT_EQ(b.text("A2"), "=SUM(Sheet1:Sales!A1)");
    EXPECT_EQ(b.text("A3"), "=[1]Sheet2!A1+A1");  // external and unqualified references stay
    EXPECT_TRUE(b.all_pending());
    // The name differs from the current one in case alone: the sheet does not collide with itself,
    // and the qualifiers take the new spelling.
    ASSERT_TRUE(b.wb.rename_sheet(1, "SALES"));
    EXPECT_EQ(b.text("A1"), "=SALES!A1+SALES!B1");
    EXPECT_EQ(b.wb.sheets[1].name, "SALES");
}

TEST(SheetRename, Refusals) {
    struct Row {
        std::size_t sheet;
        const char* name;
        const char* error;
    } rows[] = {
        {4, "X", "нет листа 4 / no sheet 4"},
        {0, "sheet3", "лист уже есть / sheet exists: sheet3"},
        {0, "a:b", "недопустимое имя листа / bad sheet name: a:b"},
    };
    for (const Row& r : rows) {
        Four b;
        b.set("A1", "=Sheet3!A1");
        // Recalculating first leaves nothing dirty, so a refused rename that marked any cell would
        // show below.
        b.recalc();
        auto ok = b.wb.rename_sheet(r.sheet, r.name);
        ASSERT_FALSE(ok);
        EXPECT_EQ(ok.error(), r.error);
        EXPECT_EQ(b.text("A1"), "=Sheet3!A1");
        EXPECT_TRUE(b.wb.dirty.empty());
    }
    // Two sheets sharing a name: the first in tab order decides.
    Book b;
    // Renaming index 2 finds index 1 first, another sheet, and is refused; renaming index 1 finds
    // itself first and passes, though its twin remains.
    b.wb.add_sheet("twin");
    b.wb.add_sheet("TWIN");
    EXPECT_FALSE(b.wb.rename_sheet(2, "Twin"));
    EXPECT_TRUE(b.wb.rename_sheet(1, "Twin"));
}

// A span that loses an end shrinks to the nearest sheet left inside it: Sheet2:Sheet4 becomes
// Sheet3:Sheet4, and Sheet1:Sheet2 becomes plain Sheet1. A span written backwards comes out in tab
// order, one with no sheet left becomes #REF!, and one with an unknown end stays as written.
TEST(SheetDelete, SpanTable) {
    struct Row {
        const char* before;
        const char* after;
    } rows[] = {
        {"=Sheet2!A1+1", "=#REF!+1"},
        {"=SUM(Sheet1:Sheet3!A1)", "=SUM(Sheet1:Sheet3!A1)"},
        {"=SUM(Sheet2:Sheet4!A1)", "=SUM(Sheet3:Sheet4!A1)"},
        {"=SUM(Sheet1:Sheet2!A1)", "=SUM(Sheet1!A1)"},
        {"=SUM(Sheet4:Sheet2!A1)", "=SUM(Sheet3:Sheet4!A1)"},
        {"=SUM(Sheet2:Sheet2!A1)", "=SUM(#REF!)"},
        {"=SUM(Sheet2:Nowhere!A1)", "=SUM(Sheet2:Nowhere!A1)"},
        {"=Sheet2!Rate", "=#REF!"},
        {"=A1+Sheet3!A1", "=A1+Sheet3!A1"},
        {"=[1]Sheet2!A1", "=[1]Sheet2!A1"},
    };
    for (const Row& r : rows) {
        Four b;
        b.set("A1", r.before);
        ASSERT_TRUE(b.wb.delete_sheet(1));
        EXPECT_EQ(b.text("A1"), r.after) << r.before;
    }
}

TEST(SheetDelete, NamesTablesAndRefusals) {
    Four b;
    b.wb.define_name("Local", 1, "=1");
    b.wb.define_name("Later", 3, "=Sheet2!A1");
    b.wb.add_table({"T2", 1, {1, 0, 0, 2, 1}, 1, 0, {"a", "b"}});
    b.wb.add_table({"T3", 2, {2, 0, 0, 2, 1}, 1, 0, {"a", "b"}});
    b.set("A1", "=1", 2);
    // Formulas are calculated here, so finding them pending later shows that the deletion itself
    // marked them.
    b.recalc();
    // Planted by hand: the entry holds a sheet number, which would point at the wrong sheet once
    // the later sheets move down.
    b.wb.circular.push_back({2, 0, 0});
    ASSERT_TRUE(b.wb.delete_sheet(1));
    ASSERT_EQ(b.wb.names.size(), 1u);
    // The name scoped to the deleted sheet goes with it; the one scoped to index 3 follows its
    // sheet to 2.
    EXPECT_EQ(b.wb.names[0].scope, 2u);
    EXPECT_EQ(b.text("A1", 1), "=1");
    ASSERT_EQ(b.wb.tables.size(), 1u);
    // A table holds its sheet number twice, in itself and in its area, and both must move
    // together.
    EXPECT_EQ(b.wb.tables[0].sheet, 1u);
    EXPECT_EQ(b.wb.tables[0].area.sheet, 1u);
    EXPECT_TRUE(b.wb.circular.empty());
    EXPECT_TRUE(b.all_pending());

    // Three sheets remain, so index 3 is now one past the last.
    auto past = b.wb.delete_sheet(3);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error(), "нет листа 3 / no sheet 3");
    Book one;
    auto only = one.wb.delete_sheet(0);
    ASSERT_FALSE(only);
    EXPECT_EQ(only.error(), "нельзя удалить единственный лист / cannot delete the only sheet");
}

TEST(SheetMove, RenumbersScopesAndTables) {
    Four b;
    b.wb.sheets.resize(1);
    b.wb.sheets[0].name = "A";
    for (const char* n : {"B", "C", "D"}) b.wb.add_sheet(n);
    for (std::size_t s = 0; s < 4; ++s) b.wb.define_name("N", s, "=1");
    b.wb.add_table({"T", 0, {0, 0, 0, 1, 0}, 1, 0, {"x"}});
    b.set("A1", "=B!A1");
    // The target is the final index: A leaves 0, B and C move down to 0 and 1, and A lands at 2.
    ASSERT_TRUE(b.wb.move_sheet(0, 2));
    std::vector<std::string> order;
    for (const auto& sh : b.wb.sheets) order.push_back(sh.name);
    EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "A", "D"}));
    std::vector<std::size_t> scopes;
    for (const auto& n : b.wb.names) scopes.push_back(*n.scope);
    // The names keep their own order; each scope follows its sheet, so A's 0 becomes 2.
    EXPECT_EQ(scopes, (std::vector<std::size_t>{2, 0, 1, 3}));
    EXPECT_EQ(b.wb.tables[0].sheet, 2u);
    EXPECT_EQ(b.wb.tables[0].area.sheet, 2u);
    EXPECT_EQ(b.text("A1", 2), "=B!A1");

    b.recalc();
    // Moving a sheet onto its own place succeeds and marks nothing, which the recalculation just
    // before makes visible.
    ASSERT_TRUE(b.wb.move_sheet(1, 1));
    EXPECT_TRUE(b.wb.dirty.empty());
    auto bad = b.wb.move_sheet(1, 4);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "нет листа / no sheet: 1 → 4");
}

}  // namespace TAVRINEL_FILE_LOCAL
