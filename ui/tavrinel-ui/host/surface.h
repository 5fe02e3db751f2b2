#pragma once
// What the host loop asks of where its frames go: the real window, or the
// headless driver's pixmap, clock and records. The loop itself never knows
// which.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-platform/cursor.h"
#include "tavrinel-platform/window.h"
#include "tavrinel-raster/pixmap.h"
#include "tavrinel-ui/geom.h"
#include "tavrinel-ui/paint/draw_list.h"

namespace tavrinel_ui::host {

using geom::Rect;
using tavrinel_platform::Cursor;
using tavrinel_raster::pixmap::Pixmap;

class Surface {
  public:
    virtual ~Surface() = default;

    // The client area in device pixels, and device pixels per logical one.
    virtual std::pair<std::uint32_t, std::uint32_t> size_px() const = 0;
    virtual double scale() const = 0;
    virtual bool is_minimized() const = 0;
    virtual bool is_maximized() const = 0;
    virtual bool is_dark() const = 0;
    virtual bool prefers_reduced_motion() const = 0;
    // The loop's clock in milliseconds: what clicks are timed by.
    virtual std::uint64_t now_ms() const = 0;

    virtual void present(const Pixmap& frame) = 0;
    // Only these device boxes of the frame changed since the last present;
    // a surface that cannot copy parts copies it whole.
    virtual void present_damaged(const Pixmap& frame, std::span<const paint::DeviceBox> boxes) { present(frame); }
    virtual void request_redraw() = 0;
    // One `Wake` after that many milliseconds of the clock.
    virtual void wake_after(std::uint64_t ms) = 0;
    virtual void close() = 0;
    virtual void begin_drag() = 0;
    virtual void minimize() = 0;
    virtual void toggle_maximize() = 0;

    virtual std::optional<std::string> clipboard_text() = 0;
    virtual void set_clipboard_text(std::string text) = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_cursor(Cursor cursor) = 0;
    virtual void set_max_button(std::optional<Rect> rect) = 0;
    virtual void set_ime_area(const Rect& area) = 0;
    virtual void update_accessibility(const std::vector<tavrinel_platform::AccessNode>& nodes) = 0;

    // The window behind the surface, for what only a window does (its id,
    // links, printing, the accessibility dump); none when headless.
    virtual tavrinel_platform::Window* window() { return nullptr; }
};

}  // namespace tavrinel_ui::host
