// The writer without a window: sizes it refuses before allocating, a clock
// that only its own operations move, and the same pixels from the same script.
#include "tavrinel-write/main/headless.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>

#include "support.h"
#include "tavrinel-platform/keys.h"
#include "tavrinel-ui/paint/bands.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_write::headless::Headless;

std::unique_ptr<Headless> make(std::uint32_t w, std::uint32_t h, float scale) {
    ui_test::use_build_fonts();
    auto made = Headless::create(w, h, scale);
    EXPECT_TRUE(made.has_value()) << (made ? "" : made.error());
    return made ? std::move(*made) : nullptr;
}

struct Size {
    std::uint32_t width, height;
    float scale;
    std::string error;  // empty: accepted
    std::uint32_t px_width = 0, px_height = 0;
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << "x" << s.height << " at " << s.scale;
}

class HeadlessSize : public testing::TestWithParam<Size> {};

TEST_P(HeadlessSize, AcceptedOrRefusedWithItsText) {
    ui_test::use_build_fonts();
    const Size& c = GetParam();
    auto made = Headless::create(c.width, c.height, c.scale);
    if (!c.error.empty()) {
        ASSERT_FALSE(made.has_value());
        EXPECT_EQ(made.error(), c.error);
        return;
    }
    ASSERT_TRUE(made.has_value()) << made.error();
    (*made)->frame();
    ASSERT_NE((*made)->canvas(), nullptr);
    EXPECT_EQ((*made)->canvas()->width(), c.px_width);
    EXPECT_EQ((*made)->canvas()->height(), c.px_height);
}

const std::string empty = "пустой размер окна / empty window size";
const std::string large = "слишком большой размер окна / window size too large";

INSTANTIATE_TEST_SUITE_P(
    Table, HeadlessSize,
    testing::Values(Size{1200, 800, 1.25f, "", 1500, 1000}, Size{0, 800, 1.0f, empty}, Size{1200, 0, 1.0f, empty},
                    Size{1200, 800, 0.0f, empty}, Size{1200, 800, -1.0f, empty},
                    Size{1200, 800, std::numeric_limits<float>::quiet_NaN(), empty}, Size{20000, 800, 1.0f, large},
                    Size{800, 20000, 1.0f, large}, Size{8193, 100, 2.0f, large},
                    Size{1200, 800, std::numeric_limits<float>::infinity(), large},
                    Size{4294967295u, 4294967295u, 1e30f, large}, Size{16384, 10, 1.0f, "", 16384, 10}));

TEST(Headless, ClicksMoveTheClockASecondSoTwoAreNeverADoubleClick) {
    auto h = make(1200, 800, 1);
    ASSERT_TRUE(h);
    h->frame();
    const std::uint64_t start = h->now();
    EXPECT_EQ(start, 10000u);
    // The new-tab button of an empty window: each click is one new tab. The
    // tab the first makes moves the button on, so it is found again.
    const auto plus = [&]() -> std::optional<tavrinel_ui::geom::Rect> {
        for (const auto& n : h->interaction().access_nodes())
            if (n.name == "Новый документ") return n.rect;
        return std::nullopt;
    };
    for (int i = 0; i < 2; ++i) {
        const auto r = plus();
        ASSERT_TRUE(r.has_value());
        h->click(r->x + r->w / 2, r->y + r->h / 2);
    }
    EXPECT_EQ(h->app().docs.size(), 2u);
    EXPECT_EQ(h->now(), start + 2000);
}

TEST(Headless, KeyModifiersAreHeldForTheFrameOnly) {
    auto h = make(1200, 800, 1);
    ASSERT_TRUE(h);
    h->app().new_doc();
    h->frame();
    h->key('A', tavrinel_platform::Mods{false, true, false, false});
    EXPECT_FALSE(h->interaction().mods.ctrl);
    EXPECT_FALSE(h->interaction().mods.shift);
}

