// The ribbon in frames of the window: its layout at several widths, every
// control clicked, the checked states, the group pop-up and the key tips.
#include <gtest/gtest.h>

#include <set>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/history/step_names.h"
#include "tavrinel-vizaza/app/ribbon/ribbon.h"
#include "tavrinel-vizaza/app/ribbon/table.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/looks.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cmd = app::cmd;
namespace ribbon = app::ribbon;
using app::Cmd;

// The window after two frames: the second lays groups out by the widths
// the first measured.
Window settled(float width, float height = 800) {
    Window w(frame_app(), width, height);
    w.frame();
    w.frame();
    return w;
}

// Returns the first drawn target with this name, or null if there is none. The pointer leads into
// the window's own vector of targets, so a test that draws more frames before using it again
// copies the target first.
const App::RibbonTarget* target_named(const Window& w, std::string_view name) {
    for (const auto& t : w.app.ribbon_targets)
        if (t.name == name) return &t;
    return nullptr;
}

// The target is read before the frame runs, so t may refer to an element of ribbon_targets itself.
void click_target(Window& w, const App::RibbonTarget& t) {
    w.click(t.rect.x + t.rect.width / 2, t.rect.y + t.rect.height / 2);
    w.frame();
}

// Looks the tab up by id, because a name can be ambiguous: "Разметка страницы" is both a tab and a
// control of the view tab. It returns straight after the click, as the loop must not go on over
// targets that the new frame may have replaced. A tab that isn't drawn is reported as a failure,
// but the calling test goes on.
void click_tab(Window& w, std::size_t tab) {
    for (const auto& t : w.app.ribbon_targets)
        if (t.id == ribbon::tab_id(tab)) return click_target(w, t);
    ADD_FAILURE() << "tab " << tab << " not drawn";
}

// Which groups of the shown tab draw as one button: "F" full, "c" collapsed.
std::string shape(const Window& w) {
    std::string out;
    // ribbon_tab is used as an index here without a check, so the caller must keep it below
    // TAB_COUNT.
    const auto& groups = ribbon::tabs()[w.app.ribbon_tab].groups;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // A group counts as collapsed if the last frame drew a target with the group's own id; a
        // group shown in full has only the targets of its controls.
        bool collapsed = false;
        for (const auto& t : w.app.ribbon_targets)
            collapsed = collapsed || t.id == ribbon::group_id(w.app.ribbon_tab, g);
        out += collapsed ? 'c' : 'F';
    }
    return out;
}

TEST(RibbonLayout, GroupsFullOrCollapsedByWidth) {
    // One string for each tab in table order, with one letter for each group from left to right.
    // "FFFcccc" for the first tab at 1024 means that the first three of its seven groups are full
    // and the other four are buttons.
    struct Case {
        float width;
        std::array<const char*, 7> tabs;
    } cases[] = {
        {1440, {"FFFFFFF", "FFFFFF", "FFF", "FFF", "FFFFF", "FFFFF", "FFFFFF"}},
        {1024, {"FFFcccc", "FFFFFF", "FFF", "FFc", "FccFc", "FFFFc", "FFFFcc"}},
        {800, {"Fcccccc", "FFFFFF", "FFc", "FFc", "FccFc", "FFFcc", "FFFccc"}},
        {600, {"ccccccc", "FFFFFF", "Fcc", "Fcc", "cccFc", "FFFcc", "FFcccc"}},
        // One large button gains nothing by collapsing, however narrow.
        {320, {"ccccccc", "FFFFcF", "ccc", "ccc", "cccFc", "cFccc", "cccccc"}},
    };
    for (const Case& c : cases) {
        Window w(frame_app(), c.width, 700);
        // The window is reused for all tabs of a width, so each tab needs its own two frames: the
        // first measures the groups that have just come into view, and the second lays them out by
        // those widths.
        for (std::size_t t = 0; t < ribbon::TAB_COUNT; ++t) {
            w.app.ribbon_tab = static_cast<std::uint8_t>(t);
            w.frame();
            w.frame();
            EXPECT_EQ(shape(w), c.tabs[t]) << c.width << " tab " << t;
        }
    }
}

