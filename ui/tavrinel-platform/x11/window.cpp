/*
 * Runs one top-level X11 window from connection to close and turns X events into the program's
 * own. open() connects, works out scale and size, creates the window unmapped and attaches the
 * helpers for clipboard, drops, settings, input method and presenting. run() maps it and loops
 * through queued X events, wakes, test input and painting before it sleeps in poll().
 * dispatch_event() offers an event to the helpers before its own handling, and emit() passes
 * results to the handler. Flags such as dirty_, exposed_ and origin_stale_ carry work from the
 * event that causes it to the step that does it.
 */
#include "tavrinel-platform/x11/window.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

#include "tavrinel-base/try.h"
#include "tavrinel-platform/spawn.h"
#include "tavrinel-platform/x11/keysym_text.h"
#include "tavrinel-platform/x11/resources.h"

namespace tavrinel_platform::x11 {

namespace {

// Xlib's error hooks are process-wide; the process has one window.
bool connection_lost = false;
bool protocol_error = false;

// Takes the place of Xlib's default handler, which would end the process. Errors arrive some time
// after the request that caused them, so the flag says something about one request only when it is
// cleared before it and read after an XSync, as open() does around XCreateWindow. Other errors
// just set it and the program goes on.
int on_protocol_error(Display*, XErrorEvent*) {
    protocol_error = true;
    return 0;
}
int on_io_error(Display*) {
    connection_lost = true;
    return 0;
}
// Xlib calls this after on_io_error; its default would exit the process. Since this one returns,
// the failed Xlib call returns too, and run() has to look at connection_lost itself after working
// on the queue.
void on_io_exit(Display*, void*) {
    connection_lost = true;
}

// Past this a resource database is not settings but a flood.
constexpr long max_resources_bytes = 1 << 20;

// _NET_WM_MOVERESIZE directions.
constexpr long move_resize_size_top = 1;
constexpr long move_resize_move = 8;

// The top edge band a restored window resizes by, in logical pixels.
constexpr double resize_band = 4;

// Fractions are cut off: 333 logical at scale 1.25 is 416.25 and becomes 416, and 0.5 at scale 1
// becomes 0 and is raised to 1. The upper bound keeps the size within X's signed 16-bit
// coordinates and makes the cast to unsigned well defined.
unsigned to_pixels(double logical, double scale) {
    const double v = logical * scale;
    if (!(v > 0)) return 1;  // NaN and non-positive: X wants a non-zero size
    if (v >= 32767) return 32767;
    return std::max(1u, static_cast<unsigned>(v));
}

// Pixels are expected as 0xRRGGBB in 24 or 32 bit depth. Another layout makes open() fail before a
// window is created.
bool has_true_colour(Visual* visual, int depth) {
    return visual->c_class == TrueColor && (depth == 24 || depth == 32) && visual->red_mask == 0xff0000 &&
           visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
}

}  // namespace

// Names are interned once per connection, since each lookup is a round trip to the server. With
// False as the last argument a name the server does not know yet is created, so comparisons with
// these fields need no check for None.
struct WindowImpl::Atoms {
    Atom wm_protocols, wm_delete_window, wm_state, net_wm_pid, net_wm_name, utf8_string, motif_wm_hints,
        net_wm_moveresize, net_wm_state, net_wm_state_max_vert, net_wm_state_max_horz, net_active_window,
        net_wm_state_demands_attention, resource_manager, net_workarea, net_current_desktop;

    explicit Atoms(Display* d) {
        const auto get = [d](const char* name) { return XInternAtom(d, name, False); };
        wm_protocols = get("WM_PROTOCOLS");
        wm_delete_window = get("WM_DELETE_WINDOW");
        wm_state = get("WM_STATE");
        net_wm_pid = get("_NET_WM_PID");
        net_wm_name = get("_NET_WM_NAME");
        utf8_string = get("UTF8_STRING");
        motif_wm_hints = get("_MOTIF_WM_HINTS");
        net_wm_moveresize = get("_NET_WM_MOVERESIZE");
        net_wm_state = get("_NET_WM_STATE");
        net_wm_state_max_vert = get("_NET_WM_STATE_MAXIMIZED_VERT");
        net_wm_state_max_horz = get("_NET_WM_STATE_MAXIMIZED_HORZ");
        net_active_window = get("_NET_ACTIVE_WINDOW");
        net_wm_state_demands_attention = get("_NET_WM_STATE_DEMANDS_ATTENTION");
        resource_manager = get("RESOURCE_MANAGER");
        net_workarea = get("_NET_WORKAREA");
        net_current_desktop = get("_NET_CURRENT_DESKTOP");
    }
};

WindowImpl::WindowImpl() : window_(*this) {}

WindowImpl::~WindowImpl() {
    // These work on the display or the window, so they go while both still exist; the window and
    // then the connection are closed last.
    input_.reset();
    drop_.reset();
    presenter_.reset();
    clipboard_.reset();
    // A dead connection takes the cursors with it; freeing them would call
    // into it. They are parked where the leak checker still reaches them.
    if (connection_lost) {
        // The vector is allocated once and stays for the life of the process, so the destructors
        // of the parked cursors do not run. After the move cursors_ is null and the reset below
        // does nothing.
        static auto* parked = new std::vector<std::unique_ptr<Cursors>>();
        parked->push_back(std::move(cursors_));
    }
    cursors_.reset();
    if (display_ != nullptr && !connection_lost) {
        if (xwindow_ != 0) XDestroyWindow(display_, xwindow_);
        XCloseDisplay(display_);
    }
}

namespace {

// The root's CARDINAL list of a property, at most `limit` numbers.
std::vector<long> root_cardinals(Display* d, ::Window root, Atom property, long limit) {
    // A missing property, another type or a failed read all give an empty list. open() then uses
    // desktop 0 and the full screen size.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(d, root, property, 0, limit, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        // Format 32 comes as longs, whatever their width.
        if (type == XA_CARDINAL && format == 32)
            out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
    }
    return out;
}

// Desktops a work area list is read for; more is no desktop but a flood.
constexpr long MAX_WORK_AREAS = 64;

// Names the display that was asked for, so a person sees what to set.
std::string no_display_text() {
    // With a null argument XDisplayName returns what XOpenDisplay would use, the DISPLAY variable,
    // or an empty string when that is not set; the fixed text then stands in for the name.
    const char* name = XDisplayName(nullptr);
    return std::string(NO_DISPLAY_TEXT) +
           (name != nullptr && *name != '\0' ? std::string(name) : std::string(NO_DISPLAY_NAMED_TEXT));
}

}  // namespace

