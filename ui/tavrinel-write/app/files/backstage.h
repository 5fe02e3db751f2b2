/*
 * Fixed tables, sizes and wording for the file view; nothing here changes at run time. A page is
 * known by its position in the page table, so the table and the page constants below it have to be
 * edited together. The cards and theme buttons are plain rows of the same sort, each holding its
 * label and the value that goes with it.
 */
#pragma once
// The file view: a full-window page over the document with a column of
// pages on the left. Its whole state is the App's backstage page.
#include <array>
#include <cstdint>
#include <string_view>

namespace tavrinel_write::app::backstage {

struct Page {
    std::string_view label;
    std::string_view icon;
};
inline constexpr std::array<Page, 9> PAGES{{
    {"Создать", "new"},
    {"Открыть", "open"},
    {"Сохранить", "save"},
    {"Сохранить как", "download"},
    {"Экспорт", "share"},
    {"Печать", "print"},
    {"Сведения", "comment"},
    {"Параметры", "settings"},
    {"История версий", "undo"},
}};
// Indices into PAGES, counted from 0: "Экспорт" is the fifth entry, so its number is 4.
// App::request_export writes that 4 as a literal, so moving the entry means changing it there too.
inline constexpr std::uint64_t OPEN_PAGE = 1, SAVE_PAGE = 2, SAVE_AS_PAGE = 3, EXPORT_PAGE = 4, PRINT_PAGE = 5,
                               INFO_PAGE = 6, SETTINGS_PAGE = 7, HISTORY_PAGE = 8;

struct Card {
    std::string_view label;
    int line_pairs;
};
inline constexpr std::array<Card, 5> CARDS{{
    {"Новый документ", 0},
    {"Письмо", 3},
    {"Отчёт", 6},
    {"Коммерческое предложение", 5},
    {"Резюме", 4},
}};

struct ThemeButton {
    std::string_view label;
    std::string_view key;
    int choice;  // -1: the system's setting
};
inline constexpr std::array<ThemeButton, 4> THEME_BUTTONS{{
    {"Светлая", "bs-theme-light", 0},
    {"Тёмная", "bs-theme-dark", 1},
    {"Высокий контраст", "bs-theme-contrast", 2},
    {"Как в системе", "bs-theme-system", -1},
}};

// The sizes hang together: 256 is the column's 220 plus a gap of 36, and 292 is 256 plus another
// 36.
inline constexpr float COLUMN_WIDTH = 220, CONTENT_X = 256, CONTENT_MARGIN = 292;
inline constexpr std::string_view DARK_COLUMN = "#172692";
inline constexpr std::string_view BACK_NAME = "Назад к документу";
inline constexpr std::string_view EMPTY_PAGE = "Раздел пока пуст.";
inline constexpr std::string_view NO_PASSWORD = "Пароля нет: документ откроет любой, у кого есть файл.";
inline constexpr std::string_view HAS_PASSWORD = "Для открытия нужен пароль; он применится при сохранении.";
inline constexpr std::string_view ABI_SUFFIX = " (C ABI tavrinel-ffi v0.12)";
inline constexpr std::string_view TOOLKIT_LINE =
    "Интерфейс: tavrinel-ui — собственный набор элементов, без сторонних GUI-фреймворков (решение от 2026-10-04)";

}  // namespace tavrinel_write::app::backstage
