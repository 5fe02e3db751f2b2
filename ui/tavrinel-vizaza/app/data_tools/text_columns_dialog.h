#pragma once
// The text-to-columns dialog's frame step.

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

// Region 17's text to columns; nothing while it is closed.
void text_columns_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app
