#pragma once
// The quick conditional rule dialog of the conditional-formatting menu.

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

// Nothing while `App::cond_dialog` is absent (region 15).
void quick_rule_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app
