#pragma once
// The evaluate formula dialog, the error check panel and the circular
// reference panel, drawn once a frame.
#include <string_view>

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

// The explanation line of an error value a cell shows.
std::string_view error_explanation(std::string_view error);

void eval_dialog_frame(App& app, Pass& pass);
void error_check_frame(App& app, Pass& pass);
// The circular-reference warning, or the list of circular cells.
void circular_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app
