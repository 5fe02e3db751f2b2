// The rules manager in frames of the window: its scope buttons, the list
// with its scrolling and stop-if-true boxes, the toolbar, the areas field,
// and "ОК" and "Отмена".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cond/cond_support.h"
#include "app/dialog_clicks.h"
#include "tavrinel-vizaza/app/cond/manager.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cond = tavrinel_vizaza::cond;
namespace cm = tavrinel_vizaza::app::cond_manager;

using cond_test::over;

// Rules over column `col` rows 1..n, one per row, as Top-N ranks 1..n so
// each row is told apart by its description (within the book's ranks
// 1–1000: past them the ranks start again).
std::vector<cond::CondRule> ranked(std::size_t n, std::uint32_t col = 0) {
    std::vector<cond::CondRule> out;
    // Ranges here are zero-based and read first row, first column, last row, last column. Index 0
    // in column 0 is A1 with rank 1, and index 6 is A7 with rank 7. Index 1000 gets rank 1 again,
    // since 1000 % 1000 + 1 is 1.
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(over({static_cast<std::uint32_t>(i), col, static_cast<std::uint32_t>(i), col},
                           {cond::Top10{false, false, static_cast<std::uint32_t>(i % 1000 + 1)}}));
    return out;
}

// Must match the name that a list row carries in the drawn frame, which is a fixed prefix followed
// by the description of a Top-N rule counted from the top.
std::string rule_name(std::size_t rank) {
    return "Правило: Первые " + std::to_string(rank);
}

// No notice and a notice with empty text both read as "", so callers can compare texts without
// checking the optional first. Where the difference matters, look at `a.notice` itself.
std::string notice(const App& a) {
    return a.notice ? a.notice->text : std::string();
}

// The window with the manager opened over `rules` and the cursor's box.
Window managing(std::vector<cond::CondRule> rules, grid::Range cursor = {0, 0, 0, 0}) {
    App a = blank_app();
    // store_conds hands back something only when it refuses the rules, so a false result means
    // that they were stored.
    EXPECT_FALSE(a.store_conds(0, std::move(rules)));
    select(a, cursor.first_row, cursor.first_col, cursor.last_row, cursor.last_col);
    Window w(std::move(a));
    w.frame();
    // The manager picks its scope and first selected rule from the stored rules and the cursor at
    // this moment, so both have to be set before the call. The frame after it draws the dialog,
    // and without that node_named would have no rows to find.
    w.app.open_cond_manager();
    w.frame();
    return w;
}

// Each key gets a frame of its own, so the state and the nodes read afterwards already reflect it,
// and two keys in a row are never handled within one frame.
void pressed(Window& w, std::uint32_t code) {
    w.key(code);
    w.frame();
}

// The column headings stay over the list: past its right edge (where "ОК"
// ends too) the dialog's margin holds nothing but its background.
TEST(CondManagerFrame, TheHeadingsEndInsideTheList) {
    Window w = managing(ranked(1));
    const auto ok = node_named(w, "ОК");
    const auto row = node_named(w, rule_name(1));
    const auto stop = node_named(w, "Остановить, если истина: Первые 1");
    ASSERT_TRUE(ok && row && stop);
    const float right = ok->rect.x + ok->rect.w;
    // The reference colour is sampled from the same margin, 10 pixels past the right edge and 30
    // above "ОК", so the test depends on no fixed colour value.
    const std::uint32_t background = w.pixel(right + 10, ok->rect.y - 30);
    // The strip checked is the height of the headings, from 22 pixels above the first row up to
    // just above it, and 18 pixels wide. ASSERT stops at the first differing pixel, so one overlap
    // does not print hundreds of failures.
    for (float y = row->rect.y - 22; y < row->rect.y - 1; y += 1)
        for (float x = right + 1; x < right + 19; x += 1) ASSERT_EQ(w.pixel(x, y), background) << x << ", " << y;
    // The stop boxes sit inside the list too.
    EXPECT_LT(stop->rect.x + stop->rect.w, right);
}

