// Conditional formats a user or a file can push to the edge: many rules,
// rules over the whole sheet, extreme and equal numbers, thresholds beyond
// their set, formulas over a million cells or in a cycle. Each opens, paints
// and lists within its bound.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/dialog_clicks.h"
#include "tavrinel-vizaza/app/cond/manager.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cond = tavrinel_vizaza::cond;
using Clock = std::chrono::steady_clock;

// Generous for ASan builds on a shared machine; a hang or a quadratic walk
// over the rules goes far past it.
constexpr auto BOUND = std::chrono::seconds(60);

cond::CondRule over(grid::Range r, cond::CondKind k) {
    cond::CondRule rule;
    rule.ranges = {r};
    rule.kind = std::move(k);
    rule.fill = 0xFFC7CE;
    return rule;
}

constexpr grid::Range WHOLE_SHEET{0, 0, 1'048'575, 16'383};

void put(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_TRUE(a.book.set_input(a.active_sheet, row, col, text)) << text;
}

// Frames the window, then opens the manager on the whole sheet and walks its
// list by the wheel.
void paint_and_list(Window& w) {
    w.frame();
    w.app.open_cond_manager();
    w.frame();
    const auto rule = node_named(w, "Диспетчер правил условного форматирования");
    ASSERT_TRUE(rule);
    w.move(rule->rect.x + 100, rule->rect.y + 180);
    for (int i = 0; i < 5; ++i) {
        w.wheel(1);
        w.frame();
    }
    w.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.cond_manager);
}

// The window over a workbook written with `count` formula rules.
App many_rules(int count) {
    const fs::path file = scratch(".xlsx");
    EXPECT_EQ(command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                             "/ui/tavrinel-vizaza/tests/app/cond/make_many_rules.py '" + file.string() + "' " +
                             std::to_string(count)),
              "ok\n");
    App a = blank_app();
    auto opened = book::Book::open(file.string());
    EXPECT_TRUE(opened) << opened.error();
    if (opened) a.book = std::move(*opened);
    a.reset_view();
    return a;
}

