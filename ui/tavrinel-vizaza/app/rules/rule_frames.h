#pragma once
// The frames of the cell-rule dialogs, each nothing while its record is
// absent.
#include <cstdint>
#include <string>

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

// The note editor of one cell (region 16).
void note_frame(App& app, Pass& pass);

// The link dialog of one cell (region 20), neither drawn nor fed while the
// validation dialog is open.
void link_frame(App& app, Pass& pass);

namespace notes {
// The editor's title: "Изменить" over a cell with a note, "Вставить" else.
std::string editor_title(bool has_note, std::uint32_t row, std::uint32_t col);
}  // namespace notes

}  // namespace tavrinel_vizaza::app
