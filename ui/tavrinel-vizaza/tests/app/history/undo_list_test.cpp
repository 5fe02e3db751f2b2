/*
 * Drives the drop-down list of undo steps through a test window. with_edits builds a history of
 * known length, a frame lays the list out, and the checks then read what it drew through
 * accessibility nodes and single pixels. The rest covers the row count on its own, the two lines
 * about the history's budget, and closing the list with or without undoing. Node names and
 * rectangles are read after a frame has run with the list open.
 */
#include "tavrinel-vizaza/app/history/undo_list.h"

#include <gtest/gtest.h>

#include "app/bars/bars_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace bars_test;
namespace ul = tavrinel_vizaza::app::undo_list;

// A window whose history holds `steps` single-cell edits, A1 down.
App with_edits(std::size_t steps) {
    App a = bars_app();
    a.active_sheet = 6;
    for (std::size_t i = 0; i < steps; ++i)
        EXPECT_EQ(a.input_cell(static_cast<std::uint32_t>(10 + i), 3, std::to_string(i)), std::nullopt);
    return a;
}

// Text nodes with the same prefix are left out, so a caption such as "Отменить: 5" held in a text
// node doesn't pass for a row.
std::size_t rows_shown(const Window& w) {
    std::size_t n = 0;
    for (const auto& node : w.ia.access_nodes())
        if (node.name.starts_with("Отменить: ") && node.role != tavrinel_ui::ui::Role::Text) ++n;
    return n;
}

TEST(UndoListRows, ByNamesAndWindowHeight) {
    // Three bounds meet here: 30 names stop at 20 rows, a height of 300 leaves room for 7, and 3
    // names give 3. Too little or negative height gives 0, not a wrapped unsigned count.
    struct Case {
        std::size_t names;
        float height;
        std::size_t want;
    } cases[] = {{30, 2000, 20}, {30, 300, 7}, {3, 2000, 3}, {0, 2000, 0}, {30, 50, 0}, {30, -5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.names << " " << c.height);
        EXPECT_EQ(ul::visible_rows(c.names, c.height), c.want);
    }
}

TEST(UndoList, ThirtyStepsShowTwentyRowsOrSevenInAShortWindow) {
    for (const auto [height, want] : {std::pair{900.f, 20u}, std::pair{300.f, 7u}}) {
        SCOPED_TRACE(height);
        Window w(with_edits(30), 1200, height);
        w.app.undo_list_open = true;
        w.frame();
        EXPECT_EQ(rows_shown(w), want);
    }
}

// The rows' fill right of their text: marked rows differ from unmarked ones.
std::vector<bool> marked_rows(const Window& w, const tavrinel_ui::geom::Rect& first, int rows) {
    // The twentieth row is the unmarked reference, so the list must show 20 rows and the pointer
    // must stay above that one. Rows are 26 pixels apart and 13 is the middle of one.
    const auto plain = w.pixel(first.x + first.w - 3, first.y + 26 * 19 + 13);
    std::vector<bool> out;
    for (int i = 0; i < rows; ++i) out.push_back(w.pixel(first.x + first.w - 3, first.y + 26 * i + 13) != plain);
    return out;
}

TEST(UndoList, PointingMarksTheRowAndEveryNewerOne) {
    Window w(with_edits(30), 1200, 900);
    w.app.undo_list_open = true;
    w.app.undo_list_at = {100, 37};
    w.frame();
    const auto first = *rect_of(w, "Отменить: " + w.app.undo_name_list()[0]);
    EXPECT_EQ(marked_rows(w, first, 7), (std::vector<bool>{true, false, false, false, false, false, false}))
        << "the newest is marked unpointed";
    EXPECT_TRUE(node_named(w, "Отменить: 1"));
    // 4 * 26 + 10 is 114 pixels below the top of the first row, inside the row with index 4, so
    // rows 0 to 4 are marked and the count reads 5.
    w.move(first.x + 20, first.y + 4 * 26 + 10);
    w.frame();
    EXPECT_EQ(marked_rows(w, first, 7), (std::vector<bool>{true, true, true, true, true, false, false}));
    EXPECT_TRUE(node_named(w, "Отменить: 5"));
}