TEST(CondHostileWindow, TenThousandRulesFromAFile) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    const auto start = Clock::now();
    App a = many_rules(10'000);
    ASSERT_EQ(a.cond_rules[0].size(), 10'000u);
    Window w(std::move(a));
    paint_and_list(w);
    EXPECT_LT(Clock::now() - start, BOUND);
}

// The first frame asks the workbook each formula rule's hits in view (seconds
// under the sanitizers); the frames after give its looks again until the
// view moves. The manager lists and scrolls the rules.
TEST(CondHostileWindow, OneHundredThousandRulesFromAFile) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    const auto start = Clock::now();
    App a = many_rules(100'000);
    ASSERT_EQ(a.cond_rules[0].size(), 100'000u);
    Window w(std::move(a));
    w.frame();
    const std::uint64_t first = w.app.cond_prep.painted_anew;
    EXPECT_GE(first, 1u);
    ASSERT_TRUE(w.app.cond_prep.painted);
    EXPECT_EQ(w.app.cond_prep.painted->paints.size(), 10u);  // A1:B5, no rule with a style
    const struct {
        const char* what;
        std::function<void(Window&)> act;
        std::uint64_t anew;  // evaluations since the first frame
    } steps[] = {
        {"three more frames", [](Window& w) { w.frame(), w.frame(), w.frame(); }, 0},
        {"a page down moves the view",
         [](Window& w) {
             w.key(key::PageDown);
             w.frame();
             w.frame();
         },
         1},
        {"frames over the new view", [](Window& w) { w.frame(), w.frame(); }, 1},
    };
    for (const auto& step : steps) {
        step.act(w);
        EXPECT_EQ(w.app.cond_prep.painted_anew - first, step.anew) << step.what;
    }
    App& app = w.app;
    app.anchor = app.cursor = {0, 0};
    app.open_cond_manager();
    ASSERT_TRUE(app.cond_manager);
    EXPECT_FALSE(app.cond_manager->whole_sheet);
    EXPECT_EQ(app.cond_manager->visible(app.selection()).size(), 100'000u);
    EXPECT_FALSE(app.cond_manager->select(true, 99'999));
    EXPECT_EQ(app.cond_manager->applies.text, "A1:B5");
    EXPECT_LT(Clock::now() - start, BOUND);
}

TEST(CondHostileWindow, EdgesOfNumbersRangesAndFormulas) {
    const struct {
        const char* what;
        std::vector<std::pair<grid::Range, std::string>> inputs;
        std::vector<cond::CondRule> rules;
    } cases[] = {
        {"rules over the whole sheet",
         {{{0, 0, 0, 0}, "1"}, {{1, 0, 1, 0}, "2"}, {{2, 1, 2, 1}, "x"}},
         {over(WHOLE_SHEET, {cond::Duplicates{}}), over(WHOLE_SHEET, {cond::default_scale()}),
          over(WHOLE_SHEET, {cond::DataBar{0x638EC6}}), over(WHOLE_SHEET, {cond::Top10{false, true, 10}}),
          over(WHOLE_SHEET, {cond::Average{1, false, true}})}},
        {"a scale and bars over ±1e308",
         {{{0, 0, 0, 0}, "1E+308"}, {{1, 0, 1, 0}, "-1E+308"}, {{2, 0, 2, 0}, "0"}},
         {over({0, 0, 9, 0}, {cond::default_scale()}), over({0, 0, 9, 0}, {cond::DataBar{0x638EC6}}),
          over({0, 0, 9, 0}, {cond::Average{3, true, false}}), over({0, 0, 9, 0}, cond::CondKind::icons("5Arrows"))}},
        {"equal numbers",
         {{{0, 0, 0, 0}, "5"}, {{1, 0, 1, 0}, "5"}, {{2, 0, 2, 0}, "5"}},
         {over({0, 0, 9, 0}, {cond::default_scale()}), over({0, 0, 9, 0}, {cond::DataBar{0x638EC6}}),
          over({0, 0, 9, 0}, cond::CondKind::icons("3Arrows"))}},
        {"icon thresholds beyond the set",
         {{{0, 0, 0, 0}, "1"}, {{1, 0, 1, 0}, "50"}, {{2, 0, 2, 0}, "100"}},
         {over({0, 0, 9, 0}, {cond::IconSet{true, false, "3Arrows", {{-500, 0, 3}, {1e300, 0, 3}, {-1e300, 0, 4}}}})}},
        {"a formula over a million cells",
         {{{0, 0, 0, 0}, "1"}, {{999'999, 1, 999'999, 1}, "2"}},
         {over({0, 0, 9, 0}, {cond::Expression{"СУММ($B$1:$B$1000000)>1"}})}},
        {"cells in a cycle",
         {{{0, 0, 0, 0}, "=B1+1"}, {{0, 1, 0, 1}, "=A1+1"}},
         {over({0, 0, 0, 1}, {cond::Expression{"A1>0"}}), over({0, 0, 0, 1}, {cond::CellIs{4, "0", ""}}),
          over({0, 0, 0, 1}, {cond::default_scale()})}},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        for (const auto& [at, text] : c.inputs) put(a, at.first_row, at.first_col, text);
        const auto refused = a.store_conds(0, c.rules);
        EXPECT_FALSE(refused) << c.what << ": " << refused.value_or("");
        const auto start = Clock::now();
        Window w(std::move(a));
        paint_and_list(w);
        EXPECT_LT(Clock::now() - start, BOUND) << c.what;
        const auto paints = w.app.cond_paints({0, 0, 40, 12});
        (void)paints;
    }
}

// A rule the book refuses changes nothing: the book keeps its list, the
// window shows that list, and the refusal is what the command answers.
TEST(CondHostileWindow, ARefusedRuleLeavesTheListAsItWas) {
    const struct {
        const char* what;
        cond::CondKind refused;
        const char* says;
    } cases[] = {
        {"a rank past 1000", {cond::Top10{false, false, 5000}}, "от 1 до 1000"},
        {"an icon set of no known name", cond::CondKind::icons("7Moons"), "неизвестный набор значков"},
        {"a condition past the record's 255 bytes", {cond::CellIs{4, std::string(300, '7'), ""}}, "255 байт"},
        {"a formula past the record's 255 bytes", {cond::Expression{"=A1>" + std::string(260, '1')}}, "255 байт"},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        const cond::CondRule kept = over({0, 0, 9, 0}, {cond::Duplicates{}});
        ASSERT_FALSE(a.set_conds({kept})) << c.what;
        const std::size_t steps = a.undo.size();
        const auto answer = a.set_conds({kept, over({0, 1, 9, 1}, c.refused)});
        ASSERT_TRUE(answer) << c.what;
        EXPECT_NE(answer->find(c.says), std::string::npos) << c.what << ": " << *answer;
        EXPECT_EQ(a.cond_rules[0], std::vector<cond::CondRule>{kept}) << c.what;
        EXPECT_EQ(a.book.cond_rules(0).size(), 1u) << c.what;
        EXPECT_EQ(a.undo.size(), steps) << c.what;
    }
    // Nine areas: the record has eight slots, and a rule cut to eight would cover less.
    App a = blank_app();
    cond::CondRule nine = over({0, 0, 0, 0}, {cond::Duplicates{}});
    for (std::uint32_t i = 1; i < 9; ++i) nine.ranges.push_back({i * 2, 0, i * 2, 0});
    const auto answer = a.set_conds({nine});
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->find("областей больше 8"), std::string::npos) << *answer;
    EXPECT_TRUE(a.cond_rules[0].empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
