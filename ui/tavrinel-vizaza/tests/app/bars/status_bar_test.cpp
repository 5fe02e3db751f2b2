/*
 * Checks the status bar first through its plain functions and then through whole windows. The
 * number, item and mode tests call the functions directly with tables of values or a blank app.
 * The window tests put a selection, editor, filter or zoom straight into the app, draw a frame,
 * and read the result from the accessibility nodes, the app's fields or the pixels. The frame has
 * to come between: state set by hand shows in the nodes after the next one, and clicks aim at
 * rectangles from the last one.
 */
#include "tavrinel-vizaza/app/bars/status_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "bars_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace bars_test;
namespace vz = tavrinel_vizaza::app;
namespace sb = tavrinel_vizaza::app::status_bar;

// Whole digits and decimals share eleven places, and decimals give way first. 12345.678901234 has
// five whole digits, which leaves six decimals: 12 345,678901. A leading zero counts as a digit,
// so 2/3 gets ten. Groups are parted by no-break spaces, and trailing zeros go.
TEST(StatusNumbers, ElevenDigitsInAll) {
    struct Case {
        double value;
        const char* want;
    } cases[] = {
        {123456789012.0, "123\u00a0456\u00a0789\u00a0012"},  // twelve digits: no decimals
        {3.25, "3,25"},                                      // ten places, then trimmed
        {2.0 / 3.0, "0,6666666667"},
        {-12345.678901234, "-12\u00a0345,678901"},
        {0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(sb::stat_number(c.value), c.want);
    }
    // Not finite: ten places asked, the number's own text.
    EXPECT_EQ(sb::stat_number(std::numeric_limits<double>::infinity()),
              tavrinel_vizaza::grid::format_ru_places(std::numeric_limits<double>::infinity(), 10));
}

// The flags are a bit mask: 1 is the average, 2 the count and 32 the sum, so 35 shows those three;
// 4, 8 and 16 together add the count of numbers, the minimum and the maximum. The items keep one
// fixed order. An item that needs numbers is left out when the selection has none, whatever its
// bit says.
TEST(StatusItems, WhatTheFlagsAndTheSelectionShow) {
    vz::SelStats numbers;
    numbers.count = 3;
    // The average divides by the numbers, not by the filled cells: 6.5 / 2 is 3.25, where dividing
    // by the count of 3 would give about 2.17.
    numbers.numbers = 2;
    numbers.sum = 6.5;
    numbers.min = 1;
    numbers.max = 5.5;
    vz::SelStats texts;
    texts.count = 2;
    // 20, 20.75 and 21 thirds: an average the General text cuts at ten digits.
    vz::SelStats thirds;
    thirds.count = thirds.numbers = 3;
    thirds.sum = 61.75;
    thirds.min = 20;
    thirds.max = 21;
    // The average has its own format. 3e11 / 2 is 150000000000, which it writes as 1,5E+11, though
    // stat_number writes twelve digits out in groups.
    vz::SelStats large;
    large.count = large.numbers = 2;
    large.sum = 3e11;
    struct Case {
        const char* name;
        vz::SelStats stats;
        std::uint8_t flags;
        bool several;
        std::string want;
    } cases[] = {
        {"one cell shows nothing", numbers, 63, false, ""},
        {"default flags", numbers, 35, true, "Среднее=3,25 Количество=3 Сумма=6,5 "},
        {"all six", numbers, 63, true,
         "Среднее=3,25 Количество=3 Количество чисел=2 Минимум=1 Максимум=5,5 Сумма=6,5 "},
        {"texts only the count", texts, 63, true, "Количество=2 "},
        {"an average in thirds", thirds, 1, true, "Среднее=20,58333333 "},
        {"a large average", large, 1, true, "Среднее=1,5E+11 "},
        {"texts without bit 1", texts, 61, true, ""},
        {"empty selection", vz::SelStats{}, 63, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string got;
        // A space follows every item, the last one too, which is why the expected strings end in
        // one.
        for (const auto& item : sb::stat_items(c.stats, c.flags, c.several)) got += item.label + "=" + item.value + " ";
        EXPECT_EQ(got, c.want);
    }
}

// One text is shown at a time, so the order of the rules matters when several states hold at once;
// the last case sets two of them.
TEST(StatusMode, FirstRuleThatApplies) {
    struct Case {
        const char* name;
        std::function<void(App&)> set;
        const char* want;
    } cases[] = {
        {"ready", [](App&) {}, "Готово"},
        {"typing",
         [](App& a) {
             a.cell_editor = edit::Editor::typed({0, 0, 0}, "1");
         },
         "Ввод"},
        {"editing",
         [](App& a) {
             a.cell_editor = edit::Editor::make({0, 0, 0}, "1", false);
         },
         "Правка"},
        {"pointing",
         [](App& a) {
             // A typed formula that ends in an operator still wants an operand, so the mode is
             // pointing and no longer plain typing.
             a.cell_editor = edit::Editor::typed({0, 0, 0}, "=1+");
         },
         "Укажите"},
        {"name box", [](App& a) { a.name_box_editor = tavrinel_ui::textfield::LineEdit{}; }, "Адрес"},
        {"find", [](App& a) { a.find = App::FindBar{}; }, "Поиск"},
        {"page layout", [](App& a) { a.page_layout_view = true; }, "Разметка страницы"},
        {"end", [](App& a) { a.end_mode = true; }, "Режим End"},
        {"extend", [](App& a) { a.selection_mode = 1; }, "Расширить выделенный фрагмент"},
        {"add", [](App& a) { a.selection_mode = 2; }, "Добавить к выделенному фрагменту"},
        {"editor over find",
         [](App& a) {
             a.find = App::FindBar{};
             a.cell_editor = edit::Editor::typed({0, 0, 0}, "x");
         },
         "Ввод"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh app for each case, so that states set by an earlier one cannot decide the text.
        App a = blank_app();
        c.set(a);
        EXPECT_EQ(sb::mode_text(a), c.want);
    }
}

TEST(StatusBar, NormalViewClickWhileNormalCommitsNothing) {
    Window w(bars_app());
    w.frame();
    w.app.cursor = w.app.anchor = {7, 7};
    w.app.cell_editor = edit::Editor::typed({0, 7, 7}, "5");
    // The view is normal already, so this click changes nothing and must not end the edit. The
    // next one does change the view, and that is what commits "5" to H8.
    click_named(w, "Обычный режим");
    EXPECT_TRUE(w.app.cell_editor);
    click_lowest_named(w, "Разметка страницы");
    EXPECT_FALSE(w.app.cell_editor);
    EXPECT_EQ(w.app.book.text(0, 7, 7), "5");
    EXPECT_TRUE(w.app.page_layout_view);
    // The views exclude each other: turning on page breaks has to turn off page layout, and the
    // normal view turns off both.
    click_lowest_named(w, "Страничный режим");
    EXPECT_FALSE(w.app.page_layout_view);
    EXPECT_TRUE(w.app.page_break_preview);
    click_named(w, "Обычный режим");
    EXPECT_FALSE(w.app.page_layout_view || w.app.page_break_preview);
}

TEST(StatusBar, ZoomIsClampedToTheBarsRange) {
    Window w(bars_app());
    w.frame();
    const auto track = rect_of(w, "Масштаб");
    ASSERT_TRUE(track);
    // The position on the track sets the zoom outright, not relative to the old value: the second
    // case starts at 4.0 and its middle point still gives 1.0. The track reaches 4.0 a little
    // before its end.
    struct Case {
        float at;  // along the track, 0 to 1
        float want;
    } cases[] = {{0.99f, 4.0f}, {0.5f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const float x = track->x + c.at * track->w;
        const float y = track->y + track->h / 2;
        // Press and release get a frame each, so the app sees the button held down before it sees
        // it let go.
        w.press(x, y);
        w.frame();
        w.release(x, y);
        w.frame();
        EXPECT_NEAR(w.app.zoom, c.want, 1e-6);
    }
    // The lowest zoom stays the lowest.
    w.app.zoom = 0.25f;
    w.frame();
    click_named(w, "Уменьшить масштаб");
    EXPECT_FLOAT_EQ(w.app.zoom, 0.25f);
    click_named(w, "Масштаб…");
    EXPECT_TRUE(w.app.zoom_dialog);
}

TEST(StatusBar, StatisticsOfTheSelectionAndTheCopyClick) {
    Window w(bars_app());
    w.app.anchor = {1, 0};
    // The selection is A2:B3. The three numbers add up to 123456789027.25, whose twelve whole
    // digits leave no room for the decimals, hence 027 at the end. The text cell counts towards
    // the 4 but adds nothing to the sum.
    w.app.cursor = {2, 1};  // 12, 3.25, "отдел 000", 123456789012
    w.frame();
    const auto sum = node_named(w, "Сумма: 123\u00a0456\u00a0789\u00a0027 — щелчок копирует");
    ASSERT_TRUE(sum) << "the sum's digits: twelve, no decimals";
    EXPECT_TRUE(node_named(w, "Количество: 4 — щелчок копирует"));
    click_named(w, "Количество: 4 — щелчок копирует");
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, "Количество: 4 — скопировано");
    // One cell: nothing.
    w.app.anchor = w.app.cursor = {1, 1};
    w.frame();
    for (const auto& n : w.ia.access_nodes()) EXPECT_FALSE(n.name.ends_with("щелчок копирует")) << n.name;
}

TEST(StatusBar, StatisticsAreReadOncePerSelectionAndRevision) {
    Window w(bars_app());
    w.app.anchor = {0, 0};
    w.app.cursor = {2, 2};
    w.frame();
    ASSERT_TRUE(w.app.stats_cache);
    // At most nine cells are selected, so 999 can only be the planted value: seeing it again means
    // that the cache was used.
    w.app.stats_cache->stats.count = 999;  // a stale value stays while nothing moved
    w.frame();
    EXPECT_EQ(w.app.stats_cache->stats.count, 999u);
    // No cell is edited; raising the revision alone has to make the cache out of date. Below,
    // moving the cursor alone has to do the same.
    ++w.app.edit_revision;
    w.frame();
    EXPECT_NE(w.app.stats_cache->stats.count, 999u);
    w.app.stats_cache->stats.count = 999;
    w.app.cursor = {2, 1};
    w.frame();
    EXPECT_NE(w.app.stats_cache->stats.count, 999u);
}

TEST(StatusBar, MenuTogglesABitAndStaysOpen) {
    Window w(bars_app());
    w.frame();
    const auto strip = *rect_of(w, "Строка состояния");
    w.ia.on_context_menu(tavrinel_ui::ui::Point{strip.x + 300, strip.y + 5});
    w.frame();
    ASSERT_TRUE(w.app.status_menu);
    EXPECT_LT(w.app.status_menu->y, strip.y);
    const std::uint8_t before = w.app.settings.status_items;
    // Down reaches the first item and Enter flips its bit, both within one frame. The check uses
    // exclusive or, so it holds whether the bit started on or off.
    w.key(key::Down);
    w.key(key::Enter);
    w.frame();
    EXPECT_EQ(w.app.settings.status_items, before ^ 1);
    EXPECT_TRUE(w.app.status_menu);
    w.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.status_menu);
}

TEST(StatusBar, ProtectionAndFilterItems) {
    Window w(bars_app());
    w.frame();
    EXPECT_FALSE(w.app.protection_status());
    EXPECT_FALSE(w.app.filter_counts());
    w.app.switch_sheet(1);
    w.frame();
    // The saved list selects every text, so no column is filtered yet.
    ASSERT_TRUE(w.app.filters[1]);
    EXPECT_FALSE(w.app.filter_counts());
    // Hiding a text in column 0 makes the counts appear. They belong to the active sheet, so they
    // are gone again after the switch to sheet 2.
    w.app.filters[1]->hidden_texts = {{0, {"склад"}}};
    w.frame();
    ASSERT_TRUE(w.app.filter_counts());
    EXPECT_EQ(*w.app.filter_counts(), (std::pair<std::uint64_t, std::uint64_t>{6, 10}));
    w.app.switch_sheet(2);
    w.frame();
    // Protected without a password: no suffix.
    EXPECT_EQ(w.app.protection_status(), "🔒 Лист «" + w.app.book.sheet_name(2) + "» защищён");
    EXPECT_FALSE(w.app.filter_counts());
}

// The circular-reference text comes first after the mode, in the danger red.
TEST(StatusBar, CircularReferenceTextInRed) {
    const auto red_pixels = [](const char* a1) {
        App a = blank_app();
        // This has to be EXPECT: the ASSERT macros return without a value, which a lambda that
        // returns a count does not allow.
        EXPECT_TRUE(a.book.set_input(0, 0, 0, a1));
        a.scan_circular();
        a.new_cycle = false;  // the warning's cover would tint the bar too
        Window w(std::move(a));
        w.frame();
        int red = 0;
        // Scans the rows from 20 to 4 pixels above the bottom edge of a window 800 high. Red is
        // the top byte of a pixel, followed by green and blue; a pixel counts when red is strong
        // and the other two are weak.
        for (float y = 800 - 20; y < 800 - 4; ++y)
            for (float x = 60; x < 500; ++x) {
                const std::uint32_t p = w.pixel(x, y);
                red += (p >> 24) > 150 && ((p >> 16) & 0xFF) < 110 && ((p >> 8) & 0xFF) < 110;
            }
        return red;
    };
    EXPECT_GT(red_pixels("=A1+1"), 0);
    // The control: a formula that does not refer to itself leaves no red in the same area, so the
    // pixels counted above come from the circular text.
    EXPECT_EQ(red_pixels("=1+1"), 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
