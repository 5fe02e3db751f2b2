/*
 * Builds the rows of the static ribbon menus once and hands them out as views. menu_rows checks
 * the kind and points into the table held by all_rows, which rows_of fills kind by kind on the
 * first call; fill_options and fit_pages serve pairs of menus that differ only by a flag. Labels
 * and icons are views of string literals and the table is a static, so a span stays valid while
 * the program runs.
 */
#include "tavrinel-vizaza/app/ribbon/menu_rows.h"

#include <array>
#include <vector>

namespace tavrinel_vizaza::app {

namespace {

using format::MENU_KINDS;
using format::MenuKind;

// PasteWhat of the paste menus.
constexpr std::uint8_t ALL = 0, VALUES = 1, FORMULAS = 2, FORMATS = 3, LINK = 4;
// Fill modes of the fill options.
constexpr std::uint8_t SERIES = 1, COPY = 2, FORMATS_ONLY = 3, VALUES_ONLY = 4, DATES = 5;

// Both fill menus start with the same four rows; the date rows are appended, so the common ones
// keep their positions.
std::vector<MenuRow> fill_options(bool dates) {
    std::vector<MenuRow> rows = {
        {"Копировать ячейки", "copy", cmd::Refill{COPY, 0}},
        {"Заполнить", "", cmd::Refill{SERIES, 0}},
        {"Заполнить только форматы", "format-painter", cmd::Refill{FORMATS_ONLY, 0}},
        {"Заполнить только значения", "", cmd::Refill{VALUES_ONLY, 0}},
    };
    if (dates) {
        // The second number sets the date step, from 0 for days to 3 for years. The mode stays
        // DATES for all four, so the number alone tells these rows apart.
        rows.push_back({"Заполнить по дням", "", cmd::Refill{DATES, 0}});
        rows.push_back({"Заполнить по рабочим дням", "", cmd::Refill{DATES, 1}});
        rows.push_back({"Заполнить по месяцам", "", cmd::Refill{DATES, 2}});
        rows.push_back({"Заполнить по годам", "", cmd::Refill{DATES, 3}});
    }
    return rows;
}

// The flag says which side the command fits, true for width and false for height. The number is
// the page count, with 0 standing for automatic.
std::vector<MenuRow> fit_pages(bool wide) {
    return {
        {"Автоматически", "", cmd::FitPages{wide, 0}},
        {"1 страница", "", cmd::FitPages{wide, 1}},
        {"2 страницы", "", cmd::FitPages{wide, 2}},
        {"3 страницы", "", cmd::FitPages{wide, 3}},
    };
}

// Makes a fresh vector on each call; all_rows keeps the results so that this runs once for each
// kind. A kind without a case here gets an empty menu and no error, so a new static menu needs its
// own case to show rows.
std::vector<MenuRow> rows_of(MenuKind kind) {
    switch (kind) {
        case MenuKind::InsertMenu:
            // CellsDialog serves this menu with true and the delete menu with false; swapping the
            // flags would open the dialog for the opposite action.
            return {{"Вставить ячейки…", "plus", cmd::CellsDialog{true}},
                    {"Вставить строки на лист", "plus", cmd::InsertRows{}},
                    {"Вставить столбцы на лист", "plus", cmd::InsertColumns{}},
                    {"Вставить лист", "page-new", cmd::InsertSheet{}}};
        case MenuKind::DeleteMenu:
            return {{"Удалить ячейки…", "minus", cmd::CellsDialog{false}},
                    {"Удалить строки с листа", "minus", cmd::DeleteRows{}},
                    {"Удалить столбцы с листа", "minus", cmd::DeleteColumns{}},
                    {"Удалить лист", "trash", cmd::DeleteSheet{}}};
        case MenuKind::ClearMenu:
            return {{"Очистить всё", "trash", cmd::ClearAll{}},
                    {"Очистить форматы", "", cmd::ClearFormats{}},
                    {"Очистить содержимое", "", cmd::ClearContents{}},
                    {"Очистить примечания", "", cmd::ClearNotes{}},
                    {"Очистить гиперссылки", "", cmd::ClearLinks{}}};
        case MenuKind::CellsFormatMenu:
            // In the size, auto-fit, hide and unhide commands of this menu, true means rows and
            // false means columns.
            return {{"Формат ячеек…", "", cmd::FormatCells{}},
                    {"Высота строки…", "", cmd::OpenSizeDialog{true}},
                    {"Автоподбор высоты строки", "", cmd::AutoFit{true}},
                    {"Ширина столбца…", "", cmd::OpenSizeDialog{false}},
                    {"Автоподбор ширины столбца", "", cmd::AutoFit{false}},
                    {"Скрыть строки", "", cmd::Hide{true}},
                    {"Скрыть столбцы", "", cmd::Hide{false}},
                    {"Показать строки", "", cmd::Unhide{true}},
                    {"Показать столбцы", "", cmd::Unhide{false}},
                    {"Переименовать лист", "", cmd::RenameSheet{}},
                    {"Создать копию листа", "", cmd::CopySheet{}},
                    {"Скрыть лист", "", cmd::HideSheet{}},
                    {"Показать скрытые листы", "", cmd::ShowVizaza{}}};
        case MenuKind::FindSelect:
            // The SelectSpecial numbers belong to the command and do not follow the order of the
            // rows: here they run 2, 0, 1, 6. Move a row together with its number rather than
            // renumbering.
            return {{"Найти…", "search", cmd::OpenFind{}},
                    {"Заменить…", "replace", cmd::Replace{}},
                    {"Перейти…", "", cmd::GoTo{}},
                    {"Выделить группу ячеек…", "select", cmd::GoToSpecial{}},
                    {"Формулы", "", cmd::SelectSpecial{2}},
                    {"Примечания", "comment", cmd::SelectSpecial{0}},
                    {"Константы", "", cmd::SelectSpecial{1}},
                    {"Проверка данных", "check", cmd::SelectSpecial{6}}};
        case MenuKind::FillMenu:
            return {{"Вниз", "", cmd::FillDown{}},      {"Вправо", "", cmd::FillRight{}},
                    {"Вверх", "", cmd::FillUp{}},       {"Влево", "", cmd::FillLeft{}},
                    {"Прогрессия…", "", cmd::Series{}}, {"Мгновенное заполнение", "", cmd::FlashFill{}},
                    {"Списки…", "", cmd::CustomLists{}}};
        case MenuKind::Margins:
            // The number is a choice made by position, not a measure; the same holds for the
            // orientation and paper size menus below, so the label and the number must stay
            // paired.
            return {{"Обычные", "margins", cmd::Margins{0}},
                    {"Широкие", "margins", cmd::Margins{1}},
                    {"Узкие", "margins", cmd::Margins{2}}};
        case MenuKind::Orientation:
            return {{"Книжная", "orientation", cmd::Orientation{0}}, {"Альбомная", "orientation", cmd::Orientation{1}}};
        case MenuKind::PaperSize:
            return {{"A4 (210 × 297 мм)", "page-new", cmd::PaperSize{0}},
                    {"Letter (216 × 279 мм)", "page-new", cmd::PaperSize{1}},
                    {"A3 (297 × 420 мм)", "page-new", cmd::PaperSize{2}}};
        case MenuKind::PrintArea:
            return {{"Задать область печати", "", cmd::SetPrintArea{}},
                    {"Убрать область печати", "", cmd::ClearPrintArea{}}};
        case MenuKind::PageBreaks:
            return {{"Вставить разрыв страницы", "", cmd::InsertPageBreak{}},
                    {"Удалить разрыв страницы", "", cmd::RemovePageBreak{}},
                    {"Сбросить разрывы страниц", "", cmd::ResetPageBreaks{}}};
        case MenuKind::WhatIf:
            return {{"Подбор параметра…", "assist", cmd::GoalSeek{}}, {"Таблица данных…", "table", cmd::DataTable{}}};
        case MenuKind::NumberFormat:
            // The codes use the comma for thousands and the point for decimals whatever the
            // language of the labels. The financial code has four sections split by semicolons,
            // for positive, negative, zero and text values. The last row opens the cell format
            // dialog instead of applying a code.
            return {
                {"Общий", "", cmd::NumberFormat{""}},
                {"Числовой", "", cmd::NumberFormat{"#,##0.00"}},
                {"Денежный", "", cmd::NumberFormat{"#,##0.00 ₽"}},
                {"Финансовый", "", cmd::NumberFormat{"_-* #,##0.00 ₽_-;-* #,##0.00 ₽_-;_-* \"-\"?? ₽_-;_-@_-"}},
                {"Краткая дата", "", cmd::NumberFormat{"dd.mm.yyyy"}},
                {"Длинный формат даты", "", cmd::NumberFormat{"d mmmm yyyy"}},
                {"Время", "", cmd::NumberFormat{"h:mm:ss"}},
                {"Процентный", "", cmd::NumberFormat{"0%"}},
                {"Дробный", "", cmd::NumberFormat{"# ?/?"}},
                {"Экспоненциальный", "", cmd::NumberFormat{"0.00E+00"}},
                {"Текстовый", "", cmd::NumberFormat{"@"}},
                {"Другие числовые форматы…", "", cmd::FormatCells{}}};
        case MenuKind::PasteMenu:
            // The flag of PasteAs asks for transposing. The transposing row pairs it with ALL, so
            // contents and formats are both taken; the other PasteAs rows narrow what is pasted
            // and leave the flag false.
            return {{"Вставить", "paste", cmd::Paste{}},
                    {"Формулы", "", cmd::PasteAs{FORMULAS, false}},
                    {"Значения", "", cmd::PasteAs{VALUES, false}},
                    {"Форматирование", "format-painter", cmd::PasteAs{FORMATS, false}},
                    {"Транспонировать", "", cmd::PasteAs{ALL, true}},
                    {"Вставить связь", "link", cmd::PasteAs{LINK, false}},
                    {"Специальная вставка…", "", cmd::PasteSpecial{}},
                    {"Буфер обмена", "paste", cmd::ClipboardPanel{}}};
        case MenuKind::PasteOptions:
            // Uses the same PasteWhat values and transpose flag as the paste menu, but through
            // Repaste, so a change to those constants touches both menus.
            return {{"Вставить (всё)", "paste", cmd::Repaste{ALL, false}},
                    {"Формулы", "", cmd::Repaste{FORMULAS, false}},
                    {"Значения", "", cmd::Repaste{VALUES, false}},
                    {"Форматирование", "format-painter", cmd::Repaste{FORMATS, false}},
                    {"Транспонировать", "", cmd::Repaste{ALL, true}},
                    {"Вставить связь", "link", cmd::Repaste{LINK, false}}};
        case MenuKind::FillOptions:
            return fill_options(false);
        case MenuKind::FillOptionsDates:
            return fill_options(true);
        case MenuKind::AutoSumMenu:
            // The command carries the function's Russian name as text, so each name must match the
            // spelling the AutoSum command expects. The last row only opens the function dialog.
            return {{"Сумма", "", cmd::AutoSum{"СУММ"}},  {"Среднее", "", cmd::AutoSum{"СРЗНАЧ"}},
                    {"Число", "", cmd::AutoSum{"СЧЁТ"}},  {"Максимум", "", cmd::AutoSum{"МАКС"}},
                    {"Минимум", "", cmd::AutoSum{"МИН"}}, {"Другие функции…", "", cmd::InsertFunction{}}};
        case MenuKind::MergeMenu:
            // Centring has a command of its own; the rest share Merge, where 3 undoes a merge
            // instead of making one.
            return {{"Объединить и поместить в центре", "", cmd::MergeCenter{}},
                    {"Объединить по строкам", "", cmd::Merge{1}},
                    {"Объединить ячейки", "", cmd::Merge{2}},
                    {"Отменить объединение ячеек", "", cmd::Merge{3}}};
        case MenuKind::FitWidth:
            return fit_pages(true);
        case MenuKind::FitHeight:
            return fit_pages(false);
        case MenuKind::PrintScale:
            // Here the number is the percentage itself, so a new scale needs only a row with its
            // label and value.
            return {{"50 %", "", cmd::PrintScale{50}},   {"75 %", "", cmd::PrintScale{75}},
                    {"100 %", "", cmd::PrintScale{100}}, {"125 %", "", cmd::PrintScale{125}},
                    {"150 %", "", cmd::PrintScale{150}}, {"200 %", "", cmd::PrintScale{200}}};
        case MenuKind::OutlineMenu:
            // For grouping and details the flag is the direction. For SummaryPosition it picks
            // which setting is meant, below or to the right, and not its new state: both rows
            // switch on and off.
            return {{"Группировать (Alt+Shift+→)", "plus", cmd::Group{true}},
                    {"Разгруппировать (Alt+Shift+←)", "minus", cmd::Group{false}},
                    {"Показать детали", "plus", cmd::ShowDetail{true}},
                    {"Скрыть детали", "minus", cmd::ShowDetail{false}},
                    {"Промежуточный итог…", "list-numbers", cmd::Subtotals{}},
                    {"Итоги под данными (вкл./выкл.)", "", cmd::SummaryPosition{true}},
                    {"Итоги справа от данных (вкл./выкл.)", "", cmd::SummaryPosition{false}}};
        default:
            return {};
    }
}

// A function-local static is built on first use, and C++ makes other threads wait until it is
// done. Returning a reference keeps the vectors in place for the spans that menu_rows gives out.
const std::array<std::vector<MenuRow>, MENU_KINDS>& all_rows() {
    static const auto rows = [] {
        std::array<std::vector<MenuRow>, MENU_KINDS> out;
        // Each kind's number is its index, so the enumerators must run from 0 without going past
        // MENU_KINDS. The counter has eight bits, so the loop ends only while MENU_KINDS is at
        // most 255.
        for (std::uint8_t k = 0; k < MENU_KINDS; ++k) out[k] = rows_of(static_cast<MenuKind>(k));
        return out;
    }();
    return rows;
}

}  // namespace

std::span<const MenuRow> menu_rows(MenuKind kind) {
    const auto k = static_cast<std::size_t>(kind);
    // A number beyond the table gives an empty span instead of reading past the array; a valid
    // kind that has no rows looks the same to the caller.
    if (k >= MENU_KINDS) return {};
    return all_rows()[k];
}

}  // namespace tavrinel_vizaza::app