// The order of the steps matters: atoms come before the properties read with them, the scale
// before the pixel size, the window before the helpers that take it, and the bridge before
// set_title(). On an early return the destructor of self closes what was opened so far. The window
// stays unmapped until run().
std::expected<std::unique_ptr<WindowImpl>, Error> WindowImpl::open(const Config& config) {
    InputMethod::prepare_locale();
    std::unique_ptr<WindowImpl> self(new WindowImpl());
    // The flag outlives a window, so a connection lost earlier in the process must not count
    // against this one.
    connection_lost = false;
    self->display_ = XOpenDisplay(nullptr);
    if (self->display_ == nullptr) return std::unexpected(Error{Error::Kind::Display, no_display_text()});
    Display* d = self->display_;
    // Opened at once, so it sees the same remappings as the window from here on.
    self->keymap_watch_ = KeymapWatch::start(DisplayString(d));
    XSetErrorHandler(on_protocol_error);
    XSetIOErrorHandler(on_io_error);
    // Unlike the two hooks above, this one belongs to a display and can be set only once the
    // connection is open.
    XSetIOErrorExitHandler(d, on_io_exit, nullptr);

    const int screen = DefaultScreen(d);
    self->root_ = RootWindow(d, screen);
    Visual* visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    if (!has_true_colour(visual, depth)) return std::unexpected(Error{Error::Kind::Window, "XCreateWindow"});
    self->atoms_ = std::make_unique<Atoms>(d);
    self->reread_scale();

    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;
    attrs.bit_gravity = NorthWestGravity;
    attrs.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                       ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | FocusChangeMask | PropertyChangeMask;
    // The first size fits the desktop's work area (the screen without one):
    // a window taller than the screen puts its lower controls out of reach.
    const std::vector<long> desktop = root_cardinals(d, self->root_, self->atoms_->net_current_desktop, 1);
    // Up to 256 numbers are read, four for each of 64 desktops. A missing current desktop counts
    // as 0, and value_or supplies the screen rectangle when no usable area comes back.
    const Area area = work_area(root_cardinals(d, self->root_, self->atoms_->net_workarea, 4 * MAX_WORK_AREAS),
                                desktop.empty() ? 0 : static_cast<unsigned long>(desktop.front()))
                          .value_or(Area{0, 0, static_cast<unsigned long>(DisplayWidth(d, screen)),
                                         static_cast<unsigned long>(DisplayHeight(d, screen))});
    std::tie(self->width_, self->height_) =
        fit_size(to_pixels(config.width, self->scale_), to_pixels(config.height, self->scale_), area);
    protocol_error = false;
    self->xwindow_ =
        XCreateWindow(d, self->root_, static_cast<int>(area.x), static_cast<int>(area.y), self->width_, self->height_,
                      0, depth, InputOutput, visual, CWBackPixmap | CWBitGravity | CWEventMask, &attrs);
    // XCreateWindow returns an id without waiting for the server. The sync brings back an error,
    // if there was one, so that the test below sees it.
    XSync(d, False);
    if (self->xwindow_ == 0 || protocol_error) {
        // The destructor must not destroy an id for which no window exists.
        self->xwindow_ = 0;
        return std::unexpected(Error{Error::Kind::Window, "XCreateWindow"});
    }
    const Atoms& a = *self->atoms_;
    const ::Window w = self->xwindow_;
    // The callback holds a waker of its own and does no more than wake the loop; run() collects
    // the presses with take_presses(), so they are delivered to the handler from run().
    self->bridge_ = std::make_unique<uia::Bridge>(config.title, [waker = self->waker()] { waker.wake(); });
    // Structure events bring the MANAGER message of a new settings owner.
    XSelectInput(d, self->root_, PropertyChangeMask | StructureNotifyMask);

    self->set_title(config.title);
    std::string program = "tavrinel";
    if (char path[4096]; true) {
        // readlink() writes no terminator, so one byte of the buffer is kept back for it. On
        // failure the name set above stays.
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n > 0) {
            path[n] = 0;
            const char* slash = std::strrchr(path, '/');
            program = slash != nullptr ? slash + 1 : path;
        }
    }
    XClassHint class_hint{program.data(), const_cast<char*>("TavrinelWindow")};
    XSetClassHint(d, w, &class_hint);
    const long pid = getpid();
    XChangeProperty(d, w, a.net_wm_pid, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid),
                    1);
    Atom protocols[] = {a.wm_delete_window};
    XSetWMProtocols(d, w, protocols, 1);
    // flags = decorations, decorations = none: the program draws its chrome.
    const long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(d, w, a.motif_wm_hints, a.motif_wm_hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);

    Bool detectable = False;
    // With detectable auto-repeat a held key sends press, press, press and a single release at the
    // end. handle_key() relies on this to tell a repeat from a new press.
    XkbSetDetectableAutoRepeat(d, True, &detectable);
    self->cursors_ = std::make_unique<Cursors>(d, w);
    self->clipboard_ = std::make_unique<Clipboard>(d, w);
    self->drop_ = std::make_unique<DropTarget>(d, w);
    self->portal_ = desktop::Portal::open();
    self->xsettings_ = std::make_unique<XSettingsWatch>(d, screen);
    // Read once here so that preferences() has values before the first settings event.
    self->xsettings_preferences_ = self->xsettings_->read();

    const char* no_shm = std::getenv("TAVRINEL_NO_SHM");
    // The variable counts by being set at all, whatever its value.
    self->presenter_ = std::make_unique<Presenter>(d, w, visual, depth, no_shm == nullptr);
    self->input_ = std::make_unique<InputMethod>(d, w);
    return self;
}

