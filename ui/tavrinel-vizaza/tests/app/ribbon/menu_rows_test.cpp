// The static menus' rows: which kinds have them, that each menu's height
// follows its rows, and the labels, icons and payloads rows carry.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "tavrinel-vizaza/app/ribbon/menu_rows.h"
#include "tavrinel-vizaza/app/styling/popup_menus.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::app;
using format::Menu;
using format::MenuKind;

// The two zeros fill the rest of the Menu, since the height checked below depends only on the kind
// and its rows.
Menu of(std::uint8_t k) {
    return Menu{static_cast<MenuKind>(k), 0, 0};
}

TEST(MenuRows, StaticMenusAreAsHighAsTheirRows) {
    // Kinds by number. The loop expects rows for exactly these and none for the other values below
    // MENU_KINDS, so a kind that gains or loses static rows has to be changed here too.
    const std::set<std::uint8_t> statics = {4,  5,  6,  7,  12, 13, 14, 15, 16, 17, 18, 20,
                                            22, 24, 25, 26, 27, 28, 29, 31, 32, 33, 37};
    for (std::uint8_t k = 0; k < format::MENU_KINDS; ++k) {
        const auto rows = menu_rows(static_cast<MenuKind>(k));
        // A kind without static rows must give an empty list, and the height rule below is not
        // applied to it.
        if (!statics.contains(k)) {
            EXPECT_TRUE(rows.empty()) << format::menu_name(static_cast<MenuKind>(k));
            continue;
        }
        ASSERT_FALSE(rows.empty()) << format::menu_name(static_cast<MenuKind>(k));
        const auto size = format::popup_size(of(k), {});
        // Each row adds 28 to a fixed 16, so a menu of three rows must be 28 * 3 + 16 = 100 high.
        // These are whole numbers that a float holds exactly, so a plain equality check is enough.
        EXPECT_EQ(size.height, 28.0f * rows.size() + 16) << format::menu_name(static_cast<MenuKind>(k));
        // Every row runs something other than opening a pop-up, and no two
        // rows of one menu look alike.
        std::set<std::string_view> labels;
        for (const auto& row : rows) {
            EXPECT_FALSE(row.label.empty());
            // insert reports false in second when the label is already in the set. The set is new
            // for each kind, so two menus may share a label, as the paste and find menus do with
            // "Формулы".
            EXPECT_TRUE(labels.insert(row.label).second) << row.label;
            EXPECT_FALSE(std::holds_alternative<cmd::RibbonMenu>(row.command)) << row.label;
        }
    }
}

TEST(MenuRows, RowsCarryTheirPayloads) {
    // The row is a zero-based index into the menu, so a case pins the order as well as the
    // content: moving a row fails here even if its text stays the same. An empty icon means that
    // the row carries none.
    struct Case {
        MenuKind kind;
        std::size_t row;
        std::string_view label, icon;
        Cmd command;
    } cases[] = {
        {MenuKind::InsertMenu, 0, "Вставить ячейки…", "plus", cmd::CellsDialog{true}},
        {MenuKind::DeleteMenu, 0, "Удалить ячейки…", "minus", cmd::CellsDialog{false}},
        {MenuKind::DeleteMenu, 3, "Удалить лист", "trash", cmd::DeleteSheet{}},
        {MenuKind::CellsFormatMenu, 2, "Автоподбор высоты строки", "", cmd::AutoFit{true}},
        {MenuKind::CellsFormatMenu, 6, "Скрыть столбцы", "", cmd::Hide{false}},
        {MenuKind::CellsFormatMenu, 12, "Показать скрытые листы", "", cmd::ShowVizaza{}},
        {MenuKind::FindSelect, 4, "Формулы", "", cmd::SelectSpecial{2}},
        {MenuKind::FindSelect, 7, "Проверка данных", "check", cmd::SelectSpecial{6}},
        {MenuKind::FillMenu, 6, "Списки…", "", cmd::CustomLists{}},
        {MenuKind::Orientation, 1, "Альбомная", "orientation", cmd::Orientation{1}},
        {MenuKind::PaperSize, 2, "A3 (297 × 420 мм)", "page-new", cmd::PaperSize{2}},
        {MenuKind::NumberFormat, 0, "Общий", "", cmd::NumberFormat{""}},
        {MenuKind::NumberFormat, 3, "Финансовый", "",
         cmd::NumberFormat{"_-* #,##0.00 ₽_-;-* #,##0.00 ₽_-;_-* \"-\"?? ₽_-;_-@_-"}},
        {MenuKind::NumberFormat, 8, "Дробный", "", cmd::NumberFormat{"# ?/?"}},
        {MenuKind::NumberFormat, 11, "Другие числовые форматы…", "", cmd::FormatCells{}},
        {MenuKind::PasteMenu, 1, "Формулы", "", cmd::PasteAs{2, false}},
        {MenuKind::PasteMenu, 4, "Транспонировать", "", cmd::PasteAs{0, true}},
        {MenuKind::PasteOptions, 5, "Вставить связь", "link", cmd::Repaste{4, false}},
        {MenuKind::FillOptions, 0, "Копировать ячейки", "copy", cmd::Refill{2, 0}},
        {MenuKind::FillOptionsDates, 5, "Заполнить по рабочим дням", "", cmd::Refill{5, 1}},
        {MenuKind::FillOptionsDates, 7, "Заполнить по годам", "", cmd::Refill{5, 3}},
        {MenuKind::AutoSumMenu, 2, "Число", "", cmd::AutoSum{"СЧЁТ"}},
        {MenuKind::MergeMenu, 3, "Отменить объединение ячеек", "", cmd::Merge{3}},
        {MenuKind::FitWidth, 2, "2 страницы", "", cmd::FitPages{true, 2}},
        {MenuKind::FitHeight, 0, "Автоматически", "", cmd::FitPages{false, 0}},
        {MenuKind::PrintScale, 5, "200 %", "", cmd::PrintScale{200}},
        {MenuKind::OutlineMenu, 1, "Разгруппировать (Alt+Shift+←)", "minus", cmd::Group{false}},
        {MenuKind::OutlineMenu, 6, "Итоги справа от данных (вкл./выкл.)", "", cmd::SummaryPosition{false}},
    };
    for (const Case& c : cases) {
        const auto rows = menu_rows(c.kind);
        // This has to be an ASSERT: the lines below index rows with c.row, and a menu that became
        // shorter would be read past its end.
        ASSERT_LT(c.row, rows.size()) << c.label;
        EXPECT_EQ(rows[c.row].label, c.label);
        EXPECT_EQ(rows[c.row].icon, c.icon) << c.label;
        // The command is compared with its arguments filled in, because neighbouring rows often
        // differ only there. The message prints the name of the command found.
        EXPECT_TRUE(Cmd::eq(rows[c.row].command, c.command)) << c.label << " runs " << rows[c.row].command.name();
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
