#include "tavrinel-platform/x11/keymap_watch.h"

#include <X11/XKBlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace tavrinel_platform::x11 {

namespace {

// The watcher's connection going away ends only the watcher.
void on_watch_exit(Display*, void*) {}

// Server times wrap after 49 days; the nearer side of the wrap wins.
bool not_after(Time a, Time b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a)) >= 0;
}

}  // namespace

void KeyHistory::record(unsigned keycode, Time time, std::vector<std::uint32_t> row) {
    if (keycode >= keys_.size()) return;
    auto& rows = keys_[keycode];
    if (rows.size() >= MAX_ROWS_PER_KEY) rows.pop_front();
    rows.push_back({time, std::move(row)});
}

std::optional<std::vector<std::uint32_t>> KeyHistory::row_at(unsigned keycode, Time time) const {
    if (keycode >= keys_.size()) return std::nullopt;
    const auto& rows = keys_[keycode];
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (not_after(it->time, time)) return it->row;
    return std::nullopt;
}

std::unique_ptr<KeymapWatch> KeymapWatch::start(const char* display_name) {
    std::unique_ptr<KeymapWatch> self(new KeymapWatch());
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    self->display_ =
        XkbOpenDisplay(const_cast<char*>(display_name), &self->xkb_event_, &error, &major, &minor, &opcode);
    (void)opcode;
    if (self->display_ == nullptr) return nullptr;
    XSetIOErrorExitHandler(self->display_, on_watch_exit, nullptr);
    if (!XkbSelectEventDetails(self->display_, XkbUseCoreKbd, XkbMapNotify, XkbKeySymsMask, XkbKeySymsMask)) {
        XCloseDisplay(self->display_);
        self->display_ = nullptr;
        return nullptr;
    }
    self->wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (self->wake_fd_ < 0) return nullptr;
    XSync(self->display_, False);
    self->thread_ = std::thread([w = self.get()] { w->run(); });
    return self;
}

KeymapWatch::~KeymapWatch() {
    if (thread_.joinable()) {
        {
            const std::lock_guard hold(lock_);
            stopping_ = true;
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wake_fd_, &one, sizeof one);
        thread_.join();
    }
    if (display_ != nullptr) XCloseDisplay(display_);
    if (wake_fd_ >= 0) close(wake_fd_);
}

void KeymapWatch::read_events() {
    while (XPending(display_) > 0) {
        XEvent ev;
        XNextEvent(display_, &ev);
        if (ev.type != xkb_event_) continue;
        const auto& xkb = reinterpret_cast<const XkbEvent&>(ev);
        if (xkb.any.xkb_type != XkbMapNotify || !(xkb.map.changed & XkbKeySymsMask)) continue;
        const unsigned first = xkb.map.first_key_sym, count = xkb.map.num_key_syms;
        std::vector<std::vector<std::uint32_t>> rows(count);
        if (count > 0 && count <= MAX_COPIED_KEYS) {
            int per = 0;
            KeySym* syms = XGetKeyboardMapping(display_, static_cast<KeyCode>(first), static_cast<int>(count), &per);
            if (syms != nullptr && per > 0)
                for (unsigned k = 0; k < count; ++k)
                    for (int i = 0; i < per; ++i)
                        rows[k].push_back(static_cast<std::uint32_t>(syms[k * static_cast<unsigned>(per) + i]));
            if (syms != nullptr) XFree(syms);
        }
        const std::lock_guard hold(lock_);
        for (unsigned k = 0; k < count; ++k) history_.record(first + k, xkb.map.time, std::move(rows[k]));
    }
}

void KeymapWatch::run() {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    while (true) {
        read_events();
        XFlush(display_);
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[0].revents & (POLLHUP | POLLERR)) return;
        if (fds[1].revents & POLLIN) {
            std::uint64_t n = 0;
            [[maybe_unused]] const ssize_t got = read(wake_fd_, &n, sizeof n);
            std::uint64_t asked = 0;
            {
                const std::lock_guard hold(lock_);
                if (stopping_) return;
                asked = asked_;
            }
            // The server answers after every event it sent before.
            XSync(display_, False);
            read_events();
            const std::lock_guard hold(lock_);
            answered_ = asked;
            caught_up_.notify_all();
        }
    }
}

void KeymapWatch::catch_up() {
    std::unique_lock hold(lock_);
    const std::uint64_t ticket = ++asked_;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wake_fd_, &one, sizeof one);
    caught_up_.wait_for(hold, std::chrono::milliseconds(CATCH_UP_WAIT_MS), [&] { return answered_ >= ticket; });
}

std::optional<std::vector<std::uint32_t>> KeymapWatch::row_at(unsigned keycode, Time time) const {
    const std::lock_guard hold(lock_);
    return history_.row_at(keycode, time);
}

}  // namespace tavrinel_platform::x11
