// The rules manager's working copy: its scope, the areas text, moves among
// the visible rules, deleting, and what "ОК" hands on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_support.h"
#include "app/cond/cond_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace cond = tavrinel_vizaza::cond;
namespace cm = tavrinel_vizaza::app::cond_manager;

using cond_test::over;

// Builds the working copy directly, without an app, so the tests below drive it alone. They call
// select before editing, since that picks the rule and fills the areas field from it.
cm::CondManager manager(std::vector<cond::CondRule> rules) {
    cm::CondManager m;
    m.rules = std::move(rules);
    return m;
}

TEST(CondManager, OpensOnTheCursorsRulesElseTheWholeSheet) {
    App a = blank_app();
    // In sheet terms these are A1:A5, K11:M13 and A4:F4. The cursor at A4 touches the first and
    // the third, and the first of them becomes the selected one.
    a.store_conds(0, {over({0, 0, 4, 0}), over({10, 10, 12, 12}), over({3, 0, 3, 5})});
    select(a, 3, 0, 3, 0);
    a.open_cond_manager();
    ASSERT_TRUE(a.cond_manager);
    EXPECT_FALSE(a.cond_manager->whole_sheet);
    EXPECT_EQ(a.cond_manager->selected, 0u);
    EXPECT_EQ(a.cond_manager->applies.text, "A1:A5");
    // No rule reaches row 51, so opening again chooses the scope afresh and falls back to the
    // whole sheet, where all three rules are visible wherever the cursor stands.
    select(a, 50, 50, 50, 50);
    a.open_cond_manager();
    EXPECT_TRUE(a.cond_manager->whole_sheet);
    EXPECT_EQ(a.cond_manager->visible({50, 50, 50, 50}).size(), 3u);
}

TEST(CondManager, MergedCellsCountAsTheSelection) {
    App a = blank_app();
    // Merges rows 0–1 and columns 0–2 of sheet 0. The book is changed directly here, so the layout
    // is loaded afterwards for the app to take the merge in.
    ASSERT_TRUE(book::merge(a.book, 0, 0, 0, 1, 2));
    a.load_layout(0);
    a.store_conds(0, {over({1, 2, 1, 2})});  // C2, inside the merge A1:C2
    select(a, 0, 0, 0, 0);
    a.open_cond_manager();
    // The cursor names A1 alone, yet the rule on C2 counts as touched because the selection stands
    // for the whole merge. Without that the manager would open on the whole sheet.
    EXPECT_FALSE(a.cond_manager->whole_sheet);
    EXPECT_EQ(a.cond_manager->selected, 0u);
}

TEST(CondManager, AreasText) {
    // `ranges` is set for a text that is accepted and empty for one that is refused with `notice`.
    // Accepted texts may have a leading "=", "$" signs, spaces, empty pieces and either separator.
    // Corners given in reverse are put in order, so "E5:B2" becomes rows 1–4 and columns 1–4.
    // Separators alone count as no areas, and column XFE lies one past the last column, XFD.
    const struct {
        const char* text;
        std::optional<std::vector<grid::Range>> ranges;
        std::string notice;
    } cases[] = {
        {"=B2:E11,G2:G11", std::vector<grid::Range>{{1, 1, 10, 4}, {1, 6, 10, 6}}, ""},
        {" $A$1 ; ;C3 ", std::vector<grid::Range>{{0, 0, 0, 0}, {2, 2, 2, 2}}, ""},
        {"E5:B2", std::vector<grid::Range>{{1, 1, 4, 4}}, ""},
        {"", {}, "Укажите, к каким ячейкам применяется правило"},
        {" ; , ", {}, "Укажите, к каким ячейкам применяется правило"},
        {"A1;B1;C1;D1;E1;F1;G1;H1;I1", {}, "Не больше 8 областей в одном правиле"},
        {"A1;кот", {}, "«кот» — не диапазон"},
        {"A1:XFE1", {}, "«A1:XFE1» — не диапазон"},
    };
    for (const auto& c : cases) {
        cm::CondManager m = manager({over({0, 0, 0, 0})});
        ASSERT_FALSE(m.select(true, 0));
        m.applies.text = c.text;
        // commit_applies returns nothing on success and the text of the notice on refusal.
        const auto failed = m.commit_applies();
        if (c.ranges) {
            // The streamed `*failed` is evaluated only when the expectation fails, which is when
            // it holds a value, so an accepted text never dereferences an empty optional.
            EXPECT_FALSE(failed) << c.text << ": " << *failed;
            EXPECT_EQ(m.rules[0].ranges, *c.ranges) << c.text;
        } else {
            ASSERT_TRUE(failed) << c.text;
            EXPECT_EQ(*failed, c.notice);
            // A refusal leaves the rule as it was: no part of the text is applied, not even the
            // good "A1" in "A1;кот".
            EXPECT_EQ(m.rules[0].ranges, (std::vector<grid::Range>{{0, 0, 0, 0}}));
        }
    }
    // Shown back with ";" after the next selection.
    cm::CondManager m = manager({over({0, 0, 0, 0}), over({5, 5, 5, 5})});
    ASSERT_FALSE(m.select(true, 0));
    m.applies.text = "=B2:E11,G2:G11";
    // Selecting another rule commits the pending text first, so the edit is already in rule 0 when
    // it is selected again.
    ASSERT_FALSE(m.select(true, 1));
    ASSERT_FALSE(m.select(true, 0));
    EXPECT_EQ(m.applies.text, "B2:E11;G2:G11");
    // A refused text keeps the selection.
    m.applies.text = "кот";
    EXPECT_TRUE(m.select(true, 1));
    EXPECT_EQ(m.selected, 0u);
}

