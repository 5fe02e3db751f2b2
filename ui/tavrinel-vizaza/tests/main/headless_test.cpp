// The window without a window: sizes, the virtual clock, clicks by point,
// identity and name, Tab routing, the recorded clipboard and the pictures,
// over a real App. A plan of one test region stands for widgets the
// window's regions do not register yet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "tavrinel-vizaza/main/demo.h"
#include "tavrinel-vizaza/main/headless.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza;
using headless::Headless;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::KeyPress;

// Drives the window's frame loop without a screen and checks its size limits, clock, clicks, Tab
// routing, clipboard and pictures. `test_plan` supplies a single region with a button and a
// caption; its step copies what each frame brings into the global `seen`, and the tests set flags
// there to make the region ask for the clipboard. `driver` clears `seen` and creates the
// `Headless`, so it has to run before a test touches either. The last tests use no plan and paint
// the demo workbook instead.
constexpr Id BUTTON = Id::of("test button");
constexpr Id CAPTION = Id::of("test caption");
constexpr tavrinel_ui::geom::Rect BUTTON_RECT{100, 100, 80, 30};

// What the test region saw, frame by frame.
struct Seen {
    int clicks = 0, double_clicks = 0;
    std::vector<KeyPress> keys;
    std::optional<std::string> clipboard;
    // One-shot requests: a test sets one before a frame, and the step clears it once it has passed
    // it on.
    bool ask_copy = false, ask_read = false;
};
// Global because the region's step captures nothing; `driver` resets it, so no counts carry over
// from one test to the next.
Seen seen;

app::Plan test_plan() {
    app::Plan plan;
    plan.regions.clear();
    app::Region region;
    region.number = 1;
    region.name = "test";
    region.built = true;
    // Works as a widget of one frame: registers the button and the caption, then records clicks,
    // keys and clipboard text. The caption is labelled but never made focusable, which the click
    // tests rely on.
    region.step = [](app::App&, app::Pass& pass) {
        auto& ia = pass.ui.interaction;
        const auto hit = ia.hit_focusable(BUTTON, BUTTON_RECT, tavrinel_platform::Cursor::Hand);
        ia.name(BUTTON, "Кнопка");
        ia.label(CAPTION, {100, 200, 80, 20}, "Надпись");
        if (hit.clicked) ++seen.clicks;
        if (hit.double_clicked) ++seen.double_clicks;
        for (const KeyPress& k : ia.keys) seen.keys.push_back(k);
        // The keys are taken once recorded, so that a later frame does not count them again.
        ia.keys.clear();
        // Copied when a frame brings text, so a frame without any does not wipe what an earlier
        // one delivered.
        if (ia.clipboard) seen.clipboard = ia.clipboard;
        if (seen.ask_copy) pass.requests.clipboard = "A\tB\n1\t2";
        if (seen.ask_read) pass.requests.read_clipboard = true;
        // Without this the follow-up frame would ask again, and the clipboard test counts on
        // exactly two frames.
        seen.ask_copy = seen.ask_read = false;
    };
    plan.regions.push_back(std::move(region));
    return plan;
}

std::unique_ptr<Headless> driver(const app::Plan* plan = nullptr, std::uint32_t w = 400, std::uint32_t h = 300,
                                 float scale = 1) {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    // Cleared before the window exists, so everything in it comes from this driver's frames.
    seen = {};
    auto made = Headless::create(w, h, scale, plan);
    EXPECT_TRUE(made) << made.error();
    return std::move(*made);
}

TEST(HeadlessSize, DevicePixelsAndRefusals) {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    auto big = Headless::create(1440, 900, 2.0f);
    ASSERT_TRUE(big) << big.error();
    // Device pixels are the given size times the scale: 1440 × 2 = 2880 and 900 × 2 = 1800.
    EXPECT_EQ((*big)->width_px(), 2880u);
    EXPECT_EQ((*big)->height_px(), 1800u);
    const std::string empty = "пустой размер окна / empty window size";
    const std::string large = "слишком большой размер окна / window size too large";
    struct Row {
        std::uint32_t w, h;
        float scale;
        std::string error;
    };
    // The limits apply after scaling. 1440 × 0.0001 is 0.144, less than one pixel and so empty,
    // while 8193 × 2 = 16386 is too large. A scale that is not a number counts as empty.
    const Row rows[] = {
        {1440, 900, 0.0001f, empty},       {0, 900, 1, empty},        {1440, 0, 2, empty},
        {100000, 100000, 1, large},        {1440, 900, 1e30f, large}, {8193, 100, 2, large},
        {1440, 900, std::nanf(""), empty},
    };
    for (const Row& r : rows) {
        auto made = Headless::create(r.w, r.h, r.scale);
        ASSERT_FALSE(made) << r.w << "x" << r.h << " at " << r.scale;
        EXPECT_EQ(made.error(), r.error) << r.w << "x" << r.h << " at " << r.scale;
    }
    // The largest width accepted: 8192 × 2 = 16384, one unscaled pixel below the refused row
    // above.
    auto edge = Headless::create(8192, 100, 2);
    ASSERT_TRUE(edge) << edge.error();
    EXPECT_EQ((*edge)->width_px(), 16384u);
}

