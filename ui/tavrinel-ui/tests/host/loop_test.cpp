// The host loop through the headless driver: every event kind in the order
// a person gives them, the redraw rules, and what the frames ask of the
// window.
#include <gtest/gtest.h>

#include <thread>

#include "host/loop_cases.h"
#include "support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
namespace tp = tavrinel_platform;
using host::Headless;
using host::Pixmap;

std::unique_ptr<Headless> driver(LoopProbe& probe, double w = 400, double h = 300, double scale = 1,
                                 host::Options options = {}) {
    auto made = Headless::create(probe, fonts(), w, h, scale, options);
    EXPECT_TRUE(made.has_value());
    return std::move(*made);
}

std::string last_summary(const LoopProbe& probe) {
    for (auto it = probe.lines.rbegin(); it != probe.lines.rend(); ++it)
        if (it->starts_with("summary")) return *it;
    return "";
}

// One driver runs the cases in order, as one window does.
TEST(HostLoop, EveryEventKindReachesTheFrame) {
    LoopProbe probe;
    auto h = driver(probe);
    h->frame();
    const auto summary = [&] {
        // A second between cases, as a person takes: no click of one case
        // pairs with the last of the one before.
        h->wait(1000);
        h->post(tp::event::Key{tp::key::F12, {}, std::nullopt});
        h->pump();
        return last_summary(probe);
    };
    for (const LoopCase& c : loop_cases()) {
        for (const Step& s : c.setup) {
            if (s.headless) s.headless(*h);
            h->pump();
        }
        summary();
        for (const Step& s : c.steps) {
            s.headless(*h);
            h->pump();
        }
        EXPECT_EQ(summary(), c.want) << c.what;
    }
}

TEST(HostLoop, CanvasSizeIsTheRoundedScaledSize) {
    struct Case {
        double w, h, scale;
        std::string size;  // or the error
    } cases[] = {
        {1200, 800, 1.25, "1500x1000"},
        {400, 300, 1.5, "600x450"},
        {401, 301, 1.5, "602x452"},
        {0, 800, 1, host::EMPTY_SIZE_TEXT},
        {800, 600, 0, host::EMPTY_SIZE_TEXT},
        {800, 600, std::nan(""), host::EMPTY_SIZE_TEXT},
        {1e12, 1e12, 1, host::TOO_LARGE_TEXT},
        {20000, 800, 1, host::TOO_LARGE_TEXT},
        {8193, 100, 2, host::TOO_LARGE_TEXT},
        {16384, 2, 1, "16384x2"},
        {8192, 1, 2, "16384x2"},
    };
    for (const Case& c : cases) {
        LoopProbe probe;
        auto made = Headless::create(probe, fonts(), c.w, c.h, c.scale);
        if (!made) {
            EXPECT_EQ(made.error(), c.size) << c.w << "x" << c.h;
            continue;
        }
        (*made)->frame();
        const Pixmap* canvas = (*made)->canvas();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(std::to_string(canvas->width()) + "x" + std::to_string(canvas->height()), c.size);
    }
}

// Which events ask for a frame: input and wakes do, a focus change or the
// modifiers alone do not.
TEST(HostLoop, AFrameOnlyWhenSomethingAsksForOne) {
    struct Case {
        const char* what;
        tp::Event event;
        std::uint64_t frames;
    } cases[] = {
        {"a pointer move", tp::event::MouseMove{10, 10}, 1},
        {"the pointer leaving", tp::event::MouseLeave{}, 1},
        {"a key", tp::event::Key{tp::key::Escape, {}, std::nullopt}, 1},
        {"a wheel step", tp::event::Wheel{0, 40}, 1},
        {"an expose", tp::event::Paint{}, 1},
        {"a wake", tp::event::Wake{}, 1},
        {"a theme change", tp::event::ThemeChanged{true}, 1},
        {"a dropped file", tp::event::DroppedFile{"/tmp/a.docx"}, 1},
        {"a menu command", tp::event::Menu{3}, 1},
        {"focus in", tp::event::Activate{true}, 0},
        {"focus out", tp::event::Activate{false}, 0},
        {"the modifiers alone", tp::event::Modifiers{{true, false, false, false}}, 0},
    };
    for (const Case& c : cases) {
        LoopProbe probe;
        auto h = driver(probe);
        h->frame();
        h->post(c.event);
        EXPECT_EQ(h->pump(), c.frames) << c.what;
    }
}

TEST(HostLoop, AThousandPointerMovesGiveOneFrame) {
    LoopProbe probe;
    auto h = driver(probe);
    h->frame();
    for (int i = 0; i < 1000; ++i) h->post(tp::event::MouseMove{static_cast<double>(i % 390), 100});
    EXPECT_EQ(h->pump(), 1u);
    ASSERT_TRUE(h->interaction().pointer.has_value());
    EXPECT_EQ(h->interaction().pointer->x, 999 % 390);
}

