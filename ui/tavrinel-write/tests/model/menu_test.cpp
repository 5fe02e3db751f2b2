/*
 * Checks the application's menus from two sides: the command rows looked up by id, and the menu
 * bar built from them for a given application title. The hand-written ROWS table is the expected
 * content, shared by the test that looks up each row and by the one that counts the rows used in
 * the bar. A further test compares the entries of each menu, separators and standard items
 * included, with a written-out order. Adding or moving a command therefore means changing ROWS,
 * the entry counts and that order together.
 */
#include "tavrinel-write/model/menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace TAVRINEL_FILE_LOCAL {

namespace menu = tavrinel_write::menu;
using Kind = tavrinel_platform::MenuItem::Kind;
// The platform's marker for an item without a shortcut, so the expected rows compare with the same
// value that the menu items carry.
constexpr char32_t NONE = tavrinel_platform::MenuItem::NO_KEY;

// The first menu is titled with the name passed in, and the others have fixed titles. Separators
// count as entries: "Файл" has 12 items and 3 separators, which makes 15.
TEST(Menus, TitlesAndEntryCounts) {
    auto bar = menu::menus("Quobrix Duver");
    struct Case {
        const char* title;
        std::size_t entries;
    } cases[] = {{"Quobrix Duver", 7}, {"Файл", 15}, {"Правка", 7}, {"Вид", 14}, {"Окно", 2}};
    ASSERT_EQ(bar.size(), std::size(cases));
    for (std::size_t i = 0; i < bar.size(); ++i) {
        EXPECT_EQ(bar[i].title, cases[i].title) << i;
        EXPECT_EQ(bar[i].items.size(), cases[i].entries) << cases[i].title;
    }
    EXPECT_EQ(menu::menus("Другое")[0].title, "Другое");
}

// The rows as the menu bar shows them, written out by hand.
struct Row {
    std::uint32_t id;
    const char* label;
    char32_t key;
    bool shift;
};
// Rows are in menu order, not id order. The key is the plain character and Shift is a separate
// flag, so U'n' stands for both "Новый" (false) and "Новое окно" (true).
const Row ROWS[] = {
    {1, "Новый", U'n', false},
    {6, "Новое окно", U'n', true},
    {2, "Открыть…", U'o', false},
    {30, "История версий…", NONE, false},
    {8, "Сохранить", U's', false},
    {9, "Сохранить как…", NONE, false},
    {4, "Экспорт в PDF…", NONE, false},
    {31, "Экспорт в ODT…", NONE, false},
    {32, "Сохранить шаблон OTT…", NONE, false},
    {7, "Зашифровать паролем…", NONE, false},
    {5, "Печать…", U'p', false},
    {3, "Закрыть", U'w', false},
    {10, "Палитра команд", U'p', true},
    {11, "Свернуть ленту", NONE, false},
    {12, "Увеличить", U'=', false},
    {13, "Уменьшить", U'-', false},
    {14, "Реальный размер", U'0', false},
    {15, "Навигация", NONE, false},
    {16, "Стили", U's', true},
    {17, "Линейка", NONE, false},
    {20, "Светлая тема", NONE, false},
    {21, "Тёмная тема", NONE, false},
    {22, "Тема как в системе", NONE, false},
};

TEST(MenuCommands, Rows) {
    // The loop only looks up ids listed in ROWS, so a command added elsewhere would go unnoticed
    // without this comparison of sizes.
    ASSERT_EQ(menu::commands().size(), std::size(ROWS));
    for (const Row& row : ROWS) {
        const menu::MenuCommand* found = menu::command(row.id);
        ASSERT_NE(found, nullptr) << row.id;
        EXPECT_EQ(found->label, row.label) << row.id;
        EXPECT_EQ(found->key, row.key) << row.id;
        EXPECT_EQ(found->shift, row.shift) << row.id;
    }
}

// These ids lie outside the used ranges or in their gaps, such as 18 and 19 between 17 and 20. A
// lookup that indexed by position, or took the nearest row, would return something here instead of
// null.
TEST(MenuCommands, IdsWithoutARow) {
    for (std::uint32_t id : {0u, 18u, 19u, 23u, 29u, 33u, 100u, 0xFFFFFFFFu})
        EXPECT_EQ(menu::command(id), nullptr) << id;
}

// One command can serve several rows and differ only in its argument: zooming in and out are both
// ZoomBy, with 0.1 and -0.1, and the three themes are 0, 1 and 255. Commands that need no argument
// hold 0.
TEST(MenuCommands, Arguments) {
    struct Case {
        std::uint32_t id;
        menu::Command command;
        double argument;
    } cases[] = {
        {12, menu::Command::ZoomBy, 0.1}, {13, menu::Command::ZoomBy, -0.1}, {14, menu::Command::ZoomSet, 1.0},
        {20, menu::Command::Theme, 0},    {21, menu::Command::Theme, 1},     {22, menu::Command::Theme, 255},
        {1, menu::Command::NewDoc, 0},    {3, menu::Command::Close, 0},      {32, menu::Command::ExportOtt, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(menu::command(c.id)->command, c.command) << c.id;
        EXPECT_EQ(menu::command(c.id)->argument, c.argument) << c.id;
    }
}

TEST(Menus, EveryItemIsItsRowAndEveryRowAppearsOnce) {
    std::map<std::uint32_t, int> seen;
    for (const auto& m : menu::menus("Quobrix Duver"))
        for (const auto& item : m.items) {
            // Separators and standard entries have no command row; EntryKindsInOrder covers them.
            if (item.kind != Kind::Item) continue;
            ++seen[item.id];
            const menu::MenuCommand* row = menu::command(item.id);
            ASSERT_NE(row, nullptr) << item.id;
            EXPECT_EQ(item.label, row->label);
            EXPECT_EQ(item.key, row->key);
            EXPECT_EQ(item.shift, row->shift);
        }
    // Every id seen has a row, so a count equal to that of ROWS means that no row is missing from
    // the bar. The loop below then rules out an item that appears twice.
    EXPECT_EQ(seen.size(), std::size(ROWS));
    for (const auto& [id, times] : seen) EXPECT_EQ(times, 1) << id;
}

// Turning each entry into a short text lets one comparison cover kind, id and position, and a
// failure prints both sequences. The standard roles run on from 0 to 12 across the whole bar.
TEST(Menus, EntryKindsInOrder) {
    // S = Standard with its role, - = separator, a number = item id.
    const std::vector<std::vector<std::string>> expected = {
        {"S0", "-", "S1", "S2", "S3", "-", "S4"},
        {"1", "6", "2", "30", "-", "8", "9", "-", "4", "31", "32", "7", "5", "-", "3"},
        {"S5", "S6", "-", "S7", "S8", "S9", "S10"},
        {"10", "11", "-", "12", "13", "14", "-", "15", "16", "17", "-", "20", "21", "22"},
        {"S11", "S12"},
    };
    auto bar = menu::menus("Quobrix Duver");
    ASSERT_EQ(bar.size(), expected.size());
    for (std::size_t m = 0; m < bar.size(); ++m) {
        std::vector<std::string> got;
        for (const auto& item : bar[m].items) {
            switch (item.kind) {
                case Kind::Standard:
                    got.push_back("S" + std::to_string(item.role));
                    break;
                case Kind::Separator:
                    got.push_back("-");
                    break;
                case Kind::Item:
                    got.push_back(std::to_string(item.id));
                    break;
            }
        }
        EXPECT_EQ(got, expected[m]) << bar[m].title;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
