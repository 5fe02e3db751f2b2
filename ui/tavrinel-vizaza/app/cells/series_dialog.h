#pragma once
// The series dialog's state: an arithmetic, geometric or date progression
// from the number at the start of each line of the selection.
#include <cstdint>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

struct SeriesDialog {
    enum Kind : std::uint8_t { ARITHMETIC = 0, GEOMETRIC = 1, DATES = 2 };
    enum Unit : std::uint8_t { DAY = 0, WORKDAY = 1, MONTH = 2, YEAR = 3 };
    tavrinel_ui::textfield::LineEdit step;
    tavrinel_ui::textfield::LineEdit stop;
    std::size_t focus = 0;  // 0 step, 1 stop
    std::uint8_t kind = ARITHMETIC;
    std::uint8_t unit = DAY;
    bool by_columns = true;
};

inline constexpr std::string_view STEP_NOT_NUMBER_TEXT = "Шаг должен быть числом";
inline constexpr std::string_view STOP_NOT_NUMBER_TEXT = "Предельное значение должно быть числом";
inline constexpr std::string_view NO_SERIES_TEXT = "Нет начального числа или ряд сразу выходит за предел";
inline constexpr std::string_view SERIES_DONE_TEXT = "Заполнено ячеек: ";
// A single cell with a stop value fills a line of this many cells at most.
inline constexpr std::uint32_t SERIES_STOP_LINE = 10'000;

// The dialog's frame step; nothing while it is closed.
void series_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app