TEST(CondManagerFrame, ScopeButtonsAndTheEmptyList) {
    {
        // No rule touches the cursor: the whole sheet.
        Window w = managing({over({5, 5, 6, 6}), over({8, 8, 8, 8})});
        EXPECT_TRUE(w.app.cond_manager->whole_sheet);
        EXPECT_TRUE(node_named(w, "Правило: Повторяющиеся значения"));
        // Neither rule covers A1, so narrowing the scope leaves nothing to select. The selection
        // and the areas text have to be emptied together, or the field would go on showing a rule
        // that is not listed.
        ASSERT_TRUE(click_and_settle(w, "Текущий фрагмент"));
        EXPECT_FALSE(w.app.cond_manager->whole_sheet);
        EXPECT_TRUE(node_named(w, "Нет правил для этих ячеек"));
        EXPECT_FALSE(w.app.cond_manager->selected);
        EXPECT_TRUE(w.app.cond_manager->applies.text.empty());
        // Widening the scope selects the first listed rule again and fills the field from it: {5,
        // 5, 6, 6} is rows 6–7 and columns F–G, hence "F6:G7".
        ASSERT_TRUE(click_and_settle(w, "Этот лист"));
        EXPECT_EQ(w.app.cond_manager->selected, 0u);
        EXPECT_EQ(w.app.cond_manager->applies.text, "F6:G7");
    }
    {
        Window w = managing({});
        EXPECT_TRUE(node_named(w, "Нет правил для этих ячеек"));
        // "ОК" on an empty, unchanged list closes with a plain count, not an error, and leaves no
        // undo step.
        ASSERT_TRUE(click_and_settle(w, "ОК"));
        EXPECT_FALSE(w.app.cond_manager);
        EXPECT_EQ(notice(w.app), "Правил на листе: 0");
        EXPECT_FALSE(w.app.notice->error);
        EXPECT_TRUE(w.app.undo.empty());
    }
}

TEST(CondManagerFrame, SevenRulesScrollToTheSelectedOne) {
    // The cursor covers A1:A7, so all seven rules touch it and are listed. The list shows six rows
    // at a time, which leaves rule 7 out of view at first.
    Window w = managing(ranked(7), {0, 0, 6, 0});
    EXPECT_TRUE(node_named(w, rule_name(6)));
    EXPECT_FALSE(node_named(w, rule_name(7)));
    // The selection starts at index 0, so six presses of Down reach index 6, the rule with rank 7.
    for (int i = 0; i < 6; ++i) pressed(w, key::Down);
    EXPECT_EQ(w.app.cond_manager->selected, 6u);
    w.frame();
    // A scroll of 1 puts rule 2 at the top and rule 7 at the bottom, the smallest shift that shows
    // the selected row.
    EXPECT_EQ(w.app.cond_manager->scroll, 1u);
    EXPECT_TRUE(node_named(w, rule_name(7)));
    EXPECT_FALSE(node_named(w, rule_name(1)));
    // Down at the last does nothing; the wheel turned up shows the first
    // again and keeps the selection where it is.
    pressed(w, key::Down);
    EXPECT_EQ(w.app.cond_manager->selected, 6u);
    // Rule 4 is in view at scroll 0 and at scroll 1, so its box is a steady place to hold the
    // pointer over the list while the wheel turns.
    const auto box = node_named(w, rule_name(4))->rect;
    w.move(box.x + 10, box.y + 10);
    w.wheel(-1);
    w.frame();
    w.frame();
    EXPECT_EQ(w.app.cond_manager->scroll, 0u);
    EXPECT_TRUE(node_named(w, rule_name(1)));
    EXPECT_EQ(w.app.cond_manager->selected, 6u);
    // Seven rules less six shown rows allow a scroll of 1 at most, so the second turn has to
    // change nothing.
    w.wheel(1);
    w.frame();
    w.wheel(1);
    w.frame();
    EXPECT_EQ(w.app.cond_manager->scroll, 1u);  // one row past is the most
    pressed(w, key::Up);
    EXPECT_EQ(w.app.cond_manager->selected, 5u);
    // A click selects by the rule's index in the list, not by its place on the screen: rule 3 is
    // index 2 though it stands second at scroll 1. The field then shows its cell, A3.
    ASSERT_TRUE(click_and_settle(w, rule_name(3)));
    EXPECT_EQ(w.app.cond_manager->selected, 2u);
    EXPECT_EQ(w.app.cond_manager->applies.text, "A3");
}

