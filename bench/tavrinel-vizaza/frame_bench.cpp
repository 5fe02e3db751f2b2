// The window's frame skeleton (head, bands, routing, the end of the frame,
// the regions not drawn yet empty, the buffer clear included) at 3840 x 2160
// scale 2 and 1920 x 1080 scale 1, and 10,000 queued key presses routed to
// the grid; a grid filled with numbers and texts at 3840 x 2160; one wheel
// notch per frame down a long sheet (median and 95th percentile); each data
// dialog open over the filled grid, less the grid alone; the side panels
// open together, against the same frame without them; the protection
// dialog's strength meter and the locked-cell card a typed character a
// frame; a format code typed into the Format Cells dialog a character a
// frame; then the toolkit's busy-window frame in the same run, beside.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../tavrinel-ui/bench_fonts.h"
#include "app_window.h"
#include "median.h"
#include "tavrinel-platform/keys.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/frame.h"

namespace {

namespace app = tavrinel_vizaza::app;
using tavrinel_raster::pixmap::Pixmap;

constexpr int ROUNDS = 31;

using ui_bench::fonts;

app::App make_app() {
    auto a = app::App::make();
    if (!a) {
        std::fprintf(stderr, "%s\n", a.error().c_str());
        std::exit(1);
    }
    auto opened = tavrinel_vizaza::book::Book::open(FIXTURE);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        std::exit(1);
    }
    a->book = std::move(*opened);
    a->reset_view();
    return std::move(*a);
}

// The fixture's window over the bench workbook.
struct Window : bench::Window {
    Window(std::uint32_t w, std::uint32_t h, float s) : bench::Window(make_app(), w, h, s) {}
};

void skeleton(const char* name, std::uint32_t w, std::uint32_t h, float scale) {
    Window win(w, h, scale);
    win.frame();
    const double s = bench::median_seconds(ROUNDS, [&] { win.frame(); });
    std::printf("%-44s %9.3f ms\n", name, s * 1e3);
}