// Before any group was measured nothing collapses; a group that gains less
// than its button's room never does, however narrow the window.
TEST(RibbonLayout, FitRules) {
    Window w = settled(1440);
    // Put together by hand from the parts of a drawn window, so that fit can be called outside a
    // frame.
    tavrinel_ui::widgets::Ui ui{
        {{}, w.canvas, fonts(), w.icons, w.masks, 1}, w.ia, tavrinel_ui::widgets::THEMES[0], Look::Light};
    App fresh = frame_app();
    // A new app has no measured widths, so even 100 pixels for the whole tab collapse nothing.
    for (bool c : ribbon::fit(fresh, ui, 0, 100)) EXPECT_FALSE(c);
    App a = frame_app();
    const auto& groups = ribbon::tabs()[1].groups;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // The room a collapsed group takes, which its full width has to exceed before collapsing
        // is worth it.
        const float small = ribbon::collapsed_slot(ui, groups[g].label) + 10;
        // Full width plus gap equal to the collapsed room, then one more.
        a.ribbon_widths[static_cast<std::uint16_t>(256 + g)] = g % 2 ? small - 6 : small - 5;
    }
    // With one pixel of room, every group that gains anything has to collapse, so only the gain
    // rule can keep a group full.
    const auto collapsed = ribbon::fit(a, ui, 1, 1);
    for (std::size_t g = 0; g < groups.size(); ++g) EXPECT_EQ(collapsed[g], g % 2 == 0) << g;
}

TEST(RibbonLayout, ExtremeWindows) {
    for (const auto& [width, height] : {std::pair{1.0f, 1.0f}, std::pair{16384.0f, 300.0f}, std::pair{40.0f, 30.0f}}) {
        Window w(frame_app(), width, height);
        // Several frames, so that the layout by measured widths runs at these sizes too and not
        // just the first pass.
        for (int i = 0; i < 3; ++i) w.frame();
        w.app.ribbon_tab = 200;  // a stored tab past the table draws the last one
        w.frame();
        EXPECT_EQ(w.app.ribbon_targets.empty(), false) << width;
    }
}

TEST(RibbonLayout, DoubleClickOnTheSelectedTabCollapses) {
    Window w = settled(1440);
    const auto* home = target_named(w, "Главная");
    ASSERT_TRUE(home);
    // A copy, because the target is used again after more frames have been drawn.
    const auto at = *home;
    // One click on the tab already selected changes nothing; the click after it, with no wait
    // between them, makes the double click.
    click_target(w, at);
    EXPECT_FALSE(w.app.ribbon_collapsed);
    EXPECT_EQ(w.app.ribbon_tab, 0);
    EXPECT_FALSE(w.app.ribbon_popped);
    click_target(w, at);
    EXPECT_TRUE(w.app.ribbon_collapsed);
    EXPECT_FALSE(w.app.ribbon_popped);
    EXPECT_FALSE(w.app.ribbon_panel_rect);
    // A click on another tab of the collapsed ribbon peeks at it.
    w.wait(1000);
    click_tab(w, 4);
    EXPECT_TRUE(w.app.ribbon_popped);
    EXPECT_EQ(w.app.ribbon_tab, 4);
    EXPECT_TRUE(w.app.ribbon_panel_rect);
    // A control of the newly chosen tab is among the targets, so the panel was really drawn and
    // not just marked as popped.
    EXPECT_TRUE(target_named(w, "Сортировка"));
}

TEST(RibbonLayout, CollapseButtonNames) {
    Window w = settled(1200);
    ASSERT_TRUE(node_named(w, "Свернуть ленту"));
    const auto n = *node_named(w, "Свернуть ленту");
    w.click(n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2);
    w.frame();
    EXPECT_TRUE(w.app.ribbon_collapsed);
    // The button takes its new name from the collapsed state that the click has just set, so one
    // more frame is drawn before looking for it.
    w.frame();
    EXPECT_TRUE(node_named(w, "Закрепить ленту"));
}

