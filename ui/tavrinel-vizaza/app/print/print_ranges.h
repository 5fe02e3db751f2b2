#pragma once
// The print ranges dialog's state: the sheet's print areas and repeated
// titles as the reference texts the workbook keeps them in.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app {
struct App;
struct Pass;
}  // namespace tavrinel_vizaza::app

namespace tavrinel_vizaza::print_ranges {

struct PrintRangesDialog {
    tavrinel_ui::textfield::LineEdit areas;
    tavrinel_ui::textfield::LineEdit titles;
    std::optional<std::string> error;  // the last refusal, until the user types
    std::size_t focus = 0;
};

inline constexpr std::string_view TITLE = "Области и повторяемые заголовки";
inline constexpr std::string_view AREAS_LABEL = "Области через запятую";
inline constexpr std::string_view TITLES_LABEL = "Повторять строки и столбцы";
inline constexpr std::string_view AREAS_HINT = "Например: A1:C30,E1:G20. Пусто — занятая часть листа.";
inline constexpr std::string_view TITLES_HINT = "Например: 1:2,A:B. Пусто — без повторения.";
inline constexpr std::string_view SAVED_TEXT = "Области и заголовки печати сохранены";

// A window narrower than the card and its edges narrows the card.
float card_width(float window_width);
void dialog_frame(app::App& app, app::Pass& pass);

}  // namespace tavrinel_vizaza::print_ranges
