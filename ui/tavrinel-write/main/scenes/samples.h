/*
 * Holds the fixed words, sizes and positions that the scene functions feed to the App, the kernel
 * and the headless driver. Some are input, such as pasted text, and some are accessible names
 * looked up in a drawn frame, which must match the interface's wording exactly. Several depend on
 * each other or on offsets written in the scenes, so a changed text can make a step find nothing
 * and be skipped without an error.
 */
#pragma once
// The texts the scenes type, paste and show. Kept apart from the steps so a
// picture's words can change without touching what a scene does.
#include <array>
#include <cstdint>

namespace tavrinel_write::scenes::samples {

inline constexpr char LINK_ADDRESS[] = "#Итоги";
inline constexpr char FIND_TEXT[] = "Quobrix";
inline constexpr char REPLACE_TEXT[] = "Duver";
inline constexpr char SCRIPTS_QUERY[] = "日本語 中文 한국어 Հայերեն ქართული Ελληνικά ภาษาไทย ✓";
// Eight characters: Cyrillic letters, a hyphen and a digit. The confirmation
// is the same without its last two.
inline constexpr char DEMO_PASSWORD[] = "Лес-дом7";
inline constexpr char PASSWORD_MISMATCH[] = "Пароли не совпадают";
inline constexpr char SAVE_NAME[] = "Документ1";
inline constexpr std::size_t SAVE_TYPE = 1;

// "Превет" and "Recieve" are the misspelt words, one in each language. `spelling_menu` opens on
// the first mark, so the order of the sentences decides which word it shows.
inline constexpr char SPELLING_TEXT[] =
    "Привет! Это новый документ и новый текст. Превет, офис! Книга, школа, дом и стол. "
    "Recieve the document and check the file.";

inline constexpr char TOOLTIP_TARGET[] = "Палитра команд";
inline constexpr std::uint64_t TOOLTIP_TAB = 6;
inline constexpr std::uint64_t TOOLTIP_DELAY_MS = 700;
inline constexpr float FONT_POPUP_X = 380, FONT_POPUP_Y = 93;
inline constexpr char KEYTIP_LETTER[] = "г";
inline constexpr std::uint64_t FOCUS_TAB = 6;
inline constexpr unsigned FOCUS_PRESSES = 300;

inline constexpr std::array<const char*, 5> LIST_ITEMS = {"Подготовка", "Собрать данные", "Проверить данные",
                                                          "После проверки", "Завершение"};
// Has to stay equal to one of the list items, here the last; `lists` stops before its menu if no
// node carries it.
inline constexpr char LIST_TARGET[] = "Завершение";
inline constexpr float LIST_POINTER_INSET = 20;

inline constexpr char PARA_TEXT[] = "Приложение\t12\nСпецификация\t14";
// EMU are 360000 to the centimetre, and 12 × 360000 = 4320000.
inline constexpr std::uint64_t PARA_STOP_EMU = 4320000;  // 12 cm

// `colors` selects by character offsets in these two texts, 13 in the first and 4 in the second.
inline constexpr char COLORS_FIRST[] = "Срок поставки — 10 рабочих дней с даты оплаты.";
inline constexpr char COLORS_SECOND[] = "Цена твёрдая до конца года.";
inline constexpr std::uint32_t YELLOW = 0xFFFF00;
inline constexpr char COLORS_TARGET[] = "Цвет выделения текста";

inline constexpr char HEADED_SAMPLE[] =
    "Положение о производственной практике\n"
    "1.\tОбщие положения\n"
    "Практика проводится в организациях, с которыми учебный отдел заключил договор, "
    "и длится четыре недели.";
inline constexpr char HEADER_TEXT[] = "Учебный отдел · Положение о практике";
inline constexpr std::uint32_t COLUMNS = 2;
inline constexpr std::uint64_t LAYOUT_TAB = 3;
inline constexpr char COLUMNS_TARGET[] = "Колонки";

// Shared by the review and picture scenes. The line break matters: `review` looks for its old
// figure in paragraph 1, the second one.
inline constexpr char WAREHOUSE_REPORT[] =
    "Отчёт склада за март: приёмка, хранение и отгрузка прошли без простоев.\n"
    "За месяц отгружено 4 860 коробок, возвраты составили 0,4 %.";
inline constexpr char REVIEW_AUTHOR[] = "Ирина Волкова";
inline constexpr char REVIEW_SENTENCE[] = " Срок приёмки сократился до 1 ч 25 мин.";
inline constexpr char REVIEW_OLD[] = "4 860";
inline constexpr char REVIEW_NEW[] = "5 120";
inline constexpr std::uint64_t REVIEW_TAB = 5;

inline constexpr std::uint32_t PICTURE_W = 320, PICTURE_H = 160;
inline constexpr std::array<std::uint8_t, 4> PICTURE_RGBA = {0x46, 0x6E, 0xAA, 0xFF};
// 6 cm by 3 cm, the same 2:1 shape as the 320 by 160 pixels, so the picture is not stretched.
inline constexpr std::uint64_t PICTURE_W_EMU = 2160000, PICTURE_H_EMU = 1080000;
inline constexpr char PICTURE_NAME[] = "Склад";
inline constexpr std::uint64_t PICTURE_TAB = 9;

// With the sleep below, a scan that never finishes is given up after at least 2000 × 10 ms = 20 s.
inline constexpr unsigned COMPAT_PASSES = 2000;
inline constexpr unsigned COMPAT_SLEEP_MS = 10;
inline constexpr char COMPAT_TARGET[] = "Элементы управления содержимым";

}  // namespace tavrinel_write::scenes::samples
