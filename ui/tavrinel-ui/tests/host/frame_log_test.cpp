// The frame log's count against what a row sends: the row waits for the
// frame that took its last event, so a count that runs ahead lets it act
// on a frame that does not yet show the step.
#include <gtest/gtest.h>

#include <vector>

#include "tavrinel-ui/host/frame_log.h"

namespace TAVRINEL_FILE_LOCAL {

namespace tp = tavrinel_platform;
namespace ev = tavrinel_platform::event;
namespace key = tavrinel_platform::key;

tp::Event press(std::uint32_t k, tp::Mods mods = {}) {
    return ev::Key{k, mods, std::nullopt};
}
tp::Event typed(const char* text) {
    return ev::Key{key::Other, {}, std::string(text)};
}

TEST(FrameLog, CountsKeysAndButtonsOnly) {
    tp::Mods ctrl;
    ctrl.ctrl = true;
    struct Case {
        const char* sent;
        std::vector<tp::Event> events;
        std::uint64_t inputs;
    };
    const std::vector<Case> cases = {
        {"a letter: its key, then its text", {press('a'), typed("a")}, 1},
        {"a Cyrillic letter: no Latin key, its text alone", {press(key::Other), typed("в")}, 1},
        {"two Cyrillic letters", {press(key::Other), typed("в"), press(key::Other), typed("е")}, 2},
        {"ctrl+s: the modifier's own press is no key", {press(key::Other, ctrl), press('s', ctrl)}, 1},
        {"Enter and F7", {press(key::Enter), press(key::function_key(7))}, 2},
        {"committed text from the input method", {typed("ни")}, 1},
        {"a click: press and release", {ev::MouseButton{true, 5, 5}, ev::MouseButton{false, 5, 5}}, 2},
        {"no key or button",
         {ev::MouseMove{1, 1}, ev::Wheel{0, 1}, ev::Wake{}, ev::Activate{true}, ev::ImePreedit{"н"}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        tavrinel_ui::host::FrameLog log;
        for (const auto& e : c.events) log.count(e);
        EXPECT_EQ(log.inputs(), c.inputs);
        EXPECT_EQ(log.line(3), "frame 3: input " + std::to_string(c.inputs));
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