void WindowImpl::reread_scale() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length is in 4-byte units, here 262144 of them. A longer text is cut there, not refused,
    // and with no text the scale is 1.
    if (XGetWindowProperty(display_, root_, atoms_->resource_manager, 0, max_resources_bytes / 4, False, XA_STRING,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_STRING && format == 8) text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    scale_ = scale_from_dpi(dpi_from_resources(text));
}

void WindowImpl::reread_wm_state() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Set before the read, so a window without the property counts as not iconic.
    iconic_ = false;
    if (XGetWindowProperty(display_, xwindow_, atoms_->wm_state, 0, 2, False, atoms_->wm_state, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        // ICCCM: the first field is the state, 3 being iconic.
        if (type == atoms_->wm_state && format == 32 && count >= 1)
            iconic_ = reinterpret_cast<const long*>(data)[0] == IconicState;
        XFree(data);
    }
}

void WindowImpl::emit(Handler& handler, Event event) {
    handler.event(window_, std::move(event));
}

// Each turn empties the X queue, sends out a changed composition text, the last pointer move,
// wakes and test input, then paints at most once and sleeps only when nothing is left.
// close_requested_ is tested between these steps because a handler may set it. A normal close
// returns an empty value, a broken connection an error; the steps after the loop are skipped on an
// error.
std::expected<void, Error> WindowImpl::run(Handler& handler) {
    XMapWindow(display_, xwindow_);
    XFlush(display_);
    // The entries are the X connection, the wake descriptor and the settings portal. poll() skips
    // an entry whose descriptor is negative, which is how the third is switched off while there is
    // no portal.
    pollfd fds[3] = {{ConnectionNumber(display_), POLLIN, 0}, {wakes_.fd(), POLLIN, 0}, {-1, POLLIN, 0}};
    std::optional<XEvent> motion;
    while (!close_requested_) {
        while (!close_requested_ && !connection_lost && XPending(display_) > 0) {
            XEvent ev;
            XNextEvent(display_, &ev);
            if (ev.type == MotionNotify) {
                // Only the last of a burst of moves counts.
                motion = ev;
                continue;
            }
            // A held-back move goes out before the next event of another kind. For move, move,
            // press the handler gets the second move and then the press, so the pointer position
            // is right when the button goes down.
            if (motion) {
                XEvent m = *motion;
                motion.reset();
                dispatch(handler, m);
            }
            dispatch(handler, ev);
        }
        if (connection_lost) return std::unexpected(Error{Error::Kind::ConnectionLost, "XIO"});
        // The queue is empty here, so a run of redraws by the input method has come to its end, as
        // far as events have arrived.
        flush_preedit(handler);
        if (motion) {
            XEvent m = *motion;
            motion.reset();
            dispatch(handler, m);
        }
        while (!close_requested_ && wakes_.take()) {
            // Each wake delivers every press queued so far, then itself.
            for (std::uint64_t id : bridge_->take_presses()) emit(handler, event::AccessibilityPress{id});
            emit(handler, event::Wake{});
            after_event();
        }
        while (!close_requested_ && !test_inputs_.empty()) {
            TestInput input = std::move(test_inputs_.front());
            // Taken off the queue before it is replayed, so that the handler finds the queue in
            // order if it adds to it.
            test_inputs_.pop_front();
            replay_test_input(handler, input);
        }
        if (close_requested_) break;
        if (dirty_) {
            // Cleared before the handler runs, so a redraw asked for during painting sets it again
            // and is done on the next turn instead of being lost.
            dirty_ = false;
            painting_ = true;
            emit(handler, event::Paint{});
            painting_ = false;
            // Runs after the handler has returned. present() and present_rects() pass painting_
            // on, so the presenter can tell a frame drawn inside Paint from one drawn at another
            // time.
            presenter_->copy();
            after_event();
            continue;  // the handler may have asked for more; look again before sleeping
        }
        // Requests that wait for a reply can pull events from the socket into Xlib's own queue.
        // poll() would not report those, and the loop would sleep with work at hand.
        if (!test_inputs_.empty() || XPending(display_) > 0) continue;
        if (connection_lost) return std::unexpected(Error{Error::Kind::ConnectionLost, "XIO"});
        // Buffered requests have to reach the server before the sleep, or the answers waited for
        // would not come.
        XFlush(display_);
        fds[2].fd = portal_ != nullptr && portal_->connected() ? portal_->fd() : -1;
        int timeout = -1;
        if (const auto deadline = drop_->deadline()) {
            // Rounded up: with 0.4 ms left a timeout of 0 would spin until the deadline, while 1
            // wakes just after it. A deadline already past gives 0, and without a drop in progress
            // the timeout stays -1 and the wait is unlimited.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        }
        const int ready = poll(fds, 3, timeout);
        // A chunk already come is read before the clock is looked at.
        if (const auto deadline = drop_->deadline();
            deadline && std::chrono::steady_clock::now() >= *deadline && XPending(display_) == 0)
            drop_->expire();
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) && portal_->read_changes()) {
            emit(handler, event::ThemeChanged{.dark = is_dark()});
            after_event();
        }
        if (ready < 0 && errno != EINTR) return std::unexpected(Error{Error::Kind::ConnectionLost, "XIO"});
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Let Xlib notice the broken connection and call its hooks.
            XPending(display_);
            XNoOp(display_);
            XFlush(display_);
            if (connection_lost) return std::unexpected(Error{Error::Kind::ConnectionLost, "XIO"});
        }
    }
    // Done while the window and the connection are still there, since a clipboard manager asks
    // this window for the text before it answers.
    clipboard_->hand_over();
    bridge_->disconnect(xwindow_);
    XUnmapWindow(display_, xwindow_);
    XFlush(display_);
    return {};
}

