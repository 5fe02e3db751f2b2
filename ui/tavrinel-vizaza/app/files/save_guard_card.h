#pragma once
// The save guard's card (how to save when the format would lose something)
// and the compatibility notice, drawn after the close warning.
namespace tavrinel_vizaza::app {

struct App;
struct Pass;

namespace save_guard_card {

inline constexpr float GUARD_WIDTH = 640;
inline constexpr float NOTICE_WIDTH = 600;
// The least room the notice list keeps however low the window.
inline constexpr float MIN_LIST_HEIGHT = 60;

// The list's height under a card of fixed height `fixed` in a window this high.
float list_height(float wanted, float window_height, float fixed);

void frame(App& app, Pass& pass);
bool claims(const App& app);

}  // namespace save_guard_card
}  // namespace tavrinel_vizaza::app
