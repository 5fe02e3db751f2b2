#include "tavrinel-vizaza/app/styling/popup_menus.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavrinel_vizaza::app::format {

namespace {

using R = MenuItem;

// PasteWhat of the paste menus.
constexpr std::uint8_t ALL = 0, VALUES = 1, FORMULAS = 2, FORMATS = 3, LINK = 4;
// Fill modes of the fill options.
constexpr std::uint8_t SERIES = 1, COPY = 2, FORMATS_ONLY = 3, VALUES_ONLY = 4, DATES = 5;

std::vector<MenuItem> fill_options(bool dates) {
    std::vector<MenuItem> rows = {
        {"Копировать ячейки", "copy", cmd::Refill{COPY, 0}},
        {"Заполнить", "", cmd::Refill{SERIES, 0}},
        {"Заполнить только форматы", "format-painter", cmd::Refill{FORMATS_ONLY, 0}},
        {"Заполнить только значения", "", cmd::Refill{VALUES_ONLY, 0}},
    };
    if (dates) {
        rows.push_back({"Заполнить по дням", "", cmd::Refill{DATES, 0}});
        rows.push_back({"Заполнить по рабочим дням", "", cmd::Refill{DATES, 1}});
        rows.push_back({"Заполнить по месяцам", "", cmd::Refill{DATES, 2}});
        rows.push_back({"Заполнить по годам", "", cmd::Refill{DATES, 3}});
    }
    return rows;
}

std::vector<MenuItem> fit_pages(bool wide) {
    return {
        {"Автоматически", "", cmd::FitPages{wide, 0}},
        {"1 страница", "", cmd::FitPages{wide, 1}},
        {"2 страницы", "", cmd::FitPages{wide, 2}},
        {"3 страницы", "", cmd::FitPages{wide, 3}},
    };
}

std::vector<MenuItem> rows_of(MenuKind kind) {
    switch (kind) {
        case MenuKind::InsertMenu:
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
            return {{"Вставить", "paste", cmd::Paste{}},
                    {"Формулы", "", cmd::PasteAs{FORMULAS, false}},
                    {"Значения", "", cmd::PasteAs{VALUES, false}},
                    {"Форматирование", "format-painter", cmd::PasteAs{FORMATS, false}},
                    {"Транспонировать", "", cmd::PasteAs{ALL, true}},
                    {"Вставить связь", "link", cmd::PasteAs{LINK, false}},
                    {"Специальная вставка…", "", cmd::PasteSpecial{}},
                    {"Буфер обмена", "paste", cmd::ClipboardPanel{}}};
        case MenuKind::PasteOptions:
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
            return {{"Сумма", "", cmd::AutoSum{"СУММ"}},  {"Среднее", "", cmd::AutoSum{"СРЗНАЧ"}},
                    {"Число", "", cmd::AutoSum{"СЧЁТ"}},  {"Максимум", "", cmd::AutoSum{"МАКС"}},
                    {"Минимум", "", cmd::AutoSum{"МИН"}}, {"Другие функции…", "", cmd::InsertFunction{}}};
        case MenuKind::MergeMenu:
            return {{"Объединить и поместить в центре", "", cmd::MergeCenter{}},
                    {"Объединить по строкам", "", cmd::Merge{1}},
                    {"Объединить ячейки", "", cmd::Merge{2}},
                    {"Отменить объединение ячеек", "", cmd::Merge{3}}};
        case MenuKind::FitWidth:
            return fit_pages(true);
        case MenuKind::FitHeight:
            return fit_pages(false);
        case MenuKind::PrintScale:
            return {{"50 %", "", cmd::PrintScale{50}},   {"75 %", "", cmd::PrintScale{75}},
                    {"100 %", "", cmd::PrintScale{100}}, {"125 %", "", cmd::PrintScale{125}},
                    {"150 %", "", cmd::PrintScale{150}}, {"200 %", "", cmd::PrintScale{200}}};
        case MenuKind::OutlineMenu:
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

const std::array<std::vector<MenuItem>, MENU_KINDS>& all_rows() {
    static const auto rows = [] {
        std::array<std::vector<MenuItem>, MENU_KINDS> out;
        for (std::uint8_t k = 0; k < MENU_KINDS; ++k) out[k] = rows_of(static_cast<MenuKind>(k));
        return out;
    }();
    return rows;
}

// Static menus are as high as their rows.
float menu_height(std::size_t rows) {
    return MENU_ROW * static_cast<float>(rows) + 16;
}

// Each pop-up's width and, where fixed, its height.
constexpr std::array<PopupSize, MENU_KINDS> SIZES = {{
    {232, 264}, {232, 264}, {250, 361}, {72, 400},  {260, 128}, {260, 128}, {230, 156}, {250, 380},
    {260, 0},   {340, 464}, {320, 254}, {556, 132}, {260, 240}, {200, 212}, {200, 100}, {200, 72},
    {240, 100}, {240, 72},  {260, 100}, {304, 160}, {230, 72},  {506, 130}, {260, 352}, {320, 492},
    {240, 240}, {220, 184}, {240, 128}, {240, 240}, {220, 184}, {300, 128}, {200, 184}, {200, 128},
    {200, 128}, {160, 184}, {216, 164}, {164, 112}, {320, 0},   {300, 212},
}};

// Shown rows of the recent functions' list.
constexpr std::size_t RECENT_FUNCTION_ROWS = 16;

constexpr std::array<std::uint32_t, THEME_COLUMNS> THEME_BASES = {
    0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31, 0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47,
};
constexpr std::array<double, THEME_ROWS> WHITE_TINTS = {0, -0.05, -0.15, -0.25, -0.35, -0.5};
constexpr std::array<double, THEME_ROWS> BLACK_TINTS = {0, 0.5, 0.35, 0.25, 0.15, 0.05};
constexpr std::array<double, THEME_ROWS> OTHER_TINTS = {0, 0.8, 0.6, 0.4, -0.25, -0.5};

}  // namespace

std::span<const MenuItem> menu_rows(MenuKind kind) {
    const auto k = static_cast<std::size_t>(kind);
    if (k >= MENU_KINDS) return {};
    return all_rows()[k];
}

PopupSize popup_size(const Menu& menu, const SizeInputs& in) {
    const auto k = static_cast<std::size_t>(menu.kind);
    if (k >= MENU_KINDS) return {};
    PopupSize size = SIZES[k];
    switch (menu.kind) {
        case MenuKind::TextColor:
        case MenuKind::FillColor:
            if (in.recent_colors > 0) size.height = 310;
            break;
        case MenuKind::AutoFilter:
            size.height = in.filter_height;
            break;
        case MenuKind::FunctionLibrary:
            if (menu.sub == 0) {
                const std::size_t n = std::min(in.recent_functions, RECENT_FUNCTION_ROWS);
                size.height = n == 0 ? 102 : 26 * static_cast<float>(n) + 76;
            }
            break;
        case MenuKind::CondSubmenu:
            size.height = menu_height(in.cond_rows);
            break;
        default:
            break;
    }
    return size;
}

PopupRect place_popup(const PopupRect& anchor, const PopupRect& area, PopupSize size) {
    const float x = std::max(std::min(anchor.x, area.x + area.width - size.width - 8), area.x + 8);
    const float y = std::min(anchor.y + anchor.height + 2, area.y + area.height - size.height - 8);
    return {x, y, size.width, size.height};
}

bool press_closes(float px, float py, const PopupRect& popup, const PopupRect& anchor) {
    return !popup.contains(px, py) && !anchor.contains(px, py);
}

PopupRect menu_row_rect(const PopupRect& popup, std::size_t row) {
    return {popup.x + 4, popup.y + 8 + MENU_ROW * static_cast<float>(row), popup.width - 8, MENU_ROW};
}

std::uint32_t tint(std::uint32_t rgb, double t) {
    std::uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const double c = static_cast<double>((rgb >> shift) & 0xFF);
        const double v = t >= 0 ? c + (255 - c) * t : c * (1 + t);
        // std::round goes half away from zero: 127.5 is 128.
        const auto byte = static_cast<std::uint32_t>(std::clamp(std::round(v), 0.0, 255.0));
        out |= byte << shift;
    }
    return out;
}

const std::array<std::uint32_t, THEME_COLUMNS * THEME_ROWS>& theme_colors() {
    static const auto grid = [] {
        std::array<std::uint32_t, THEME_COLUMNS * THEME_ROWS> out{};
        for (std::size_t i = 0; i < THEME_COLUMNS; ++i) {
            const auto& tints = i == 0 ? WHITE_TINTS : i == 1 ? BLACK_TINTS : OTHER_TINTS;
            for (std::size_t r = 0; r < THEME_ROWS; ++r) out[r * THEME_COLUMNS + i] = tint(THEME_BASES[i], tints[r]);
        }
        return out;
    }();
    return grid;
}

const std::array<NamedColor, STANDARD_COLORS>& standard_colors() {
    static constexpr std::array<NamedColor, STANDARD_COLORS> COLORS = {{
        {"Тёмно-красный", 0xC00000},
        {"Красный", 0xFF0000},
        {"Оранжевый", 0xFFC000},
        {"Жёлтый", 0xFFFF00},
        {"Светло-зелёный", 0x92D050},
        {"Зелёный", 0x00B050},
        {"Голубой", 0x00B0F0},
        {"Синий", 0x0070C0},
        {"Тёмно-синий", 0x002060},
        {"Фиолетовый", 0x7030A0},
    }};
    return COLORS;
}

PopupRect swatch_rect(const PopupRect& popup, std::size_t index) {
    const auto column = [&](std::size_t i) { return popup.x + 8 + 22 * static_cast<float>(i); };
    if (index >= 200) return {column(index - 200), popup.y + 248, 18, 18};
    if (index >= 100) return {column(index - 100), popup.y + 202, 18, 18};
    const std::size_t r = index / THEME_COLUMNS;
    if (r == 0) return {column(index), popup.y + 56, 18, 18};
    return {column(index % THEME_COLUMNS), popup.y + 60 + 20 * static_cast<float>(r), 18, 16};
}

PopupRect more_colors_rect(const PopupRect& popup, bool has_recent) {
    return {popup.x + 6, popup.y + (has_recent ? 276.0f : 230.0f), popup.width - 12, 26};
}

std::array<char, 8> hex_name(std::uint32_t rgb) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::array<char, 8> out{'#'};
    for (int i = 0; i < 6; ++i) out[1 + i] = DIGITS[(rgb >> (20 - 4 * i)) & 0xF];
    out[7] = '\0';
    return out;
}