// A drag is noted in a flag and started here, after the handler has returned, from the last
// pointer position on the root window. Code that emits events has to call this afterwards, or the
// drag would wait for a later event.
void WindowImpl::after_event() {
    if (drag_requested_) {
        drag_requested_ = false;
        move_resize(last_x_root_, last_y_root_, move_resize_move);
    }
}

void WindowImpl::move_resize(int x_root, int y_root, long direction) {
    // The window manager cannot take the pointer while our implicit grab holds it.
    XUngrabPointer(display_, CurrentTime);
    send_wm_message(atoms_->net_wm_moveresize, x_root, y_root, direction, Button1, 1);
    XFlush(display_);
}

// Sent to the root window with the substructure masks, which is how window manager requests reach
// the manager; xclient.window names the window they are about. The meaning of the five numbers
// depends on the type. The call does not flush, so callers do.
void WindowImpl::send_wm_message(Atom type, long a0, long a1, long a2, long a3, long a4) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = xwindow_;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = a0;
    ev.xclient.data.l[1] = a1;
    ev.xclient.data.l[2] = a2;
    ev.xclient.data.l[3] = a3;
    ev.xclient.data.l[4] = a4;
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// At scale 1.5 the band is 6 pixels high, rows 0 to 5. The comparison comes first because
// is_maximized() asks the server, which a pointer move further down should not cost.
bool WindowImpl::in_top_band(double y_px) const {
    return y_px < std::floor(resize_band * scale_) && !is_maximized();
}

void WindowImpl::note_time(const XEvent& ev) {
    switch (ev.type) {
        case KeyPress:
        case KeyRelease:
            last_time_ = ev.xkey.time;
            break;
        case ButtonPress:
        case ButtonRelease:
            last_time_ = ev.xbutton.time;
            break;
        case MotionNotify:
            last_time_ = ev.xmotion.time;
            break;
        case PropertyNotify:
            last_time_ = ev.xproperty.time;
            break;
        default:
            break;
    }
}

void WindowImpl::dispatch(Handler& handler, XEvent& ev) {
    dispatch_event(handler, ev);
    // The method's callbacks ran inside the filter.
    if (input_->take_started()) place_ime();
}

void WindowImpl::flush_preedit(Handler& handler) {
    // A method redraws in steps (hide, show, replace); only where a burst
    // of them ends is news, and only when it differs from what went out.
    std::vector<std::string> drawn = input_->take_preedits();
    // If "a" was sent and the method then draws "", "ab" and "a", the last equals what the handler
    // already has and nothing is emitted.
    if (drawn.empty() || drawn.back() == preedit_shown_) return;
    preedit_shown_ = std::move(drawn.back());
    composing_ = !preedit_shown_.empty();
    emit(handler, event::ImePreedit{preedit_shown_});
    after_event();
}

