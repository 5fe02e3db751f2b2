#pragma once
// What is left of the frame's keys and typed text after every region: the
// key-tip badges, the gate, Escape for pop-ups, then exactly one receiver
// (the find bar, the name box, the cell editor or the grid).
#include <cstdint>
#include <string_view>

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

// Region 24 of the frame.
void route_keys(App& app, Pass& pass);

// Rows PageUp and PageDown move: the viewport over the default row height at
// the zoom, less one, at least one. A row counts at least one sheet unit.
std::uint32_t page_rows(float viewport_height, float default_row, float zoom);

// Whether typed text holds a character that is not a control character.
bool has_printable(std::string_view text);

}  // namespace tavrinel_vizaza::app
