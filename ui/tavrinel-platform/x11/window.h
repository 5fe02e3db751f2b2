#pragma once
// The X11 window behind `tavrinel_platform::Window`: the connection, the
// window and its properties, and the loop that polls the connection and the
// wake counter on the one thread that calls Xlib.
#include <X11/Xlib.h>

#include <bitset>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-platform/desktop/portal.h"
#include "tavrinel-platform/uia/bridge.h"
#include "tavrinel-platform/window.h"
#include "tavrinel-platform/x11/cursors.h"
#include "tavrinel-platform/x11/keymap_watch.h"
#include "tavrinel-platform/x11/keys.h"
#include "tavrinel-platform/x11/present.h"
#include "tavrinel-platform/x11/selection.h"
#include "tavrinel-platform/x11/xdnd.h"
#include "tavrinel-platform/x11/xim.h"
#include "tavrinel-platform/x11/xsettings.h"

namespace tavrinel_platform::x11 {

struct TestInput {
    std::string composition, committed, typed;
};

class WindowImpl {
  public:
    ~WindowImpl();
    static std::expected<std::unique_ptr<WindowImpl>, Error> open(const Config& config);
    std::expected<void, Error> run(Handler& handler);

    tavrinel_platform::Window& window() { return window_; }

    // The operations `tavrinel_platform::Window` forwards.
    void present(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);
    void present_rects(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                       std::span<const PixelRect> rects);
    std::pair<std::uint32_t, std::uint32_t> size_px() const { return {width_, height_}; }
    double scale() const { return scale_; }
    void request_redraw() { dirty_ = true; }
    void minimize();
    bool is_maximized() const;
    void toggle_maximize();
    void raise();
    void set_max_button(std::optional<Rect> rect) { max_button_ = rect; }
    void begin_drag() { drag_requested_ = true; }
    void close() { close_requested_ = true; }
    void set_cursor(Cursor cursor);
    Waker waker() const { return wakes_.waker(); }
    std::uint64_t id() const { return xwindow_; }
    bool is_minimized() const { return iconic_; }
    void test_text_input(TestInput input) { test_inputs_.push_back(std::move(input)); }
    std::optional<std::string> clipboard_text() { return clipboard_->text(); }
    void set_clipboard_text(std::string text) { clipboard_->set_text(std::move(text), last_time_); }
    void set_ime_area(const Rect& area);
    void place_ime();
    std::optional<std::string> ime_string(ImeString which) const { return input_->ime_string(which); }
    void set_title(const std::string& title);
    // The portal's answer where it gave one, else XSETTINGS', else light
    // and animated.
    bool is_dark() const { return preferences().dark.value_or(false); }
    bool prefers_reduced_motion() const { return preferences().reduced_motion.value_or(false); }
    void update_accessibility(const std::vector<AccessNode>& nodes);
    std::vector<AccessEntry> accessibility_snapshot() const { return bridge_->snapshot(); }
    bool perform_accessibility_press(std::string_view name) { return bridge_->press(name); }

  private:
    // Out of line: the members' deleters need `Atoms` complete.
    WindowImpl();
    struct Atoms;

    void dispatch(Handler& handler, XEvent& ev);
    void dispatch_event(Handler& handler, XEvent& ev);
    void flush_preedit(Handler& handler);
    void note_time(const XEvent& ev);
    desktop::Preferences preferences() const;
    void emit(Handler& handler, Event event);
    void after_event();
    void handle_key(Handler& handler, XKeyEvent& ev);
    void handle_button(Handler& handler, const XButtonEvent& ev);
    void handle_motion(Handler& handler, const XMotionEvent& ev);
    void handle_client_message(Handler& handler, const XClientMessageEvent& ev);
    void replay_test_input(Handler& handler, const TestInput& input);
    void reread_scale();
    void reread_wm_state();
    void keyboard_remapped(XMappingEvent& ev);
    std::uint32_t shortcut_of(unsigned keycode) const;
    void send_wm_message(Atom type, long a0, long a1, long a2, long a3, long a4);
    void move_resize(int x_root, int y_root, long direction);
    bool in_top_band(double y_px) const;

    tavrinel_platform::Window window_;
    Display* display_ = nullptr;
    ::Window xwindow_ = 0;
    ::Window root_ = 0;
    std::unique_ptr<Atoms> atoms_;
    std::unique_ptr<Presenter> presenter_;
    std::unique_ptr<InputMethod> input_;
    std::unique_ptr<Cursors> cursors_;
    std::unique_ptr<Clipboard> clipboard_;
    std::unique_ptr<DropTarget> drop_;
    ImeArea ime_area_;
    std::unique_ptr<uia::Bridge> bridge_;
    bool origin_stale_ = true;  // the window moved since the origin was asked
    std::unique_ptr<desktop::Portal> portal_;
    std::unique_ptr<XSettingsWatch> xsettings_;
    desktop::Preferences xsettings_preferences_;
    Time last_time_ = CurrentTime;
    WakeCounter wakes_;
    bool iconic_ = false;  // WM_STATE as the window manager last set it
    double scale_ = 1;
    std::uint32_t width_ = 0, height_ = 0;
    bool dirty_ = true;
    // The window's pixels may not be the last frame's (exposed, resized,
    // restored): the next present copies the frame whole.
    bool exposed_ = true;
    bool painting_ = false;  // inside the Paint handler
    bool drag_requested_ = false;
    bool close_requested_ = false;
    bool in_band_ = false;
    bool mods_sent_ = false;  // the program may hold modifiers: the next click sends its own
    int last_x_root_ = 0, last_y_root_ = 0;
    std::optional<Rect> max_button_;
    Cursor cursor_ = Cursor::Arrow;
    KeyRules keys_;
    std::unique_ptr<KeymapWatch> keymap_watch_;
    bool remapped_ = false;  // a remapping was read since the watcher last caught up
    std::bitset<256> keys_down_;
    bool composing_ = false;
    std::string preedit_shown_;  // the composition last handed out
    std::deque<TestInput> test_inputs_;
    std::vector<Event> pending_;
};

}  // namespace tavrinel_platform::x11