void WindowImpl::dispatch_event(Handler& handler, XEvent& ev) {
    // Key events skip this filter because handle_key() passes them to the input method itself. An
    // event the filter takes goes no further.
    if (ev.type != KeyPress && ev.type != KeyRelease && XFilterEvent(&ev, None)) return;
    note_time(ev);
    // The drop target can take an event without yielding a path, for example in the middle of a
    // transfer, so the return does not depend on the list.
    if (std::vector<std::string> paths; drop_->handle(ev, paths)) {
        for (std::string& path : paths) emit(handler, event::DroppedFile{std::move(path)});
        if (!paths.empty()) after_event();
        return;
    }
    // The clipboard returns false for property events that are not deletions of one of its own
    // transfers, so changes of WM_STATE and RESOURCE_MANAGER still reach the switch below.
    if (clipboard_->handle(ev)) return;
    if (xsettings_->handle(ev)) {
        xsettings_preferences_ = xsettings_->read();
        emit(handler, event::ThemeChanged{.dark = is_dark()});
        after_event();
        return;
    }
    switch (ev.type) {
        case Expose:
            exposed_ = true;
            // The server sends one event per uncovered rectangle and counts down to 0; painting
            // waits for the last. exposed_ stays set until a whole frame is presented.
            if (ev.xexpose.count == 0) dirty_ = true;
            return;
        case ReparentNotify:
            origin_stale_ = true;
            return;
        case ConfigureNotify:
            // The root window's structure events are selected too, and its size must not be taken
            // for this window's.
            if (ev.xconfigure.window != xwindow_) return;
            origin_stale_ = true;
            if (static_cast<unsigned>(ev.xconfigure.width) != width_ ||
                static_cast<unsigned>(ev.xconfigure.height) != height_) {
                width_ = static_cast<unsigned>(std::max(0, ev.xconfigure.width));
                height_ = static_cast<unsigned>(std::max(0, ev.xconfigure.height));
                dirty_ = true;
                // A partial update is no longer enough after a change of size, so the next
                // present_rects() sends the full frame.
                exposed_ = true;
            }
            return;
        case KeyPress:
        case KeyRelease:
            handle_key(handler, ev.xkey);
            break;
        case MappingNotify:
            if (ev.xmapping.request == MappingKeyboard) keyboard_remapped(ev.xmapping);
            if (ev.xmapping.request == MappingModifier) XRefreshKeyboardMapping(&ev.xmapping);
            return;
        case ButtonPress:
        case ButtonRelease:
            handle_button(handler, ev.xbutton);
            break;
        case MotionNotify:
            handle_motion(handler, ev.xmotion);
            break;
        case LeaveNotify:
            // Starting or ending a pointer grab also produces a leave event, though the pointer
            // has not moved away.
            if (ev.xcrossing.mode != NotifyNormal) return;
            in_band_ = false;
            emit(handler, event::MouseLeave{});
            break;
        case FocusIn:
        case FocusOut:
            // These details report focus moving to or from a child, or following the pointer; the
            // window's own activation has not changed.
            if (ev.xfocus.detail == NotifyInferior || ev.xfocus.detail == NotifyPointer) return;
            input_->focus(ev.type == FocusIn);
            emit(handler, event::Activate{.active = ev.type == FocusIn});
            break;
        case ClientMessage:
            handle_client_message(handler, ev.xclient);
            break;
        case PropertyNotify:
            if (ev.xproperty.window == xwindow_ && ev.xproperty.atom == atoms_->wm_state) {
                const bool was = iconic_;
                reread_wm_state();
                // Drawn again when restored: frames were skipped while iconic.
                if (was && !iconic_) dirty_ = exposed_ = true;
            }
            if (ev.xproperty.window == root_ && ev.xproperty.atom == atoms_->resource_manager) {
                const double old = scale_;
                reread_scale();
                if (scale_ != old) {
                    // Keeps the logical size: 1200 pixels at scale 1.5 are 800 logical, which
                    // become 1600 at scale 2. This is a request, and width_ and height_ follow
                    // when its ConfigureNotify arrives.
                    XResizeWindow(display_, xwindow_, to_pixels(width_ / old, scale_),
                                  to_pixels(height_ / old, scale_));
                    dirty_ = true;
                }
            }
            return;
        default:
            return;
    }
    after_event();
}

void WindowImpl::keyboard_remapped(XMappingEvent& ev) {
    XRefreshKeyboardMapping(&ev);
    // Left for the next key press, where handle_key() has the keymap watch catch up before it
    // looks up a row.
    remapped_ = true;
}

// Collects the unshifted symbol of the key in each layout group, leaving out empty ones, so that
// shortcut_code() can choose among layouts and not just the active one.
std::uint32_t WindowImpl::shortcut_of(unsigned keycode) const {
    std::vector<std::uint32_t> syms;
    for (unsigned group = 0; group < XkbNumKbdGroups; ++group) {
        const KeySym sym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), group, 0);
        if (sym != NoSymbol) syms.push_back(static_cast<std::uint32_t>(sym));
    }
    return shortcut_code(syms, keycode);
}

