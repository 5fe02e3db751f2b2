#pragma once
// The zoom dialog: five fixed zooms, fitting the selection, or a typed
// percentage.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app {

// The small form shape the window's dialogs share: one field and a chosen
// line (`row`; `col` unused here).
struct ZoomDialog {
    tavrinel_ui::textfield::LineEdit field;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
};

struct ZoomChoice {
    std::string_view label;
    float zoom;
};
inline constexpr std::array<ZoomChoice, 5> ZOOM_CHOICES = {
    {{"200 %", 2.0f}, {"100 %", 1.0f}, {"75 %", 0.75f}, {"50 %", 0.5f}, {"25 %", 0.25f}}};
inline constexpr std::uint32_t ZOOM_FIT_LINE = 5;
inline constexpr std::string_view ZOOM_FIT_LABEL = "По выделению";
inline constexpr std::uint32_t ZOOM_CUSTOM_LINE = 6;
inline constexpr double ZOOM_MIN_PERCENT = 25;
inline constexpr double ZOOM_MAX_PERCENT = 400;
inline constexpr std::string_view ZOOM_NOT_NUMBER_TEXT = "Введите число от 25 до 400";
inline constexpr std::string_view ZOOM_RANGE_TEXT = "Масштаб — от 25 до 400 %";

// Comma or point before the decimals, blanks between digit groups.
std::optional<double> parse_typed_number(std::string_view text);

}  // namespace tavrinel_vizaza::app
