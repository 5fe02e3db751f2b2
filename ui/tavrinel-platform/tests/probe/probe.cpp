// --probe-window MODE [ARG]: opens the window and prints one line per event.
//   events       every event; a move asks for a frame, F9 holds it until $TAVRINEL_PROBE_HOLD exists
//   wakes N T    T threads wake the window N times in all
//   text-input C|M|T  on the first frame, test input with those three texts
//   clipboard IN OUT  F3 copies the bytes of IN, F2 pastes into OUT; closes when asked
//   chrome       F5 maximises or restores, F6 minimises, F7 raises, F8 or a press begins a drag,
//                F11 prints whether the window is maximised, F12 whether it is minimised;
//                prints "window id: N" on the first frame
//   cursors      the pointer shape follows x: 80 pixels a band, in the order of `Cursor`
//   title T      sets the title T on the first frame
//   ax-dump      hands over a few accessible nodes and prints the dump
//   ax-press N.. the same, then presses each name N in turn
//   present-once presents on the first frame only; later paints repaint it
//   off-paint    F4 fills the frame with #204060 and presents it from the key's
//                event, then the next paint presents only its top-left pixel
//   bands W H    at W × H; F4 changes the frame inside `band_rects` and each
//                later paint presents only those rectangles
// Every mode prints the theme it read on the first frame.
// --probe-portal: reads the portal's preferences without a window and
//   prints them with the time it took.
// --probe-frame FILE W H [bands]: writes the frame the window presents at
//   W × H (after F4 in mode bands) as raw RGB bytes, for comparing with a capture.
// --probe-spawn N TEXT ARG..: starts itself N times with the arguments (one
//   written "path:X" goes as the path X), standard input TEXT's bytes ("-":
//   none); prints "spawned PID" for each, then holds until
//   $TAVRINEL_PROBE_HOLD exists.
// --probe-record FILE ARG..: the started program: writes its arguments to
//   FILE.args, one a line, and its standard input to FILE.stdin (read after a
//   second when $TAVRINEL_PROBE_SLOW_READ is set), then holds as above.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tavrinel-platform/desktop/portal.h"
#include "tavrinel-platform/spawn.h"
#include "tavrinel-platform/window.h"

namespace tp = tavrinel_platform;

namespace {

// Every pixel differs from its neighbours in each channel, so a shifted,
// swapped or scaled copy cannot pass for the frame.
std::vector<std::uint8_t> pattern(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t v = x * 2654435761u ^ y * 40503u;
            v ^= v >> 13;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(x + (v >> 8));
            p[2] = static_cast<std::uint8_t>(y ^ (v >> 16));
            p[3] = 255;
        }
    return rgba;
}

// Whole rows across the window, and a rectangle within rows, as a scrolled
// sheet's damage is.
std::vector<tp::PixelRect> band_rects(std::uint32_t w, std::uint32_t h) {
    return {{0, h / 4, w, h / 2}, {w / 3, h / 8, 40, 30}, {0, h - 3, w, 3}};
}

// The pattern with its colours inverted inside `band_rects`.
std::vector<std::uint8_t> banded(std::uint32_t w, std::uint32_t h) {
    auto rgba = pattern(w, h);
    for (const tp::PixelRect& r : band_rects(w, h))
        for (std::uint32_t y = r.y; y < r.y + r.height; ++y)
            for (std::uint32_t x = r.x; x < r.x + r.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    std::uint8_t& v = rgba[(static_cast<std::size_t>(y) * w + x) * 4 + c];
                    v = static_cast<std::uint8_t>(255 - v);
                }
    return rgba;
}

std::string mods_text(const tp::Mods& m) {
    std::string s;
    if (m.shift) s += "+shift";
    if (m.ctrl) s += "+ctrl";
    if (m.alt) s += "+alt";
    if (m.logo) s += "+logo";
    return s;
}

std::string key_name(std::uint32_t k) {
    if (k == tp::key::Other) return "Other";
    if (k == tp::key::AltTap) return "AltTap";
    if (k >= tp::key::F1 && k <= tp::key::F12) return "F" + std::to_string(k - tp::key::F1 + 1);
    if (k >= 0x110000) return "named:" + std::to_string(k - 0x110000);
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", k);
    return buf;
}