TEST(CondManager, UpAndDownAmongVisibleRules) {
    // Rules 0 and 2 touch A1; rule 1 lies elsewhere.
    const grid::Range sel{0, 0, 0, 0};
    // `whole_sheet` is not set, so only the rules that touch `sel` count as neighbours when one is
    // moved.
    cm::CondManager m = manager({over({0, 0, 1, 1}), over({9, 9, 9, 9}), over({0, 0, 0, 0}, {cond::Unique{}})});
    ASSERT_FALSE(m.select(true, 2));
    // Moving up from index 2 passes over the hidden index 1 and swaps with index 0. The selection
    // follows the moved rule, which is why the Unique kind is looked for at index 0.
    ASSERT_FALSE(m.move(sel, -1));
    EXPECT_EQ(m.selected, 0u);
    EXPECT_TRUE(std::holds_alternative<cond::Unique>(m.rules[0].kind.v));
    EXPECT_EQ(m.rules[1].ranges[0], (grid::Range{9, 9, 9, 9}));  // the hidden rule stays between
    ASSERT_FALSE(m.move(sel, -1));                               // first visible: nothing
    EXPECT_EQ(m.selected, 0u);
    ASSERT_FALSE(m.move(sel, 1));
    EXPECT_EQ(m.selected, 2u);
    ASSERT_FALSE(m.move(sel, 1));  // last visible: nothing
    EXPECT_EQ(m.selected, 2u);
}

TEST(CondManager, DeletingTheLastAndTheOnlyRule) {
    const grid::Range sel{0, 0, 0, 0};
    cm::CondManager m = manager({over(sel), over(sel), over(sel)});
    m.whole_sheet = true;
    ASSERT_FALSE(m.select(true, 2));
    ASSERT_FALSE(m.remove(sel));
    // The last of three is gone, so the selection steps back from index 2 to the new last, index
    // 1.
    EXPECT_EQ(m.selected, 1u);
    ASSERT_FALSE(m.select(true, 0));
    ASSERT_FALSE(m.remove(sel));
    // After the first is deleted, the next rule slides into index 0 and becomes the selected one.
    EXPECT_EQ(m.selected, 0u);
    ASSERT_FALSE(m.remove(sel));
    // With no rule left there is nothing to select, and the areas text is cleared along with the
    // selection.
    EXPECT_FALSE(m.selected);
    EXPECT_TRUE(m.applies.text.empty());
    EXPECT_TRUE(m.rules.empty());
}

TEST(CondManager, Descriptions) {
    // A colour scale is described by its number of stops, so three default ones read as 3 colours.
    // An icon set with no name of its own shows its identifier, as "5Quarters" does, and a period
    // outside the named ones reads "?". The scales, bars and icons have no stop box.
    const struct {
        cond::CondKind kind;
        std::string text;
        bool stop_box;
    } cases[] = {
        {cond::CondKind::between(1, 2), "Значение ячейки между 1 и 2", true},
        {{cond::CellIs{1, "1", "2"}}, "Значение ячейки вне 1 и 2", true},
        {{cond::CellIs{3, "5", ""}}, "Значение ячейки ≠ 5", true},
        {{cond::CellIs{6, "5", ""}}, "Значение ячейки ≥ 5", true},
        {{cond::CellIs{9, "5", ""}}, "Значение ячейки ≤ 5", true},
        {{cond::ContainsText{"кот"}}, "Текст содержит «кот»", true},
        {{cond::Unique{}}, "Уникальные значения", true},
        {{cond::ColorScale{{{}, {}, {}}}}, "Цветовая шкала (3 цвета)", false},
        {{cond::DataBar{}}, "Гистограмма", false},
        {{cond::Top10{true, true, 15}}, "Последние 15 %", true},
        {{cond::Average{2, true, true}}, "Ниже среднего или равно на 2 σ", true},
        {{cond::Expression{"=A1>0"}}, "Формула: =A1>0", true},
        {cond::CondKind::icons("4Rating"), "Значки: 4 оценки", false},
        {cond::CondKind::icons("5Quarters"), "Значки: 5Quarters", false},
        {{cond::TimePeriod{3}}, "Дата: за последние 7 дней", true},
        {{cond::TimePeriod{12}}, "Дата: ?", true},
    };
    for (const auto& c : cases) {
        const auto rule = over({0, 0, 0, 0}, c.kind);
        EXPECT_EQ(cm::describe(rule), c.text);
        EXPECT_EQ(cm::has_stop_box(rule), c.stop_box) << c.text;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
