#pragma once
// The formula bar band: the name box, the cancel and enter buttons, "fx",
// the formula field in its one-line and expanded forms, and the chevron.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

struct Pass;

namespace formula_bar {

// The field draws at most this many characters: wider than any window's
// field in the monospace face, so a 1 MiB text costs no more than a page.
inline constexpr std::size_t SHOWN_CHARS = 2048;
// The expanded field shows four 20 px lines; wrapping stops a line later.
inline constexpr std::size_t EXPANDED_LINES = 5;

// "{rows} × {cols}" while a drag covers several cells, else the address.
std::string name_box_text(const App& app);

// The text as the one-line field shows it: each line break a "↵".
std::string one_line(std::string_view text);

// The caret index from a pointer offset over the shown text: the number of
// characters whose midpoint lies left of it.
std::size_t caret_at(const tavrinel_ui::text::Fonts& fonts, std::string_view shown,
                     const tavrinel_ui::text::TextStyle& style, float offset);

// One shown line of the expanded field: its first character and length.
struct Line {
    std::size_t start = 0;
    std::size_t length = 0;
};
// Lines broken at each line feed and wrapped character by character to
// `width`; at most `limit` lines.
std::vector<Line> wrap_lines(const tavrinel_ui::text::Fonts& fonts, std::string_view text,
                             const tavrinel_ui::text::TextStyle& style, float width, std::size_t limit);

// Region 2 of the frame.
void frame(App& app, Pass& pass);

}  // namespace formula_bar

// A formula with each reference in its colour (REFERENCE_COLOURS by its
// order), plain text in `text`; anything else in `text` alone.
void colored_formula(tavrinel_ui::widgets::Ui& ui, const tavrinel_ui::geom::Rect& box, std::string_view text,
                     const tavrinel_ui::text::TextStyle& style);

}  // namespace tavrinel_vizaza::app
