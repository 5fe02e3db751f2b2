// The autofilter and the advanced filter at a million rows: a value filter
// hiding half of 1,000 texts as one step, its undo, the drop-down's lists
// first and from the cache, the drop-down's frames, and an advanced filter of
// two condition rows.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "app_window.h"
#include "median.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/filter_tree.h"

namespace {

namespace app = tavrinel_vizaza::app;

constexpr int ROUNDS = 5;
constexpr std::uint32_t ROWS = 1'000'000;
constexpr std::uint32_t TEXTS = 1'000;

using bench::make_app;

std::string text_of(std::uint32_t i) {
    return "город " + std::to_string(i * 7919u % TEXTS);
}

// Column A: a header, then ROWS texts; column B: numbers; the filter over both.
app::App filled() {
    app::App a = make_app();
    {
        auto batch = a.book.batch();
        (void)a.book.set_input(0, 0, 0, "Город");
        (void)a.book.set_input(0, 0, 1, "Сумма");
        for (std::uint32_t r = 1; r <= ROWS; ++r) {
            (void)a.book.set_input(0, r, 0, text_of(r));
            (void)a.book.set_input(0, r, 1, std::to_string(r % 977));
        }
    }
    a.anchor = a.cursor = {1, 0};
    if (auto failed = a.toggle_filter()) {
        std::fprintf(stderr, "%s\n", failed->c_str());
        std::exit(1);
    }
    return a;
}

void value_filter() {
    app::App a = filled();
    std::vector<std::string> hide;
    for (std::uint32_t i = 0; i < TEXTS; i += 2) hide.push_back("город " + std::to_string(i));
    bool failed = false;
    const double s = bench::median_seconds(
        ROUNDS, [&] { failed = failed || a.set_filter_many(0, hide, false).has_value(); }, [&] { a.undo_step(); });
    std::printf("value filter hiding %zu of %u texts over %u rows as one step: %.1f ms%s (load %s)\n", hide.size(),
                TEXTS, ROWS, s * 1e3, failed ? " (failed)" : "", bench::load_average().c_str());
    const double u = bench::median_seconds(
        ROUNDS, [&] { a.undo_step(); }, [&] { a.redo_step(); });
    std::printf("undo of that filter: %.1f ms\n", u * 1e3);
    a.values_cache.reset();
    const double first = bench::median_seconds(
        ROUNDS, [&] { (void)a.filter_values_cached(0); }, [&] { a.values_cache.reset(); });
    (void)a.filter_values_cached(0);
    const std::set<std::uint32_t> expanded;
    const double later = bench::median_seconds(ROUNDS, [&] {
        const auto values = a.filter_values_cached(0);
        const auto dates = a.filter_value_dates(0);
        (void)app::filter_tree::tree_rows(*values, *dates, "", expanded);
    });
    std::printf("drop-down lists over %u rows: first %.1f ms, cached with its rows %.2f ms\n", ROWS, first * 1e3,
                later * 1e3);
}

// The drop-down of that column drawn in whole frames at 1920 x 1080: the
// first, which reads the values and colours, and the ones after.
void drop_down() {
    bench::Window win(filled());
    win.frame();
    const auto open = [&] {
        win.state.values_cache.reset();
        win.state.filter_menu_state.reset();
        win.state.filter_popup_column = 0;
        win.state.open_popup = app::FILTER_POPUP;
    };
    open();
    const double first = bench::median_seconds(
        ROUNDS, [&] { win.frame(); }, open);
    win.frame();
    const double later = bench::median_seconds(ROUNDS, [&] { win.frame(); });
    std::printf("drop-down frames over %u rows: first %.1f ms, later %.2f ms\n", ROWS, first * 1e3, later * 1e3);
}

void advanced_filter() {
    app::App a = filled();
    (void)a.book.set_input(0, 0, 5, "Город");
    (void)a.book.set_input(0, 0, 6, "Сумма");
    (void)a.book.set_input(0, 1, 5, "город 1");
    (void)a.book.set_input(0, 1, 6, ">500");
    (void)a.book.set_input(0, 2, 5, "город 7");
    app::AdvFilterDialog d;
    d.list.text = "A1:B" + std::to_string(ROWS + 1);
    d.criteria.text = "F1:G3";
    std::size_t rows = 0;
    const double s = bench::median_seconds(
        ROUNDS,
        [&] {
            auto n = a.run_adv_filter(d);
            rows = n ? *n : 0;
        },
        [&] { a.undo_step(); });
    std::printf("advanced filter of two condition rows over %u rows (%zu selected): %.1f ms\n", ROWS, rows, s * 1e3);
}

}  // namespace

int main() {
    value_filter();
    drop_down();
    advanced_filter();
}