// A burst of key events far beyond one frame's share: every key reaches
// a frame, and none takes more than its bound.
TEST(HostLoop, AHundredThousandQueuedKeysKeepEachFrameBounded) {
    LoopProbe probe;
    auto h = driver(probe);
    h->frame();
    constexpr int count = 100'000;
    for (int i = 0; i < count; ++i)
        h->post(tp::event::Key{
            i % 2 ? tp::key::Other : tp::key::Down, {}, i % 2 ? std::optional<std::string>("x") : std::nullopt});
    h->pump();
    EXPECT_EQ(probe.keys_seen, std::uint64_t{count});
    EXPECT_LE(probe.max_keys_in_a_frame, host::max_keys_per_frame);
    EXPECT_GE(h->frames(), std::uint64_t{count / host::max_keys_per_frame});
}

// Typed text and a shortcut after it: the text reaches the program in a frame
// before the shortcut's, as a frame takes its key presses first.
TEST(HostLoop, TextTypedBeforeAShortcutComesFirst) {
    LoopProbe probe;
    std::vector<std::string> seen;
    probe.extra = [&seen](host::Frame& f) {
        std::string s = f.ui.interaction.text;
        for (const auto& k : f.ui.interaction.keys) s = "[" + std::to_string(k.key) + "]" + s;
        if (!s.empty()) seen.push_back(s);
    };
    auto h = driver(probe);
    h->frame();
    h->post(tp::event::Key{tp::key::Other, {}, std::string("a")});
    h->post(tp::event::Key{tp::key::Other, {}, std::string("b")});
    h->post(tp::event::Key{'s', tp::Mods{false, true, false, false}, std::nullopt});
    h->post(tp::event::Key{tp::key::Other, {}, std::string("c")});
    h->pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"ab", "[115]", "c"}));
}

// Text typed and then a click elsewhere: the text is drawn in a frame of its
// own, before the press can move the focus to the field clicked.
TEST(HostLoop, TypedBeforeAPressComesFirst) {
    LoopProbe probe;
    std::vector<std::string> seen;
    probe.extra = [&seen](host::Frame& f) {
        std::string s = f.ui.interaction.text;
        if (f.ui.interaction.just_pressed) s = "[press]" + s;
        if (!s.empty()) seen.push_back(s);
    };
    auto h = driver(probe);
    h->frame();
    h->post(tp::event::Key{tp::key::Other, {}, std::string("a")});
    h->post(tp::event::Key{tp::key::Other, {}, std::string("b")});
    h->post(tp::event::MouseButton{true, 100, 80});
    h->post(tp::event::MouseButton{false, 100, 80});
    h->pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"ab", "[press]"}));
}

// Presses and typed text in turn keep their order across frames: no frame
// holds a press with text typed after it, which an open editor takes first.
TEST(HostLoop, TextTypedAfterAPressWaitsForTheNextFrame) {
    const tp::event::Key enter{tp::key::Enter, {}, std::nullopt};
    const auto typed = [](const char* s) { return tp::event::Key{tp::key::Other, {}, std::string(s)}; };
    const std::string e = "[" + std::to_string(tp::key::Enter) + "]";
    struct Case {
        const char* what;
        std::vector<tp::event::Key> keys;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"digits and Enter in turn", {typed("1"), enter, typed("2"), enter}, {"1", e, "2", e}},
        {"two presses, then text", {enter, enter, typed("a"), typed("b")}, {e + e, "ab"}},
        {"text alone", {typed("a"), typed("b")}, {"ab"}},
    };
    for (const Case& c : cases) {
        LoopProbe probe;
        std::vector<std::string> seen;
        probe.extra = [&seen](host::Frame& f) {
            std::string s = f.ui.interaction.text;
            for (const auto& k : f.ui.interaction.keys) s = "[" + std::to_string(k.key) + "]" + s;
            if (!s.empty()) seen.push_back(s);
        };
        auto h = driver(probe);
        h->frame();
        for (const auto& k : c.keys) h->post(k);
        h->pump();
        EXPECT_EQ(seen, c.want) << c.what;
    }
}

// The scale changes between two frames: the next frame is drawn at the new
// scale, and a press before it lands on nothing the old frame drew. (The
// pointer rests where the press comes: a press elsewhere is judged on a
// frame drawn first with the pointer there, at the new scale.)
TEST(HostLoop, AResolutionChangeDropsTheOldFramesRegions) {
    LoopProbe probe;
    auto h = driver(probe);
    h->frame();
    h->post(tp::event::MouseMove{100, 80});
    h->pump();
    h->set_scale(2);
    h->post(tp::event::MouseButton{true, 100, 80});
    h->post(tp::event::MouseButton{false, 100, 80});
    h->post(tp::event::Key{tp::key::F12, {}, std::nullopt});
    h->pump();
    EXPECT_EQ(last_summary(probe), want("pointer=100,80 size=800x600 scale=2"));
    // Once drawn at the new scale, the button is where the frame put it.
    h->post(tp::event::MouseButton{true, 100, 80});
    h->post(tp::event::MouseButton{false, 100, 80});
    h->post(tp::event::Key{tp::key::F12, {}, std::nullopt});
    h->pump();
    EXPECT_EQ(last_summary(probe), want("pointer=100,80 clicks=b size=800x600 scale=2"));
}