// The group pop-up: its width before and after the group was measured, and
// its place near either side of the window.
TEST(RibbonGroupPopup, WidthAndPlace) {
    // At this width all groups of the first tab are collapsed, as the layout cases above show, so
    // the clipboard group is a button that opens a pop-up.
    Window w = settled(320);
    const auto* group = target_named(w, "Буфер обмена: группа");
    ASSERT_TRUE(group);
    const float bx = group->rect.x;
    click_target(w, *group);
    ASSERT_TRUE(w.app.ribbon_menu);
    // As if the group had never been drawn in full: the collapsed ribbon
    // draws no group that would measure it.
    w.app.ribbon_collapsed = true;
    // Key 0 is tab 0, group 0: the clipboard group.
    w.app.ribbon_widths.erase(0);
    w.frame();
    ASSERT_TRUE(w.app.flyout_rect);
    EXPECT_EQ(w.app.flyout_rect->width, ribbon::FLYOUT_DEFAULT_WIDTH);
    // The pop-up starts at its button but stays 4 pixels inside the window. With the default
    // width, x can lie between 4 and 320 - 260 - 4 = 56, and the result is rounded to a whole
    // pixel.
    EXPECT_EQ(w.app.flyout_rect->x, std::round(std::max(std::min(bx, 320 - 260.0f - 4), 4.0f)));
    // at() throws if the key is missing, so this line also checks that drawing the pop-up measured
    // the group. The next frame then uses that width plus 20 instead of the default.
    const float measured = w.app.ribbon_widths.at(0 * 256 + 0);
    w.app.ribbon_collapsed = false;
    w.frame();
    EXPECT_EQ(w.app.flyout_rect->width, measured + 20);
    EXPECT_TRUE(target_named(w, "Вырезать"));

    // Near the right edge it ends 4 px inside; near the left it starts at 4.
    w.app.ribbon_menu->x = 310;
    w.frame();
    EXPECT_FLOAT_EQ(w.app.flyout_rect->x + w.app.flyout_rect->width,
                    std::round(320 - 4 - w.app.flyout_rect->width) + w.app.flyout_rect->width);
    // x is rounded to a whole pixel but the width need not be whole, so the right edge may pass
    // 316 by up to half a pixel.
    EXPECT_LE(w.app.flyout_rect->x + w.app.flyout_rect->width, 316.5f);
    w.app.ribbon_menu->x = -50;
    w.frame();
    EXPECT_EQ(w.app.flyout_rect->x, 4);
}

TEST(RibbonGroupPopup, ClosesByEscapeOutsideClickTabAndCommand) {
    struct Case {
        // act only changes the state or sends the input; the frame after it is where the pop-up is
        // expected to close.
        const char* closes_by;
        std::function<void(Window&)> act;
    } cases[] = {
        {"Escape", [](Window& w) { w.key(key::Escape); }},
        {"a click outside", [](Window& w) { w.click(160, 700); }},
        {"another tab", [](Window& w) { w.app.ribbon_tab = 1; }},
        {"a command", [](Window& w) { click_target(w, *target_named(w, "Копировать")); }},
    };
    for (const auto& c : cases) {
        Window w = settled(320);
        click_target(w, *target_named(w, "Буфер обмена: группа"));
        // Draws the pop-up's contents, so that the controls inside it are among the targets. The
        // case that clicks "Копировать" depends on this, as at this width the group shows that
        // control only in the pop-up.
        w.frame();
        ASSERT_TRUE(w.app.ribbon_menu) << c.closes_by;
        c.act(w);
        w.frame();
        EXPECT_FALSE(w.app.ribbon_menu) << c.closes_by;
    }
}

// Escape over an open cell edit closes only the pop-up: the edit keeps its
// text and stays open.
TEST(RibbonGroupPopup, EscapeReachesNothingBelow) {
    Window w = settled(320);
    // Typing over a cell opens its editor, which is what Escape must not reach.
    w.type("12");
    w.frame();
    ASSERT_TRUE(w.app.cell_editor);
    click_target(w, *target_named(w, "Буфер обмена: группа"));
    w.frame();
    ASSERT_TRUE(w.app.ribbon_menu);
    // Opening a group's pop-up must not commit the edit, unlike opening the command palette.
    ASSERT_TRUE(w.app.cell_editor);
    w.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.ribbon_menu);
    ASSERT_TRUE(w.app.cell_editor);
    EXPECT_EQ(w.app.cell_editor->text, "12");
}

