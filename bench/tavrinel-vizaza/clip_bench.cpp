// Copying a 200,000-cell block (clip and clipboard text), the largest
// foreground paste (4,095 cells) with its step and recalculation, and a drag
// move of a 200,000-cell block with both whole-workbook copies, the paste
// job's writing a cell at a time and in blocks, beside LibreOffice Calc's
// getDataArray, setDataArray and moveRange in one run.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "median.h"
#include "tavrinel-vizaza/app/app.h"

namespace {

namespace app = tavrinel_vizaza::app;

// Times copying, pasting, moving and the paste job's writing, each in its own block of main with
// its own App, so one part's workbook is gone before the next is filled. filled() supplies the
// starting sheets. The sizes and rounds are passed on to the peers' script at the end, so both
// sides work on the same shapes.
constexpr int ROUNDS = 7;
constexpr std::uint32_t COPY_ROWS = 2000, COPY_COLS = 100;  // 200,000 cells
constexpr std::uint32_t PASTE_ROWS = 63, PASTE_COLS = 65;   // 4,095 cells

// Every third column holds text and the others numbers, so both kinds of cell are copied and
// moved. With 100 columns, row 2 has 204 in column 4 and a text ending in 2 in column 5. The inner
// block ends the batch before the view is reset. Failing to make an App ends the program with the
// reason.
app::App filled(std::uint32_t rows, std::uint32_t cols) {
    auto made = app::App::make();
    if (!made) {
        std::fprintf(stderr, "%s\n", made.error().c_str());
        std::exit(1);
    }
    app::App a = std::move(*made);
    {
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < cols; ++c)
                (void)a.book.set_input(0, r, c, c % 3 == 2 ? "т" + std::to_string(r) : std::to_string(r * cols + c));
    }
    a.reset_view();
    return a;
}

}  // namespace

int main() {
    {
        // A copy reads at most 100,000 cells; two halves make the 200,000.
        app::App a = filled(COPY_ROWS, COPY_COLS);
        // One round copies rows 0 to 999 and then 1,000 to 1,999, so the time printed is for both
        // halves together.
        const double s = bench::median_seconds(ROUNDS, [&] {
            for (std::uint32_t half : {0u, COPY_ROWS / 2}) {
                a.anchor = {half, 0};
                a.cursor = {half + COPY_ROWS / 2 - 1, COPY_COLS - 1};
                (void)a.copy_selection();
            }
        });
        std::printf("copy of %u cells (clip and clipboard text): %.2f ms\n", COPY_ROWS * COPY_COLS, s * 1e3);
    }
    {
        // The sheet is two columns wider than the pasted text, so some filled cells lie beside the
        // paste.
        app::App a = filled(PASTE_ROWS, PASTE_COLS + 2);
        std::string text;
        for (std::uint32_t r = 0; r < PASTE_ROWS; ++r) {
            // The tab goes before every cell but the first, so a row has no trailing tab and no
            // extra empty column.
            for (std::uint32_t c = 0; c < PASTE_COLS; ++c) text += (c ? "\t" : "") + std::to_string(r + c);
            text += "\n";
        }
        const double s = bench::median_seconds(
            ROUNDS,
            [&] {
                // The target is set in every round, and the second callback undoes the paste, so
                // each round writes over the same original cells.
                a.anchor = a.cursor = {0, 0};
                (void)a.paste_text(text);
            },
            [&] { a.undo_step(); });
        std::printf("paste of %u cells with its step and recalculation: %.2f ms\n", PASTE_ROWS * PASTE_COLS, s * 1e3);
    }
    {
        app::App a = filled(COPY_ROWS, COPY_COLS);
        bool there = false;
        const double s = bench::median_seconds(
            ROUNDS,
            [&] {
                // The block alternates between rows 0 to 1,999 and rows 10 to 2,009. Source and
                // target overlap in all but ten rows, so the move has to cope with cells that are
                // both.
                const tavrinel_vizaza::grid::Range from{there ? 10u : 0u, 0, (there ? 10u : 0u) + COPY_ROWS - 1,
                                                        COPY_COLS - 1};
                const tavrinel_vizaza::grid::Range to{there ? 0u : 10u, 0, (there ? 0u : 10u) + COPY_ROWS - 1,
                                                      COPY_COLS - 1};
                (void)a.move_range(from, to, false);
                // The next round moves the block back, which is why the second callback has
                // nothing to restore.
                there = !there;
            },
            [&] {});
        std::printf("drag move of %u cells with both whole-workbook copies: %.2f ms\n", COPY_ROWS * COPY_COLS, s * 1e3);
    }
    {
        // What the paste job spends writing: the window's own 100,000-cell copy
        // (inputs, codes and styles) and a 200,000-cell typed text, each written a
        // cell at a time and a rectangle a kernel call, with the recalculation.
        app::App source = filled(COPY_ROWS / 2, COPY_COLS);
        source.anchor = {0, 0};
        source.cursor = {COPY_ROWS / 2 - 1, COPY_COLS - 1};
        (void)source.copy_selection();
        std::string text;
        // Every tenth column is typed as a percentage, so row 0 has 8 and then 9% in columns 8 and
        // 9. The last column ends the line instead of adding a tab.
        for (std::uint32_t r = 0; r < COPY_ROWS; ++r)
            for (std::uint32_t c = 0; c < COPY_COLS; ++c)
                text += std::to_string(r + c) + (c % 10 == 9 ? "%" : "") + (c + 1 < COPY_COLS ? "\t" : "\n");
        // A null clip means plain typed text. Otherwise the pointer refers to the clip held by
        // source, which must stay alive and not copy again while the loop runs.
        struct Paste {
            const char* what;
            const app::Clip* clip;
        };
        for (const Paste& p : {Paste{"the own copy of 100,000 cells", source.clip.get()},
                               Paste{"a typed text of 200,000 cells", nullptr}}) {
            // The edits are prepared once, outside the timing, so the rounds measure the writing
            // and not the parsing.
            auto prepared =
                app::prepare_paste(p.clip ? std::string_view(p.clip->text) : text, p.clip, 0, {0, 0, 0, 0}, nullptr);
            if (!prepared) {
                std::fprintf(stderr, "%s\n", prepared.error().c_str());
                std::exit(1);
            }
            for (const bool blocks : {false, true}) {
                app::App a = filled(1, 1);
                // A working copy, because each round moves its edits into the writer; prepared
                // keeps the originals for the next one.
                std::vector<app::Edit> edits = prepared->edits;
                const double s = bench::median_seconds(
                    ROUNDS,
                    [&] {
                        std::vector<app::SheetCell> check;
                        // Both writers have the same signature, so one function pointer picks
                        // between them and the rest of the round is identical.
                        const auto write = blocks ? app::apply_in_blocks : app::apply_to_book;
                        (void)write(a.book, std::move(edits), check, nullptr, nullptr);
                    },
                    [&] {
                        // A new workbook and a new copy of the edits, so a later round neither
                        // overwrites the cells of the one before nor starts from a moved-from
                        // vector.
                        a.book = std::move(*tavrinel_vizaza::book::Book::make());
                        edits = prepared->edits;
                    });
                std::printf("writing %s %s: %.1f ms\n", p.what, blocks ? "in blocks" : "a cell at a time", s * 1e3);
            }
        }
    }
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/clip_peers.py' " +
                            std::to_string(COPY_ROWS) + " " + std::to_string(COPY_COLS) + " " +
                            std::to_string(PASTE_ROWS) + " " + std::to_string(PASTE_COLS) + " " +
                            std::to_string(ROUNDS);
    // A failure here is only reported, since our own figures have been printed by then.
    if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
}