TEST(HostLoop, ACloseRequestClosesWithConsentOrAfterTheProgramsAnswer) {
    LoopProbe consenting;
    auto now = driver(consenting);
    now->frame();
    now->post(tp::event::CloseRequested{});
    EXPECT_EQ(now->pump(), 0u);
    EXPECT_TRUE(now->closed());
    EXPECT_EQ(consenting.lines, std::vector<std::string>{"close now"});

    LoopProbe asking;
    asking.consent = false;
    auto later = driver(asking);
    later->frame();
    later->post(tp::event::CloseRequested{});
    // The frame the request asks for answers it: here by quitting.
    EXPECT_EQ(later->pump(), 1u);
    EXPECT_TRUE(later->closed());
    EXPECT_EQ(asking.lines, std::vector<std::string>{"close asked"});
    // Nothing reaches a closed window.
    later->post(tp::event::MouseMove{1, 1});
    EXPECT_EQ(later->pump(), 0u);
}

TEST(HostLoop, AMinimisedWindowDrawsNothing) {
    LoopProbe probe;
    auto h = driver(probe);
    h->frame();
    h->surface().minimized = true;
    h->post(tp::event::MouseMove{5, 5});
    h->post(tp::event::Wake{});
    EXPECT_EQ(h->pump(), 0u);
    h->surface().minimized = false;
    EXPECT_EQ(h->frame(), 1u);
    // A window of no size is as good as iconic.
    h->resize(0, 300);
    EXPECT_EQ(h->frame(), 0u);
}

TEST(HostLoop, ATimedRunFinishesAtTheFirstWakeAfterItsDeadline) {
    LoopProbe probe;
    auto h = driver(probe, 400, 300, 1, host::Options{500, true});
    h->frame();
    h->wait(499);
    EXPECT_FALSE(h->closed());
    h->post(tp::event::Wake{});  // another thread's wake, before the deadline
    h->pump();
    EXPECT_FALSE(h->closed());
    h->wait(1);
    EXPECT_TRUE(h->closed());
    EXPECT_EQ(probe.finished, 1u);
}

// A deadline that passes before the window has drawn anything waits for the
// first frame, so a timed run never ends having shown nothing.
TEST(HostLoop, ATimedRunDrawsItsFirstFrameBeforeItFinishes) {
    LoopProbe probe;
    auto h = driver(probe, 400, 300, 1, host::Options{0, true});
    h->post(tp::event::Wake{});  // the deadline's wake, ahead of any frame
    h->pump();
    EXPECT_FALSE(h->closed());
    EXPECT_EQ(h->frames(), 1u);
    h->wait(host::Loop::FIRST_FRAME_RETRY_MS);
    EXPECT_TRUE(h->closed());
    EXPECT_EQ(probe.finished, 1u);
}

// A timed run closed before its deadline ends as at the deadline (a row
// closes the window rather than racing the timer), and only once: the
// deadline's wake that comes after finds it finished.
TEST(HostLoop, ATimedRunClosedBeforeItsDeadlineFinishesOnce) {
    struct Case {
        const char* name;
        bool consent;
    };
    for (const Case c : {Case{"closed at the request", true}, Case{"closed by a later frame", false}}) {
        SCOPED_TRACE(c.name);
        LoopProbe probe;
        probe.consent = c.consent;
        auto h = driver(probe, 400, 300, 1, host::Options{500, true});
        h->frame();
        h->post(tp::event::CloseRequested{});
        h->pump();
        EXPECT_TRUE(h->closed());
        EXPECT_EQ(probe.finished, 1u);
        h->wait(500);
        EXPECT_EQ(probe.finished, 1u);
    }
    // A run without a deadline has nothing to finish.
    LoopProbe untimed;
    auto h = driver(untimed);
    h->frame();
    h->post(tp::event::CloseRequested{});
    h->pump();
    EXPECT_TRUE(h->closed());
    EXPECT_EQ(untimed.finished, 0u);
}

