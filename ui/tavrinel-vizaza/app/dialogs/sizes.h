#pragma once
// The size dialog's state: the typed height of the selected rows in points
// or width of the selected columns in characters.
#include <cstdint>
#include <string>

#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app {

struct SizeDialog {
    edit::Editor input;
    std::uint8_t axis = 0;  // 1 row height, 0 column width
};

// What a line measures when the kernel reports nothing of its own.
inline constexpr double DEFAULT_ROW_POINTS = 15;
inline constexpr double DEFAULT_COL_CHARS = 8.43;

// Larger sizes show as "0": the kernel keeps none past a few hundred.
inline constexpr double MAX_SHOWN_SIZE = 1e9;

// A size as the field shows it: two decimals at most, a decimal comma, no
// trailing zeros.
std::string size_text(double size);

}  // namespace tavrinel_vizaza::app