std::string line(const tp::Event& e) {
    char buf[128];
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, tp::event::Paint>) return "Paint";
            if constexpr (std::is_same_v<T, tp::event::MouseMove>) {
                std::snprintf(buf, sizeof buf, "MouseMove %g %g", v.x, v.y);
                return buf;
            }
            if constexpr (std::is_same_v<T, tp::event::MouseLeave>) return "MouseLeave";
            if constexpr (std::is_same_v<T, tp::event::MouseButton>) {
                std::snprintf(buf, sizeof buf, "MouseButton %s %g %g", v.down ? "down" : "up", v.x, v.y);
                return buf;
            }
            if constexpr (std::is_same_v<T, tp::event::Wheel>) {
                std::snprintf(buf, sizeof buf, "Wheel %g %g", v.dx, v.dy);
                return buf;
            }
            if constexpr (std::is_same_v<T, tp::event::Key>)
                return "Key " + key_name(v.key) + mods_text(v.mods) + (v.text ? " \"" + *v.text + "\"" : "");
            if constexpr (std::is_same_v<T, tp::event::Modifiers>) return "Modifiers" + mods_text(v.mods);
            if constexpr (std::is_same_v<T, tp::event::DroppedFile>) return "DroppedFile " + v.path;
            if constexpr (std::is_same_v<T, tp::event::CloseRequested>) return "CloseRequested";
            if constexpr (std::is_same_v<T, tp::event::Activate>) return v.active ? "Activate 1" : "Activate 0";
            if constexpr (std::is_same_v<T, tp::event::Wake>) return "Wake";
            if constexpr (std::is_same_v<T, tp::event::AccessibilityPress>)
                return "AccessibilityPress " + std::to_string(v.id);
            if constexpr (std::is_same_v<T, tp::event::ThemeChanged>)
                return v.dark ? "ThemeChanged 1" : "ThemeChanged 0";
            if constexpr (std::is_same_v<T, tp::event::ImePreedit>) return "ImePreedit \"" + v.text + "\"";
            if constexpr (std::is_same_v<T, tp::event::ContextMenu>) {
                std::snprintf(buf, sizeof buf, "ContextMenu %s %g %g", v.keyboard ? "keyboard" : "pointer", v.x, v.y);
                return buf;
            }
            return "other";
        },
        e);
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (char c : s)
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    return out;
}

class Probe : public tp::Handler {
  public:
    Probe(std::string mode, std::vector<std::string> args) : mode_(std::move(mode)), args_(std::move(args)) {}

