#pragma once
// What one frame asks of the window's event handler, and the numbers the
// pass lays the window out with.
#include <cstdint>
#include <optional>
#include <string>

#include "tavrinel-ui/geom.h"

namespace tavrinel_write::app {

using tavrinel_ui::geom::Rect;

struct PrintJob {
    std::string pdf;
    std::string text;
};

struct Requests {
    std::optional<std::uint64_t> wake_after;
    std::string title;
    std::optional<std::string> clipboard;
    std::optional<PrintJob> print;
    std::optional<Rect> ime_area;
    std::optional<Rect> max_button;
    bool toggle_maximised = false;
    bool minimise = false;
    bool close_window = false;
    bool read_clipboard = false;
    bool repaint = false;
    std::uint8_t cursor = 0;
};

// The window's regions of one frame, in logical pixels; an absent pane is
// not drawn.
struct Layout {
    Rect title;
    Rect ribbon;
    Rect work;
    std::optional<Rect> notice_bar;
    Rect status;
    std::optional<Rect> nav;
    enum class Right : std::uint8_t { None, Spelling, Report, Comments, Styles };
    Right right = Right::None;
    std::optional<Rect> right_pane;
    Rect canvas;
};

namespace frame {

inline constexpr float TITLE_HEIGHT = 36;
inline constexpr float RIBBON_HEIGHT = 127;
inline constexpr float RIBBON_COLLAPSED_HEIGHT = 35;  // the tab row alone
inline constexpr float NOTICE_BAR_HEIGHT = 34;
inline constexpr float STATUS_HEIGHT = 24;
inline constexpr float NAV_WIDTH = 240;
// Each pane needs this much window beside it to leave a usable canvas.
inline constexpr float NAV_MIN_WINDOW = 1180;
inline constexpr float SPELLING_WIDTH = 320;
inline constexpr float SPELLING_MIN_WINDOW = 900;
inline constexpr float REPORT_WIDTH = 330;
inline constexpr float REPORT_MIN_WINDOW = 1000;
inline constexpr float COMMENTS_WIDTH = 300;
inline constexpr float STYLES_WIDTH = 300;
inline constexpr float SIDE_MIN_WINDOW = 1280;
inline constexpr float PANE_TITLE_HEIGHT = 36;  // a side panel's title bar

// A notice stays this long unless closed.
inline constexpr std::uint64_t NOTICE_MS = 6000;
inline constexpr float NOTICE_MAX_WIDTH = 560;
inline constexpr float NOTICE_MARGIN = 32;   // off the window's sides together
inline constexpr float NOTICE_PADDING = 56;  // text inset plus the close button
inline constexpr float NOTICE_LINE = 18;
inline constexpr std::size_t NOTICE_MAX_LINES = 3;  // longer texts are cut, the box never grows past three
inline constexpr float NOTICE_BOTTOM = 40;          // above the window's bottom, clear of the status bar

// Wake-ups while work is pending; each is as slow as its work allows.
inline constexpr std::uint64_t WAKE_ANIMATION = 16;  // one display refresh
inline constexpr std::uint64_t WAKE_HANDOFF = 100;   // a hand-off's acknowledgement
inline constexpr std::uint64_t WAKE_SCAN = 150;      // a compatibility scan's end
inline constexpr std::uint64_t WAKE_SPELLING = 30;   // checking goes on in slices
inline constexpr std::uint64_t WAKE_ACK_DUE = 1000;  // writing the hand-off acknowledgement
inline constexpr std::uint64_t WAKE_AUTOSAVE_JOB = 50;
inline constexpr std::uint64_t AUTOSAVE_DEFAULT = 5000;
inline constexpr std::uint64_t WAKE_IDLE = 60000;  // the autosave check once a minute

}  // namespace frame

// The regions of a window W × H for the App's state.
struct LayoutInput {
    float width = 0, height = 0;
    bool ribbon_collapsed = false;
    bool has_tab = false;
    bool notice_bar = false;
    bool nav_shown = false;
    bool spelling_open = false;
    bool report_shown = false;
    bool comments_shown = false;
    bool has_comments = false;
    bool styles_shown = false;
};

Layout lay_out(const LayoutInput& in);

}  // namespace tavrinel_write::app
