// The autofilter and the advanced filter at a million rows: a value filter
// hiding half of 1,000 texts as one step, its undo, the drop-down's lists
// first and from the cache, the drop-down's frames, and an advanced filter of
// two condition rows; and the whole sheet's worst cases: 1,048,575 dates
// grouped by year, the undo of a filter hiding 1,000,000 rows, and
// 1,048,575 rows of 100,000 distinct texts under one filter.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "app_fixture.h"
#include "app_window.h"
#include "median.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/filters/filter_tree.h"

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
    // As the drop-down's OK gives it: the column's values already read.
    (void)a.filter_values_cached(0);
    const double warm = bench::median_seconds(
        ROUNDS, [&] { failed = failed || a.set_filter_many(0, hide, false).has_value(); },
        [&] {
            a.undo_step();
            (void)a.filter_values_cached(0);
        });
    std::printf("the same with the column's values already read: %.1f ms%s\n", warm * 1e3, failed ? " (failed)" : "");
    (void)a.set_filter_many(0, hide, false);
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

// What any value filter of that column must do, each part alone: read its
// shown texts once, test each against the hidden ones, and store the hidden
// rows in one call; and the distinct texts counted and sorted.
void value_filter_parts() {
    app::App a = filled();
    constexpr std::uint32_t first = 1, last = ROWS;
    std::vector<std::string> texts;
    const double read = bench::median_seconds(ROUNDS, [&] {
        texts.clear();
        texts.reserve(ROWS);
        for (std::uint32_t from = first; from <= last; from += 65'536) {
            const std::uint32_t to = std::min(last, from + 65'535);
            for (auto& cell : a.book.range_cells(0, from, 0, to, 0)) texts.push_back(std::move(cell.text));
        }
    });
    // The same texts by a call a cell, which reads no edit texts or codes.
    const double single = bench::median_seconds(ROUNDS, [&] {
        texts.clear();
        for (std::uint32_t row = first; row <= last; ++row) texts.push_back(a.book.text(0, row, 0));
    });
    std::unordered_set<std::string> hidden;
    for (std::uint32_t i = 0; i < TEXTS; i += 2) hidden.insert("город " + std::to_string(i));
    std::vector<std::uint32_t> hide;
    const double test = bench::median_seconds(ROUNDS, [&] {
        hide.clear();
        for (std::uint32_t row = first; row <= last; ++row)
            if (hidden.contains(texts[row - first])) hide.push_back(row);
    });
    const double distinct = bench::median_seconds(ROUNDS, [&] {
        std::unordered_map<std::string_view, std::size_t> counts;
        for (const std::string& t : texts) ++counts[t];
        std::vector<std::pair<std::string_view, std::size_t>> sorted(counts.begin(), counts.end());
        std::ranges::sort(sorted);
    });
    const std::vector<std::uint32_t> none;
    const double store = bench::median_seconds(
        ROUNDS, [&] { (void)a.book.set_hidden_rows(0, first, last, hide); },
        [&] { (void)a.book.set_hidden_rows(0, first, last, none); });
    // The filter's own pass: the rows judged in one call with the hidden
    // texts listed, and the hidden rows stored from those verdicts.
    (void)a.set_filter_many(0, std::vector<std::string>(hidden.begin(), hidden.end()), false);
    const std::vector<std::pair<std::uint32_t, std::string_view>> listed;
    std::vector<std::uint8_t> verdicts;
    const double judge = bench::median_seconds(
        ROUNDS, [&] { verdicts = a.book.filter_rows(0, first, last, listed).value_or(std::vector<std::uint8_t>{}); });
    const double stored = bench::median_seconds(
        ROUNDS,
        [&] {
            verdicts = a.book.filter_rows(0, first, last, listed).value_or(std::vector<std::uint8_t>{});
            (void)a.book.set_filter_rows(0, first, last, verdicts);
        },
        [&] { (void)a.book.set_hidden_rows(0, first, last, none); });
    std::printf(
        "value filter's parts over %u rows: read the shown texts %.1f ms (a call a cell %.1f ms), test them %.1f ms, "
        "distinct and sorted %.1f ms, store %zu hidden rows %.1f ms; the rows judged in one call %.1f ms, judged "
        "and stored from the verdicts %.1f ms\n",
        ROWS, read * 1e3, single * 1e3, test * 1e3, distinct * 1e3, hide.size(), store * 1e3, judge * 1e3,
        stored * 1e3);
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

// Every row below the header of the sheet.
constexpr std::uint32_t SHEET_ROWS = 1'048'575;

double seconds_of(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// "dd.mm.yyyy" of a day counted from 1 January 2000.
std::string date_text(std::uint32_t days) {
    std::int64_t z = 10957 + static_cast<std::int64_t>(days) + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", static_cast<int>(d), static_cast<int>(m), static_cast<int>(y));
    return buf;
}

// Column A of the whole sheet under one filter: a header and `text(row)` below.
// A non-empty `format` goes to every cell below the header, as typed dates
// take theirs.
app::App whole_sheet(const char* header, auto&& text, std::string_view format = {}) {
    app::App a = make_app();
    {
        auto batch = a.book.batch();
        (void)a.book.set_input(0, 0, 0, header);
        for (std::uint32_t r = 1; r <= SHEET_ROWS; ++r) {
            (void)a.book.set_input(0, r, 0, text(r));
            if (!format.empty()) (void)a.book.set_format(0, r, 0, format);
        }
    }
    a.load_layout(0);
    a.anchor = a.cursor = {1, 0};
    if (auto failed = a.toggle_filter()) {
        std::fprintf(stderr, "%s\n", failed->c_str());
        std::exit(1);
    }
    return a;
}

std::size_t hidden_rows(const app::App& a) {
    return a.row_axes[0].hidden.size();
}

// 10,000 days from 2000 in turn down the whole sheet: the drop-down's lists
// and year rows, one year hidden through its row as one step, and its undo.
void dates_by_year() {
    app::App a = whole_sheet(
        "Дата", [](std::uint32_t r) { return date_text((r - 1) % 10'000); }, "dd.mm.yyyy");
    std::size_t years = 0;
    std::vector<std::string> year;
    const double lists = seconds_of([&] {
        const auto values = a.filter_values_cached(0);
        const auto dates = a.filter_value_dates(0);
        for (const auto& row : app::filter_tree::tree_rows(*values, *dates, "", {}))
            if (const auto* y = std::get_if<app::TreeRow::Year>(&row.row)) {
                ++years;
                if (y->year == 2001) year = y->texts;
            }
    });
    bool failed = false;
    std::size_t hidden = 0;
    const double s = bench::median_seconds(
        ROUNDS,
        [&] {
            failed = failed || a.set_filter_many(0, year, false).has_value();
            hidden = hidden_rows(a);
        },
        [&] { a.undo_step(); });
    (void)a.set_filter_many(0, year, false);
    const double u = bench::median_seconds(
        ROUNDS, [&] { a.undo_step(); }, [&] { a.redo_step(); });
    std::printf(
        "%u dates: lists and %zu year rows %.1f ms; a year of %zu days hidden (%zu rows) as one step: "
        "%.1f ms%s; its undo: %.1f ms (load %s)\n",
        SHEET_ROWS, years, lists * 1e3, year.size(), hidden, s * 1e3, failed ? " (failed)" : "", u * 1e3,
        bench::load_average().c_str());
}

// 1,000,001 rows of which one stays: the filter hides 1,000,000, and its
// undo shows them again.
void undo_a_million_hidden() {
    app::App a = make_app();
    {
        auto batch = a.book.batch();
        (void)a.book.set_input(0, 0, 0, "Статус");
        (void)a.book.set_input(0, 1, 0, "оставить");
        for (std::uint32_t r = 2; r <= 1'000'001; ++r) (void)a.book.set_input(0, r, 0, "скрыть");
    }
    a.anchor = a.cursor = {1, 0};
    if (a.toggle_filter() || a.set_filter_value(0, "скрыть", false)) {
        std::fprintf(stderr, "the filter failed\n");
        std::exit(1);
    }
    const std::size_t hidden = hidden_rows(a);
    const double u = bench::median_seconds(
        ROUNDS, [&] { a.undo_step(); }, [&] { a.redo_step(); });
    std::printf("undo of a filter hiding %zu rows: %.1f ms (load %s)\n", hidden, u * 1e3,
                bench::load_average().c_str());
}

// The whole sheet of 100,000 distinct texts, each about ten times: the
// values list, one text shown, undo, redo, the filter off and back.
void whole_sheet_distinct() {
    constexpr std::uint32_t DISTINCT = 100'000;
    app::App a = whole_sheet("Код", [](std::uint32_t r) { return "к" + std::to_string(r % DISTINCT); });
    std::size_t values = 0;
    const double list = seconds_of([&] { values = a.filter_values(0).size(); });
    bool failed = false;
    const double only = seconds_of([&] { failed = a.set_filter_only(0, {"к1"}).has_value(); });
    const std::size_t hidden = hidden_rows(a);
    const double undo = seconds_of([&] { failed = !a.undo_step() || failed; });
    const double redo = seconds_of([&] { failed = !a.redo_step() || failed; });
    const double off = seconds_of([&] { failed = a.toggle_filter().has_value() || failed; });
    const double back = seconds_of([&] { failed = !a.undo_step() || failed; });
    std::printf(
        "%u rows of %zu distinct texts: values %.1f ms, one text shown (%zu rows hidden) %.1f ms, undo %.1f ms, "
        "redo %.1f ms, filter off %.1f ms, back by undo %.1f ms%s (load %s)\n",
        SHEET_ROWS, values, list * 1e3, hidden, only * 1e3, undo * 1e3, redo * 1e3, off * 1e3, back * 1e3,
        failed ? " (failed)" : "", bench::load_average().c_str());
}

}  // namespace

// With names given, only those rows run: "value", "value-parts", "drop-down", "advanced",
// "dates", "undo-million", "distinct".
int main(int argc, char** argv) {
    const std::vector<std::string_view> names(argv + 1, argv + argc);
    const auto run = [&](std::string_view name, void (*row)()) {
        if (names.empty() || std::ranges::find(names, name) != names.end()) row();
    };
    run("value", value_filter);
    run("value-parts", value_filter_parts);
    run("drop-down", drop_down);
    run("advanced", advanced_filter);
    run("dates", dates_by_year);
    run("undo-million", undo_a_million_hidden);
    run("distinct", whole_sheet_distinct);
}
