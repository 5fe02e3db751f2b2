#pragma once
// The version history dialog over the window, and the opening of a kept
// copy of the workbook's file.
#include <string_view>

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

namespace version_history {

inline constexpr std::string_view UNAVAILABLE_TEXT = "Версия недоступна";
inline constexpr std::string_view COPY_SAVED_TEXT = "Копия сохранена: ";

// Region 22's version history, while it is the topmost modal and no import
// failure is shown.
void frame(App& app, Pass& pass);
bool claims(const App& app);

}  // namespace version_history
}  // namespace tavrinel_vizaza::app