TEST(HeadlessClock, StartsAtTenSecondsAndOnlyClicksMoveIt) {
    const app::Plan plan = test_plan();
    auto h = driver(&plan);
    EXPECT_EQ(h->now(), 10000u);
    h->frame();
    h->key(headless::key::DOWN);
    h->type_text("x");
    EXPECT_EQ(h->now(), 10000u);
    // The middle of the button, which spans 100 to 180 across and 100 to 130 down. Each click
    // moves the clock by 1000 ms, so two take it from 10000 to 12000.
    h->click(140, 115);
    h->click(140, 115);
    EXPECT_EQ(h->now(), 12000u);
    // 1000 ms apart on the virtual clock: two single clicks, never a double.
    EXPECT_EQ(seen.clicks, 2);
    EXPECT_EQ(seen.double_clicks, 0);
}

TEST(HeadlessClick, ByIdentityAndByName) {
    const app::Plan plan = test_plan();
    auto h = driver(&plan);
    // Widgets are looked up in the last frame, so one has to be drawn before any click by identity
    // or name.
    h->frame();
    ASSERT_TRUE(h->click_id(BUTTON));
    EXPECT_EQ(seen.clicks, 1);
    ASSERT_TRUE(h->click_named("Кнопка"));
    EXPECT_EQ(seen.clicks, 2);
    auto missing = h->click_id(Id{42});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "элемента Id(42) нет в кадре / widget not in the frame");
    // A name on a widget that takes no focus is no button.
    const std::uint64_t frames = h->frames();
    auto caption = h->click_named("Надпись");
    ASSERT_FALSE(caption);
    EXPECT_EQ(caption.error(), "кнопки «Надпись» нет в кадре / no such button");
    EXPECT_FALSE(h->click_named_opt("Надпись"));
    // Names match whole: one letter short finds nothing.
    EXPECT_FALSE(h->click_named_opt("Кнопк"));
    EXPECT_EQ(h->frames(), frames);
    EXPECT_EQ(seen.clicks, 2);
}

TEST(HeadlessTab, ReachesTheSheetWithoutAFocusRing) {
    const app::Plan plan = test_plan();
    auto h = driver(&plan);
    h->frame();
    auto& ia = h->interaction();
    // Queued directly, so that both keys reach the same frame; `key` would draw one for each.
    ia.keys.push_back(KeyPress{'a'});
    ia.keys.push_back(KeyPress{headless::key::TAB});
    h->frame();
    ASSERT_EQ(seen.keys.size(), 2u);
    // Tab was queued second but reaches the region first, as it is taken out of the queue and
    // delivered apart from the other keys.
    EXPECT_EQ(seen.keys[0].key, headless::key::TAB);
    EXPECT_EQ(seen.keys[1].key, 'a');

    seen.keys.clear();
    // With the focus ring showing, Tab belongs to the walk between widgets, and the region does
    // not get it.
    ia.focus = BUTTON;
    ia.focus_visible = true;
    h->key(headless::key::TAB);
    EXPECT_TRUE(seen.keys.empty());
}

