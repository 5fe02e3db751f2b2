// The statistics a frame shows (the status bar's over the selection, the
// sorted values of top-ten rules, colour scales and data bars) are read
// again when cells, rules or the selection change, never by scrolling.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/model/cond_paint.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cond = tavrinel_vizaza::cond;
namespace grid = tavrinel_vizaza::grid;

constexpr std::uint32_t ROWS = 400;

cond::CondRule over(std::uint32_t col, cond::CondKind kind) {
    cond::CondRule rule;
    rule.ranges = {grid::Range{0, col, ROWS - 1, col}};
    rule.kind = std::move(kind);
    rule.fill = 0xFFC7CE;
    return rule;
}

std::vector<cond::CondRule> rules() {
    return {over(0, {cond::Top10{true, false, 10}}), over(1, {cond::default_scale()}),
            over(2, {cond::DataBar{0x638EC6}})};
}

// Three numbered columns under a top-ten rule, a colour scale and a data
// bar, with B2:C20 selected so the status bar sums it.
App sheet() {
    App a = blank_app();
    for (std::uint32_t r = 0; r < ROWS; ++r)
        for (std::uint32_t c = 0; c < 3; ++c)
            EXPECT_TRUE(a.book.set_input(0, r, c, std::to_string((r * 37 + c * 11) % 500)));
    EXPECT_FALSE(a.store_conds(0, rules()));
    a.anchor = {1, 1};
    a.cursor = {19, 2};
    return a;
}

TEST(ScrolledStatistics, ReadAgainOnlyWhenCellsRulesOrTheSelectionChange) {
    Window w(sheet());
    w.move(400, 400);
    w.frame();
    ASSERT_GT(w.app.stats_read, 0u);
    ASSERT_GT(w.app.cond_prep.gathered, 0u);
    const struct {
        const char* what;
        std::function<void(Window&)> act;
        bool stats, gathered;
    } steps[] = {
        {"a wheel notch", [](Window& w) { w.wheel(40); }, false, false},
        {"a notch back up", [](Window& w) { w.wheel(-40); }, false, false},
        {"a cell edited", [](Window& w) { ASSERT_TRUE(w.app.book.set_input(0, 5, 1, "1000")); }, true, true},
        // The rules are stored in the workbook, so the status bar reads its
        // changed state again as after any other change to it.
        {"a rule changed",
         [](Window& w) {
             auto changed = rules();
             changed[0].kind = {cond::Top10{true, false, 3}};
             ASSERT_FALSE(w.app.store_conds(0, changed));
         },
         true, true},
        {"the selection moved",
         [](Window& w) {
             w.app.cursor = {30, 2};
         },
         true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const std::uint64_t stats = w.app.stats_read, gathered = w.app.cond_prep.gathered;
        step.act(w);
        w.frame();
        EXPECT_EQ(w.app.stats_read > stats, step.stats);
        EXPECT_EQ(w.app.cond_prep.gathered > gathered, step.gathered);
        // Forty notches down over what the step left: the view moves, no
        // statistic is read again.
        const std::uint64_t kept_stats = w.app.stats_read, kept_gathered = w.app.cond_prep.gathered;
        for (int i = 0; i < 40; ++i) {
            const auto scroll = w.app.scroll;
            w.wheel(40);
            w.frame();
            ASSERT_NE(w.app.scroll, scroll) << "notch " << i;
        }
        EXPECT_EQ(w.app.stats_read, kept_stats);
        EXPECT_EQ(w.app.cond_prep.gathered, kept_gathered);
        w.app.scroll = {0, 0};
        w.frame();
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