void routing() {
    Window win(1920, 1080, 1);
    win.frame();
    for (int i = 0; i < 10'000; ++i) win.ia.on_key(tavrinel_platform::key::Down, {});
    const double s = bench::median_seconds(
        ROUNDS, [&] { win.frame(); },
        [&] {
            for (int i = 0; i < 10'000; ++i) win.ia.on_key(tavrinel_platform::key::Down, {});
        });
    std::printf("%-44s %9.3f ms\n", "frame with 10,000 keys to the grid", s * 1e3);
}

// Numbers in three formats and short texts in every other column.
void fill(app::App& a, std::uint32_t rows, std::uint32_t cols) {
    static const char* formats[] = {"0.00", "#,##0", "0%"};
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < cols; ++c) {
            const std::string text = c % 2 ? "текст " + std::to_string(r) : std::to_string(r * 31 + c * 7) + ".25";
            (void)a.book.set_input(0, r, c, text);
            if (c % 2 == 0 && r < 200) (void)a.book.set_format(0, r, c, formats[(r + c) % 3]);
        }
    a.load_layout(0);
    a.anchor = {2, 2};
    a.cursor = {20, 8};
}

void filled(const char* name, std::uint32_t w, std::uint32_t h, float scale) {
    Window win(w, h, scale);
    fill(win.state, 120, 70);
    win.frame();
    const double s = bench::median_seconds(ROUNDS, [&] { win.frame(); });
    std::printf("%-44s %9.3f ms\n", name, s * 1e3);
}

// Each of `n` frames timed after `before` readies it: the median and the
// 95th percentile, less `base` ms when one is given.
void per_frame(const char* name, Window& win, int n, const std::function<void(int)>& before, double base = 0) {
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        before(i);
        const auto t0 = std::chrono::steady_clock::now();
        win.frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    if (base > 0)
        std::printf("%-44s %9.3f ms median, %9.3f ms p95 above the idle frame's %.3f\n", name, ms[ms.size() / 2] - base,
                    ms[ms.size() * 95 / 100] - base, base);
    else
        std::printf("%-44s %9.3f ms median, %9.3f ms p95\n", name, ms[ms.size() / 2], ms[ms.size() * 95 / 100]);
}

void wheel(const char* name, std::uint32_t w, std::uint32_t h, float scale) {
    Window win(w, h, scale);
    fill(win.state, 3000, 30);
    win.ia.pointer = tavrinel_ui::ui::Point{400, 400};
    win.frame();
    per_frame(name, win, 200, [&](int) { win.ia.wheel_dy = 40; });
}

// The chrome of an edit: the formula bar expanded, an in-cell formula of
// 12 references, notes shown and rows grouped two levels deep.
void chrome(const char* name, std::uint32_t w, std::uint32_t h, float scale) {
    Window win(w, h, scale);
    fill(win.state, 200, 20);
    auto* book = win.state.book.handle();
    (void)tavrinel_book_set_outline_level(book, 0, 1, 2, 40, 1);
    (void)tavrinel_book_set_outline_level(book, 0, 1, 5, 20, 1);
    for (std::uint32_t r = 1; r < 30; r += 3)
        (void)win.state.book.set_comment(0, r, 2, std::string_view("заметка"), "bench");
    win.state.reset_view();
    win.state.show_all_notes = true;
    win.state.formula_bar_expanded = true;
    win.state.anchor = win.state.cursor = {45, 3};
    win.state.cell_editor =
        tavrinel_vizaza::edit::Editor::make({0, 45, 3}, "=A1+B2+C3+D4+E5+F6+A7+B8+C9+D10+E11+F12", false);
    win.frame();
    const double s = bench::median_seconds(ROUNDS, [&] { win.frame(); });
    std::printf("%-44s %9.3f ms\n", name, s * 1e3);
}

// The page-layout view of a 1,000-page sheet, one page further each frame.
void page_layout(const char* name, std::uint32_t w, std::uint32_t h, float scale) {
    Window win(w, h, scale);
    std::vector<std::uint32_t> breaks;
    for (std::uint32_t r = 1; r < 1000; ++r) breaks.push_back(r * 4);
    (void)win.state.book.set_input(0, 3999, 0, "конец");
    (void)win.state.book.set_page_breaks(0, 1, breaks);
    win.state.page_layout_view = true;
    win.frame();
    per_frame(name, win, 200, [&](int) { win.ia.keys.push_back({tavrinel_platform::key::PageDown}); });
}

// The frame's median less the same frame's under `without`.
void against(const char* name, Window& win, const app::Plan& without) {
    win.frame();
    const double with = bench::median_seconds(ROUNDS, [&] { win.frame(); });
    win.frame(without);
    const double bare = bench::median_seconds(ROUNDS, [&] { win.frame(without); });
    std::printf("%-44s %9.3f ms (frame %.3f, without them %.3f)\n", name, (with - bare) * 1e3, with * 1e3, bare * 1e3);
}

// The tab bar over 60 sheets, the status bar's statistics of a
// 200,000-cell selection (kept between frames) and the title bar: the
// frame with them less the same frame with their regions left empty.
void bars(const char* name, std::uint32_t w, std::uint32_t h, float scale) {
    Window win(w, h, scale);
    for (int i = 1; i < 60; ++i) (void)win.state.book.add_sheet(std::nullopt);
    win.state.sync_cols();
    fill(win.state, 2000, 100);
    win.state.anchor = {0, 0};
    win.state.cursor = {1999, 99};
    app::Plan without = app::default_plan();
    for (auto& r : without.regions)
        if (r.number >= 10 && r.number <= 12) r.step = {};
    against(name, win, without);
}

// The watch window over 100 watches, the clipboard panel with 24 fragments
// and the navigator over 200 sheets, open together: the frame with them
// less the same frame with regions 8 and 9 left empty.
void panels(const char* name, std::uint32_t w, std::uint32_t h, float scale) {
    Window win(w, h, scale);
    for (int i = 1; i < 200; ++i) (void)win.state.book.add_sheet(std::nullopt);
    win.state.sync_cols();
    fill(win.state, 200, 20);
    win.state.watch_window = app::watch::WatchWindow{};
    for (std::uint32_t r = 0; r < 100; ++r) win.state.watch_window->items.push_back({0, r, r % 20});
    for (std::uint32_t i = 0; i < 24; ++i) {
        win.state.anchor = {i, 0};
        win.state.cursor = {i + 3, 5};
        (void)win.state.copy_selection();
    }
    win.state.clipboard_panel = true;
    win.state.navigator = app::nav::Navigator{};
    app::Plan without = app::default_plan();
    for (auto& r : without.regions)
        if (r.number == 8 || r.number == 9) r.step = {};
    against(name, win, without);
}

// Each data dialog open over a filled grid: the frame with it less the
// same grid's frame.
void dialogs(std::uint32_t w, std::uint32_t h, float scale) {
    struct Row {
        const char* name;
        void (*open)(app::App&);
    } rows[] = {
        {"custom filter", [](app::App& a) { a.open_custom_filter(1, false); }},
        {"top ten", [](app::App& a) { a.open_custom_filter(1, true); }},
        {"advanced filter", [](app::App& a) { a.open_adv_filter(); }},
        {"series", [](app::App& a) { a.open_series(); }},
        {"custom lists",
         [](app::App& a) {
             for (int i = 0; i < 12; ++i) a.custom_lists.push_back({"a" + std::to_string(i), "b", "c", "d"});
             a.open_custom_lists();
         }},
        {"data validation", [](app::App& a) { a.open_validation_dialog(); }},
        {"sheet protection", [](app::App& a) { (void)a.open_protect_sheet(); }},
        {"protected ranges",
         [](app::App& a) {
             for (int i = 0; i < 8; ++i)
                 (void)a.book.add_protected_range(0, "R" + std::to_string(i), "A" + std::to_string(i + 1), "");
             a.open_protect_ranges();
         }},
        {"10,000 protected ranges",
         [](app::App& a) {
             for (int i = 0; i < 10'000; ++i)
                 (void)a.book.add_protected_range(0, "R" + std::to_string(i), "A" + std::to_string(i + 1), "");
             a.open_protect_ranges();
         }},
        {"note editor", [](app::App& a) { a.open_note(); }},
        {"hyperlink", [](app::App& a) { a.open_link_dialog(); }},
        // The menu's between rule: two fields, the widest of the quick rules.
        {"quick rule",
         [](app::App& a) { a.cond_dialog = tavrinel_vizaza::cond::open_dialog(tavrinel_vizaza::cond::SUB_BETWEEN); }},
    };
    Window grid(w, h, scale);
    fill(grid.state, 120, 70);
    grid.frame();
    const double bare = bench::median_seconds(ROUNDS, [&] { grid.frame(); });
    for (const Row& r : rows) {
        Window win(w, h, scale);
        fill(win.state, 120, 70);
        r.open(win.state);
        win.frame();
        const double open = bench::median_seconds(ROUNDS, [&] { win.frame(); });
        const std::string name = std::string(r.name) + " dialog " + std::to_string(w) + " x " + std::to_string(h) +
                                 ", scale " + std::to_string(static_cast<int>(scale));
        std::printf("%-44s %9.3f ms (frame %.3f, grid alone %.3f)\n", name.c_str(), (open - bare) * 1e3, open * 1e3,
                    bare * 1e3);
    }
}

// The password dialog's strength meter: a 255-character password typed
// one character a frame, each frame timed, against the open dialog's frame.
void strength(const char* name, std::uint32_t w, std::uint32_t h, float scale) {
    Window win(w, h, scale);
    fill(win.state, 120, 70);
    (void)win.state.open_protect_sheet();
    win.frame();
    const double idle = bench::median_seconds(ROUNDS, [&] { win.frame(); }) * 1e3;
    per_frame(
        name, win, 255, [&](int i) { win.ia.text = i % 3 ? "ж" : "7"; }, idle);
}

// The locked-cell card raised again by each of 1,000 characters typed at a
// locked cell of a protected sheet, each frame timed, against the same
// sheet's frame without typing.
void locked_typing(const char* name, std::uint32_t w, std::uint32_t h, float scale) {
    Window win(w, h, scale);
    fill(win.state, 120, 70);
    (void)win.state.protect_sheet("", 3);
    win.frame();
    const double idle = bench::median_seconds(ROUNDS, [&] { win.frame(); }) * 1e3;
    per_frame(
        name, win, 1000, [&](int) { win.ia.text = "ф"; }, idle);
}

// A custom number-format code typed into the Format Cells dialog one
// character a frame, over a filled grid whose active cell holds a number:
// each frame re-renders the preview through the kernel. The frame's median
// less the same grid's frame without the dialog.
void typed_code(std::uint32_t w, std::uint32_t h, float scale) {
    constexpr std::string_view CODE = "#,##0.00 ₽;[Red]-#,##0.00 ₽;0;@";
    Window grid(w, h, scale);
    fill(grid.state, 120, 70);
    grid.frame();
    const double bare = bench::median_seconds(ROUNDS, [&] { grid.frame(); });
    Window win(w, h, scale);
    fill(win.state, 120, 70);
    win.state.open_format_dialog();
    win.state.format_dialog->choose_category(app::FormatCategory::Custom);
    win.frame();
    std::vector<double> ms;
    std::size_t at = 0;
    for (int i = 0; i < 200; ++i) {
        if (at >= CODE.size()) {
            win.state.format_dialog->code_editor = {};
            at = 0;
        }
        // One whole character: the rouble sign is three bytes.
        std::size_t n = 1;
        while (at + n < CODE.size() && (static_cast<unsigned char>(CODE[at + n]) & 0xC0) == 0x80) ++n;
        win.ia.text = std::string(CODE.substr(at, n));
        at += n;
        const auto t0 = std::chrono::steady_clock::now();
        win.frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const std::string name = "code typed a character a frame " + std::to_string(w) + " x " + std::to_string(h);
    std::printf("%-44s %9.3f ms (frame %.3f, grid alone %.3f, p95 %.3f)\n", name.c_str(), median - bare * 1e3, median,
                bare * 1e3, ms[ms.size() * 95 / 100]);
}

}  // namespace

int main(int argc, char** argv) {
    // `wheel` runs the wheel rows alone, for a profile of them.
    if (argc > 1 && std::string_view(argv[1]) == "wheel") {
        wheel("a wheel notch per frame 1920 x 1080, scale 1", 1920, 1080, 1);
        wheel("a wheel notch per frame 3840 x 2160, scale 2", 3840, 2160, 2);
        return 0;
    }
    std::printf("median of %d frames\n", ROUNDS);
    skeleton("frame skeleton 3840 x 2160, scale 2", 3840, 2160, 2);
    skeleton("frame skeleton 1920 x 1080, scale 1", 1920, 1080, 1);
    bars("the three bars 3840 x 2160, scale 2", 3840, 2160, 2);
    bars("the three bars 1920 x 1080, scale 1", 1920, 1080, 1);
    panels("side panels 3840 x 2160, scale 2", 3840, 2160, 2);
    panels("side panels 1920 x 1080, scale 1", 1920, 1080, 1);
    routing();
    filled("filled grid 3840 x 2160, scale 1", 3840, 2160, 1);
    filled("filled grid 3840 x 2160, scale 2", 3840, 2160, 2);
    wheel("a wheel notch per frame 1920 x 1080, scale 1", 1920, 1080, 1);
    wheel("a wheel notch per frame 3840 x 2160, scale 2", 3840, 2160, 2);
    chrome("edit chrome 1920 x 1080, scale 1", 1920, 1080, 1);
    chrome("edit chrome 3840 x 2160, scale 2", 3840, 2160, 2);
    page_layout("page layout, a page a frame 1920 x 1080", 1920, 1080, 1);
    page_layout("page layout, a page a frame 3840 x 2160 x 2", 3840, 2160, 2);
    dialogs(3840, 2160, 2);
    dialogs(1920, 1080, 1);
    strength("strength meter, a character a frame 1920x1080", 1920, 1080, 1);
    strength("strength meter, a character a frame 3840x2160x2", 3840, 2160, 2);
    locked_typing("locked card, a character a frame 1920x1080", 1920, 1080, 1);
    locked_typing("locked card, a character a frame 3840x2160x2", 3840, 2160, 2);
    typed_code(1920, 1080, 1);
    typed_code(3840, 2160, 2);
    std::fflush(stdout);
    // The toolkit's busy window, in the same run.
    const std::string beside = std::string(BENCH_UI_FRAME) + " --benchmark_min_time=0.2";
    return std::system(beside.c_str()) == 0 ? 0 : 1;
}