    void event(tp::Window& window, tp::Event e) override {
        std::printf("%s\n", line(e).c_str());
        if (std::holds_alternative<tp::event::Paint>(e)) paint(window);
        if (std::holds_alternative<tp::event::MouseMove>(e)) window.request_redraw();
        if (const auto* m = std::get_if<tp::event::MouseMove>(&e); m != nullptr && mode_ == "cursors")
            window.set_cursor(static_cast<tp::Cursor>(std::min(4, static_cast<int>(m->x / 80))));
        if (std::holds_alternative<tp::event::CloseRequested>(e) && mode_ == "clipboard") window.close();
        if (const auto* k = std::get_if<tp::event::Key>(&e); k != nullptr && mode_ == "clipboard" && args_.size() >= 2)
            clipboard(window, k->key);
        if (const auto* k = std::get_if<tp::event::Key>(&e); k != nullptr && mode_ == "chrome") chrome(window, k->key);
        if (const auto* k = std::get_if<tp::event::Key>(&e);
            k != nullptr && mode_ == "off-paint" && k->key == tp::key::function_key(4) && frame_w_ != 0) {
            // Drawn between paints, as a loop draws a frame of queued keys.
            for (std::size_t i = 0; i + 3 < frame_.size(); i += 4) {
                frame_[i] = 0x20;
                frame_[i + 1] = 0x40;
                frame_[i + 2] = 0x60;
                frame_[i + 3] = 0xff;
            }
            window.present(frame_, frame_w_, frame_h_);
            changed_ = true;
            window.request_redraw();
        }
        if (const auto* k = std::get_if<tp::event::Key>(&e);
            k != nullptr && mode_ == "bands" && k->key == tp::key::function_key(4) && frame_w_ != 0) {
            frame_ = banded(frame_w_, frame_h_);
            changed_ = true;
            window.request_redraw();
        }
        if (const auto* b = std::get_if<tp::event::MouseButton>(&e); b != nullptr && b->down && mode_ == "chrome")
            window.begin_drag();
        if (const auto* k = std::get_if<tp::event::Key>(&e); k != nullptr && k->key == tp::key::function_key(9)) {
            // Busy until told, so what others send meanwhile queues up.
            std::printf("busy\n");
            std::fflush(stdout);
            const char* hold = std::getenv("TAVRINEL_PROBE_HOLD");
            for (int i = 0; i < 2000 && hold != nullptr && access(hold, F_OK) != 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::fflush(stdout);
    }

  private:
    static void chrome(tp::Window& window, std::uint32_t key) {
        if (key == tp::key::function_key(5)) window.toggle_maximize();
        if (key == tp::key::function_key(6)) window.minimize();
        if (key == tp::key::function_key(7)) window.raise();
        if (key == tp::key::function_key(8)) window.begin_drag();
        if (key == tp::key::function_key(11)) std::printf("maximized %d\n", window.is_maximized() ? 1 : 0);
        if (key == tp::key::F12) std::printf("minimized %d\n", window.is_minimized() ? 1 : 0);
    }

    void clipboard(tp::Window& window, std::uint32_t key) {
        if (key == tp::key::function_key(3)) {
            std::ifstream in(args_[0], std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::size_t n = text.size();
            window.set_clipboard_text(std::move(text));
            std::printf("clipboard set %zu\n", n);
        } else if (key == tp::key::function_key(2)) {
            const auto start = std::chrono::steady_clock::now();
            const std::optional<std::string> text = window.clipboard_text();
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            if (text) std::ofstream(args_[1], std::ios::binary) << *text;
            if (text)
                std::printf("clipboard %zu\n", text->size());
            else
                std::printf("clipboard none\n");
            std::printf("clipboard-ms %lld\n", static_cast<long long>(ms.count()));
        }
    }

    void accessibility(tp::Window& window) {
        std::vector<tp::AccessNode> nodes(4);
        nodes[0] = {.name = "Открыть", .id = 11, .rect = {10, 20, 30, 40}};
        nodes[1] = {.name = "Подпись", .id = 12, .rect = {0, 0, 100, 10}, .role = tp::Role::Text};
        nodes[2] = {.name = "Пароль",
                    .value = "••••",
                    .id = 13,
                    .rect = {50, 60, 70, 20},
                    .focused = true,
                    .role = tp::Role::Edit};
        nodes[3] = {.name = "Закрыть", .id = 14, .rect = {5, 5, 10, 10}, .disabled = true};
        window.update_accessibility(nodes);
        for (const tp::AccessEntry& e : window.accessibility_snapshot())
            std::printf("ax %s \"%s\" %g %g %g %g\n", e.role.c_str(), e.name.c_str(), e.rect.x, e.rect.y, e.rect.width,
                        e.rect.height);
        if (mode_ == "ax-press")
            for (const std::string& name : args_)
                std::printf("press %s %d\n", name.c_str(), window.perform_accessibility_press(name) ? 1 : 0);
    }

    void paint(tp::Window& window) {
        const auto [w, h] = window.size_px();
        if (!first_paint_done_) {
            first_paint_done_ = true;
            std::printf("size %u %u scale %g\n", w, h, window.scale());
            if (mode_ == "text-input" && !args_.empty()) {
                auto parts = split(args_[0], '|');
                parts.resize(3);
                window.test_text_input(parts[0], parts[1], parts[2]);
            }
            if (mode_ == "title" && !args_.empty()) window.set_title(args_[0]);
            if (mode_ == "chrome") std::printf("window id: %llu\n", static_cast<unsigned long long>(window.id()));
            if (mode_ == "ax-dump" || mode_ == "ax-press") accessibility(window);
            std::printf("theme dark=%d reduced=%d\n", window.is_dark() ? 1 : 0,
                        window.prefers_reduced_motion() ? 1 : 0);
            if (mode_ == "no-present") return;
        }
        if (mode_ == "no-present") return;
        if (mode_ == "present-once" && frame_w_ != 0) {
            std::printf("repainted\n");
            return;
        }
        if (mode_ == "off-paint" && changed_ && w == frame_w_ && h == frame_h_) {
            // Nothing changed since the frame the key drew: one pixel's damage.
            const tp::PixelRect one[] = {{0, 0, 1, 1}};
            window.present_rects(frame_, w, h, one);
            std::printf("presented rects\n");
            return;
        }
        if (mode_ == "bands" && changed_ && w == frame_w_ && h == frame_h_) {
            window.present_rects(frame_, w, h, band_rects(w, h));
            std::printf("presented bands\n");
            return;
        }
        if (w != frame_w_ || h != frame_h_) {
            frame_ = pattern(w, h);
            frame_w_ = w;
            frame_h_ = h;
        }
        window.present(frame_, w, h);
        std::printf("presented %u %u\n", w, h);
    }

    std::string mode_;
    std::vector<std::string> args_;
    bool first_paint_done_ = false;
    bool changed_ = false;
    std::vector<std::uint8_t> frame_;
    std::uint32_t frame_w_ = 0, frame_h_ = 0;
};

void hold() {
    const char* hold = std::getenv("TAVRINEL_PROBE_HOLD");
    for (int i = 0; i < 3000 && hold != nullptr && access(hold, F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int spawn_many(long count, const std::string& text_file, const std::vector<std::string>& words) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<tp::SelfArgument> args;
    for (const std::string& w : words)
        args.push_back(w.starts_with("path:") ? tp::SelfArgument::path(w.substr(5)) : tp::SelfArgument::word(w));
    std::optional<std::string> text;
    if (text_file != "-") {
        std::ifstream in(text_file, std::ios::binary);
        text.emplace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    for (long i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto pid = tp::spawn_self(args, text);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (!pid) {
            std::printf("failed %s\n", pid.error().c_str());
            return 1;
        }
        std::printf("spawned %d in %lld ms\n", static_cast<int>(*pid), static_cast<long long>(ms));
    }
    hold();
    return 0;
}

int record(const std::string& file, const std::vector<std::string>& args) {
    {
        std::ofstream out(file + ".args.tmp", std::ios::binary);
        for (const std::string& a : args) out << a << "\n";
    }
    if (std::getenv("TAVRINEL_PROBE_SLOW_READ") != nullptr) std::this_thread::sleep_for(std::chrono::seconds(1));
    std::string input;
    char buf[65536];
    for (ssize_t n; (n = ::read(0, buf, sizeof buf)) != 0;) {
        if (n < 0) return 1;
        input.append(buf, static_cast<std::size_t>(n));
    }
    std::ofstream(file + ".stdin.tmp", std::ios::binary) << input;
    std::rename((file + ".stdin.tmp").c_str(), (file + ".stdin").c_str());
    std::rename((file + ".args.tmp").c_str(), (file + ".args").c_str());
    hold();
    return 0;
}

int run_window(const std::string& mode, std::vector<std::string> args) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::thread> threads;
    tp::Config config{.title = "Проба / Probe", .menus = {}, .width = 400, .height = 300};
    if ((mode == "size" || mode == "bands") && args.size() >= 2) {
        config.width = std::stod(args[0]);
        config.height = std::stod(args[1]);
    }
    auto result = tp::run(config, [&](tp::Window& window) -> std::unique_ptr<tp::Handler> {
        if (mode == "wakes" && args.size() >= 2) {
            const long total = std::stol(args[0]);
            const long count = std::stol(args[1]);
            const tp::Waker waker = window.waker();
            for (long t = 0; t < count; ++t)
                threads.emplace_back([waker, n = total / count + (t < total % count ? 1 : 0)] {
                    for (long i = 0; i < n; ++i) waker.wake();
                });
        }
        return std::make_unique<Probe>(mode, args);
    });
    for (auto& t : threads) t.join();
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().text.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--probe-window") == 0)
        return run_window(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (argc >= 2 && std::strcmp(argv[1], "--probe-portal") == 0) {
        const auto start = std::chrono::steady_clock::now();
        const auto portal = tavrinel_platform::desktop::Portal::open();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        const auto shown = [](std::optional<bool> v) { return v ? (*v ? "1" : "0") : "-"; };
        const tavrinel_platform::desktop::Preferences p =
            portal ? portal->preferences() : tavrinel_platform::desktop::Preferences{};
        std::printf("portal %s dark=%s reduced=%s\nportal-ms %lld\n", portal ? "connected" : "absent", shown(p.dark),
                    shown(p.reduced_motion), static_cast<long long>(ms));
        return 0;
    }
    if (argc >= 5 && std::strcmp(argv[1], "--probe-frame") == 0) {
        const auto w = static_cast<std::uint32_t>(std::stoul(argv[3]));
        const auto h = static_cast<std::uint32_t>(std::stoul(argv[4]));
        const auto rgba = argc >= 6 && std::strcmp(argv[5], "bands") == 0 ? banded(w, h) : pattern(w, h);
        std::ofstream out(argv[2], std::ios::binary);
        for (std::size_t i = 0; i < rgba.size(); i += 4) out.write(reinterpret_cast<const char*>(&rgba[i]), 3);
        return out ? 0 : 1;
    }
    if (argc >= 4 && std::strcmp(argv[1], "--probe-spawn") == 0)
        return spawn_many(std::stol(argv[2]), argv[3], std::vector<std::string>(argv + 4, argv + argc));
    if (argc >= 3 && std::strcmp(argv[1], "--probe-record") == 0)
        return record(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (argc >= 2 && std::strcmp(argv[1], "--probe-exit") == 0) return 0;
    std::fprintf(stderr, "usage: --probe-window MODE [ARGS] | --probe-frame FILE W H | --probe-spawn N TEXT ARG..\n");
    return 2;
}
