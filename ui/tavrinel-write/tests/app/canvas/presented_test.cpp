// Every frame the window presents shows each page whole as of one revision:
// its picture and its spelling marks of that revision, or a blank page
// while its first picture renders, never marks without their text or the
// bands or marks of two revisions at once. A seeded run of edits, scrolls
// and waits against the page workers, each frame's pages compared with the
// pages of a second window on the same document that draws every revision
// at once and shows every page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <thread>

#include "../spelling/support.h"
#include "../window.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_ui::geom::Rect;
using Pixels = std::vector<std::uint8_t>;

constexpr float ZOOM = 0.5f;
// The second window is tall enough for every page the run makes.
constexpr float WIDTH = 1000, HEIGHT = 700, TALL = 3400;
// Distinct looks kept for each page: a page shown stale is some edits old.
constexpr std::size_t LOOKS_KEPT = 24;
// The marks are lines at fractions of a pixel: a page lower in the window
// rounds their edges a step or two apart. A wrong mark or glyph is far more.
constexpr int MARK_NOISE = 3;

struct Box {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Where a page's picture lands on the canvas, device pixels.
Box page_box(const Window& w, std::uint32_t page) {
    const Rect r = w.app.page_rect(0, page);
    const float d = w.h.scale;
    const auto [dw, dh] = tavrinel_write::app::canvas::device_size(w.app.view_of(0), d);
    const auto x = static_cast<std::int64_t>(std::round(d * r.x)), y = static_cast<std::int64_t>(std::round(d * r.y));
    return {x, y, x + dw, y + dh};
}

Box canvas_box(const Window& w) {
    const Rect c = w.app.canvas_rect;
    const float d = w.h.scale;
    return {static_cast<std::int64_t>(std::ceil(c.x * d)), static_cast<std::int64_t>(std::ceil(c.y * d)),
            static_cast<std::int64_t>(std::floor((c.x + c.w) * d)),
            static_cast<std::int64_t>(std::floor((c.y + c.h) * d))};
}

// The page's pixels from its own top left, a row at a time.
Pixels page_pixels(const Window& w, const Box& b) {
    Pixels out;
    const auto& canvas = w.h.canvas;
    for (std::int64_t y = b.y0; y < b.y1; ++y)
        for (std::int64_t x = b.x0; x < b.x1; ++x) {
            const auto p = canvas.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            for (int k = 0; k < 4; ++k) out.push_back(p ? (*p)[k] : 0);
        }
    return out;
}

struct Session {
    Window a{WIDTH, HEIGHT};
    Window b{WIDTH, TALL};
    kernel::Renderer workers{2};
    std::mt19937 random{200};
    // By page: the looks the second window has shown, newest last.
    std::vector<std::deque<Pixels>> looks;
    std::size_t checked = 0, blank = 0, stale = 0;

    Session() {
        a.app.new_doc();
        a.app.zoom = ZOOM;
        a.frame();
        for (int i = 0; i < 40; ++i) {
            if (i > 0) a.app.apply([](kernel::KernelDoc& d) { return d.key(3, 0); }, a.app.now);
            a.app.apply(
                [&](kernel::KernelDoc& d) {
                    return d.insert_text("Абзац " + std::to_string(i) + ": слова qzx текста и ошибкаа, снова xqv.");
                },
                a.app.now);
        }
        a.app.docs[0].scroll_y = 0;
        // The second window shows the same document, all of it, without a caret.
        b.app.new_doc();
        b.app.docs[0].document = a.app.docs[0].document;
        b.app.zoom = ZOOM;
        b.app.edit.doc_focus = false;
        b.app.after_edit_pub(0);
        for (Window* w : {&a, &b}) {
            auto loaded = spell_test::loaded_speller();
            w->app.speller.load_rx.reset();
            w->app.speller.dicts = loaded.dicts;
            ++w->app.speller.generation;
        }
    }

    Requests frame_a() {
        Requests out;
        a.h.frame([&](tavrinel_ui::widgets::Ui& ui) { out = a.app.frame(ui, workers, a.h.clock); });
        return out;
    }

    // The second window's pages as of the document now.
    void learn() {
        b.app.after_edit_pub(0);
        b.app.docs[0].scroll_y = 0;
        b.frame();
        const Box c = canvas_box(b);
        looks.resize(b.app.docs[0].page_count);
        for (std::uint32_t i = 0; i < b.app.docs[0].page_count; ++i) {
            const Box p = page_box(b, i);
            ASSERT_LE(p.y1, c.y1) << "the second window is too short for page " << i;
            Pixels seen = page_pixels(b, p);
            auto& kept = looks[i];
            if (std::find(kept.begin(), kept.end(), seen) != kept.end()) continue;
            kept.push_back(std::move(seen));
            if (kept.size() > LOOKS_KEPT) kept.pop_front();
        }
    }

