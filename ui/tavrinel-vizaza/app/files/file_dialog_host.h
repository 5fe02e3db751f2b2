#pragma once
// The window's file dialog (open, import, compare, save as, PDF export):
// drawn over the window, and its chosen path carried out here.
#include <string_view>

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

namespace file_dialog_host {

inline constexpr std::string_view OPENED_TEXT = "Открыто: ";
inline constexpr std::string_view NEW_WINDOW_TEXT = "Открывается в новом окне: ";
inline constexpr std::string_view SAVED_TEXT = "Сохранено: ";

// Region 22's file dialog, while it is the topmost modal and no import
// failure is shown.
void frame(App& app, Pass& pass);
bool claims(const App& app);

}  // namespace file_dialog_host
}  // namespace tavrinel_vizaza::app