// Every control of every tab clicked where the last frame drew it runs the
// command of its row in the table.
TEST(RibbonCommands, EveryControlRunsItsCommand) {
    const auto places = ribbon::places();
    std::size_t checked_places = 0;
    for (std::size_t t = 0; t < ribbon::TAB_COUNT; ++t) {
        std::vector<ribbon::Place> here;
        for (const auto& p : places)
            if (p.tab == t) here.push_back(p);
        // A new window for each control, because a command may change the sheet, the tab or the
        // layout and so move the controls that follow. At 1920 no group is collapsed; the layout
        // cases show them all full from 1440.
        for (std::size_t i = 0; i < here.size(); ++i) {
            Window w(frame_app(), 1920, 800);
            w.app.ribbon_tab = static_cast<std::uint8_t>(t);
            w.frame();
            w.frame();
            // The panel's controls in drawing order are the table's places.
            std::vector<App::RibbonTarget> panel;
            // The tabs and other targets above the panel's top edge are left out, since they have
            // no row among this tab's places.
            for (const auto& r : w.app.ribbon_targets)
                if (r.rect.y >= w.app.ribbon_panel_rect->y) panel.push_back(r);
            // Controls and places are paired by index, so the counts must agree before any pair
            // means something.
            ASSERT_EQ(panel.size(), here.size()) << "tab " << t;
            const auto target = panel[i];
            const auto node = node_named(w, target.name);
            ASSERT_TRUE(node) << target.name;
            // Cleared just before the click, so that a control that runs nothing can't pass on the
            // strength of an earlier command.
            w.app.last_run.reset();
            click_target(w, target);
            ASSERT_TRUE(w.app.last_run) << target.name;
            EXPECT_TRUE(Cmd::eq(*w.app.last_run, here[i].command))
                << target.name << ": ran " << w.app.last_run->name() << ", row " << here[i].command.name();
            ++checked_places;
        }
    }
    // Places are picked by tab number in the loop above; the total shows that none has a tab
    // outside the range and was passed over.
    EXPECT_EQ(checked_places, places.size());
}

