// Damaged bands through the headless driver: what each kind of change
// presents, and a long random session whose every frame equals the same
// frame painted whole.
#include <gtest/gtest.h>

#include <random>

#include "support.h"
#include "tavrinel-ui/host/headless.h"
#include "tavrinel-ui/paint/bands.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
namespace tp = tavrinel_platform;
namespace host = tavrinel_ui::host;
using host::Headless;
using tavrinel_ui::paint::DeviceBox;
using tavrinel_ui::widgets::ButtonStyle;

constexpr tavrinel_ui::geom::Rect CARET{150, 200, 1, 18};
constexpr float POPUP_Y = 150, POPUP_W = 120, POPUP_H = 80;

tavrinel_raster::pixmap::Pixmap picture(std::uint32_t w, std::uint32_t h) {
    auto p = *tavrinel_raster::pixmap::Pixmap::create(w, h);
    auto bytes = p.data_mut();
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const auto px = static_cast<std::uint8_t>(i / 4);
        bytes[i] = px;
        bytes[i + 1] = static_cast<std::uint8_t>(255 - px);
        bytes[i + 2] = static_cast<std::uint8_t>(px * 7);
        bytes[i + 3] = 255;
    }
    return p;
}

// Every kind of drawing call, a caret blinking every 500 ms, a pop-up the
// arrow keys move and a button that shows its hover.
class Scene final : public host::Program {
  public:
    float popup_x = 200;
    int clicks = 0;
    tavrinel_raster::pixmap::Pixmap small = picture(40, 40);
    std::shared_ptr<const tavrinel_raster::pixmap::Pixmap> shared =
        std::make_shared<const tavrinel_raster::pixmap::Pixmap>(picture(30, 20));
    // Two pictures known by their names, the Up key swapping them; a line
    // crosses them, replayed inside the swap's window.
    std::shared_ptr<const tavrinel_raster::pixmap::Pixmap> named[2] = {
        std::make_shared<const tavrinel_raster::pixmap::Pixmap>(picture(50, 30)),
        std::make_shared<const tavrinel_raster::pixmap::Pixmap>(picture(50, 31))};
    std::size_t name = 0;

    void frame(host::Frame& f) override {
        auto& ui = f.ui;
        auto& p = ui.painter;
        auto& ia = ui.interaction;
        for (const auto& k : ia.keys) {
            if (k.key == tp::key::Right) popup_x += 10;
            if (k.key == tp::key::Left) popup_x -= 7.5f;
            if (k.key == tp::key::Up) name = 1 - name;
        }
        p.clear(ui.color(0));
        p.fill_rect({0, 0, 400, 14}, ui.color(3));
        if (ui.button(tavrinel_ui::ui::Id::of("ok"), {20, 20, 100, 32}, "Готово", "", 0, ButtonStyle::Outlined, false)
                .clicked)
            ++clicks;
        ui.icon_button(tavrinel_ui::ui::Id::of("close"), 160, 36, 28, "close", 16, false);
        p.push_clip({10, 60, 180, 40});
        p.text(4, 64, "Строка длиннее своей рамки, обрезанная справа " + std::to_string(clicks), {14}, ui.color(9));
        p.fill_circle(12, 100, 9, ui.color(20));
        p.pop_clip();
        const tavrinel_ui::paint::Point tri[] = {{20, 120}, {60, 112}, {44, 150}};
        p.fill_polygon(tri, ui.color(21));
        p.image(named[name], {60, 110, 50, 30}, true, 100 + name);
        p.line(70, 115, 130, 145, 1.5f, ui.color(9));
        p.stroke_rrect({240, 20, 60, 30}, 6, 1, ui.color(9));
        p.image(small, {320, 20, 40, 40}, true);
        p.image(shared, {320, 70, 60, 30}, false);
        if ((ia.now / 500) % 2 == 0) p.fill_rect(CARET, ui.color(9));
        p.fill_rect({0, 240, 400, 60}, {0, 0, 0, 40});
        p.under_rrect({popup_x, POPUP_Y, POPUP_W, POPUP_H}, 8, ui.color(1), [&] {
            p.shadow({popup_x, POPUP_Y, POPUP_W, POPUP_H}, 8, 2, 8, {0, 0, 0, 60});
        });
        p.text_left({popup_x + 8, POPUP_Y + 8, POPUP_W - 16, 20}, "Всплывающее", {13}, ui.color(9));
        f.requests.redraw_after = 500;
    }
};

