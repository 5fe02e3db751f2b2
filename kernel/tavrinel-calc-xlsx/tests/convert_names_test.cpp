/*
 * Runs lists of name entries through define_names on a workbook with two sheets, then checks both
 * results: the names the workbook now holds and the issues in the report. Each test builds its own
 * fixture, so names and issues do not carry over between cases. The entries cover accepted
 * references, refused formulas and scopes, and the hidden flag.
 */
#include <gtest/gtest.h>

#include "import_print.h"
#include "tavrinel-calc-xlsx/convert/names.h"
#include "tavrinel-calc/book/book.h"

namespace book = tavrinel_calc::book;
namespace convert = tavrinel_calc_xlsx::convert;
namespace import = tavrinel_calc_xlsx::import;

namespace TAVRINEL_FILE_LOCAL {

// Scopes in the entries are sheet indexes in the order added here: 0 is Q1 and 1 is Лист2. An
// empty scope means the whole workbook.
struct Named {
    book::Workbook wb;
    import::Report report;
    explicit Named(std::vector<convert::NameEntry> names) {
        wb.add_sheet("Q1");
        wb.add_sheet("Лист2");
        convert::define_names(wb, names, report);
    }
    // The scope must match exactly: a search with a sheet scope does not fall back to a workbook
    // name. The pointer leads into wb.names, so it holds only while that list is unchanged.
    const book::DefinedName* find(std::string_view name, std::optional<std::size_t> scope) const {
        for (const auto& n : wb.names)
            if (n.name == name && n.scope == scope) return &n;
        return nullptr;
    }
};

TEST(ConvertNames, WhatIsDefinedAndWhatIsReported) {
    // A case without an issue expects an empty report. In the refused cases the place names the
    // sheet when the scope is valid, as 1 gives Лист2, and has no sheet for scope 7, which is past
    // the two sheets.
    struct Case {
        const char* what;
        convert::NameEntry entry;
        bool defined;
        std::optional<import::Issue> issue;
    } cases[] = {
        {"a top-level list of references is a union", {"Both", std::nullopt, "Q1!$A$1,Q1!$B$1"}, true, {}},
        {"a plain reference", {"Rate", 0, "Q1!$B$2"}, true, {}},
        {"a top-level list of numbers",
         {"Nums", std::nullopt, "1,2"},
         false,
         import::Issue{"1,2", std::string(import::msg::UNION_OF_VALUES), import::NamePlace{"Nums", std::nullopt}}},
        {"a formula that does not parse",
         {"Bad", 1, "SUM("},
         false,
         import::Issue{"SUM(", "ожидалось значение / expected a value (позиция 1)", import::NamePlace{"Bad", "Лист2"}}},
        {"a scope beyond the sheets",
         {"Far", 7, "1"},
         false,
         import::Issue{"1", "область имени вне книги / name scope outside workbook", import::NamePlace{"Far", {}}}},
    };
    for (const auto& c : cases) {
        Named n({c.entry});
        EXPECT_EQ(n.find(c.entry.name, c.entry.scope) != nullptr, c.defined) << c.what;
        if (c.issue) {
            // Stops the test here on a wrong count, because the next line reads the first issue.
            ASSERT_EQ(n.report.issues.size(), 1u) << c.what;
            EXPECT_EQ(n.report.issues[0], *c.issue) << c.what;
        } else {
            EXPECT_TRUE(n.report.empty()) << c.what;
        }
    }
}

TEST(ConvertNames, OneRefusalLeavesTheOthersDefinedInOrder) {
    // Far has a scope past the sheets, C ends in a bare comma and D is a list of numbers in
    // parentheses. The good entry B stands between refused ones, which shows that a refusal does
    // not end the run.
    Named n({{"A", std::nullopt, "Q1!$A$1", true},
             {"Far", 9, "1"},
             {"B", 1, "Лист2!$B$1"},
             {"C", std::nullopt, "1,"},
             {"D", std::nullopt, "(1,2)"}});
    EXPECT_TRUE(n.find("A", std::nullopt));
    EXPECT_TRUE(n.find("A", std::nullopt)->hidden);
    EXPECT_TRUE(n.find("B", 1));
    EXPECT_FALSE(n.find("B", 1)->hidden);
    ASSERT_EQ(n.report.issues.size(), 3u);
    // Issues follow the order of the entries, not the kind of refusal.
    EXPECT_EQ(n.report.issues[0].place(), "имя Far");
    EXPECT_EQ(n.report.issues[1].place(), "имя C");
    EXPECT_EQ(n.report.issues[2].place(), "имя D");
    EXPECT_EQ(n.report.issues[2].message, import::msg::UNION_OF_VALUES);
}

TEST(ConvertNames, HiddenFlagsFollowTheLastEntry) {
    // The second entry of the same name does not parse; its flag still
    // applies to the name the first one defined.
    Named n({{"X", std::nullopt, "Q1!$A$1", false}, {"X", std::nullopt, "SUM(", true}});
    ASSERT_TRUE(n.find("X", std::nullopt));
    EXPECT_TRUE(n.find("X", std::nullopt)->hidden);
    // The same name under two scopes makes two separate names, so the later entry must not clear
    // the flag of the first.
    Named m({{"Y", std::nullopt, "Q1!$A$1", true}, {"Y", 0, "Q1!$A$1", false}});
    EXPECT_TRUE(m.find("Y", std::nullopt)->hidden);
    EXPECT_FALSE(m.find("Y", 0)->hidden);
}

}  // namespace TAVRINEL_FILE_LOCAL
