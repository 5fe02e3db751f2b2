#pragma once
// The pop-ups ribbon controls open under themselves: symbols, the two
// colour palettes, the font family and size lists and a collapsed group's
// contents. The tables here; the drawing is `App::popup_pass` (app.h).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrinel-ui/geom.h"

namespace tavrinel_write::app::popups {

using tavrinel_ui::geom::Rect;

struct Symbol {
    std::string_view text;
    std::string_view spoken;
};

inline constexpr std::array<Symbol, 32> SYMBOLS{{
    {"«", "кавычка-ёлочка открывающая"},
    {"»", "кавычка-ёлочка закрывающая"},
    {"„", "кавычка-лапка открывающая"},
    {"“", "кавычка-лапка закрывающая"},
    {"—", "тире"},
    {"–", "короткое тире"},
    {"…", "многоточие"},
    {"№", "знак номера"},
    {"§", "параграф"},
    {"©", "знак охраны авторского права"},
    {"®", "зарегистрированный товарный знак"},
    {"™", "товарный знак"},
    {"₽", "рубль"},
    {"€", "евро"},
    {"$", "доллар"},
    {"°", "градус"},
    {"±", "плюс-минус"},
    {"×", "умножение"},
    {"÷", "деление"},
    {"≈", "приблизительно равно"},
    {"≠", "не равно"},
    {"≤", "меньше или равно"},
    {"≥", "больше или равно"},
    {"∞", "бесконечность"},
    {"√", "квадратный корень"},
    {"½", "одна вторая"},
    {"¼", "одна четвёртая"},
    {"²", "в квадрате"},
    {"³", "в кубе"},
    {"→", "стрелка вправо"},
    {"←", "стрелка влево"},
    {"•", "маркер списка"},
}};

struct Swatch {
    std::uint32_t rgb;  // 0x00RRGGBB, as the kernel's colour calls take it
    std::string_view name;
};

inline constexpr std::array<Swatch, 16> HIGHLIGHTS{{
    {0xFFFF00, "Жёлтый"},
    {0x00FF00, "Ярко-зелёный"},
    {0x00FFFF, "Бирюзовый"},
    {0xFF00FF, "Розовый"},
    {0x0000FF, "Синий"},
    {0xFF0000, "Красный"},
    {0x000080, "Тёмно-синий"},
    {0x008080, "Сине-зелёный"},
    {0x008000, "Зелёный"},
    {0x800080, "Фиолетовый"},
    {0x800000, "Тёмно-красный"},
    {0x808000, "Тёмно-жёлтый"},
    {0x808080, "Серый 50 %"},
    {0xC0C0C0, "Серый 25 %"},
    {0x000000, "Чёрный"},
    {0xFFFFFF, "Белый"},
}};

inline constexpr std::array<Swatch, 16> TEXT_COLOURS{{
    {0xC00000, "Тёмно-красный"},
    {0xFF0000, "Красный"},
    {0xFFC000, "Оранжевый"},
    {0xFFFF00, "Жёлтый"},
    {0x92D050, "Светло-зелёный"},
    {0x00B050, "Зелёный"},
    {0x00B0F0, "Голубой"},
    {0x0070C0, "Синий"},
    {0x002060, "Тёмно-синий"},
    {0x7030A0, "Фиолетовый"},
    {0x000000, "Чёрный"},
    {0x404040, "Тёмно-серый"},
    {0x7F7F7F, "Серый"},
    {0xBFBFBF, "Светло-серый"},
    {0x1F4E79, "Сине-серый"},
    {0x833C0B, "Коричневый"},
}};

inline constexpr std::array<std::string_view, 8> FAMILIES{"Carlito", "Caladea",  "Liberation Sans", "Liberation Serif",
                                                          "PT Sans", "PT Serif", "Inter",           "JetBrains Mono"};
inline constexpr std::array<std::string_view, 14> SIZES{"8",  "9",  "10", "11", "12", "14", "16",
                                                        "18", "20", "24", "28", "36", "48", "72"};

inline constexpr float SYMBOLS_W = 300, SYMBOLS_H = 156;
inline constexpr float COLOURS_W = 228, COLOURS_H = 124;
inline constexpr float LIST_MIN_W = 180, LIST_MAX_H = 320, LIST_ROW = 30;
inline constexpr float EDGE = 4;  // kept from the window's edges and below the opener

// A size text as half points: a comma counts as the decimal point; negative
// values give 0, values past 32 bits the largest; none for a non-number.
std::optional<std::uint32_t> half_points(std::string_view text);

// The symbol panel below its opener, pulled back into the window.
Rect symbols_panel(const Rect& anchor, float window_w, float window_h);

// The family and size lists' panel for n entries.
Rect list_panel(const Rect& anchor, std::size_t n);

}  // namespace tavrinel_write::app::popups
