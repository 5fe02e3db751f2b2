#pragma once
// The colour dialog's state: the hexadecimal and three component fields, the
// cell's colour when it opened, the focused field and the target.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app {

struct ColorDialog {
    std::array<tavrinel_ui::textfield::LineEdit, 4> fields;  // HEX, R, G, B
    std::optional<std::uint32_t> current;
    std::size_t focus = 0;
    bool text = true;  // the text colour, else the fill

    // The hexadecimal field's colour, else the three components', else none.
    std::optional<std::uint32_t> color() const;
    void set(std::uint32_t rgb);
};

namespace color_dialog {
// After white space and any leading "#", exactly six hexadecimal digits.
std::optional<std::uint32_t> parse_hex(std::string_view text);
// A whole number 0 to 255 with an optional leading "+".
std::optional<std::uint32_t> parse_component(std::string_view text);
// The palette's swatch of row 0 to 6, column 0 to 11.
std::uint32_t swatch(std::uint32_t row, std::uint32_t col);
}  // namespace color_dialog

inline constexpr std::size_t RECENT_COLORS = 10;
inline constexpr std::string_view BAD_COLOR_TEXT = "Цвет — #RRGGBB или три числа 0–255";

}  // namespace tavrinel_vizaza::app
