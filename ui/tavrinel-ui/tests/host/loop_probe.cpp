/*
 * Turns what the host loop hands to frames and events into lines of text that a test can compare.
 * Input gathers in record_ from frame to frame until F12 writes it out and starts a fresh record,
 * while event() notes focus changes and wakes, which need no frame of their own. A refused close
 * passes through quit_next_ to the next frame, which asks to quit. loop_window_main() runs the
 * same probe in a real window and returns 1 when the loop ends with an error.
 */
#include "host/loop_probe.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support.h"
#include "tavrinel-ui/host/window.h"

namespace ui_test {

namespace {

namespace tp = tavrinel_platform;
namespace key = tavrinel_platform::key;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;

const Id first = Id::of("b"), second = Id::of("c");

std::string key_name(const tavrinel_ui::ui::KeyPress& k) {
    std::string s;
    if (k.key == key::AltTap) {
        s = "AltTap";
    } else if (k.key >= key::F1 && k.key <= key::F12) {
        // Counts from F1, so F10 gives 10 - 1 + 1 and reads "F10".
        s = "F" + std::to_string(k.key - key::F1 + 1);
    } else if (k.key >= key::Enter) {
        static const char* const names[] = {"Enter", "Escape", "Backspace", "Delete", "Tab",
                                            "Up",    "Down",   "Left",      "Right"};
        // The order of names must follow the key constants from Enter on; a code past the last
        // name falls back to its number.
        s = k.key - key::Enter < std::size(names) ? names[k.key - key::Enter] : "named:" + std::to_string(k.key);
    } else {
        char buf[16];
        // A character key shows its code point: 's' is 115, so Ctrl+S reads "U+0073+ctrl".
        std::snprintf(buf, sizeof buf, "U+%04X", k.key);
        s = buf;
    }
    if (k.shift) s += "+shift";
    if (k.ctrl) s += "+ctrl";
    if (k.alt) s += "+alt";
    if (k.logo) s += "+logo";
    return s;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& i : items) out += (out.empty() ? "" : ",") + i;
    return out;
}

std::string number(double v) {
    char buf[32];
    // %g drops trailing zeros, so 400 prints as "400" and 1.5 as "1.5".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Keys the window-side cases use to act, never recorded.
bool is_control_key(std::uint32_t code) {
    // Keep in step with the keys event() acts on: one left out here would turn up under keys= in
    // the summary.
    return code == key::function_key(3) || code == key::function_key(4) || code == key::function_key(5) ||
           code == key::function_key(9);
}

}  // namespace

std::string ProbeRecord::summary() const {
    return "summary pointer=" + pointer + " clicks=" + joined(clicks) + " doubles=" + joined(doubles) +
           " context=" + joined(contexts) + " keys=" + joined(keys) + " text=\"" + text +
           "\" wheel=" + number(wheel_dx) + "," + number(wheel_dy) + " preedit=" + joined(preedits) +
           " paste=" + joined(pastes) + " active=" + joined(activations) + " size=" + size + " scale=" + number(scale);
}

void LoopProbe::draw(tavrinel_ui::widgets::Ui& ui, float width) {
    ui.painter.clear(ui.color(tavrinel_ui::widgets::slot::field));
    ui.painter.fill_rect({0, 0, width, 24}, ui.color(tavrinel_ui::widgets::slot::surface));
    ui.click_area(host::titlebar_id, {0, 0, width, 24});
    // event() presses this button by its label, so the two strings must stay equal.
    ui.button(first, {40, 60, 160, 40}, "Кнопка", "", 0, ButtonStyle::Primary, false);
    ui.button(second, {40, 120, 160, 40}, "Вторая ⌄", "", 0, ButtonStyle::Outlined, false);
}

void LoopProbe::frame(host::Frame& f) {
    tavrinel_ui::ui::Interaction& ia = f.ui.interaction;
    // Drawing is in logical units: a canvas 800 pixels wide at scale 2 gives 400.
    const float width = static_cast<float>(f.ui.painter.canvas.width()) / f.ui.painter.scale;
    // The same drawing the capture test compares, then the answers.
    draw(f.ui, width);
    for (const auto& [id, name] : {std::pair{first, "b"}, std::pair{second, "c"}}) {
        // Clicks in a row on one button are one entry: a window may give
        // them one frame or two; a double click is its own entry.
        if (ia.clicked == id && (record_.clicks.empty() || record_.clicks.back() != name))
            record_.clicks.push_back(name);
        if (ia.double_clicked == id) record_.doubles.push_back(name);
        if (ia.context_menu == id) record_.contexts.push_back(name);
    }
    // Held until the end of the frame, so input that shares the frame with F12 still gets into the
    // summary.
    bool summary_due = false;
    unsigned keys = 0;
    for (const auto& k : ia.keys) {
        ++keys;
        if (k.key == key::F12) {
            summary_due = true;
        } else if (!is_control_key(k.key)) {
            record_.keys.push_back(key_name(k));
        }
    }
    // Each typed character came as a key event of its own.
    const unsigned typed = keys + static_cast<unsigned>(ia.text.size());
    // F12 and the control keys count here although the record leaves them out.
    keys_seen += typed;
    max_keys_in_a_frame = std::max(max_keys_in_a_frame, typed);
    record_.text += ia.text;
    record_.wheel_dx += ia.wheel_dx;
    record_.wheel_dy += ia.wheel_dy;
    // Only a change is recorded. The quotes keep a cleared preedit visible as "", and
    // last_preedit_ outlives the record, so text still standing is not reported again after a
    // summary.
    if (ia.preedit != last_preedit_) {
        last_preedit_ = ia.preedit;
        record_.preedits.push_back("\"" + ia.preedit + "\"");
    }
    if (ia.clipboard) record_.pastes.push_back(*ia.clipboard);
    record_.pointer = ia.pointer ? number(ia.pointer->x) + "," + number(ia.pointer->y) : "-";
    record_.size = std::to_string(f.ui.painter.canvas.width()) + "x" + std::to_string(f.ui.painter.canvas.height());
    record_.scale = f.ui.painter.scale;
    if (quit_next_) f.requests.quit = true;
    // Runs after the probe's own requests, so a case can add to them or override them.
    if (extra) extra(f);
    if (summary_due) {
        write(record_.summary());
        // Frame numbers start at 0, hence the + 1. Unlike the record, wakes is a running total
        // that F12 does not reset.
        write("counts wakes=" + std::to_string(wakes) + " frames=" + std::to_string(f.number + 1));
        record_ = ProbeRecord{};
    }
}

void LoopProbe::event(host::Surface& surface, const tp::Event& e) {
    if (const auto* a = std::get_if<tp::event::Activate>(&e)) record_.activations.push_back(a->active ? "1" : "0");
    if (std::holds_alternative<tp::event::Wake>(e)) ++wakes;
    const auto* k = std::get_if<tp::event::Key>(&e);
    tp::Window* window = surface.window();
    // The keys below act on a real window; where the surface has none, they do nothing.
    if (k == nullptr || window == nullptr) return;
    if (k->key == key::function_key(4)) window->test_text_input("ab", "", "");
    if (k->key == key::function_key(3)) window->test_text_input("", "ab", "");
    if (k->key == key::function_key(5))
        write(std::string("ax-press ") + (window->perform_accessibility_press("Кнопка") ? "ok" : "none"));
    if (k->key == key::function_key(9) && busy_on_f9) {
        // Busy until told, so what others send meanwhile queues up.
        write("busy");
        const char* hold = std::getenv("TAVRINEL_PROBE_HOLD");
        // Gives up after 3000 naps of 10 ms, about 30 seconds, if the file never appears; with the
        // variable unset it does not wait at all.
        for (int i = 0; i < 3000 && hold != nullptr && access(hold, F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool LoopProbe::close_requested(host::Surface&) {
    ++closes_asked;
    write(consent ? "close now" : "close asked");
    // The refusal is only a delay: the next frame() sees the flag and requests the quit.
    if (!consent) quit_next_ = true;
    return consent;
}

void LoopProbe::presented(host::Surface& surface, std::uint64_t frames) {
    if (!print) return;
    const auto [w, h] = surface.size_px();
    // Printed directly rather than through write(), so these lines stay out of the list that tests
    // compare.
    std::printf("presented %llu %u %u\n", static_cast<unsigned long long>(frames), w, h);
    std::fflush(stdout);
}

void LoopProbe::finish(host::Surface&) {
    ++finished;
    write("finish");
}

void LoopProbe::write(std::string line) {
    if (print) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    // Last, because the move leaves line without its text for printing.
    lines.push_back(std::move(line));
}

int loop_window_main(const std::string& mode) {
    // Must come before any output; line buffering lets a reader on a pipe see each line as it
    // ends.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The tests' own fonts, drawing as the headless frames they are compared with.
    const tavrinel_ui::text::Fonts fonts = fresh_fonts();
    // The program's state outlives the window: what an error must leave alone.
    std::uint64_t frames_seen = 0;
    std::vector<std::thread> threads;
    const tp::Config config{.title = "Петля / Loop", .menus = {}, .width = 400, .height = 300};
    auto result = host::run_window(config, fonts, {}, [&](tp::Window& window) -> std::unique_ptr<host::Program> {
        auto probe = std::make_unique<LoopProbe>();
        probe->print = true;
        probe->busy_on_f9 = true;
        probe->consent = mode != "ask";
        probe->extra = [&frames_seen](host::Frame& f) { frames_seen = f.number + 1; };
        if (mode == "wakes")
            for (int t = 0; t < 8; ++t)
                threads.emplace_back([waker = window.waker()] {
                    for (int i = 0; i < 100; ++i) waker.wake();
                });
        return probe;
    });
    // Joined on success and on error alike, since destroying a thread that is still joinable ends
    // the process.
    for (std::thread& t : threads) t.join();
    if (!result) {
        std::printf("ended %s after %llu frames\n", result.error().text.c_str(),
                    static_cast<unsigned long long>(frames_seen));
        return 1;
    }
    return 0;
}

}  // namespace ui_test
