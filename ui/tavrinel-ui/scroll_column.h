#pragma once
// A column of controls taller than its room: the program lays its controls
// out from the top `begin` gives and tells `end` where they stopped. The
// column scrolls with the wheel over it, Page Up and Page Down, Home and End,
// its scroll bar, and by itself to a control the keyboard focuses.
//
//     float y = column.begin(ui, Id::of("print.column"), room);
//     ... controls at y, y += their heights ...
//     column.end(ui, y);
#include <cstddef>
#include <optional>
#include <vector>

#include "tavrinel-ui/geom.h"
#include "tavrinel-ui/ui.h"

namespace tavrinel_ui::widgets {
struct Ui;
}

namespace tavrinel_ui::scroll_column {

// The scroll bar lies over the room's right edge: controls leave this much.
inline constexpr float BAR_WIDTH = 10;
// The shortest thumb, so that a long column's bar can still be caught.
inline constexpr float MIN_THUMB = 24;
// What a page step keeps in view of the page before it.
inline constexpr float PAGE_KEEP = 40;
// The space left above or below a control brought into view.
inline constexpr float REVEAL_MARGIN = 8;

// Kept by the program between frames, one per column.
class ScrollColumn {
  public:
    // How far the content is scrolled, in logical pixels from its top.
    float offset = 0;

    // Starts the column's frame in `room`: takes this frame's wheel over it,
    // its page keys and the bar's drag, brings a newly focused control into
    // view and clips to the room. Returns where the content's top lies.
    float begin(widgets::Ui& ui, ui::Id id, geom::Rect room);
    // Ends it: `bottom` is the y under the last control, in the coordinates
    // `begin` gave. Draws the bar when the content is taller than the room.
    void end(widgets::Ui& ui, float bottom);

    float content_height() const { return content_; }
    bool scrollable() const { return content_ > room_.h; }
    float largest_offset() const;

  private:
    struct Bar {
        geom::Rect track, thumb;
    };
    Bar bar() const;
    void step(float by);

    ui::Id id_;
    geom::Rect room_;
    float content_ = 0;
    float top_ = 0;
    float drag_from_ = 0;
    // The focusable controls of the last frame, and every region it drew.
    std::vector<ui::Id> items_, inside_;
    std::optional<ui::Id> seen_focus_;
    std::size_t first_entry_ = 0, first_region_ = 0;
};

}  // namespace tavrinel_ui::scroll_column
