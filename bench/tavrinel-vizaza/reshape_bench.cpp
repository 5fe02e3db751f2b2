// The tools that reshape texts at their caps: text to columns of 100,000 rows
// of five semicolon-separated fields as one step, clean data's preview count
// and apply over 200,000 text cells, flash fill's learning from three
// examples and its fill of 100,000 rows, and the comparison of two workbooks
// of 1,000,000 cells each. LibreOffice Calc's text import and setDataArray
// through python3-uno, and python3's split, clean-up rules and openpyxl
// comparison of the same texts follow in the same run.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "median.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/flash_fill.h"

namespace {

namespace app = tavrinel_vizaza::app;
namespace ff = tavrinel_vizaza::flash_fill;

constexpr int ROUNDS = 5;
// Also handed to the peer script, so both sides can derive the same texts.
constexpr std::uint32_t SEED = 20261231;

using bench::make_app;

// Unsigned arithmetic wraps at 32 bits, so the result is the same on each run and lies between 0
// and 1,000,002. The col argument gives each kind of text its own sequence. For example, mix(0, 0)
// is 20261231 % 1000003 = 261171.
std::uint32_t mix(std::uint32_t i, std::uint32_t col) {
    return (i * 2654435761u + col * 40503u + SEED) % 1'000'003u;
}

const char* const FIRST[] = {"Анна", "Борис", "Вера", "Глеб", "Дарья", "Егор", "Жанна", "Илья"};
const char* const LAST[] = {"Петрова", "Смирнов", "Иванова", "Кузнецов", "Попова", "Соколов", "Лебедева", "Козлов"};

// The same texts the peers build.
std::string fields(std::uint32_t i) {
    // Row 0 has x = 261171, which gives "Глеб;1171;Смирнов;код-312;28.10.2026". The different
    // divisors keep the five fields from repeating in step.
    const std::uint32_t x = mix(i, 0);
    return std::string(FIRST[x % 8]) + ";" + std::to_string(x % 10'000) + ";" + LAST[x % 7] + ";код-" +
           std::to_string(x % 977) + ";" + std::to_string(x % 31 + 1) + ".10.2026";
}
// Spreads four kinds of mess over the rows: stray ordinary and no-break spaces, a number with a
// grouping space and decimal comma, an ISO date, and a tab between words. The apostrophe is the
// usual spreadsheet mark for entering a number or date as text.
std::string untidy(std::uint32_t i) {
    const std::uint32_t x = mix(i, 1);
    switch (x % 4) {
        case 0:
            return "  " + std::string(FIRST[x % 8]) + "\u00A0 " + LAST[x % 8] + " ";
        case 1:
            return "'" + std::to_string(x % 100) + " " + std::to_string(100 + x % 900) + ",50";
        case 2:
            // The day runs from 10 to 28, so it has two digits and exists in October. Row 0 has x
            // = 301674 and becomes '2026-10-21.
            return "'2026-10-" + std::to_string(10 + x % 19);
        default:
            return std::string(LAST[x % 8]) + "\t" + std::to_string(x % 977);
    }
}
std::string person(std::uint32_t i) {
    const std::uint32_t x = mix(i, 2);
    // Dividing by 8 before the second remainder picks the surname from other bits than the first
    // name, so all 64 pairs can occur. Row 0 has x = 342177 and gives "Борис Попова".
    return std::string(FIRST[x % 8]) + " " + LAST[(x / 8) % 8];
}

void text_to_columns() {
    constexpr std::uint32_t ROWS = 100'000;
    app::App a = make_app();
    {
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < ROWS; ++r) (void)a.book.set_input(0, r, 0, fields(r));
    }
    // Anchor and cursor select the filled part of the first column, and must be set before the
    // dialog is opened on it.
    a.anchor = {0, 0};
    a.cursor = {ROWS - 1, 0};
    if (auto failed = a.open_text_columns()) {
        std::printf("text to columns did not open: %s\n", failed->c_str());
        return;
    }
    // A copy, so the rounds use the same settings whatever happens to the app's own dialog when
    // the step is applied.
    app::TextColumnsDialog d = *a.text_columns_dialog;
    d.delimiters_on = {false, true, false, false};
    std::uint32_t split = 0;
    // The undo brings the single column back, so each round splits the same texts. A failed round
    // reports 0 split rows.
    const double s = bench::median_seconds(
        ROUNDS,
        [&] {
            auto done = a.apply_text_columns(d);
            split = done ? *done : 0;
        },
        [&] { a.undo_step(); });
    std::printf("text to columns of %u rows of five fields (%u split) as one step: %.1f ms\n", ROWS, split, s * 1e3);
}

void clean_data() {
    constexpr std::uint32_t CELLS = app::CLEAN_DATA_MAX_CELLS;
    app::App a = make_app();
    {
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < CELLS; ++r) (void)a.book.set_input(0, r, 0, untidy(r));
    }
    // Default settings over the filled cells; rows count from zero, so the last one is CELLS - 1.
    const app::CleanDataDialog d{{}, 0, 0, CELLS - 1, 0};
    std::size_t changed = 0;
    // Runs before any apply, while the cells are still untidy; the count is the number of edits
    // that the cleaning would make.
    const double preview = bench::median_seconds(ROUNDS, [&] { changed = a.clean_edits(d).size(); });
    std::printf("clean data preview count over %u text cells (%zu to change): %.1f ms\n", CELLS, changed,
                preview * 1e3);
    // Without the undo, later rounds would find texts that are already clean and have little left
    // to do.
    const double apply = bench::median_seconds(
        ROUNDS, [&] { (void)a.apply_clean_data(d); }, [&] { a.undo_step(); });
    std::printf("clean data apply over %u text cells as one step: %.1f ms\n", CELLS, apply * 1e3);
}