// What a few labels run; the table holds each once.
TEST(RibbonCommands, LabelsPinnedToCommands) {
    // The tab is part of the key because a label can appear on several of them. Arguments are
    // pinned too, as they alone tell some controls apart: "По нижнему краю" and "По середине" are
    // the same command with 0 and 2.
    struct Case {
        const char* tab;
        const char* label;
        Cmd command;
    } cases[] = {
        {"Главная", "Вставить", cmd::Paste{}},
        {"Главная", "Вырезать", cmd::Cut{}},
        {"Главная", "Формат по образцу", cmd::FormatPainter{}},
        {"Главная", "Увеличить кегль", cmd::FontSizeStep{true}},
        {"Главная", "Зачёркнутый", cmd::Strikethrough{}},
        {"Главная", "Границы", cmd::Borders{3}},
        {"Главная", "По середине", cmd::AlignVertical{2}},
        {"Главная", "По нижнему краю", cmd::AlignVertical{0}},
        {"Главная", "По правому краю", cmd::AlignHorizontal{3}},
        {"Главная", "Уменьшить отступ", cmd::Indent{false}},
        {"Главная", "Объединить и поместить в центре", cmd::MergeCenter{}},
        {"Главная", "Денежный", cmd::NumberFormat{"#,##0.00 ₽"}},
        {"Главная", "Формат с разделителями", cmd::NumberFormat{"#,##0.00"}},
        {"Главная", "Уменьшить разрядность", cmd::Decimals{false}},
        {"Главная", "Автосумма", cmd::AutoSum{"СУММ"}},
        {"Вставка", "Ссылка", cmd::Link{}},
        {"Вставка", "Функция", cmd::InsertFunction{}},
        {"Вставка", "Колонтитулы", cmd::OpenHeaderFooter{}},
        {"Разметка страницы", "Печать", cmd::Print{}},
        {"Разметка страницы", "Сетка: печатать", cmd::PrintGridlines{}},
        {"Разметка страницы", "Заголовки: показывать", cmd::Headings{}},
        {"Формулы", "Среднее", cmd::AutoSum{"СРЗНАЧ"}},
        {"Формулы", "Количество чисел", cmd::AutoSum{"СЧЁТ"}},
        {"Формулы", "Проверка наличия ошибок", cmd::OpenErrorCheck{}},
        {"Формулы", "Окно контрольного значения", cmd::ToggleWatchWindow{}},
        {"Данные", "По убыванию", cmd::Sort{false}},
        {"Данные", "Фильтр", cmd::Filter{}},
        {"Данные", "Удалить обводку", cmd::ClearCircles{}},
        {"Данные", "Открыть CSV или xlsx…", cmd::Open{}},
        {"Рецензирование", "Предыдущее примечание", cmd::NoteStep{false}},
        {"Рецензирование", "Проверить специальные возможности", cmd::Accessibility{}},
        {"Вид", "Разметка страницы", cmd::PageLayoutView{}},
        {"Вид", "Высокий контраст", cmd::SetTheme{2}},
        {"Вид", "100 %", cmd::Zoom{1.0f}},
        {"Вид", "Мельче", cmd::ZoomBy{-0.1f}},
        {"Вид", "Закрепить первый столбец", cmd::FreezeAt{0, 1}},
        {"Вид", "Фокусная ячейка", cmd::FocusCell{}},
    };
    const auto places = ribbon::places();
    for (const auto& c : cases) {
        // Must end at exactly one. Controls that only open a menu don't count, as one may share
        // its label with the control beside it. Without the count, a label missing from the table
        // would pass unnoticed, since the inner check would never run.
        std::size_t found = 0;
        for (const auto& p : places)
            if (ribbon::tabs()[p.tab].name == c.tab && p.label == c.label &&
                !std::holds_alternative<cmd::RibbonMenu>(p.command)) {
                ++found;
                EXPECT_TRUE(Cmd::eq(p.command, c.command)) << c.label << " runs " << p.command.name();
            }
        EXPECT_EQ(found, 1u) << c.tab << " › " << c.label;
    }
    // The seven tabs with their group counts.
    std::vector<std::pair<std::string_view, std::size_t>> shape;
    // The names and their order are pinned together with the counts, so a change to the table's
    // tabs or groups must be repeated here. The layout test's strings have the same lengths.
    for (const auto& tab : ribbon::tabs()) shape.emplace_back(tab.name, tab.groups.size());
    EXPECT_EQ(shape, (std::vector<std::pair<std::string_view, std::size_t>>{{"Главная", 7},
                                                                            {"Вставка", 6},
                                                                            {"Разметка страницы", 3},
                                                                            {"Формулы", 3},
                                                                            {"Данные", 5},
                                                                            {"Рецензирование", 5},
                                                                            {"Вид", 6}}));
}

// The step names the history gives: the ribbon's labels, else the fallback.
TEST(RibbonCommands, StepNamesTakeTheRibbonsLabels) {
    App a = blank_app();
    struct Case {
        Cmd command;
        const char* want;
    } cases[] = {
        {cmd::Cut{}, "Вырезать"},
        {cmd::Bold{}, "Полужирный"},
        {cmd::MergeCenter{}, "Объединить и поместить в центре"},
        {cmd::Print{}, "Печать"},
        {cmd::InsertSheet{}, "Новый лист"},
    };
    for (const auto& c : cases) EXPECT_EQ(a.command_name(c.command), c.want) << c.command.name();
}

TEST(RibbonCommands, FontSizeText) {
    // The size is rounded to tenths and written with a decimal comma: 825 is 8.25 and shows as
    // "8,3". A zero after the comma is dropped, so 1099 rounds to 11.0 and shows as "11". A size
    // of 0 shows as "11" as well.
    struct Case {
        std::uint32_t hundredths;
        const char* shown;
    } cases[] = {{1050, "10,5"}, {1100, "11"}, {0, "11"},  {1101, "11"},
                 {1099, "11"},   {825, "8,3"}, {800, "8"}, {40900, "409"}};
    for (const auto& c : cases) EXPECT_EQ(ribbon::font_size_text(c.hundredths), c.shown) << c.hundredths;
}

