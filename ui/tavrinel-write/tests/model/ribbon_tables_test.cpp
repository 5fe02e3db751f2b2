/*
 * Checks the ribbon's static tables: the tabs, their groups, and the action, check and icon of
 * each button. The items of a group are variants, so most tests first flatten a tab into plain
 * Button rows with buttons_of, or pick rows by label through find, and then compare tags and
 * payloads. Tests that depend on the kind of an item, such as those for disabled buttons and for
 * the styles gallery, walk the variants themselves. The tables are only read, so the tests may run
 * in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/paint/icons.h"
#include "tavrinel-write/model/ribbon.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_write::ribbon;

// One row per clickable item of a tab, whatever variant carries it.
struct Button {
    // The texts are views into the ribbon's tables; a Button owns none of them and must not
    // outlive the labels.
    std::string_view group;
    std::string_view label;
    std::string_view icon;
    RibbonAction action;
    RibbonCheck check;
    bool small = false;
};

// Large and Small give one row each, and a Column gives one for each of its buttons, marked small.
// Other variants, such as Styles, are passed over, so a test that has to see them walks the items
// itself. Rows keep the table's order, which lets SharedItems compare two groups index by index.
std::vector<Button> buttons_of(RibbonTab tab) {
    std::vector<Button> out;
    for (const RibbonGroup& group : tab) {
        for (const RibbonItem& item : group.items) {
            if (const auto* large = std::get_if<Large>(&item)) {
                out.push_back({group.label, large->label, large->icon, large->action, large->check, false});
            } else if (const auto* small = std::get_if<Small>(&item)) {
                out.push_back({group.label, small->label, small->icon, small->action, small->check, true});
            } else if (const auto* column = std::get_if<Column>(&item)) {
                for (const SmallButton& b : column->buttons)
                    out.push_back({group.label, b.label, b.icon, b.action, b.check, true});
            }
        }
    }
    return out;
}

// Returns every exact match instead of the first, so that a test can require a size of 1 and so
// prove that the label is unique in the tab.
std::vector<Button> find(RibbonTab tab, std::string_view label) {
    std::vector<Button> out;
    for (const Button& b : buttons_of(tab))
        if (b.label == label) out.push_back(b);
    return out;
}

// The tab is a view over its groups, so the pointer refers to the table itself and stays valid
// after the call. It is null when no group has that label.
const RibbonGroup* group_named(RibbonTab tab, std::string_view label) {
    for (const RibbonGroup& g : tab)
        if (g.label == label) return &g;
    return nullptr;
}

// Binary search works only while the icon table is sorted by name. The searched entry has an empty
// second field because the comparison looks at names alone.
bool known_icon(std::string_view name) {
    auto table = tavrinel_ui::paint::icon_table();
    return std::binary_search(table.begin(), table.end(), tavrinel_ui::paint::IconSource{name, {}},
                              [](const auto& a, const auto& b) { return a.name < b.name; });
}

// Any index past the picture tab falls back to "Скрипты", up to the largest size_t. Comparing data
// pointers shows that the very same table is returned, not just one with as many groups.
TEST(RibbonTables, TabsTitlesAndGroupCounts) {
    struct Case {
        std::size_t index;
        std::string_view title;
        std::size_t groups;
        const RibbonTab* table;
    } cases[] = {
        {0, "Главная", 5, &HOME},
        {1, "Вставка", 8, &INSERT},
        {2, "Дизайн", 3, &DESIGN},
        {3, "Макет", 3, &LAYOUT},
        {4, "Ссылки", 3, &REFERENCES},
        {5, "Рецензирование", 5, &REVIEW},
        {6, "Вид", 5, &VIEW},
        {7, "Скрипты", 2, &SCRIPTS},
        {8, "Колонтитулы", 4, &HEADER_FOOTER},
        {9, "Формат рисунка", 2, &PICTURE},
        {10, "Скрипты", 2, &SCRIPTS},
        {11, "Скрипты", 2, &SCRIPTS},
        {SIZE_MAX, "Скрипты", 2, &SCRIPTS},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tab_title(c.index), c.title) << c.index;
        EXPECT_EQ(tab(c.index).size(), c.groups) << c.index;
        EXPECT_EQ(tab(c.index).data(), c.table->data()) << c.index;
    }
}

// A group has an icon of its own besides those of its buttons, so both are looked up. A group
// without items fails too.
TEST(RibbonTables, EveryIconIsBuiltIn) {
    for (std::size_t i = 0; i < TAB_COUNT; ++i) {
        for (const RibbonGroup& g : tab(i)) {
            EXPECT_TRUE(known_icon(g.icon)) << g.label << " " << g.icon;
            EXPECT_FALSE(g.items.empty()) << g.label;
        }
        for (const Button& b : buttons_of(tab(i))) EXPECT_TRUE(known_icon(b.icon)) << b.label << " " << b.icon;
    }
}

// The tag decides what the payload holds: 2 and 3 carry a float, and no other tag does. Tags 1, 4,
// 28 and 41 carry a value of their own, while the rest must hold a zero byte. If such a payload
// held another type, std::get would throw and fail the test.
TEST(RibbonTables, EveryActionHasAPayloadOfItsKind) {
    for (std::size_t i = 0; i < TAB_COUNT; ++i) {
        for (const Button& b : buttons_of(tab(i))) {
            EXPECT_LE(b.action.tag, 41) << b.label;
            bool zoom = b.action.tag == 2 || b.action.tag == 3;
            EXPECT_EQ(std::holds_alternative<float>(b.action.payload), zoom) << b.label;
            EXPECT_LE(b.check.kind, 13) << b.label;
            // 41 carries the table command.
            if (!zoom && b.action.tag != 1 && b.action.tag != 4 && b.action.tag != 28 && b.action.tag != 41)
                EXPECT_EQ(std::get<std::uint8_t>(b.action.payload), 0) << b.label;
        }
    }
}

// Some commands are reachable from several places, and their copies in the tables must agree.
// Finding and replacing share tag 25, and hyphenation has the same action and check on both of its
// tabs.
TEST(RibbonTables, SharedItems) {
    auto find_bar = find(HOME, "Найти");
    auto replace = find(HOME, "Заменить");
    ASSERT_EQ(find_bar.size(), 1u);
    ASSERT_EQ(replace.size(), 1u);
    EXPECT_EQ(find_bar[0].action.tag, 25);
    EXPECT_EQ(replace[0].action.tag, 25);

    for (RibbonTab t : {LAYOUT, REVIEW}) {
        auto hyphenation = find(t, "Расстановка переносов");
        ASSERT_EQ(hyphenation.size(), 1u);
        EXPECT_EQ(hyphenation[0].action.tag, 27);
        EXPECT_EQ(hyphenation[0].check.kind, 9);
    }

    // The same group label is used on two tabs with different priorities, 4 and 8, but the three
    // buttons must open the same menus.
    const RibbonGroup* inserted = group_named(INSERT, "Колонтитулы");
    const RibbonGroup* editing = group_named(HEADER_FOOTER, "Колонтитулы");
    ASSERT_TRUE(inserted && editing);
    EXPECT_EQ(inserted->priority, 4);
    EXPECT_EQ(editing->priority, 8);
    // A span of one group passes for a whole tab, so buttons_of lists the buttons of just this
    // group.
    auto a = buttons_of(std::span(inserted, 1));
    auto b = buttons_of(std::span(editing, 1));
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(a.size(), b.size());
    // Tag 28 is shared by different menus and its payload picks one: 4, 5 and 6 here, 9 for the
    // wrapping buttons below. The size checks above keep the index inside all three sequences.
    const std::uint8_t menus[] = {4, 5, 6};
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].label, b[i].label);
        EXPECT_EQ(a[i].action.tag, 28);
        EXPECT_EQ(std::get<std::uint8_t>(a[i].action.payload), menus[i]);
        EXPECT_EQ(std::get<std::uint8_t>(b[i].action.payload), menus[i]);
    }

    for (RibbonTab t : {LAYOUT, PICTURE}) {
        auto wrap = find(t, "Обтекание");
        ASSERT_EQ(wrap.size(), 1u);
        EXPECT_EQ(wrap[0].action.tag, 28);
        EXPECT_EQ(std::get<std::uint8_t>(wrap[0].action.payload), 9);
    }
}

// For each state the check reads, exactly one of the three buttons shows as
// selected, and running it brings about that state.
TEST(RibbonTables, ThemeAndViewButtonsSelectOneEach) {
    struct Case {
        std::string_view group;
        std::uint8_t check_kind;
        std::uint8_t action_tag;
        std::vector<std::uint8_t> states;
    } cases[] = {
        {"Тема интерфейса", 4, 1, {0, 1, 255}},
        {"Режимы", 3, 4, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        const RibbonGroup* g = group_named(VIEW, c.group);
        ASSERT_TRUE(g) << c.group;
        auto buttons = buttons_of(std::span(g, 1));
        ASSERT_EQ(buttons.size(), 3u);
        // For state 255, for example, just one theme button may have 255 as its check argument,
        // and its action must carry 255 as well. A button that shows one state but sets another
        // fails on the payload, and two buttons for one state fail on the count.
        for (std::uint8_t state : c.states) {
            int selected = 0;
            for (const Button& b : buttons) {
                EXPECT_EQ(b.check.kind, c.check_kind);
                EXPECT_EQ(b.action.tag, c.action_tag);
                if (b.check.argument == state) {
                    ++selected;
                    EXPECT_EQ(std::get<std::uint8_t>(b.action.payload), state) << b.label;
                }
            }
            EXPECT_EQ(selected, 1) << c.group << " " << int(state);
        }
    }
}

// The step buttons share tag 2 and differ in sign, while "100 %" has tag 3 with the value itself.
// The floats can be compared exactly because 0.25 and 1.0 have exact binary forms.
TEST(RibbonTables, ZoomButtons) {
    struct Case {
        std::string_view label;
        std::uint8_t tag;
        float value;
    } cases[] = {{"Масштаб", 2, 0.25f}, {"100 %", 3, 1.0f}, {"Уменьшить", 2, -0.25f}};
    for (const auto& c : cases) {
        auto found = find(VIEW, c.label);
        ASSERT_EQ(found.size(), 1u) << c.label;
        EXPECT_EQ(found[0].action.tag, c.tag);
        EXPECT_EQ(std::get<float>(found[0].action.payload), c.value) << c.label;
    }
}

// The full list of small buttons that are disabled whatever the selection. Passing true for the
// table state leaves out the row buttons, which are disabled only outside a table. Both lists are
// sorted, so moving a button between groups does not matter, but enabling or disabling one means
// changing the expected list.
TEST(RibbonTables, PlaceholderSmallButtonsAreDisabled) {
    std::vector<std::string_view> disabled;
    for (std::size_t i = 0; i < TAB_COUNT; ++i)
        for (const RibbonGroup& g : tab(i))
            for (const RibbonItem& item : g.items) {
                if (const auto* small = std::get_if<Small>(&item)) {
                    if (!enabled(*small)) disabled.push_back(small->label);
                } else if (const auto* column = std::get_if<Column>(&item)) {
                    for (const SmallButton& b : column->buttons)
                        if (!enabled(b, true)) disabled.push_back(b.label);
                }
            }
    std::vector<std::string_view> expected = {"Формат по образцу", "Перекрёстная ссылка", "Обновить таблицу",
                                              "Концевая сноска", "Следующая сноска"};
    std::ranges::sort(disabled);
    std::ranges::sort(expected);
    EXPECT_EQ(disabled, expected);
}

TEST(RibbonTables, RowButtonsOnlyInsideATable) {
    for (std::string_view label : {"Не разрывать строку", "Повторять заголовок"}) {
        const RibbonGroup* g = group_named(INSERT, "Таблицы");
        ASSERT_TRUE(g);
        // The row buttons are expected in the group's second item, which must be a Column; any
        // other variant makes std::get throw and the test fail.
        const auto& column = std::get<Column>(g->items[1]);
        auto it = std::ranges::find(column.buttons, label, &SmallButton::label);
        ASSERT_NE(it, column.buttons.end()) << label;
        EXPECT_FALSE(enabled(*it, false)) << label;
        EXPECT_TRUE(enabled(*it, true)) << label;
    }
    // A button that does not depend on a table stays enabled outside one.
    SmallButton cut{{18, std::uint8_t{0}}, "Вырезать", "cut", {}, false};
    EXPECT_TRUE(enabled(cut, false));
}

// The tooltip is the label followed by a fixed note in brackets. "Фигуры" is one such button, and
// its action has tag 0.
TEST(RibbonTables, PlaceholderTooltip) {
    EXPECT_EQ(placeholder_tooltip("Фигуры"), "Фигуры (Появится в версии 1.0)");
    auto shapes = find(INSERT, "Фигуры");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].action.tag, 0);
}

// Counts over all tabs, going through the items directly because buttons_of leaves out Styles. A
// second gallery, or one moved to another group, fails.
TEST(RibbonTables, OnlyTheStylesGalleryGrows) {
    int styles = 0;
    for (std::size_t i = 0; i < TAB_COUNT; ++i)
        for (const RibbonGroup& g : tab(i))
            for (const RibbonItem& item : g.items)
                if (std::holds_alternative<Styles>(item)) {
                    ++styles;
                    EXPECT_EQ(g.label, "Стили");
                }
    EXPECT_EQ(styles, 1);
}

}  // namespace TAVRINEL_FILE_LOCAL