void WindowImpl::handle_key(Handler& handler, XKeyEvent& ev) {
    XEvent as_event;
    as_event.xkey = ev;
    // A key the input method takes ends here. It may come back as a commit with keycode 0.
    if (input_->filter(as_event)) return;
    // What the method drew before this key shows before it.
    flush_preedit(handler);
    pending_.clear();
    if (ev.type == KeyRelease) {
        // The bounds test covers keycodes beyond the set's size, here and in the press branch;
        // such keys do not count as repeats.
        if (ev.keycode < keys_down_.size()) keys_down_.reset(ev.keycode);
        keys_.release(static_cast<std::uint32_t>(XLookupKeysym(&ev, 0)), pending_);
    } else {
        // A key pressed with modifiers leaves them in the program's state, so
        // the next click says what it holds even when that is nothing: a
        // plain click after Ctrl+C is no Ctrl+click.
        const Mods held = mods_from_state(ev.state);
        if (held.shift || held.ctrl || held.alt || held.logo) mods_sent_ = true;
        std::uint32_t keysym = 0;
        std::string text = input_->lookup(ev, keysym);
        std::vector<std::uint32_t> row;
        if (keymap_watch_ != nullptr && ev.keycode != 0) {
            if (remapped_) keymap_watch_->catch_up();
            remapped_ = false;
            // Without a row for that keycode and time the list is empty, and the symbol and text
            // from input_->lookup() stand.
            row = keymap_watch_->row_at(ev.keycode, ev.time).value_or(std::vector<std::uint32_t>{});
        }
        if (!row.empty()) {
            // Read against the map of the moment the key was sent.
            keysym = row_keysym(row, ev.state);
            const std::uint32_t ch = keysym_char(keysym);
            text = ch != 0 ? utf8_of(std::u32string(1, static_cast<char32_t>(ch))) : std::string();
        }
        if (ev.keycode == 0) {
            // A commit from the method, not a key.
            if (text.empty()) return;
            // The composition is cleared before the committed text, so the handler does not hold
            // both at once.
            if (composing_) pending_.push_back(event::ImePreedit{});
            composing_ = false;
            preedit_shown_.clear();
            input_->committed(text);
            pending_.push_back(event::Key{key::Other, {}, std::move(text)});
        } else {
            const auto level0 = row.empty() ? static_cast<std::uint32_t>(XLookupKeysym(&ev, 0)) : row[0];
            // With Shift held an Alt key can give another symbol, so the unshifted one is used to
            // recognise it. The same symbol serves when the lookup found none.
            if (keysym == 0 || level0 == XK_Alt_L || level0 == XK_Alt_R) keysym = level0;
            const bool repeat = ev.keycode < keys_down_.size() && keys_down_.test(ev.keycode);
            if (ev.keycode < keys_down_.size()) keys_down_.set(ev.keycode);
            // Without a row the layout groups are asked through Xkb. In a row, index 0 is the
            // unshifted symbol of the first group and index 2 that of the second, with 0 standing
            // for a row too short to have one.
            keys_.press(
                KeyInput{.keysym = keysym,
                         .shortcut = row.empty() ? shortcut_of(ev.keycode)
                                                 : shortcut_code({row[0], row.size() > 2 ? row[2] : 0}, ev.keycode),
                         .state = ev.state,
                         .repeat = repeat,
                         .text = std::move(text)},
                pending_);
        }
    }
    // The events are moved to a local list first, so handler code run by emit() cannot change the
    // list being walked.
    std::vector<Event> out = std::move(pending_);
    pending_.clear();
    for (Event& e : out) emit(handler, std::move(e));
}

void WindowImpl::handle_button(Handler& handler, const XButtonEvent& ev) {
    const double x = ev.x / scale_, y = ev.y / scale_;
    const bool down = ev.type == ButtonPress;
    last_x_root_ = ev.x_root;
    last_y_root_ = ev.y_root;
    // A modifier pressed alone reaches the program as no key, so the state the
    // press carries tells it what is held (Ctrl+click, Shift+click, Ctrl+wheel);
    // sent while something is held and once more when it no longer is.
    if (ev.button == Button1 || (down && ev.button >= 4 && ev.button <= 7)) {
        const Mods held = mods_from_state(ev.state);
        const bool any = held.shift || held.ctrl || held.alt || held.logo;
        if (any || mods_sent_) emit(handler, event::Modifiers{held});
        mods_sent_ = any;
    }
    switch (ev.button) {
        case Button1:
            keys_.button();
            // A press in the band starts a resize by the window manager and is not reported to the
            // handler as a click.
            if (down && in_top_band(ev.y)) {
                move_resize(ev.x_root, ev.y_root, move_resize_size_top);
                return;
            }
            emit(handler, event::MouseButton{.down = down, .x = x, .y = y});
            return;
        case Button3:
            if (!down) emit(handler, event::ContextMenu{.keyboard = false, .x = x, .y = y});
            return;
        // X reports the wheel as buttons 4 to 7, with a press and a release per notch. Counting
        // presses alone gives one step of 40 per notch.
        case 4:
        case 5:
            if (down) emit(handler, event::Wheel{.dx = 0, .dy = ev.button == 4 ? -40.0 : 40.0});
            return;
        case 6:
        case 7:
            if (down) emit(handler, event::Wheel{.dx = ev.button == 6 ? -40.0 : 40.0, .dy = 0});
            return;
        default:
            return;
    }
}