    // Each page of the last frame against the looks; the caret's columns are left out.
    void check(int step) {
        const Box c = canvas_box(a);
        const float d = a.h.scale;
        Box caret{};
        if (a.app.ime_area) {
            const Rect r = *a.app.ime_area;
            caret = {static_cast<std::int64_t>(std::floor(r.x * d)) - 2,
                     static_cast<std::int64_t>(std::floor(r.y * d)) - 2,
                     static_cast<std::int64_t>(std::ceil((r.x + r.w) * d)) + 2,
                     static_cast<std::int64_t>(std::ceil((r.y + r.h) * d)) + 2};
        }
        for (std::uint32_t i = 0; i < a.app.docs[0].page_count; ++i) {
            const Box p = page_box(a, i);
            const Box v{std::max(p.x0, c.x0), std::max(p.y0, c.y0), std::min(p.x1, c.x1), std::min(p.y1, c.y1)};
            if (v.x0 >= v.x1 || v.y0 >= v.y1) continue;
            const std::int64_t w = p.x1 - p.x0;
            const auto kept = [&](std::int64_t x, std::int64_t y) {
                return !(x >= caret.x0 && x < caret.x1 && y >= caret.y0 && y < caret.y1);
            };
            const auto same_as = [&](const Pixels& look) {
                if (look.size() != static_cast<std::size_t>(w * (p.y1 - p.y0) * 4)) return false;
                for (std::int64_t y = v.y0; y < v.y1; ++y)
                    for (std::int64_t x = v.x0; x < v.x1; ++x) {
                        if (!kept(x, y)) continue;
                        const auto q = a.h.canvas.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                        const std::size_t at = static_cast<std::size_t>(((y - p.y0) * w + (x - p.x0)) * 4);
                        if (!q) return false;
                        for (int ch = 0; ch < 4; ++ch)
                            if (std::abs(int{(*q)[ch]} - int{look[at + ch]}) > MARK_NOISE) return false;
                    }
                return true;
            };
            // A page without its picture is its white rectangle, whose edge
            // pixels the shadow beside it may tint.
            const auto white = [&] {
                for (std::int64_t y = v.y0; y < v.y1; ++y)
                    for (std::int64_t x = v.x0; x < v.x1; ++x) {
                        if (!kept(x, y) || x == p.x0 || x == p.x1 - 1 || y == p.y0 || y == p.y1 - 1) continue;
                        const auto q = a.h.canvas.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                        if (!q || (*q)[0] != 255 || (*q)[1] != 255 || (*q)[2] != 255) return false;
                    }
                return true;
            };
            ++checked;
            ASSERT_LT(i, looks.size());
            const auto& page_looks = looks[i];
            if (!page_looks.empty() && same_as(page_looks.back())) continue;
            if (std::any_of(page_looks.begin(), page_looks.end(), same_as)) {
                ++stale;
                continue;
            }
            if (white()) {
                ++blank;
                continue;
            }
            FAIL() << "step " << step << ": page " << i + 1 << " shows no revision of itself whole";
        }
    }

    // The workers' results in, as frames come.
    void drain() {
        for (int i = 0; i < 4000 && workers.in_flight() > 0; ++i) {
            frame_a();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST(CanvasPresented, EveryFrameShowsEachPageWholeAsOfOneRevision) {
    Session run;
    auto& app = run.a.app;
    const char* texts[] = {"ж", "qz", " слово", "xqv ", "е", "ошибкаа"};
    // Frames before the first pictures and the first marks are checked too.
    run.learn();
    for (int f = 0; f < 3; ++f) {
        run.frame_a();
        run.check(-1);
    }
    for (int step = 0; step < 240 && !::testing::Test::HasFatalFailure(); ++step) {
        const unsigned what = run.random() % 10;
        if (what < 4) {
            const char* text = texts[run.random() % std::size(texts)];
            app.apply_local([&](kernel::KernelDoc& d) { return d.insert_text(text); }, app.now);
        } else if (what == 4) {
            app.apply_local([](kernel::KernelDoc& d) { return d.key(3, 0); }, app.now);
        } else if (what == 5) {
            app.apply_local([](kernel::KernelDoc& d) { return d.key(1, 0); }, app.now);
        } else if (what == 6) {
            // The caret to a line of a page in view.
            const std::uint32_t page = app.current_page;
            const std::int64_t x = 914400 + static_cast<std::int64_t>(run.random() % 4) * 400000;
            const std::int64_t y = 914400 + static_cast<std::int64_t>(run.random() % 20) * 400000;
            app.apply([&](kernel::KernelDoc& d) { return d.click(page, x, y, 1, false); }, app.now);
        } else if (what == 7) {
            app.scroll_by(0, static_cast<float>(static_cast<int>(run.random() % 9) - 4) * 60);
        } else if (what == 8) {
            run.drain();
        }
        // Scrolled only by whole pixels, so both windows place the marks alike.
        app.docs[0].scroll_y = std::round(app.docs[0].scroll_y);
        run.learn();
        for (unsigned f = 0, n = 1 + run.random() % 3; f < n; ++f) {
            run.frame_a();
            run.check(step);
            std::this_thread::sleep_for(std::chrono::microseconds(run.random() % 3000));
        }
    }
    EXPECT_GT(run.checked, 400u);
    EXPECT_GT(run.stale + run.blank, 0u) << "the workers were never behind: the run tests nothing";
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