TEST(RibbonCommands, FontCombosNameTheActiveCellsFont) {
    Window w = settled(1440);
    EXPECT_TRUE(node_named(w, "Шрифт " + std::string(app::FONT_FAMILIES[0])));
    EXPECT_TRUE(node_named(w, "Кегль 11"));
    book::CellStyle style;
    style.font = "Arial";
    style.size = 1050;
    // Sets the style on cell (0, 0) of sheet 0, a range of one cell; both combos must follow it
    // after the next frames.
    ASSERT_TRUE(w.app.book.set_style(0, 0, 0, 0, 0, style));
    w.frame();
    w.frame();
    EXPECT_TRUE(node_named(w, "Шрифт Arial"));
    EXPECT_TRUE(node_named(w, "Кегль 10,5"));
}

TEST(RibbonCommands, CheckedFollowsTheState) {
    App a = frame_app();
    struct Case {
        const char* shows;
        Cmd command;
        // Puts the app into the state that the control should show, without running its command,
        // so the test covers only what checked() reads.
        std::function<void(App&)> set;
    } cases[] = {
        {"bold of the active cell", cmd::Bold{}, [](App& x) { x.active_style.bold = true; }},
        {"gridlines", cmd::Gridlines{}, [](App& x) { ASSERT_TRUE(book::set_gridlines(x.book, x.active_sheet, true)); }},
        {"wrap", cmd::WrapText{}, [](App& x) { x.active_style.wrap = true; }},
        {"centred", cmd::AlignHorizontal{2}, [](App& x) { x.active_style.h_align = 2; }},
        {"theme", cmd::SetTheme{1}, [](App& x) { x.theme = 1; }},
        {"split", cmd::Split{}, [](App& x) { x.split = App::SplitPanes{}; }},
        {"painter", cmd::FormatPainter{}, [](App& x) { x.brush = app::format::Brush{}; }},
    };
    for (const auto& c : cases) {
        App x = frame_app();
        // Switched off first so that the gridlines case has a change to show; every case must
        // start unchecked.
        ASSERT_TRUE(book::set_gridlines(x.book, x.active_sheet, false));
        EXPECT_FALSE(ribbon::checked(x, c.command)) << c.shows;
        c.set(x);
        EXPECT_TRUE(ribbon::checked(x, c.command)) << c.shows;
    }
    // A command with no state behind it is never shown as pressed.
    EXPECT_FALSE(ribbon::checked(a, cmd::Cut{}));
}

TEST(RibbonCommands, MergeShowsPressedInAnyCellOfTheMerge) {
    App a = frame_app();
    // Merges rows 2 to 3 and columns 1 to 3 of sheet 0. The first three cases below are its first
    // cell, its last cell and one between; the other two lie just above and just below it.
    ASSERT_TRUE(book::merge(a.book, 0, 2, 1, 3, 3));
    a.reset_view();
    for (const auto& [row, col, on] : {std::tuple{2u, 1u, true}, std::tuple{3u, 3u, true}, std::tuple{2u, 2u, true},
                                       std::tuple{1u, 1u, false}, std::tuple{4u, 3u, false}}) {
        select(a, row, col, row, col);
        EXPECT_EQ(ribbon::checked(a, cmd::MergeCenter{}), on) << row << "," << col;
    }
}

TEST(RibbonCommands, FreezeButtonsShowTheFreeze) {
    App a = frame_app();
    // Freezes one row and no columns. The general freeze button is pressed for that, but of the
    // two specific ones only the button whose row and column counts match.
    ASSERT_TRUE(a.set_freeze(1, 0));
    EXPECT_TRUE(ribbon::checked(a, cmd::FreezePanes{}));
    EXPECT_TRUE(ribbon::checked(a, cmd::FreezeAt{1, 0}));
    EXPECT_FALSE(ribbon::checked(a, cmd::FreezeAt{0, 1}));
    // Zero rows and zero columns mean no freeze.
    ASSERT_TRUE(a.set_freeze(0, 0));
    EXPECT_FALSE(ribbon::checked(a, cmd::FreezePanes{}));
}