const std::array<BorderRow, 9>& border_rows() {
    static constexpr std::array<BorderRow, 9> ROWS = {{
        {"Нижняя граница", 3},
        {"Верхняя граница", 5},
        {"Левая граница", 6},
        {"Правая граница", 7},
        {"Нет границы", 8},
        {"Все границы", 0},
        {"Внешние границы", 1},
        {"Толстая внешняя граница", 2},
        {"Двойная нижняя граница", 4},
    }};
    return ROWS;
}

const std::array<std::string_view, 3>& border_draw_rows() {
    static constexpr std::array<std::string_view, 3> ROWS = {"Нарисовать границу", "Нарисовать сетку границы",
                                                             "Стереть границу"};
    return ROWS;
}

const std::array<std::uint8_t, 16>& font_sizes() {
    static constexpr std::array<std::uint8_t, 16> SIZES_PT = {8,  9,  10, 11, 12, 14, 16, 18,
                                                              20, 22, 24, 26, 28, 36, 48, 72};
    return SIZES_PT;
}

std::optional<std::size_t> current_font_size_row(std::uint32_t hundredths) {
    const double current = hundredths == 0 ? 11.0 : hundredths / 100.0;
    const auto& sizes = font_sizes();
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (std::abs(sizes[i] - current) < 0.01) return i;
    return std::nullopt;
}

const std::array<std::string_view, 6>& font_names() {
    static constexpr std::array<std::string_view, 6> NAMES = {"Calibri", "Arial",    "Times New Roman",
                                                              "Cambria", "Consolas", "Courier New"};
    return NAMES;
}

std::optional<std::size_t> current_font_name_row(std::string_view name) {
    if (name.empty()) name = "Calibri";
    const auto& names = font_names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::app::format