TEST(CondManagerFrame, StopBoxesOnlyForRulesThatCanStop) {
    const struct {
        cond::CondKind kind;
        std::string description;
        bool box;
    } cases[] = {
        {{cond::Duplicates{}}, "Повторяющиеся значения", true},
        {{cond::CellIs{4, "1", ""}}, "Значение ячейки > 1", true},
        {{cond::ColorScale{{{0, 0xFF0000, 0}, {0, 0x00FF00, 1}}}}, "Цветовая шкала (2 цвета)", false},
        {{cond::DataBar{0x638EC6}}, "Гистограмма", false},
        {cond::CondKind::icons("3Arrows"), "Значки: 3 стрелки (цветные)", false},
    };
    // Each kind gets a fresh window with its rule alone on A1, so index 0 is that rule both in the
    // manager's copy and on the sheet.
    for (const auto& c : cases) {
        Window w = managing({over({0, 0, 0, 0}, c.kind)});
        EXPECT_TRUE(node_named(w, "Правило: " + c.description)) << c.description;
        const auto box = node_named(w, "Остановить, если истина: " + c.description);
        // This has to be an ASSERT: the steps below click the box and would mean nothing if its
        // presence were not as expected.
        ASSERT_EQ(box.has_value(), c.box) << c.description;
        if (!c.box) continue;
        ASSERT_TRUE(click_and_settle(w, "Остановить, если истина: " + c.description));
        EXPECT_TRUE(w.app.cond_manager->rules[0].stop_if_true);
        // Only the copy changed until "ОК".
        EXPECT_FALSE(w.app.cond_rules[0][0].stop_if_true);
        // "ОК" writes the whole copy back as a single undo step.
        ASSERT_TRUE(click_and_settle(w, "ОК"));
        EXPECT_TRUE(w.app.cond_rules[0][0].stop_if_true);
        EXPECT_EQ(w.app.undo.size(), 1u);
    }
}

TEST(CondManagerFrame, ToolbarMovesAndDeletesAmongTheVisibleRules) {
    // Rules 1 and 3 touch A1; rule 2 lies elsewhere.
    std::vector<cond::CondRule> rules = ranked(3);
    // {9, 9, 9, 9} is J10, away from the cursor. The third rule is brought to A1 so that the
    // visible rules have a hidden one between them.
    rules[1].ranges = {{9, 9, 9, 9}};
    rules[2].ranges = {{0, 0, 0, 0}};
    // `rules` is passed by copy and keeps its starting order, so the checks below can name each
    // rule by its first index wherever the manager has moved it.
    Window w = managing(rules, {0, 0, 0, 0});
    EXPECT_FALSE(w.app.cond_manager->whole_sheet);
    ASSERT_TRUE(click_and_settle(w, "Вверх"));  // the first visible: nothing
    EXPECT_EQ(w.app.cond_manager->rules, rules);
    ASSERT_TRUE(click_and_settle(w, "Вниз"));  // over the hidden rule 2
    // The two visible rules trade places and the hidden one stays at index 1, so ranks 1, 2, 3
    // become 3, 2, 1. The selection follows the moved rule to index 2.
    EXPECT_EQ(w.app.cond_manager->rules[0], rules[2]);
    EXPECT_EQ(w.app.cond_manager->rules[1], rules[1]);
    EXPECT_EQ(w.app.cond_manager->rules[2], rules[0]);
    EXPECT_EQ(w.app.cond_manager->selected, 2u);
    ASSERT_TRUE(click_and_settle(w, "Удалить правило"));  // the last: the now last visible
    // Ranks 3, 2 remain. Index 1 is hidden, so the selection falls back to index 0, the one rule
    // still visible.
    EXPECT_EQ(w.app.cond_manager->rules.size(), 2u);
    EXPECT_EQ(w.app.cond_manager->selected, 0u);
    ASSERT_TRUE(click_and_settle(w, "Удалить правило"));  // nothing visible is left
    EXPECT_FALSE(w.app.cond_manager->selected);
    EXPECT_TRUE(w.app.cond_manager->applies.text.empty());
    ASSERT_TRUE(click_and_settle(w, "ОК"));
    // "ОК" stores the whole copy and not just the visible part, so the rule on J10 survives
    // although the list looked empty.
    EXPECT_EQ(w.app.cond_rules[0], (std::vector<cond::CondRule>{rules[1]}));
    EXPECT_EQ(notice(w.app), "Правил на листе: 1");
}