// Each frame of a blinking caret asks to be woken; a wake already on its way
// serves the next frame's request, so the window starts one sleeping thread.
TEST(Headless, TwoWakeRequestsStartOneDelayedWake) {
    auto h = make(1200, 800, 1);
    ASSERT_TRUE(h);
    h->app().new_doc();
    const auto first = h->frame_once();
    const auto second = h->frame_once();
    ASSERT_TRUE(first.wake_after);
    ASSERT_TRUE(second.wake_after);
    EXPECT_EQ(h->surface().timers.size(), 1u);
}

TEST(Headless, WaitMovesOnlyTheDriversClock) {
    auto h = make(800, 600, 1);
    ASSERT_TRUE(h);
    const auto before = std::chrono::steady_clock::now();
    h->wait(3000);
    EXPECT_EQ(h->now(), 13000u);
    EXPECT_EQ(h->interaction().now, 13000u);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
}

TEST(Headless, SettleOnAnIdleAppDrawsOneRound) {
    auto h = make(800, 600, 1);
    ASSERT_TRUE(h);
    h->frame();
    const std::uint64_t frames = h->frames();
    const auto before = std::chrono::steady_clock::now();
    h->settle();
    EXPECT_GE(h->frames(), frames + 1);
    EXPECT_LE(h->frames(), frames + 2);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

// A DOCX save waiting for its tab's compatibility scan is background work:
// the driver keeps settling until it has run.
TEST(Headless, ASaveWaitingForItsScanIsNotIdle) {
    tavrinel_write::app::App app("0.9.4");
    EXPECT_TRUE(Headless::idle(app));
    app.compat_waiting = tavrinel_write::app::compat::WaitingSave{1, "a.docx"};
    EXPECT_FALSE(Headless::idle(app));
    app.compat_waiting.reset();
    EXPECT_TRUE(Headless::idle(app));
}

// A short script over two tabs, typed text and a hover.
std::vector<std::uint8_t> scripted() {
    auto h = make(1000, 700, 1.5f);
    if (!h) return {};
    h->app().new_doc();
    h->app().new_doc();
    h->frame();
    h->type_text("Привет, мир");
    h->key(tavrinel_platform::key::Enter);
    h->type_text("second line");
    h->hover(300, 20);
    h->wait(700);
    h->settle();
    const auto first = h->png();
    EXPECT_EQ(first, h->png());
    return first;
}

TEST(Headless, TheSameScriptGivesTheSameBytes) {
    const auto a = scripted();
    const auto b = scripted();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

// The committed image was made by the plain build; the sanitised one must
// round alike. TAVRINEL_WRITE_REFERENCES=1 rewrites it.
TEST(Headless, TheScriptGivesTheCommittedBytesInEveryBuild) {
    const auto png = scripted();
    ASSERT_FALSE(png.empty());
    const auto path = std::filesystem::path(TAVRINEL_WRITE_TESTS_DIR) / "reference" / "headless-script.png";
    if (const char* rewrite = std::getenv("TAVRINEL_WRITE_REFERENCES"); rewrite && std::string(rewrite) == "1") {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::vector<std::uint8_t> want{std::istreambuf_iterator<char>(in), {}};
    if (want != png) {
        const auto failed =
            std::filesystem::path(TAVRINEL_WRITE_BUILD_DIR) / "reference-failures" / "headless-script.png";
        std::filesystem::create_directories(failed.parent_path());
        std::ofstream(failed, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        ADD_FAILURE() << "the image differs; see " << failed;
    }
}

// 500 random steps of a person in a new document (typing, arrows, Enter,
// Escape, clicks anywhere, time passing): every frame painted by damaged
// bands equals the same frame painted whole.
TEST(HeadlessBands, ARandomSessionPaintsAsFullFrames) {
    const tavrinel_ui::host::CheckedFrames checked;
    auto h = make(960, 600, 1);
    ASSERT_TRUE(h);
    h->app().new_doc();
    h->frame();
    namespace key = tavrinel_platform::key;
    const std::uint32_t keys[] = {key::Left,   key::Right, key::Up,  key::Down,     key::Enter,
                                  key::Escape, key::Home,  key::End, key::Backspace};
    std::uint32_t seed = 142;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    for (int i = 0; i < 500; ++i) {
        switch (next() % 5) {
            case 0:
                h->key(keys[next() % std::size(keys)]);
                break;
            case 1:
                h->type_text(std::string(1, static_cast<char>('a' + next() % 26)));
                break;
            case 2:
                h->click(static_cast<float>(next() % 960), static_cast<float>(next() % 600));
                break;
            case 3:
                h->wait(100 + next() % 500);
                break;
            case 4:
                h->key(key::Escape);
                break;
        }
    }
    EXPECT_EQ(checked.mismatches(), 0u);
}

// The frame after a key presents the page rows its edit redrew and the
// caret, inside the page canvas: a letter or Backspace inside a word that
// moves no line presents its line's rows alone, not the page band under it;
// the title row, the ribbon and the panes beside the page are left as they were. The status bar's rows change only
// with its figures (a space or Enter splitting a word counts one more), and
// then apart from the page's, not as one box over the panes.
TEST(HeadlessBands, AKeysFramePresentsOnlyThePageRowsItChanged) {
    namespace key = tavrinel_platform::key;
    constexpr std::int64_t BAND = 256;
    constexpr std::int64_t ANY = std::int64_t{1} << 30;
    // A line of the page at scale 1, with its strips' rounding, in the toolkit's bands of rows.
    constexpr std::int64_t LINE = 3 * tavrinel_ui::paint::BAND_ROWS;
    const struct {
        const char* what;
        std::function<void(Headless&)> press;
        std::int64_t most_rows;  // device rows the frame may present at most
        bool status;             // the status bar may change
    } cases[] = {
        {"a letter mid word", [](Headless& h) { h.interaction().text += "ж"; }, LINE, false},
        {"a space mid word", [](Headless& h) { h.interaction().text += " "; }, 2 * BAND, true},
        {"Backspace mid word", [](Headless& h) { h.interaction().on_key(key::Backspace, {}); }, LINE, false},
        {"Enter mid word", [](Headless& h) { h.interaction().on_key(key::Enter, {}); }, ANY, true},
    };
    for (const auto& c : cases) {
        auto h = make(1280, 800, 1);
        ASSERT_TRUE(h);
        h->app().new_doc();
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += "Абзац " + std::to_string(i) + ": слова одного абзаца, перенесённые на несколько строк страницы, " +
                    "чтобы правка сдвигала строки под собой.\n";
        h->app().apply([&](tavrinel_write::kernel::KernelDoc& k) { return k.paste_text(text); }, 1);
        h->app().apply([](tavrinel_write::kernel::KernelDoc& k) { return k.select_para(2, 20, 20); }, 2);
        h->settle();
        h->wait(100);
        c.press(*h);
        h->frame_once();
        const auto boxes = h->surface().presented;
        const auto r = h->app().layout_for(1280, 800).canvas;
        // The status bar's rows, from the toolkit's band of rows the canvas ends in.
        const std::int64_t below =
            static_cast<std::int64_t>(r.y + r.h) / tavrinel_ui::paint::BAND_ROWS * tavrinel_ui::paint::BAND_ROWS;
        std::int64_t rows = 0;
        for (const auto& b : boxes) {
            const bool in_canvas = b.left >= std::floor(r.x) && b.right <= std::ceil(r.x + r.w) &&
                                   b.top >= std::floor(r.y) && b.bottom <= std::ceil(r.y + r.h);
            EXPECT_TRUE(in_canvas || (c.status && b.top >= below))
                << c.what << ": " << b.left << "," << b.top << " " << b.right << "," << b.bottom;
            if (in_canvas) rows += b.bottom - b.top;
        }
        EXPECT_FALSE(boxes.empty()) << c.what;
        EXPECT_LE(rows, c.most_rows) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
