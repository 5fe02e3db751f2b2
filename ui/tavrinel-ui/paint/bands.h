#pragma once
// Which parts of the canvas a frame changed: the canvas cut into bands of
// rows, each band keyed by the drawing calls that reach it, in order, and
// compared with the last frame's. Where a band's calls differ, the damage
// is the box of the calls that differ (the run between the common first
// and last ones), so a caret blinking damages only the caret.
#include <cstdint>
#include <vector>

#include "tavrinel-ui/paint/draw_list.h"

namespace tavrinel_ui::paint {

// Rows of one band: small enough that a change damages little more than
// itself, large enough that a tall panel is not hundreds of entries.
inline constexpr std::int64_t BAND_ROWS = 32;

class Bands {
  public:
    // The boxes the frame recorded in `list` changed against the last one
    // compared (all of the canvas after `forget`, for the first frame and
    // after a new size), top to bottom, at most one per band, boxes of
    // neighbouring bands that meet across joined where that adds little area.
    std::vector<DeviceBox> compare(const DrawList& list, std::uint32_t width, std::uint32_t height);
    // The next comparison damages everything: a new scale, theme or an
    // expose, where the old record says nothing of the pixels.
    void forget() { bands_.clear(); }

  private:
    struct Entry {
        std::uint64_t key = 0;
        DeviceBox box;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    std::vector<std::vector<Entry>> bands_;
    std::uint32_t width_ = 0, height_ = 0;
};

}  // namespace tavrinel_ui::paint