TEST(CondManagerFrame, AreasTypedIntoTheField) {
    const struct {
        std::string typed;
        std::string notice;  // empty: accepted
        std::string shown;   // the field after selecting the rule again
    } cases[] = {
        {"=B2:C3,E5", "", "B2:C3;E5"},
        {"A1;B1;C1;D1;E1;F1;G1;H1;I1", "Не больше 8 областей в одном правиле", ""},
        {"   ", "Укажите, к каким ячейкам применяется правило", ""},
        {"A1:XFE1", "«A1:XFE1» — не диапазон", ""},
        {std::string(1 << 20, 'A'), "«" + std::string(1 << 20, 'A') + "» — не диапазон", ""},
    };
    for (const auto& c : cases) {
        // The cursor at U21 touches neither rule, so the manager opens on the whole sheet with
        // both listed and the first selected, its field reading "A1".
        Window w = managing({over({0, 0, 0, 0}), over({1, 0, 1, 0})}, {20, 20, 20, 20});
        // "A1" is two characters, so End and two presses of Backspace empty the field. Home and
        // two presses of Delete then run on an empty field and must leave it empty.
        for (int i = 0; i < 2; ++i) pressed(w, key::End);
        for (std::size_t i = 0; i < 2; ++i) pressed(w, key::Backspace);
        pressed(w, key::Home);
        for (std::size_t i = 0; i < 2; ++i) pressed(w, key::Delete);
        ASSERT_TRUE(w.app.cond_manager->applies.text.empty());
        // The field holds one line: of the pasted text only the part before the line break may
        // arrive, even when that part is 1,048,576 characters long.
        w.paste(c.typed + "\nsecond line");
        w.frame();
        ASSERT_EQ(w.app.cond_manager->applies.text, c.typed);
        pressed(w, key::Down);  // commits before moving on
        if (!c.notice.empty()) {
            EXPECT_EQ(notice(w.app), c.notice);
            // A refused text blocks the move, so the selection stays on the rule whose text needs
            // mending.
            EXPECT_EQ(w.app.cond_manager->selected, 0u);
            pressed(w, key::Enter);  // refused as well: the dialog stays
            EXPECT_TRUE(w.app.cond_manager);
            EXPECT_TRUE(w.app.undo.empty());
            continue;
        }
        EXPECT_EQ(w.app.cond_manager->selected, 1u);
        // Coming back rewrites the field from the parsed ranges, not from what was typed:
        // "=B2:C3,E5" loses its "=" and has its comma turned into ";".
        pressed(w, key::Up);
        EXPECT_EQ(w.app.cond_manager->applies.text, c.shown);
        pressed(w, key::Enter);
        EXPECT_FALSE(w.app.cond_manager);
        EXPECT_EQ(cm::ranges_text(w.app.cond_rules[0][0].ranges), c.shown);
    }
}

TEST(CondManagerFrame, OkWithoutAChangeAndCancel) {
    {
        Window w = managing(ranked(2));
        // Enter acts as "ОК". The copy equals the stored rules, so no undo step is added, but the
        // count is still reported.
        pressed(w, key::Enter);
        EXPECT_FALSE(w.app.cond_manager);
        EXPECT_TRUE(w.app.undo.empty());
        EXPECT_EQ(notice(w.app), "Правил на листе: 2");
    }
    {
        Window w = managing(ranked(2));
        ASSERT_TRUE(click_and_settle(w, "Удалить правило"));
        // The deletion touched only the manager's copy, so Escape drops it and the sheet keeps
        // both rules.
        pressed(w, key::Escape);
        EXPECT_FALSE(w.app.cond_manager);
        EXPECT_EQ(w.app.cond_rules[0], ranked(2));
    }
    {
        Window w = managing(ranked(2));
        // A control character is not text: the field must still read "A1", with nothing added or
        // replaced.
        w.type("\x01");
        w.frame();
        EXPECT_EQ(w.app.cond_manager->applies.text, "A1");
        ASSERT_TRUE(click_and_settle(w, "Отмена"));
        EXPECT_FALSE(w.app.cond_manager);
    }
}

TEST(CondManagerFrame, TenThousandRulesListAndScroll) {
    // The rules lie in column C while the cursor is at A1, so the manager opens on the whole
    // sheet.
    Window w = managing(ranked(10'000, 2));
    EXPECT_TRUE(w.app.cond_manager->whole_sheet);
    const auto first = node_named(w, rule_name(1));
    ASSERT_TRUE(first);
    // The pointer has to be over the list for the wheel to reach it.
    w.move(first->rect.x + 10, first->rect.y + 10);
    for (int i = 0; i < 20; ++i) {
        w.wheel(1);
        w.frame();
    }
    // One turn moves one row, so 20 turns put index 20, the rule with rank 21, at the top.
    EXPECT_EQ(w.app.cond_manager->scroll, 20u);
    EXPECT_TRUE(node_named(w, rule_name(21)));
    // Enter has to take all the rules, not just the few rows drawn.
    pressed(w, key::Enter);
    EXPECT_EQ(notice(w.app), "Правил на листе: 10000");
}

}  // namespace TAVRINEL_FILE_LOCAL
