#pragma once
// The card asking whether to save before the window closes.
namespace tavrinel_vizaza::app {

struct App;
struct Pass;

namespace close_warning {

inline constexpr float WIDTH = 460;
inline constexpr float HEIGHT = 180;

// Region 21's close warning, while `close_warning` is set.
void frame(App& app, Pass& pass);
bool claims(const App& app);

}  // namespace close_warning
}  // namespace tavrinel_vizaza::app