TEST(RibbonCommands, PopupOpenersOpenAndCloseTheirPopup) {
    Window w = settled(1440);
    const auto* number = target_named(w, "Формат числа: меню");
    ASSERT_TRUE(number);
    const auto at = *number;
    click_target(w, at);
    ASSERT_TRUE(w.app.ribbon_popup);
    // Kept so that the third click can be compared with the first: it must open the same pop-up
    // again and not another one.
    const auto opened = *w.app.ribbon_popup;
    w.wait(1000);  // no double click
    click_target(w, at);
    EXPECT_FALSE(w.app.ribbon_popup);
    w.wait(1000);
    click_target(w, at);
    ASSERT_TRUE(w.app.ribbon_popup);
    EXPECT_EQ(*w.app.ribbon_popup, opened);
}

TEST(RibbonCommands, PainterDoubleClickPins) {
    Window w = settled(1440);
    const auto at = *target_named(w, "Формат по образцу");
    click_target(w, at);
    ASSERT_TRUE(w.app.brush);  // the first click copies
    // There is no wait between the clicks, so this one makes a double click: the brush copied by
    // the first is kept, and brush_keep is set so that it stays for more than one use.
    click_target(w, at);
    EXPECT_TRUE(w.app.brush);
    EXPECT_TRUE(w.app.brush_keep);
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, ribbon::PAINTER_PINNED);
    EXPECT_FALSE(w.app.notice->error);
}

// Key tips.

std::vector<std::pair<std::string, std::string>> tips(const Window& w) {
    // Pairs the name of each control with the letters of its badge by matching widget ids. A badge
    // whose control the last frame didn't draw is left out, and the order is that of
    // keytip_targets.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& t : ribbon::keytip_targets(w.app))
        for (const auto& r : w.app.ribbon_targets)
            if (r.id == t.widget) {
                out.emplace_back(r.name, t.letters);
                break;
            }
    return out;
}

TEST(RibbonKeytips, TopLevel) {
    Window w = settled(1440);
    w.key(key::AltTap);
    w.frame();
    // A letter goes to the first that asks for it, and later names use another of their own: "Ф"
    // belongs to "Файл", so "Формулы" gets "О", and "Р" to "Разметка страницы", so
    // "Рецензирование" gets "Е".
    EXPECT_EQ(tips(w), (std::vector<std::pair<std::string, std::string>>{{"Файл", "Ф"},
                                                                         {"Главная", "Г"},
                                                                         {"Вставка", "В"},
                                                                         {"Разметка страницы", "Р"},
                                                                         {"Формулы", "О"},
                                                                         {"Данные", "Д"},
                                                                         {"Рецензирование", "Е"},
                                                                         {"Вид", "И"}}));
}

// From level 0, each tab's tip and then each control's tips run what a click
// on the control runs.
TEST(RibbonKeytips, EveryControlReachedRunsItsCommand) {
    const auto places = ribbon::places();
    for (std::size_t t = 0; t < ribbon::TAB_COUNT; ++t) {
        // The probe window is used only to read the tips. Each control is then tried in a window
        // of its own, so no command affects the next.
        Window probe = settled(1920);
        probe.key(key::AltTap);
        probe.frame();
        std::string tab_tip;
        for (const auto& [name, tip] : tips(probe))
            if (name == ribbon::tabs()[t].name) tab_tip = tip;
        ASSERT_FALSE(tab_tip.empty());
        probe.type(tab_tip);
        probe.frame();
        const auto controls = tips(probe);
        std::vector<ribbon::Place> here;
        for (const auto& p : places)
            if (p.tab == t) here.push_back(p);
        // The tips are expected in the order of the table's places, since the two lists are
        // compared by index below.
        ASSERT_EQ(controls.size(), here.size()) << "tab " << t;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            Window w = settled(1920);
            w.key(key::AltTap);
            w.frame();
            w.type(tab_tip);
            w.frame();
            w.type(controls[i].second);
            // Typed text is handled in the next frame, so clearing here removes anything left by
            // the earlier steps and not the result of this tip.
            w.app.last_run.reset();
            w.frame();
            ASSERT_TRUE(w.app.last_run) << controls[i].first << " by " << controls[i].second;
            EXPECT_TRUE(Cmd::eq(*w.app.last_run, here[i].command)) << controls[i].first;
            // Running a command ends the key tips, so the next letters typed don't run another
            // one.
            EXPECT_EQ(w.app.keytip_level, app::KEYTIPS_OFF) << controls[i].first;
        }
    }
}