TEST(UndoList, EmptyHistoryAndTheBudgetLines) {
    Window w(bars_app(), 1200, 900);
    w.app.undo_list_open = true;
    w.frame();
    EXPECT_EQ(rows_shown(w), 0u);
    EXPECT_TRUE(node_named(w, "История ≈ 0,0 / 256,0 МиБ · 0 шагов"));
    EXPECT_TRUE(node_named(w, "До 500 шагов отмены и повтора"));
}

TEST(UndoListBudget, LinesFollowTheWeights) {
    App a = bars_app();
    // Redo weights count too: 1048576 + 524288 + 524288 bytes is 2,0 MiB in 3 steps. In the last
    // case a wrapped sum of ~0ull and 5 would be 4 bytes and read 0,0.
    struct Case {
        std::vector<std::uint64_t> undo, redo;
        std::uint64_t limit;
        std::size_t dropped;
        const char *line, *second;
    } cases[] = {
        {{1048576, 524288},
         {524288},
         268435456,
         0,
         "История ≈ 2,0 / 256,0 МиБ · 3 шага",
         "До 500 шагов отмены и повтора"},
        {{3145728}, {}, 1048576, 0, "История ≈ 3,0 / 1,0 МиБ · 1 шаг", "Один шаг больше лимита: сохранён"},
        {{1}, {}, 1048576, 4, "История ≈ 0,0 / 1,0 МиБ · 1 шаг", "Удалено старых шагов: 4"},
        {{~0ull, 5},
         {},
         1048576,
         0,
         "История ≈ 17592186044416,0 / 1,0 МиБ · 2 шага",
         "Один шаг больше лимита: сохранён"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        a.undo_weights = c.undo;
        a.redo_weights = c.redo;
        // Blank steps are enough, but there must be as many as there are weights.
        a.undo.resize(c.undo.size());
        a.redo.resize(c.redo.size());
        a.history_byte_limit = c.limit;
        a.dropped_steps = c.dropped;
        EXPECT_EQ(ul::budget_line(a), c.line);
        EXPECT_EQ(ul::limit_line(a), c.second);
    }
}

TEST(UndoList, OutsideClickAndEscapeCloseWithoutUndoing) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        Window w(with_edits(5), 1200, 900);
        w.app.undo_list_open = true;
        w.frame();
        if (escape)
            w.key(key::Escape);
        else
            w.click(1000, 700);
        w.frame();
        EXPECT_FALSE(w.app.undo_list_open);
        EXPECT_EQ(w.app.undo.size(), 5u);
    }
}

TEST(UndoList, ClickOnTheThirdRowUndoesThreeAndTheFileMatches) {
    Window w(bars_app(), 1200, 900);
    w.app.active_sheet = 6;
    w.frame();
    // Without openpyxl there is no dump, and the comparison at the end is skipped as well.
    const std::string before = app_test::have_openpyxl() ? app_test::dump(w.app) : "";
    for (int i = 0; i < 3; ++i) ASSERT_EQ(w.app.input_cell(4, static_cast<std::uint32_t>(i), "x"), std::nullopt);
    w.app.undo_list_open = true;
    w.frame();
    ASSERT_EQ(w.app.undo_name_list().size(), 3u);
    const auto first = *rect_of(w, "Отменить: " + w.app.undo_name_list()[0]);
    // 2 * 26 + 10 falls in the row with index 2, so that step and the two newer ones are undone.
    w.click(first.x + 10, first.y + 2 * 26 + 10);
    w.frame();
    EXPECT_FALSE(w.app.undo_list_open);
    EXPECT_TRUE(w.app.undo.empty());
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, "Отменено действий: 3");
    if (app_test::have_openpyxl()) EXPECT_EQ(app_test::dump(w.app), before);
}

}  // namespace TAVRINEL_FILE_LOCAL
