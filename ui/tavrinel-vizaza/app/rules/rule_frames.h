#pragma once
// The frames of the cell-rule dialogs, each nothing while its record is
// absent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrinel-ui/geom.h"
#include "tavrinel-ui/text/style.h"
#include "tavrinel-ui/ui.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

// The note editor of one cell (region 16).
void note_frame(App& app, Pass& pass);

// The link dialog of one cell (region 20), neither drawn nor fed while the
// validation dialog is open.
void link_frame(App& app, Pass& pass);

// The data validation dialog (region 20), drawn in the link dialog's place.
void validation_frame(App& app, Pass& pass);

// The password dialog of the protection tasks and the protected ranges
// dialog (region 16).
void protect_frame(App& app, Pass& pass);
void ranges_frame(App& app, Pass& pass);

namespace protect {
// One bullet per character, at most as many as a field can show.
std::string bullets(std::string_view text);
// Wrapped into `r`, as many lines as fit its height.
void wrap_text(Pass& pass, tavrinel_ui::geom::Rect r, std::string_view text, const tavrinel_ui::text::TextStyle& style,
               std::size_t colour_role);
// A text whose leading pictograph no bundled face has: an interface symbol
// in its place, then the rest.
void symbol_text(Pass& pass, tavrinel_ui::geom::Rect r, std::string_view text,
                 const tavrinel_ui::text::TextStyle& style, std::size_t colour_role);
// Zeroes a text holding a password before it is cleared.
void wipe_text(std::string& text);
// The veil over the window taking the pointer and the box with its shadow:
// as wide as the window allows, centred, never above the window's top + 8.
tavrinel_ui::geom::Rect dialog_box(Pass& pass, tavrinel_ui::ui::Id id, float width, float height);
}  // namespace protect

namespace notes {
// The editor's title: "Изменить" over a cell with a note, "Вставить" else.
std::string editor_title(bool has_note, std::uint32_t row, std::uint32_t col);
}  // namespace notes

}  // namespace tavrinel_vizaza::app