TEST(RibbonKeytips, LayoutsAndCollapsedRibbon) {
    Window w = settled(1440);
    w.app.ribbon_collapsed = true;
    w.frame();
    w.key(key::AltTap);
    w.frame();
    // "d" on the Latin layout is В: the insert tab, peeked at.
    w.type("d");
    w.frame();
    EXPECT_EQ(w.app.ribbon_tab, 1);
    // Choosing a tab only goes down one level: the badges now stand on the controls of that tab.
    EXPECT_EQ(w.app.keytip_level, app::KEYTIPS_COMMANDS);
    EXPECT_TRUE(w.app.ribbon_popped);
    EXPECT_TRUE(w.app.ribbon_panel_rect);
    EXPECT_FALSE(tips(w).empty());
    // The peek ends; level 1 with no panel takes no character.
    w.app.ribbon_popped = false;
    w.frame();
    EXPECT_TRUE(tips(w).empty());
    // From here on nothing may run. The level stays where it was, but with no panel drawn there
    // are no badges for the letters to match.
    w.app.last_run.reset();
    w.type("АБВ");
    w.frame();
    EXPECT_FALSE(w.app.last_run);
    EXPECT_EQ(w.app.keytip_level, app::KEYTIPS_COMMANDS);
}

// Letters typed past a tab's tip in the same frame were aimed at badges not
// drawn yet: they are dropped, not matched against the old tab's.
TEST(RibbonKeytips, LettersPastAPressedTipAreDropped) {
    Window w = settled(1920);
    w.key(key::AltTap);
    w.frame();
    w.app.last_run.reset();
    // The first "В" picks the insert tab, index 1. The second is dropped and must not be left in
    // the prefix either, or the next letter typed would continue a tip the user never began.
    w.type("ВВ");
    w.frame();
    EXPECT_EQ(w.app.ribbon_tab, 1);
    EXPECT_EQ(w.app.keytip_level, app::KEYTIPS_COMMANDS);
    EXPECT_FALSE(w.app.last_run);
    EXPECT_TRUE(w.app.keytip_prefix.empty());
}

TEST(RibbonKeytips, YoCountsAsYe) {
    Window w = settled(1440);
    w.key(key::AltTap);
    w.frame();
    w.type("ё");
    w.frame();
    EXPECT_EQ(w.app.ribbon_tab, 5);  // Рецензирование's Е
}

// A two-character tip: its first character keeps only the badges it begins.
TEST(RibbonKeytips, TwoCharacterTips) {
    Window w = settled(1920);
    w.key(key::AltTap);
    w.frame();
    w.type("г");
    w.frame();
    const auto all = tips(w);
    ASSERT_GT(all.size(), 35u);
    // Four bytes are two Cyrillic letters in UTF-8. With tips all of one length, none can be the
    // beginning of another, so a tip never runs while a longer one is still possible.
    for (const auto& [name, tip] : all) EXPECT_EQ(tip.size(), 4u) << name << " " << tip;
    // The first letter of a tip, two bytes long.
    const std::string first = all[0].second.substr(0, 2);
    w.type(first);
    w.frame();
    EXPECT_EQ(w.app.keytip_prefix, first);
    std::size_t shown = 0;
    // The targets returned still include those that the prefix rules out, so the ones that match
    // are counted here.
    for (const auto& t : ribbon::keytip_targets(w.app)) shown += t.letters.starts_with(w.app.keytip_prefix);
    EXPECT_LT(shown, all.size());
    EXPECT_GE(shown, 1u);
}

TEST(RibbonKeytips, TenThousandCharactersInAFrame) {
    Window w = settled(1440);
    w.key(key::AltTap);
    w.frame();
    std::string many;
    for (int i = 0; i < 10000; ++i) many += i % 3 ? "ъ" : "q";
    w.type(many);
    w.frame();
    w.frame();
    // The limit is loose on purpose of the input: of ten thousand characters in one frame, hardly
    // any may remain in the prefix, so unmatched text doesn't pile up.
    EXPECT_TRUE(w.app.keytip_prefix.size() < 16);
}

}  // namespace TAVRINEL_FILE_LOCAL