TEST(HeadlessTab, RoutingTable) {
    struct Row {
        KeyPress press;
        bool routed;
    };
    // Tab is routed alone or with shift; each of the other three flags keeps it in the queue, and
    // so does any setting of Enter, which is not Tab.
    const Row rows[] = {
        {{headless::key::TAB}, true},
        {{headless::key::TAB, true}, true},
        {{headless::key::TAB, false, true}, false},
        {{headless::key::TAB, false, false, true}, false},
        {{headless::key::TAB, false, false, false, true}, false},
        {{headless::key::ENTER}, false},
    };
    for (const Row& r : rows) {
        tavrinel_ui::ui::Interaction ia;
        // The letters on both sides show that the routed key is removed from the middle and its
        // neighbours stay.
        ia.keys = {KeyPress{'x'}, r.press, KeyPress{'y'}};
        const auto taken = headless::route_tab(ia);
        EXPECT_EQ(taken.size(), r.routed ? 1u : 0u) << r.press.key << " shift " << r.press.shift;
        EXPECT_EQ(ia.keys.size(), r.routed ? 2u : 3u);
        EXPECT_EQ(ia.keys.front().key, 'x');
        ia.keys = {r.press};
        ia.focus = BUTTON;
        ia.focus_visible = true;
        EXPECT_TRUE(headless::route_tab(ia).empty());
        // Focus without a visible ring does not hold Tab back.
        ia.focus_visible = false;
        EXPECT_EQ(headless::route_tab(ia).size(), r.routed ? 1u : 0u);
    }
}

TEST(HeadlessClipboard, ACopyIsReadBackInTheFollowUpFrame) {
    const app::Plan plan = test_plan();
    auto h = driver(&plan);
    h->frame();
    seen.ask_copy = true;
    h->command(U'c');
    ASSERT_EQ(h->recorded().clipboard, "A\tB\n1\t2");
    // Both places are emptied, so the text found at the end can come from the read alone.
    seen.clipboard.reset();
    h->interaction().clipboard.reset();
    seen.ask_read = true;
    const std::uint64_t before = h->frames();
    h->frame();
    // One call draws two frames: the first asks for the clipboard, the second hands the recorded
    // text to the region.
    EXPECT_EQ(h->frames(), before + 2);
    EXPECT_EQ(seen.clipboard, "A\tB\n1\t2");
}

TEST(HeadlessPicture, TheSameScriptGivesTheSameBytes) {
    const auto script = [] {
        auto h = driver(nullptr, 640, 400, 1.5f);
        EXPECT_TRUE(demo::fill_demo(h->app()));
        h->frame();
        h->app().cursor = {1, 1};
        h->app().anchor = {8, 4};
        h->click(300, 200);
        h->key(headless::key::DOWN);
        auto first = h->png();
        // Taking the picture must not change it, so a second one from the same window has to be
        // identical.
        EXPECT_EQ(first, h->png());
        return first;
    };
    const auto a = script(), b = script();
    // Two empty results would also be equal, so an empty picture is ruled out first.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

// 500 random steps of a person over the demo workbook (arrows, Enter,
// Escape, typing, clicks anywhere, time passing): every frame painted by
// damaged bands equals the same frame painted whole.
TEST(HeadlessBands, ARandomSessionPaintsAsFullFrames) {
    // Made before the window, so the checking covers its first frame too and lasts until the count
    // is read.
    const tavrinel_ui::host::CheckedFrames checked;
    auto made = Headless::create(960, 600, 1);
    ASSERT_TRUE(made) << made.error();
    Headless& h = **made;
    ASSERT_TRUE(demo::fill_demo(h.app()));
    h.frame();
    namespace key = tavrinel_platform::key;
    const std::uint32_t keys[] = {key::Left,   key::Right, key::Up,       key::Down, key::Enter,
                                  key::Escape, key::Tab,   key::PageDown, key::Home};
    // A fixed start gives the same 500 steps in each run, so a mismatch can be repeated.
    std::uint32_t seed = 142;
    // Unsigned arithmetic wraps, which keeps the sequence defined. The lowest eight bits are
    // dropped because in such a generator they repeat after short periods and would skew the
    // remainders used below.
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    for (int i = 0; i < 500; ++i) {
        switch (next() % 5) {
            case 0:
                h.key(keys[next() % std::size(keys)]);
                break;
            case 1:
                h.type_text(std::string(1, static_cast<char>('0' + next() % 10)));
                break;
            case 2:
                // Remainders keep the point inside the 960 by 600 window: 0 to 959 across, 0 to
                // 599 down.
                h.click(static_cast<float>(next() % 960), static_cast<float>(next() % 600));
                break;
            case 3:
                // Between 100 and 599 ms, so whatever depends on time is caught at varying
                // moments.
                h.advance(100 + next() % 500);
                break;
            case 4:
                h.key(key::Escape);
                break;
        }
    }
    EXPECT_EQ(checked.mismatches(), 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