// A frame that asks for a later frame starts one timer; a request due no
// sooner than the one already running starts none.
TEST(HostLoop, DelayedFramesShareATimerDueSoonEnough) {
    LoopProbe probe;
    std::optional<std::uint64_t> ask;
    probe.extra = [&](host::Frame& f) { f.requests.redraw_after = ask; };
    auto h = driver(probe);
    struct Step {
        std::optional<std::uint64_t> ask;
        std::uint64_t wait;
        std::size_t timers;  // running after the step
    } steps[] = {
        {500, 0, 1},             // a timer due at +500
        {500, 0, 1},             // again at once: due later, served by the first
        {100, 0, 2},             // due sooner: one more
        {std::nullopt, 100, 1},  // the 100 ms one fired; its wake drew a frame asking nothing
        {std::nullopt, 400, 0},
    };
    for (const Step& s : steps) {
        ask = s.ask;
        if (s.wait != 0)
            h->wait(s.wait);
        else
            h->frame();
        EXPECT_EQ(h->surface().timers.size(), s.timers) << s.wait;
    }
}

TEST(HostLoop, WakesFromOtherThreadsEachArriveAndShareAFrame) {
    LoopProbe probe;
    auto h = driver(probe);
    h->frame();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([w = h->waker()] {
            for (int i = 0; i < 100; ++i) w.wake();
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(h->pump(), 1u);
    EXPECT_EQ(probe.wakes, 800u);
}

// What a frame asks of the window goes out only when it changed.
TEST(HostLoop, RequestsAreSentWhenTheyChange) {
    LoopProbe probe;
    std::string title = "Документ";
    probe.extra = [&](host::Frame& f) {
        f.requests.title = title;
        f.requests.max_button = host::Rect{300, 0, 40, 24};
    };
    auto h = driver(probe);
    h->frame();
    h->frame();
    EXPECT_EQ(h->surface().title_sets, 1u);
    EXPECT_EQ(h->surface().title, "Документ");
    EXPECT_EQ(h->surface().accessibility_updates, 1u) << "an unchanged tree is not sent again";
    ASSERT_TRUE(h->surface().max_button.has_value());
    title = "Документ *";
    h->frame();
    EXPECT_EQ(h->surface().title_sets, 2u);
    // The pointer over a button: its hand, once.
    h->post(tp::event::MouseMove{100, 80});
    h->pump();
    h->frame();
    EXPECT_EQ(h->surface().cursor, host::Cursor::Hand);
    EXPECT_EQ(h->surface().cursor_sets, 1u);
}

TEST(HostLoop, APressOnTheTitleBarMovesTheWindow) {
    LoopProbe probe;
    auto h = driver(probe);
    h->frame();
    h->post(tp::event::MouseButton{true, 300, 10});
    h->pump();
    EXPECT_EQ(h->surface().drags, 1u);
    h->post(tp::event::MouseButton{false, 300, 10});
    h->post(tp::event::MouseButton{true, 100, 80});
    h->pump();
    EXPECT_EQ(h->surface().drags, 1u) << "a press elsewhere moves nothing";
}

TEST(HostLoop, FTenIsAKeyOfTheFrameUnlessTheProgramTypesIt) {
    for (const bool queued : {true, false}) {
        LoopProbe probe;
        auto h = driver(probe, 400, 300, 1, host::Options{std::nullopt, queued});
        h->frame();
        h->post(tp::event::Key{tp::key::function_key(10), {}, std::nullopt});
        h->post(tp::event::Key{tp::key::F12, {}, std::nullopt});
        h->pump();
        EXPECT_EQ(last_summary(probe), want(std::string("pointer=- keys=") + (queued ? "F10" : "")));
    }
}

TEST(HostLoop, TheThemeFollowsTheDesktopUntilTheProgramChooses) {
    struct Probe : LoopProbe {
        std::vector<tavrinel_ui::widgets::Look> looks;
        void frame(host::Frame& f) override {
            looks.push_back(f.ui.look);
            LoopProbe::frame(f);
        }
    } probe;
    auto h = driver(probe);
    h->surface().dark = true;
    h->frame();
    h->post(tp::event::ThemeChanged{false});
    h->pump();
    using tavrinel_ui::widgets::Look;
    EXPECT_EQ(probe.looks, (std::vector<Look>{Look::Dark, Look::Light}));
}

TEST(HostLoop, AClipboardReadFillsTheNextFramesPaste) {
    LoopProbe probe;
    bool ask = true;
    probe.extra = [&](host::Frame& f) { f.requests.read_clipboard = std::exchange(ask, false); };
    auto h = driver(probe);
    h->surface().clipboard = "текст";
    h->frame();
    h->post(tp::event::Key{tp::key::F12, {}, std::nullopt});
    h->pump();
    EXPECT_EQ(last_summary(probe), want("pointer=- paste=текст"));
}

TEST(HostLoop, TwoPngsWithoutAFrameBetweenAreTheSame) {
    LoopProbe probe;
    auto h = driver(probe);
    h->frame();
    const auto a = h->png();
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, h->png());
}

}  // namespace TAVRINEL_FILE_LOCAL