void WindowImpl::handle_motion(Handler& handler, const XMotionEvent& ev) {
    last_x_root_ = ev.x_root;
    last_y_root_ = ev.y_root;
    if (in_top_band(ev.y)) {
        if (!in_band_) {
            in_band_ = true;
            cursors_->show(Cursors::top_side);
            // Sent once on entering the band, since the handler gets no moves while the pointer
            // stays there and would otherwise keep its last hover.
            emit(handler, event::MouseLeave{});
        }
        return;
    }
    if (in_band_) {
        in_band_ = false;
        cursors_->show(Cursors::index(cursor_));
    }
    emit(handler, event::MouseMove{.x = ev.x / scale_, .y = ev.y / scale_});
}

// Passes the request on without closing anything; the loop in run() goes on until close_requested_
// is set, so the handler can refuse.
void WindowImpl::handle_client_message(Handler& handler, const XClientMessageEvent& ev) {
    if (ev.message_type == atoms_->wm_protocols && ev.format == 32 &&
        static_cast<Atom>(ev.data.l[0]) == atoms_->wm_delete_window)
        emit(handler, event::CloseRequested{});
}

// Sends composition, commit and typed text in that order, keeping composing_ and preedit_shown_ as
// real input would. An empty part is skipped. Typed text goes out one scalar value at a time, so
// "ab" gives two key events, and control characters are dropped.
void WindowImpl::replay_test_input(Handler& handler, const TestInput& input) {
    if (!input.composition.empty()) {
        composing_ = true;
        preedit_shown_ = input.composition;
        emit(handler, event::ImePreedit{input.composition});
    }
    if (!input.committed.empty()) {
        composing_ = false;
        preedit_shown_.clear();
        emit(handler, event::ImePreedit{});
        emit(handler, event::Key{key::Other, {}, input.committed});
    }
    for (std::string& c : split_scalars(input.typed)) {
        if (is_control_text(c)) continue;
        emit(handler, event::Key{key::Other, {}, std::move(c)});
    }
    after_event();
}

void WindowImpl::present(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
    // A whole frame covers what was uncovered, so later partial updates are allowed again.
    exposed_ = false;
    presenter_->present(rgba, width, height, painting_);
}

void WindowImpl::present_rects(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                               std::span<const PixelRect> rects) {
    // The full frame is sent when part of the window was uncovered or resized, or when the
    // presenter declines the rectangles. The caller must therefore pass the complete image, not
    // just the changed parts.
    if (exposed_ || !presenter_->present_rects(rgba, width, height, rects, painting_)) present(rgba, width, height);
}

void WindowImpl::minimize() {
    XIconifyWindow(display_, xwindow_, DefaultScreen(display_));
    XFlush(display_);
}

bool WindowImpl::is_maximized() const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool vert = false, horz = false;
    if (XGetWindowProperty(display_, xwindow_, atoms_->net_wm_state, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                vert = vert || atoms[i] == atoms_->net_wm_state_max_vert;
                horz = horz || atoms[i] == atoms_->net_wm_state_max_horz;
            }
        }
        XFree(data);
    }
    // Both directions are needed: a window stretched only vertically does not count. A missing
    // property gives false. Each call is a round trip to the server.
    return vert && horz;
}

void WindowImpl::toggle_maximize() {
    const long action = is_maximized() ? 0 : 1;  // _NET_WM_STATE_REMOVE / _ADD
    // Both directions travel in one message, so the window manager changes them together. The 1
    // after them marks the request as coming from a normal application.
    send_wm_message(atoms_->net_wm_state, action, static_cast<long>(atoms_->net_wm_state_max_vert),
                    static_cast<long>(atoms_->net_wm_state_max_horz), 1, 0);
    XFlush(display_);
}

void WindowImpl::raise() {
    XMapRaised(display_, xwindow_);
    // The window manager may decline to activate the window, so the next message also asks it to
    // mark the window as wanting attention.
    send_wm_message(atoms_->net_active_window, 1, CurrentTime, 0, 0, 0);
    send_wm_message(atoms_->net_wm_state, 1, static_cast<long>(atoms_->net_wm_state_demands_attention), 0, 1, 0);
    XFlush(display_);
}

void WindowImpl::set_cursor(Cursor cursor) {
    const std::size_t index = Cursors::index(cursor);
    // The slot of the resize cursor belongs to the top band and cannot be chosen by the program.
    if (index >= Cursors::top_side) return;
    cursor_ = cursor;
    // Inside the band the choice is only remembered; handle_motion() shows it when the pointer
    // moves out of the band.
    if (!in_band_) cursors_->show(index);
}

