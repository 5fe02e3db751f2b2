// Which pop-up an opener names, when two are the same pop-up, and the
// opener's open-or-close rule.
#include <gtest/gtest.h>

#include "tavrinel-vizaza/app/ribbon/table.h"
#include "tavrinel-vizaza/app/styling/popup.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::app;
using format::Menu;
using format::MenuKind;

// Takes the kind as a plain number so a test can loop over the kinds by index; sub and column
// default to zero, so two menus built from a number alone can differ only in kind.
Menu kind(std::uint8_t k, std::uint8_t sub = 0, std::uint32_t column = 0) {
    return Menu{static_cast<MenuKind>(k), sub, column};
}

// Sub and column are zero throughout, so the kind alone has to decide: a pair is equal on the
// diagonal and different everywhere else.
TEST(PopupIdentity, EveryPairOfKindsDiffers) {
    for (std::uint8_t a = 0; a < format::MENU_KINDS; ++a)
        for (std::uint8_t b = 0; b < format::MENU_KINDS; ++b)
            EXPECT_EQ(kind(a) == kind(b), a == b) << int(a) << " " << int(b);
}

TEST(PopupIdentity, ArgumentsCountOnlyWhereTheyNameAnotherPopup) {
    // Sub tells pop-ups apart for FunctionLibrary and CondSubmenu, column only for AutoFilter, and
    // Borders looks at neither. AutoFilter with sub 5, column 2 therefore equals AutoFilter with
    // sub 0, column 2, while columns 2 and 3 are two pop-ups.
    struct Case {
        const char* what;
        Menu a, b;
        bool equal;
    } cases[] = {
        {"two filter columns", {MenuKind::AutoFilter, 0, 2}, {MenuKind::AutoFilter, 0, 3}, false},
        {"one filter column", {MenuKind::AutoFilter, 5, 2}, {MenuKind::AutoFilter, 0, 2}, true},
        {"two function categories", {MenuKind::FunctionLibrary, 1}, {MenuKind::FunctionLibrary, 2}, false},
        {"one function category", {MenuKind::FunctionLibrary, 4, 1}, {MenuKind::FunctionLibrary, 4, 9}, true},
        {"two conditional submenus", {MenuKind::CondSubmenu, 0}, {MenuKind::CondSubmenu, 2}, false},
        {"borders ignore both", {MenuKind::Borders, 1, 7}, {MenuKind::Borders, 2, 8}, true},
        {"a column on another kind", {MenuKind::FontSize, 0, 1}, {MenuKind::FontName, 0, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        // Asked in both orders, since the operator has to be symmetric whichever side it reads the
        // kind from.
        EXPECT_EQ(c.b == c.a, c.equal) << c.what;
    }
}

TEST(PopupIdentity, OpenerOpensSwitchesAndCloses) {
    struct Case {
        const char* what;
        std::optional<Menu> open;
        Menu opener;
        std::optional<Menu> after;
    } cases[] = {
        {"nothing open", std::nullopt, {MenuKind::Borders}, Menu{MenuKind::Borders}},
        {"the same button twice", Menu{MenuKind::Borders}, {MenuKind::Borders}, std::nullopt},
        {"another column's filter button",
         Menu{MenuKind::AutoFilter, 0, 1},
         {MenuKind::AutoFilter, 0, 4},
         Menu{MenuKind::AutoFilter, 0, 4}},
        {"another category",
         Menu{MenuKind::FunctionLibrary, 1},
         {MenuKind::FunctionLibrary, 3},
         Menu{MenuKind::FunctionLibrary, 3}},
        {"the same category twice", Menu{MenuKind::FunctionLibrary, 3}, {MenuKind::FunctionLibrary, 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A copy, because open_or_close changes the optional in place: it fills it, replaces it or
        // empties it.
        std::optional<Menu> popup = c.open;
        format::open_or_close(popup, c.opener);
        // Must stop the test on a mismatch: the block below dereferences c.after on the strength
        // of popup having a value.
        ASSERT_EQ(popup.has_value(), c.after.has_value()) << c.what;
        if (popup) {
            EXPECT_EQ(popup->kind, c.after->kind) << c.what;
            EXPECT_TRUE(*popup == *c.after) << c.what;
        }
    }
}

TEST(PopupIdentity, NamesReadBack) {
    // The argument follows the name after a space. FunctionLibrary needs one and takes 7 but not
    // 8, Borders refuses one, and trailing characters as in "1x" spoil the whole name.
    struct Case {
        const char* name;
        std::optional<Menu> menu;
    } cases[] = {
        {"TextColor", Menu{MenuKind::TextColor}},
        {"OutlineMenu", Menu{MenuKind::OutlineMenu}},
        {"FunctionLibrary 7", Menu{MenuKind::FunctionLibrary, 7}},
        {"FunctionLibrary 8", std::nullopt},
        {"FunctionLibrary", std::nullopt},
        {"CondSubmenu 2", Menu{MenuKind::CondSubmenu, 2}},
        {"Borders 1", std::nullopt},
        {"FunctionLibrary 1x", std::nullopt},
        {"", std::nullopt},
        {"Nothing", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto m = format::menu_named(c.name);
        ASSERT_EQ(m.has_value(), c.menu.has_value()) << c.name;
        // Compares the fields directly, as operator== would pass over a sub that the kind ignores.
        if (m) EXPECT_TRUE(m->kind == c.menu->kind && m->sub == c.menu->sub) << c.name;
    }
    for (std::uint8_t k = 0; k < format::MENU_KINDS; ++k) {
        const auto name = format::menu_name(static_cast<MenuKind>(k));
        // For these two indexes the name is still asked for, but the bare name is not expected to
        // read back.
        if (k == 23 || k == 36) continue;
        ASSERT_TRUE(format::menu_named(name)) << name;
        EXPECT_EQ(static_cast<int>(format::menu_named(name)->kind), k) << name;
    }
}

// Every pop-up the ribbon's table names is a pop-up identity, and the two
// "Таблица" openers open the one table-styles gallery.
TEST(PopupIdentity, TheRibbonNamesOnlyKnownPopups) {
    // Optionals, so that a label absent from the table fails the assertion after the loop; two
    // empty ones would otherwise compare equal.
    std::optional<Menu> table, format_as_table;
    for (const ribbon::Place& p : ribbon::places()) {
        if (p.menu.empty()) continue;
        EXPECT_TRUE(format::menu_named(p.menu)) << p.label << " " << p.menu;
        const auto* opener = std::get_if<cmd::RibbonMenu>(&p.command);
        // Only a RibbonMenu command carries a Menu to hold against the name; for other commands
        // the check ends with the name being known.
        if (!opener) continue;
        EXPECT_TRUE(opener->menu == *format::menu_named(p.menu)) << p.label;
        if (p.label == "Таблица") table = opener->menu;
        if (p.label == "Форматировать как таблицу") format_as_table = opener->menu;
    }
    ASSERT_TRUE(table && format_as_table);
    EXPECT_TRUE(*table == *format_as_table);
}

}  // namespace TAVRINEL_FILE_LOCAL