std::unique_ptr<Headless> driver(Scene& scene, host::Options options = {}) {
    auto made = Headless::create(scene, fonts(), 400, 300, 1, options);
    EXPECT_TRUE(made.has_value());
    return std::move(*made);
}

DeviceBox joined(const std::vector<DeviceBox>& boxes) {
    DeviceBox all{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (const DeviceBox& b : boxes)
        all = {std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
               std::max(all.bottom, b.bottom)};
    return all;
}

bool inside(const DeviceBox& a, const DeviceBox& b) {
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

TEST(DamagedBands, EachChangePresentsOnlyWhatItChanged) {
    Scene scene;
    auto h = driver(scene, {.check_bands = true});
    const DeviceBox whole{0, 0, 400, 300};
    const DeviceBox caret{150, 200, 151, 218};
    // The pop-up with its shadow, before and after a move of 10 px.
    const DeviceBox popup{200 - 12, 150 - 12, 200 + 10 + 120 + 12, 150 + 80 + 14};
    const DeviceBox button{18, 18, 122, 54};
    struct Case {
        const char* what;
        std::function<void()> step;
        std::optional<DeviceBox> exactly;  // else: at least one box, all within `within`
        DeviceBox within;
    } cases[] = {
        {"the first frame is whole", [&] { h->frame(); }, whole, {}},
        {"an unchanged frame presents nothing", [&] { h->frame(); }, std::nullopt, {}},
        {"the caret's blink is the caret alone", [&] { h->wait(500); }, caret, {}},
        {"and back", [&] { h->wait(500); }, caret, {}},
        {"a hover is within the button",
         [&] {
             h->post(tp::event::MouseMove{50, 30});
             h->pump();
         },
         std::nullopt, button},
        {"a pop-up's move is within its old and new place",
         [&] {
             h->post(tp::event::Key{tp::key::Right, {}, std::nullopt});
             h->pump();
         },
         std::nullopt, popup},
        {"a named picture swapped for another is within its place and the line over it",
         [&] {
             h->post(tp::event::Key{tp::key::Up, {}, std::nullopt});
             h->pump();
         },
         std::nullopt,
         {56, 106, 114, 144}},
        {"a theme change is whole",
         [&] {
             h->post(tp::event::ThemeChanged{true});
             h->pump();
         },
         whole,
         {}},
        {"a new size is whole",
         [&] {
             h->resize(420, 300);
             h->pump();
         },
         DeviceBox{0, 0, 420, 300},
         {}},
    };
    for (const Case& c : cases) {
        c.step();
        const auto& shown = h->surface().presented;
        if (c.exactly) {
            ASSERT_FALSE(shown.empty()) << c.what;
            EXPECT_EQ(joined(shown), *c.exactly) << c.what;
        } else if (c.within.empty()) {
            EXPECT_TRUE(shown.empty()) << c.what;
        } else {
            ASSERT_FALSE(shown.empty()) << c.what;
            EXPECT_TRUE(inside(joined(shown), c.within)) << c.what;
        }
    }
    EXPECT_EQ(h->loop().band_mismatches(), 0u);
}

// Boxes of neighbouring bands join into one where that adds little area to
// draw and present, and stay apart where the join would take in what lies
// beside the narrower one.
TEST(DamagedBands, BoxesJoinOnlyWhereThatAddsLittle) {
    using tavrinel_ui::paint::Bands;
    using tavrinel_ui::paint::DrawList;
    using tavrinel_ui::paint::DrawOp;
    // One rectangle per box, each keyed by `frame` so every one of them differs from the last frame.
    const auto list = [](const std::vector<DeviceBox>& boxes, std::uint64_t frame) {
        DrawList l;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            DrawOp op;
            op.bounds = boxes[i];
            op.key = frame * 1000 + i;
            l.ops.push_back(op);
        }
        return l;
    };
    const struct {
        const char* what;
        std::vector<DeviceBox> changed;
        std::vector<DeviceBox> want;
    } cases[] = {
        {"one column down several bands", {{100, 40, 300, 200}}, {{100, 40, 300, 200}}},
        {"a narrower row under a box", {{100, 0, 300, 64}, {110, 64, 290, 96}}, {{100, 0, 300, 96}}},
        {"a full-width row under a tall page",
         {{100, 0, 300, 256}, {0, 256, 400, 288}},
         {{100, 0, 300, 256}, {0, 256, 400, 288}}},
        {"a tall page under a full-width row",
         {{0, 0, 400, 32}, {100, 32, 300, 288}},
         {{0, 0, 400, 32}, {100, 32, 300, 288}}},
        {"boxes that do not overlap sideways",
         {{0, 0, 100, 32}, {200, 32, 300, 64}},
         {{0, 0, 100, 32}, {200, 32, 300, 64}}},
    };
    for (const auto& c : cases) {
        Bands bands;
        (void)bands.compare(list(c.changed, 1), 400, 300);
        EXPECT_EQ(bands.compare(list(c.changed, 2), 400, 300), c.want) << c.what;
    }
}

// 500 random events into one driver painting damaged bands and one painting
// every frame whole: after each, the same pixels.
TEST(DamagedBands, RandomSessionEqualsFullFrames) {
    Scene bands_scene, full_scene;
    auto bands = driver(bands_scene, {.check_bands = true});
    auto full = driver(full_scene, {.full_frames = true});
    std::mt19937 rng(142);
    const std::uint32_t keys[] = {tp::key::Left, tp::key::Right, tp::key::Tab, tp::key::Enter, tp::key::Up};
    for (int i = 0; i < 500; ++i) {
        const auto x = static_cast<double>(rng() % 420) - 10, y = static_cast<double>(rng() % 320) - 10;
        const unsigned kind = rng() % 6;
        for (Headless* h : {bands.get(), full.get()}) {
            switch (kind) {
                case 0:
                    h->post(tp::event::MouseMove{x, y});
                    break;
                case 1:
                    h->post(tp::event::MouseButton{.down = true, .x = x, .y = y});
                    h->post(tp::event::MouseButton{.down = false, .x = x, .y = y});
                    break;
                case 2:
                    h->post(tp::event::Key{keys[static_cast<unsigned>(i) % 5], {}, std::nullopt});
                    break;
                case 3:
                    h->wait(250);
                    break;
                case 4:
                    h->post(tp::event::ThemeChanged{i % 3 == 0});
                    break;
                case 5:
                    h->post(tp::event::MouseLeave{});
                    break;
            }
            h->pump();
        }
        ASSERT_NE(bands->canvas(), nullptr);
        const auto a = bands->canvas()->data(), b = full->canvas()->data();
        ASSERT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "event " << i << " of kind " << kind;
    }
    EXPECT_EQ(bands->loop().band_mismatches(), 0u);
    EXPECT_GT(full->frames(), 100u);
}

// A page whose text grows with each typed letter, marked as drawn before a
// bar that counts the letters; a box over the page's text when asked.
class EarlyScene final : public host::Program {
  public:
    std::string typed;
    bool mark = true, show = true, cover = false;
    Headless* host = nullptr;
    // At the mark: the presents so far, the boxes the last one showed and
    // the canvas it showed them from.
    std::uint64_t presents_at_mark = 0;
    std::vector<DeviceBox> shown_at_mark;
    std::vector<std::uint8_t> pixels_at_mark;

    void frame(host::Frame& f) override {
        auto& p = f.ui.painter;
        typed += f.ui.interaction.text;
        f.ui.interaction.text.clear();
        p.clear(f.ui.color(0));
        p.fill_rect(PAGE, {255, 255, 255, 255});
        p.text(PAGE.x + 4, PAGE.y + 4, "Глава " + typed, {14}, {0, 0, 0, 255});
        if (mark) {
            f.drawn_so_far(show);
            presents_at_mark = host->surface().presents;
            shown_at_mark = host->surface().presented;
            const auto bytes = host->canvas()->data();
            pixels_at_mark.assign(bytes.begin(), bytes.end());
        }
        p.fill_rect(BAR, f.ui.color(3));
        p.text(BAR.x + 4, BAR.y + 2, std::to_string(typed.size()) + " знаков", {11}, f.ui.color(9));
        if (cover) p.fill_rect({PAGE.x, PAGE.y, 200, 30}, {20, 80, 160, 255});
    }

    static constexpr tavrinel_ui::geom::Rect PAGE{20, 40, 360, 200}, BAR{0, 280, 400, 20};
};

// The frame's change up to its mark goes to the screen before the rest is
// drawn; the frame's end presents what later drawing reached, so the final
// canvas is the frame drawn whole.
TEST(DamagedBands, APageShownBeforeTheBarsIsTheFrameOnceTheyAreDrawn) {
    const DeviceBox page{20, 40, 380, 240}, bar{0, 280, 400, 300};
    struct Case {
        const char* what;
        bool mark_before, show, cover;
        bool early;   // a present at the mark, within the page
        bool redraw;  // the frame's end presents again within the page
    } cases[] = {
        {"a letter shows at the mark, the bar at the end", true, true, false, true, false},
        {"a box drawn over the page after the mark is presented again at the end", true, true, true, true, true},
        {"a mark without showing presents nothing early", true, false, false, false, false},
        {"after a frame that did not mark, nothing is shown early", false, true, false, false, false},
    };
    for (const Case& c : cases) {
        EarlyScene scene;
        auto made = Headless::create(scene, fonts(), 400, 300, 1, {.check_bands = true});
        ASSERT_TRUE(made.has_value()) << c.what;
        auto& h = **made;
        scene.host = &h;
        scene.cover = c.cover;
        h.frame();
        h.frame();
        scene.mark = c.mark_before;
        h.frame();
        scene.mark = true;
        scene.show = c.show;
        const std::uint64_t before = h.surface().presents;
        h.post(tp::event::Key{tp::key::Other, {}, std::string("ж")});
        h.pump();
        ASSERT_NE(h.canvas(), nullptr) << c.what;
        if (c.early) {
            EXPECT_EQ(scene.presents_at_mark, before + 1) << c.what;
            ASSERT_FALSE(scene.shown_at_mark.empty()) << c.what;
            EXPECT_TRUE(inside(joined(scene.shown_at_mark), page)) << c.what;
            // What the mark showed is the page as the whole frame has it, where nothing covers it.
            const auto now = h.canvas()->data();
            const std::size_t stride = std::size_t{400} * 4;
            for (const DeviceBox& b : scene.shown_at_mark)
                for (std::int64_t y = b.top; y < b.bottom; ++y)
                    for (std::int64_t x = std::max<std::int64_t>(b.left, c.cover ? 220 : 0); x < b.right; ++x)
                        for (std::size_t k = 0; k < 4; ++k) {
                            const std::size_t at =
                                static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4 + k;
                            ASSERT_EQ(scene.pixels_at_mark[at], now[at]) << c.what << " at " << x << "," << y;
                        }
        } else {
            EXPECT_EQ(scene.presents_at_mark, before) << c.what;
        }
        const auto& last = h.surface().presented;
        ASSERT_FALSE(last.empty()) << c.what;
        bool in_page = false, in_bar = false;
        for (const DeviceBox& b : last) {
            in_page = in_page || !meet(b, page).empty();
            in_bar = in_bar || !meet(b, bar).empty();
        }
        EXPECT_TRUE(in_bar) << c.what;
        EXPECT_EQ(in_page, c.redraw || !c.early) << c.what;
        EXPECT_EQ(h.loop().band_mismatches(), 0u) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