desktop::Preferences WindowImpl::preferences() const {
    const desktop::Preferences portal = portal_ != nullptr ? portal_->preferences() : desktop::Preferences{};
    return portal.over(xsettings_preferences_);
}

void WindowImpl::set_ime_area(const Rect& area) {
    // The method is told only when update() returns a spot.
    if (const std::optional<XPoint> spot = ime_area_.update(area, scale_)) input_->place(*spot);
}

void WindowImpl::place_ime() {
    input_->place(ime_area_.spot(scale_));
}

void WindowImpl::update_accessibility(const std::vector<AccessNode>& nodes) {
    // Asked here, on the window thread, and only after a move: the
    // service's threads read the copy.
    int x = 0, y = 0;
    ::Window child = 0;
    // Coordinates in ConfigureNotify can be relative to a window manager's frame, so the server is
    // asked for the root position. If that fails the flag stays set and the next update tries
    // again.
    if (origin_stale_ && XTranslateCoordinates(display_, xwindow_, root_, 0, 0, &x, &y, &child)) {
        bridge_->set_origin(x, y);
        origin_stale_ = false;
    }
    bridge_->update(nodes, scale_);
}

void WindowImpl::set_title(const std::string& title) {
    bridge_->set_title(title);
    XChangeProperty(display_, xwindow_, atoms_->net_wm_name, atoms_->utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    // WM_NAME for older readers: STRING where Latin-1 holds it, else compound text.
    std::string copy = title;
    char* list[] = {copy.data()};
    XTextProperty property{};
    // A positive result is the number of characters that could not be converted; the property is
    // still filled in and has to be freed. Only negative results mean there is none.
    if (Xutf8TextListToTextProperty(display_, list, 1, XStdICCTextStyle, &property) >= Success) {
        XSetWMName(display_, xwindow_, &property);
        XFree(property.value);
    }
    XFlush(display_);
}

}  // namespace tavrinel_platform::x11

namespace tavrinel_platform {

void Window::present(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
    impl_->present(rgba, width, height);
}

void Window::present_rects(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                           std::span<const PixelRect> rects) {
    impl_->present_rects(rgba, width, height, rects);
}
std::pair<std::uint32_t, std::uint32_t> Window::size_px() const {
    return impl_->size_px();
}
double Window::scale() const {
    return impl_->scale();
}
void Window::request_redraw() {
    impl_->request_redraw();
}
void Window::minimize() {
    impl_->minimize();
}
std::uint64_t Window::id() const {
    return impl_->id();
}
bool Window::is_minimized() const {
    return impl_->is_minimized();
}
bool Window::is_maximized() const {
    return impl_->is_maximized();
}
void Window::toggle_maximize() {
    impl_->toggle_maximize();
}
void Window::raise() {
    impl_->raise();
}
void Window::set_max_button(std::optional<Rect> rect) {
    impl_->set_max_button(rect);
}
bool Window::draws_own_chrome() const {
    // The window always asks for no decorations (_MOTIF_WM_HINTS above).
    return true;
}
void Window::begin_drag() {
    impl_->begin_drag();
}
void Window::close() {
    impl_->close();
}
void Window::set_cursor(Cursor cursor) {
    impl_->set_cursor(cursor);
}
Waker Window::waker() const {
    return impl_->waker();
}
void Window::update_accessibility(const std::vector<AccessNode>& nodes) {
    impl_->update_accessibility(nodes);
}
std::vector<AccessEntry> Window::accessibility_snapshot() const {
    return impl_->accessibility_snapshot();
}
bool Window::perform_accessibility_press(std::string_view name) {
    return impl_->perform_accessibility_press(name);
}
bool Window::is_dark() const {
    return impl_->is_dark();
}
bool Window::prefers_reduced_motion() const {
    return impl_->prefers_reduced_motion();
}
std::optional<std::string> Window::clipboard_text() {
    return impl_->clipboard_text();
}
void Window::set_clipboard_text(std::string text) {
    impl_->set_clipboard_text(std::move(text));
}
void Window::set_ime_area(double x, double y, double width, double height) {
    impl_->set_ime_area(Rect{x, y, width, height});
}
void Window::set_title(std::string title) {
    impl_->set_title(title);
}
std::expected<void, std::string> Window::open_url(std::string_view text) {
    // This and print_pdf() go to free functions and do not touch the window's state.
    return tavrinel_platform::open_url(text);
}
std::expected<void, std::string> Window::print_pdf(std::string_view path) {
    return tavrinel_platform::print_pdf(path);
}
void Window::test_text_input(std::string composition, std::string committed, std::string typed) {
    impl_->test_text_input({std::move(composition), std::move(committed), std::move(typed)});
}

std::expected<void, Error> run_window(const Config& config, Builder builder) {
    TAVRINEL_LET(impl, x11::WindowImpl::open(config));
    // The builder runs with the window created but not yet mapped. The handler is declared after
    // impl and so destroyed before it, while the window it was given still exists.
    std::unique_ptr<Handler> handler = builder(impl->window());
    // A builder that returns no handler ends the call without an error, and the window is not
    // shown.
    if (handler == nullptr) return {};
    return impl->run(*handler);
}

}  // namespace tavrinel_platform
