// The menus handed to the window layer and the command behind each entry.
#include <gtest/gtest.h>

#include "tavrinel-vizaza/main/menu.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza;
using tavrinel_vizaza::menu::MenuItem;

// These numbers lie in the gaps beside those in use: the tests below show 7, 12, 20, 22 and 30
// taken. An entry given one of these numbers fails here until it leaves the list.
TEST(MenuCommand, EmptyAndOutsideNumbersGiveNothing) {
    for (std::uint32_t n : {0u, 8u, 9u, 10u, 11u, 17u, 18u, 19u, 23u, 29u, 31u, 1000u})
        EXPECT_FALSE(menu::command(n)) << n;
}

TEST(MenuCommand, ZoomStepsAndTheRest) {
    const auto in = menu::command(12), out = menu::command(13);
    // The reads below dereference both results, so an empty one has to end the test here.
    ASSERT_TRUE(in && out);
    ASSERT_TRUE(std::holds_alternative<app::cmd::ZoomBy>(*in));
    EXPECT_FLOAT_EQ(std::get<app::cmd::ZoomBy>(*in).step, 0.1f);
    // std::get throws when the variant holds another command, so this line checks the kind of 13
    // as well as its step.
    EXPECT_FLOAT_EQ(std::get<app::cmd::ZoomBy>(*out).step, -0.1f);
    EXPECT_FLOAT_EQ(std::get<app::cmd::Zoom>(*menu::command(14)).value, 1.0f);
    EXPECT_EQ(std::get<app::cmd::SetTheme>(*menu::command(20)).value, 0);
    EXPECT_EQ(std::get<app::cmd::SetTheme>(*menu::command(21)).value, 1);
    // 255 is also what open_initial leaves in the App's theme when the command line names none.
    EXPECT_EQ(std::get<app::cmd::SetTheme>(*menu::command(22)).value, 255);
    EXPECT_TRUE(std::holds_alternative<app::cmd::InsertSheet>(*menu::command(4)));
    EXPECT_TRUE(std::holds_alternative<app::cmd::Redo>(*menu::command(7)));
    EXPECT_TRUE(std::holds_alternative<app::cmd::VersionHistory>(*menu::command(30)));
}

TEST(Menus, TheFirstTitleIsTheGivenText) {
    const auto menus = menu::menus("Quobrix Vizaza");
    ASSERT_EQ(menus.size(), 5u);
    EXPECT_EQ(menus[0].title, "Quobrix Vizaza");
    // A second text shows that the title comes from the argument; the other titles checked are
    // fixed.
    EXPECT_EQ(menu::menus("Другое")[0].title, "Другое");
    EXPECT_EQ(menus[1].title, "Файл");
    EXPECT_EQ(menus[4].title, "Окно");
    const auto& file = menus[1].items;
    ASSERT_EQ(file.size(), 8u);
    EXPECT_EQ(file[0], (MenuItem{1, "Создать книгу", MenuItem::Kind::Item, 0, U'n', false}));
    // An entry's number is not its position: 30 stands at index 2, and 5 at index 5.
    EXPECT_EQ(file[2], (MenuItem{30, "История версий…", MenuItem::Kind::Item, 0, MenuItem::NO_KEY, false}));
    EXPECT_EQ(file[5], (MenuItem{5, "Сохранить как…", MenuItem::Kind::Item, 0, U's', true}));
    EXPECT_EQ(menus[2].items[1], (MenuItem{7, "Повторить", MenuItem::Kind::Item, 0, U'z', true}));
    // A standard entry takes its own number, here 7, which the Redo item above also uses. That is
    // why the loop below looks up commands for Kind::Item alone.
    EXPECT_EQ(menus[2].items[3], MenuItem::standard(7));
    EXPECT_EQ(menus[3].items.back().label, "Тема как в системе");
    // Every entry's command is the one its number names.
    for (const auto& m : menus)
        for (const auto& item : m.items)
            if (item.kind == MenuItem::Kind::Item) EXPECT_TRUE(menu::command(item.id)) << item.label;
}

}  // namespace TAVRINEL_FILE_LOCAL
