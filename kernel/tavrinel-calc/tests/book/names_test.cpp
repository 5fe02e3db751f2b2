// Defined names: replacing, scopes, lookup from formulas, LET shadowing,
// LAMBDA names and the nesting limit.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "tavrinel-calc/book/name_index.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/formula/parser.h"

using namespace engine_test;
using tavrinel_calc::book::NameDefinition;

namespace TAVRINEL_FILE_LOCAL {

struct Sheets : Book {
    Sheets() {
        wb.add_sheet("Sheet2");
        wb.add_sheet("Sheet3");
    }
    void define(std::string name, std::optional<std::size_t> scope, std::string_view formula) {
        auto ok = wb.define_name(std::move(name), scope, formula);
        ASSERT_TRUE(ok) << ok.error().message;
    }
};

TEST(Names, ReplacingKeepsOneEntryLastAndHidden) {
    Sheets b;
    b.define("Sales", std::nullopt, "=1");
    b.define("Other", std::nullopt, "=2");
    b.wb.set_name_hidden("sales", std::nullopt, true);
    b.define("SALES", std::nullopt, "=3");
    ASSERT_EQ(b.wb.names.size(), 2u);
    EXPECT_EQ(b.wb.names[1].name, "SALES");
    EXPECT_TRUE(b.wb.names[1].hidden);
    b.set("A1", "=Sales");
    b.recalc();
    EXPECT_EQ(b.get("A1"), "3");
}

// Which definition of Rate a formula on each sheet sees: workbook Rate = 1,
// Rate local to Sheet2 = 2.
TEST(Names, ScopesAndQualifiers) {
    struct Row {
        std::size_t sheet;
        const char* formula;
        const char* value;
    } rows[] = {
        {0, "=Rate", "1"},
        {1, "=Rate", "2"},
        {2, "=Rate", "1"},
        {0, "=Sheet2!Rate", "2"},
        {2, "=sheet2!Rate", "2"},
        {1, "=Sheet1!Rate", "1"},
        {0, "=Sheet9!Rate", "#REF!"},
        {0, "=Missing", "#NAME?"},
        {0, "=Sheet1:Sheet2!Rate", "#REF!"},
    };
    Sheets b;
    b.define("Rate", std::nullopt, "=1");
    b.define("Rate", 1, "=2");
    for (const Row& r : rows) {
        b.set("A1", r.formula, r.sheet);
        b.recalc();
        EXPECT_EQ(b.get("A1", r.sheet), r.value) << r.formula;
    }
}

// A workbook name reached through another sheet's qualifier keeps the
// caller's sheet for its unqualified references.
TEST(Names, WorkbookNameResolvesOnTheCallersSheet) {
    Sheets b;
    b.define("Here", std::nullopt, "=A1");
    b.set("A1", "10");
    b.set("A1", "20", 1);
    b.set("B1", "=Sheet2!Here");
    b.set("B1", "=Here", 1);
    b.recalc();
    EXPECT_EQ(b.get("B1"), "10");
    EXPECT_EQ(b.get("B1", 1), "20");
}

TEST(Names, DefinitionErrorsChangeNothing) {
    struct Row {
        std::optional<std::size_t> scope;
        const char* formula;
        const char* message;  // empty: defined
    } rows[] = {
        {3, "=1", "область имени вне книги / name scope outside workbook"},
        {2, "=1", ""},
        {std::nullopt, "=", "пустая формула / empty formula"},
        {std::nullopt, "", "пустая формула / empty formula"},
        {std::nullopt, "A1,B1", ""},
    };
    for (const Row& r : rows) {
        Sheets b;
        b.recalc();
        auto ok = b.wb.define_name("N", r.scope, r.formula);
        if (*r.message) {
            ASSERT_FALSE(ok) << r.formula;
            EXPECT_EQ(ok.error().message, r.message);
            EXPECT_TRUE(b.wb.names.empty());
        } else {
            EXPECT_TRUE(ok) << r.formula;
        }
    }
}

TEST(Names, UnionOfReferencesWithoutEquals) {
    Sheets b;
    b.define("Both", std::nullopt, "A1,B1");
    b.set("A1", "2");
    b.set("B1", "3");
    auto expr = tavrinel_calc::parser::parse_root("Both", false);
    ASSERT_TRUE(expr);
    auto list = b.wb.evaluate_list(0, 0, 2, *expr, 10);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(show(list[0]), "2");
    EXPECT_EQ(show(list[1]), "3");
}

TEST(Names, RemovingAndHidingMissingNamesTouchNothing) {
    Sheets b;
    b.set("A1", "=1");
    b.recalc();
    EXPECT_FALSE(b.wb.remove_name("Nope", std::nullopt));
    b.wb.set_name_hidden("Nope", std::nullopt, true);
    EXPECT_TRUE(b.wb.dirty.empty());
    b.define("Yes", 0, "=1");
    b.recalc();
    EXPECT_FALSE(b.wb.remove_name("yes", std::nullopt));  // another scope
    EXPECT_TRUE(b.wb.remove_name("YES", 0));
    EXPECT_FALSE(b.wb.dirty.empty());
}

TEST(Names, EvaluationCases) {
    struct Row {
        const char* formula;
        const char* value;
    } rows[] = {
        {"=LET(Rate,5,Rate*2)", "10"},              // the LET variable shadows the name
        {"=LET(Rate,5,UsesRate)", "2"},             // the name's formula never sees it
        {"=Loop+1", "#CALC!"},                      // a name defined as itself
        {"=REDUCE(0,Block,LAMBDA(a,x,a+x))", "6"},  // a name denoting a range gives areas
        {"=Double(4)", "8"},                        // a LAMBDA name called as a function
        {"=Double", "#CALC!"},                      // a LAMBDA as a cell result
    };
    Sheets b;
    b.define("Rate", std::nullopt, "=1");
    b.define("UsesRate", std::nullopt, "=Rate*2");
    b.define("Loop", std::nullopt, "=Loop");
    b.define("Block", std::nullopt, "=Sheet1!$B$1:$B$3");
    b.define("Double", std::nullopt, "=LAMBDA(x,x*2)");
    b.set("B1", "1");
    b.set("B2", "2");
    b.set("B3", "3");
    for (const Row& r : rows) {
        b.set("A1", r.formula);
        b.recalc();
        EXPECT_EQ(b.get("A1"), r.value) << r.formula;
    }
    EXPECT_TRUE(b.wb.not_built.empty());
}

// Names nest 1,024 deep: a chain of that many names reaches its end, one
// more gives #CALC!.
TEST(Names, NestingLimit) {
    for (auto [length, value] : {std::pair{1024, "7"}, std::pair{1025, "#CALC!"}}) {
        Sheets b;
        std::vector<NameDefinition> defs;
        for (int i = 0; i < length; ++i)
            defs.push_back(
                {"Hop_" + std::to_string(i), std::nullopt, i + 1 == length ? "=7" : "=Hop_" + std::to_string(i + 1)});
        ASSERT_TRUE(b.wb.define_names(std::move(defs)));
        b.set("A1", "=Hop_0");
        b.recalc();
        EXPECT_EQ(b.get("A1"), value) << length;
    }
}

// The bulk path gives the list that one definition after another gives.
TEST(Names, BulkDefinitionMatchesOneByOne) {
    std::vector<NameDefinition> defs = {
        {"A", std::nullopt, "=1", false},
        {"B", 0, "=2", true},
        {"a", std::nullopt, "=3", false},
        {"C", 1, "=4", false},
    };
    Sheets one, bulk;
    for (const NameDefinition& d : defs) {
        one.define(d.name, d.scope, d.formula);
        if (d.hidden) one.wb.set_name_hidden(d.name, d.scope, true);
    }
    ASSERT_TRUE(bulk.wb.define_names(defs));
    ASSERT_EQ(one.wb.names.size(), bulk.wb.names.size());
    for (std::size_t i = 0; i < one.wb.names.size(); ++i) {
        EXPECT_EQ(one.wb.names[i].name, bulk.wb.names[i].name);
        EXPECT_EQ(one.wb.names[i].scope, bulk.wb.names[i].scope);
        EXPECT_EQ(one.wb.names[i].hidden, bulk.wb.names[i].hidden);
        EXPECT_EQ(*one.wb.names[i].expr, *bulk.wb.names[i].expr);
    }
    auto bad = bulk.wb.define_names({{"X", std::nullopt, "=1"}, {"Y", 9, "=1"}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bulk.wb.names.size(), one.wb.names.size());
}

// Books read from files hold many names, looked up through an index while a
// rebuild or a recalculation runs; it must find what a scan of the list finds.
TEST(Names, IndexedLookupFindsWhatTheScanFinds) {
    using tavrinel_calc::book::DefinedName;
    std::vector<DefinedName> names;
    for (int k = 0; k < 40; ++k) names.push_back({"Filler" + std::to_string(k), false, std::nullopt, nullptr});
    // Order matters: the first of equal names in the list wins.
    std::vector<std::pair<std::string, std::optional<std::size_t>>> planted = {
        {"Rate", std::nullopt},   {"RATE", 1},  {"rate", 1}, {"Итого", std::nullopt}, {"ИТОГО", 2}, {"\u212Aelvin", 0},
        {"Straße", std::nullopt}, {"Local", 2},
    };
    for (auto& [n, s] : planted) names.push_back({n, false, s, nullptr});
    const std::vector<std::string> lookups = {"rate",   "RaTe",    "итого", "Итого",   "kelvin",   "KELVIN",
                                              "straße", "STRASSE", "local", "missing", "filler39", ""};
    const std::vector<std::optional<std::size_t>> sheets = {std::nullopt, 0, 1, 2, 3};
    std::vector<const DefinedName*> scanned;
    for (const auto& name : lookups)
        for (auto sheet : sheets) scanned.push_back(tavrinel_calc::eval::find_name(names, sheet, name));
    tavrinel_calc::eval::NameScope scope(names);
    std::size_t i = 0;
    for (const auto& name : lookups)
        for (auto sheet : sheets) {
            const DefinedName* found = tavrinel_calc::eval::find_name(names, sheet, name);
            EXPECT_EQ(found, scanned[i++]) << name << " from sheet " << (sheet ? int(*sheet) : -1);
        }
    // A name of another sheet's scope stays hidden; the sheet's own comes first.
    EXPECT_EQ(tavrinel_calc::eval::find_name(names, 1, "rate"), &names[41]);
    EXPECT_EQ(tavrinel_calc::eval::find_name(names, 3, "local"), nullptr);
    EXPECT_EQ(tavrinel_calc::eval::find_name(names, 0, "KELVIN"), &names[45]);
}

TEST(Names, ManyNamesDefinedAtOnceRecalculate) {
    Book b;
    std::vector<NameDefinition> defs;
    for (int k = 0; k < 300; ++k) {
        b.wb.set_value(0, std::uint32_t(k), 0, tavrinel_calc::value::Value(double(k)));
        (void)b.wb.set_input(0, std::uint32_t(k), 1, "=name_" + std::to_string(k) + "*2");
        defs.push_back({"Name_" + std::to_string(k), std::nullopt, "=Sheet1!$A$" + std::to_string(k + 1)});
    }
    ASSERT_TRUE(b.wb.define_names(std::move(defs)));
    b.recalc();
    EXPECT_EQ(b.get("B1"), "0");
    EXPECT_EQ(b.get("B300"), "598");
    ASSERT_TRUE(b.wb.insert_rows(0, 0, 2));
    b.recalc();
    EXPECT_EQ(b.get("B302"), "598");
}

}  // namespace TAVRINEL_FILE_LOCAL
