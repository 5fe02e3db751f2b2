// The event kinds of the host loop as steps a person takes: each step is
// written once and played either as xdotool commands against the probe's
// window or as the events the window would give, posted to the headless
// driver. Both must end in the same summary.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/loop_probe.h"
#include "tavrinel-ui/host/headless.h"

namespace ui_test {

namespace tp = tavrinel_platform;

struct Step {
    std::string x11;  // shell commands; $win is the window
    std::function<void(host::Headless&)> headless;
    // The window draws a frame after it: the next step waits for that
    // frame, so each step's frame sees it alone, as the driver's does.
    bool draws = true;
};

inline std::string at(float x, float y) {
    return std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
}

// The pointer's place, kept for the headless presses (the window knows its own).
struct Pointer {
    float x = 300, y = 250;
};

inline Step move(Pointer& p, float x, float y) {
    p = {x, y};
    return {"xdotool mousemove --window $win " + at(x, y), [x, y](host::Headless& h) {
                h.post(tp::event::MouseMove{x, y});
            }};
}
inline Step button(const Pointer& p, bool down) {
    return {down ? "xdotool mousedown 1" : "xdotool mouseup 1", [down, x = p.x, y = p.y](host::Headless& h) {
                h.post(tp::event::MouseButton{down, x, y});
            }};
}
inline Step wait_ms(unsigned ms) {
    return {"sleep " + std::to_string(ms / 1000.0), [ms](host::Headless& h) { h.wait(ms); }, false};
}
// Events the platform gives for one xdotool command.
inline Step x11_and(std::string command, std::vector<tp::Event> events) {
    return {std::move(command), [events = std::move(events)](host::Headless& h) {
                for (const tp::Event& e : events) h.post(e);
            }};
}
inline Step key_with(std::string name, std::uint32_t code, tp::Mods mods) {
    return x11_and("xdotool key " + name, {tp::event::Key{code, mods, std::nullopt}});
}

// The summary a case must end in: the fields of a case that did nothing
// (the pointer in the empty corner, the window's first size), with the
// fields given as "name=value", spaces between, put in their place.
inline std::string want(const std::string& changed) {
    std::vector<std::pair<std::string, std::string>> fields = {
        {"pointer", "300,250"}, {"clicks", ""},   {"doubles", ""},     {"context", ""},
        {"keys", ""},           {"text", "\"\""}, {"wheel", "0,0"},    {"preedit", ""},
        {"paste", ""},          {"active", ""},   {"size", "400x300"}, {"scale", "1"}};
    std::size_t at = 0;
    while (at < changed.size()) {
        std::size_t end = changed.find(' ', at);
        if (end == std::string::npos) end = changed.size();
        const std::string item = changed.substr(at, end - at);
        const std::size_t eq = item.find('=');
        for (auto& [name, value] : fields)
            if (name == item.substr(0, eq)) value = item.substr(eq + 1);
        at = end + 1;
    }
    std::string line = "summary";
    for (const auto& [name, value] : fields) line += " " + name + "=" + value;
    return line;
}

struct LoopCase {
    std::string what;
    std::vector<Step> setup;  // before the case's summary starts
    std::vector<Step> steps;
    std::string want;
};

inline constexpr tp::Mods no_mods{};
inline constexpr tp::Mods ctrl_mod{false, true, false, false};
inline constexpr tp::Mods alt_mod{false, false, true, false};

// In order: one window runs them all, the layout and resolution last.
inline std::vector<LoopCase> loop_cases() {
    Pointer p;
    std::vector<LoopCase> cases;
    // Back to the empty corner, by way of a pixel beside it so that the
    // window always sees a move, and draws, even when the pointer was there.
    Step home = move(p, 300, 250);
    home.x11 = "xdotool mousemove --window $win 299 249 mousemove --window $win 300 250";
    cases.push_back({"a pointer move", {home}, {move(p, 70, 75)}, want("pointer=70,75")});
    cases.push_back({"a click on a button",
                     {home},
                     {move(p, 100, 80), button(p, true), button(p, false)},
                     want("pointer=100,80 clicks=b")});
    cases.push_back({"a double click",
                     {home, move(p, 100, 80)},
                     {{"xdotool click --repeat 2 --delay 80 1",
                       [](host::Headless& h) {
                           h.post(tp::event::MouseButton{true, 100, 80});
                           h.post(tp::event::MouseButton{false, 100, 80});
                           h.wait(80);
                           h.post(tp::event::MouseButton{true, 100, 80});
                           h.post(tp::event::MouseButton{false, 100, 80});
                       }}},
                     want("pointer=100,80 clicks=b doubles=b")});
    cases.push_back({"two clicks apart are no double click",
                     {home, move(p, 100, 80)},
                     {{"xdotool click 1; sleep 0.6; xdotool click 1",
                       [](host::Headless& h) {
                           h.post(tp::event::MouseButton{true, 100, 80});
                           h.post(tp::event::MouseButton{false, 100, 80});
                           h.wait(600);
                           h.post(tp::event::MouseButton{true, 100, 80});
                           h.post(tp::event::MouseButton{false, 100, 80});
                       }}},
                     want("pointer=100,80 clicks=b")});
    cases.push_back({"a press on one button and a release on the other is no click",
                     {home},
                     {move(p, 100, 80), button(p, true), move(p, 100, 140), button(p, false)},
                     want("pointer=100,140")});
    cases.push_back({"wheel notches in lines of 40 pixels",
                     {home},
                     {x11_and("xdotool click 4", {tp::event::Wheel{0, -40}}),
                      x11_and("xdotool click 4", {tp::event::Wheel{0, -40}}),
                      x11_and("xdotool click 7", {tp::event::Wheel{40, 0}})},
                     want("wheel=40,-80")});
    cases.push_back({"a context menu from the pointer",
                     {home},
                     {move(p, 100, 140), x11_and("xdotool click 3", {tp::event::ContextMenu{false, 100, 140}})},
                     want("pointer=100,140 context=c")});
    cases.push_back({"keys with modifiers",
                     {home},
                     {key_with("ctrl+a", 'a', ctrl_mod), key_with("Escape", tp::key::Escape, no_mods),
                      key_with("alt+x", 'x', alt_mod), key_with("Return", tp::key::Enter, no_mods)},
                     want("keys=U+0061+ctrl,Escape,U+0078+alt,Enter")});
    cases.push_back({"typed text",
                     {home},
                     {x11_and("xdotool type --delay 30 'abc'",
                              {tp::event::Key{tp::key::Other, {}, "a"}, tp::event::Key{tp::key::Other, {}, "b"},
                               tp::event::Key{tp::key::Other, {}, "c"}})},
                     want("text=\"abc\"")});
    cases.push_back({"a paste reads the clipboard",
                     {home,
                      {"printf 'вставка' | xclip -selection clipboard",
                       [](host::Headless& h) { h.surface().clipboard = "вставка"; }, false}},
                     {key_with("ctrl+v", 'v', ctrl_mod)},
                     want("keys=U+0076+ctrl paste=вставка")});
    cases.push_back(
        {"a preedit during a drag, then its commit",
         {home},
         {move(p, 100, 80), button(p, true), x11_and("xdotool key F4", {tp::event::ImePreedit{"ab"}}), move(p, 110, 85),
          x11_and("xdotool key F3", {tp::event::ImePreedit{""}, tp::event::Key{tp::key::Other, {}, "ab"}}),
          button(p, false)},
         want("pointer=110,85 clicks=b text=\"ab\" preedit=\"ab\",\"\"")});
    cases.push_back({"an accessibility press is a click",
                     {home},
                     {x11_and("xdotool key F5", {tp::event::AccessibilityPress{tavrinel_ui::ui::Id::of("b").value}})},
                     want("clicks=b")});
    // Focus moved away and back by another program: no frame, only the
    // program hears of it.
    cases.push_back({"focus out and back in",
                     {home,
                      {"xdotool windowfocus --sync $win; sleep 0.5",
                       [](host::Headless& h) { h.post(tp::event::Activate{true}); }, false}},
                     {{"xdotool windowfocus --sync $(xwininfo -root | awk '/Window id:/{print $4}'); "
                       "xdotool windowfocus --sync $win; sleep 0.5",
                       [](host::Headless& h) {
                           h.post(tp::event::Activate{false});
                           h.post(tp::event::Activate{true});
                       },
                       false}},
                     want("active=0,1")});
    cases.push_back({"a resize draws at the new size",
                     {home},
                     {{"xdotool windowsize $win 500 400", [](host::Headless& h) { h.resize(500, 400); }}},
                     want("size=500x400")});
    // Russian active of two layouts (the virtual server's test keyboard
    // takes no group switch). By key codes: xdotool types a letter missing
    // from the active group on a spare key of its own.
    cases.push_back({"letters of the active Russian layout, shortcuts by the key's Latin letter",
                     {{"setxkbmap -layout ru,us", {}, false}, home},
                     {x11_and("xdotool key 24 25 26",
                              {tp::event::Key{tp::key::Other, {}, "й"}, tp::event::Key{tp::key::Other, {}, "ц"},
                               tp::event::Key{tp::key::Other, {}, "у"}}),
                      key_with("ctrl+54", 'c', ctrl_mod)},
                     want("keys=U+0063+ctrl text=\"йцу\" size=500x400")});
    cases.push_back({"a resolution change draws at the new scale",
                     {{"setxkbmap us", {}, false}, home},
                     {{"echo 'Xft.dpi: 144' | xrdb -merge", [](host::Headless& h) { h.set_scale(1.5); }}},
                     want("size=750x600 scale=1.5")});
    return cases;
}

}  // namespace ui_test