void flash_fill() {
    constexpr std::uint32_t ROWS = 100'000;
    app::App a = make_app();
    std::vector<ff::Example> examples;
    {
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < ROWS; ++r) (void)a.book.set_input(0, r, 0, person(r));
        // The first three rows get their answers both in column B, for the fill on the sheet, and
        // in the examples list, for the learning timed by itself.
        for (std::uint32_t r = 0; r < 3; ++r) {
            const std::string p = person(r);
            // A name holds one space, so the first find splits it: "Борис Попова" is typed as
            // "Попова Б."
            const std::string first = p.substr(0, p.find(' '));
            const std::string last = p.substr(p.find(' ') + 1);
            // The initial is the first character: two bytes for these letters.
            const std::string typed = last + " " + first.substr(0, 2) + ".";
            (void)a.book.set_input(0, r, 1, typed);
            examples.push_back({ff::Row::from({p}), typed});
        }
    }
    std::optional<ff::Program> program;
    const double learn = bench::median_seconds(ROUNDS, [&] { program = ff::learn(examples); });
    std::printf("flash fill learning from three examples: %.2f ms (%s)\n", learn * 1e3,
                program ? ff::describe(*program).c_str() : "no program");
    // Row 3 of the second column is the first empty cell under the three typed examples.
    a.anchor = a.cursor = {3, 1};
    std::uint32_t filled = 0;
    // The undo empties the filled cells again but leaves the examples, which were typed before
    // this step.
    const double fill = bench::median_seconds(
        ROUNDS,
        [&] {
            auto done = a.flash_fill();
            filled = done ? *done : 0;
        },
        [&] { a.undo_step(); });
    std::printf("flash fill of %u rows as one step: %.1f ms\n", filled, fill * 1e3);
}

void comparison() {
    constexpr std::uint32_t SIDE = 1'000;
    app::App left = make_app(), right = make_app();
    {
        // Both batches close with this scope, before the comparison is timed.
        auto a = left.book.batch();
        auto b = right.book.batch();
        for (std::uint32_t r = 0; r < SIDE; ++r)
            for (std::uint32_t c = 0; c < SIDE; ++c) {
                // The right-hand book gets an extra digit where r * 1000 + c is a multiple of 997,
                // so "1171" becomes "11711". Those are positions 0, 997 up to 999,991, which makes
                // 1,004 cells to check the printed difference count against.
                const std::string t = std::to_string(mix(r, c) % 10'000);
                (void)left.book.set_input(0, r, c, t);
                // Every 997th cell differs.
                (void)right.book.set_input(0, r, c, (r * SIDE + c) % 997 == 0 ? t + "1" : t);
            }
    }
    std::size_t diffs = 0;
    const double s = bench::median_seconds(
        ROUNDS, [&] { diffs = tavrinel_vizaza::compare::compare(left.book, right.book).diffs.size(); });
    std::printf("comparison of two workbooks of %u cells each (%zu differences): %.1f ms\n", SIDE * SIDE, diffs,
                s * 1e3);
}

}  // namespace

int main() {
    std::printf("load average %s\n", bench::load_average().c_str());
    text_to_columns();
    clean_data();
    flash_fill();
    comparison();
    // The seed and the round count are passed on, so the script can work on the same texts for as
    // many rounds.
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/reshape_peers.py' " +
                            std::to_string(SEED) + " " + std::to_string(ROUNDS);
    if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
    // Printed again at the end, so a change in the machine's load during the run shows beside the
    // figures.
    std::printf("load average %s\n", bench::load_average().c_str());
}
