#pragma once
// The state of the row-height and column-width dialog: the typed size and
// which of the two it sets.
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app::format {

// The largest row height in points and column width in characters the
// workbook files keep.
inline constexpr double MAX_ROW_POINTS = 409;
inline constexpr double MAX_COL_CHARS = 255;
// The sizes of a line the workbook gives none for.
inline constexpr double DEFAULT_ROW_POINTS = 15;
inline constexpr double DEFAULT_COL_CHARS = 8.43;
// A typed size longer than this is no number: the field is one line, and a
// pasted megabyte must not be parsed.
inline constexpr std::size_t MAX_SIZE_TEXT_BYTES = 64;

inline constexpr std::string_view ENTER_NUMBER_TEXT = "Введите число / enter a number";
inline constexpr std::string_view ROW_RANGE_TEXT =
    "Высота строки — от 0 до 409 пунктов / row height is 0 to 409 points";
inline constexpr std::string_view COL_RANGE_TEXT =
    "Ширина столбца — от 0 до 255 знаков / column width is 0 to 255 characters";

struct SizeDialog {
    tavrinel_ui::textfield::LineEdit editor;
    bool rows = false;
};

// The size as the dialog shows it: two decimals at most, "," and no
// trailing zeros ("8,43", "15"). Any finite size shows as a finite number.
std::string size_text(double size);

// Why the dialog refuses a typed size: not a finite number, or past the
// range of a row height (`rows`) or a column width; nothing when it takes it.
std::optional<std::string_view> size_refusal(double size, bool rows);

}  // namespace tavrinel_vizaza::app::format
