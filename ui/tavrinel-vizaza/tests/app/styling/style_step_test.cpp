// A style-only command's step (the styles before as runs) against the same
// change written cell by cell with a step of per-cell images: the cells,
// the selection after undo and redo, and what the kernel was asked.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "app/styling/styling_support.h"
#include "tavrinel-vizaza/app/styling/decimals.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace styling_test;
using tavrinel_vizaza::grid::Range;
namespace step = tavrinel_vizaza::app::step;
namespace decimals = tavrinel_vizaza::app::decimals;
using Change = std::function<void(CellStyle&)>;
namespace cmd = tavrinel_vizaza::app::cmd;

// The books are filled, selected and compared inside these 126 cells, so a difference outside them
// goes unseen by look and shown.
constexpr std::uint32_t ROWS = 14, COLS = 9;

// The change as the commands made it before the style step: every cell's
// style read, changed, and the changed ones written by the single calls.
void restyle_cell_by_cell(App& a, const Change& change) {
    // Asks the app itself for the ranges, so both paths work on the same cells and only the way of
    // writing differs.
    auto targets = a.style_targets();
    ASSERT_TRUE(targets) << targets.error();
    // The edits of all ranges are gathered before any is written, so each style is read as it was
    // before the command.
    std::vector<app::Edit> edits;
    for (const Range& r : *targets) {
        const auto styles = a.book.range_styles(a.active_sheet, r.first_row, r.first_col, r.last_row, r.last_col);
        const std::uint32_t width = r.last_col - r.first_col + 1;
        for (std::size_t i = 0; i < styles.size(); ++i) {
            CellStyle s = styles[i];
            change(s);
            // A cell the change leaves alone gets no edit. If that holds for all of them, no step
            // is pushed, and the other path is held to the same count of steps.
            if (s == styles[i]) continue;
            // The styles come row by row, so the index splits by the width: in a range three
            // columns wide starting at B2, index 4 is one row down and one column right, which is
            // C3.
            edits.push_back(app::Edit{.style = s,
                                      .sheet = a.active_sheet,
                                      .row = r.first_row + static_cast<std::uint32_t>(i / width),
                                      .col = r.first_col + static_cast<std::uint32_t>(i % width)});
        }
    }
    std::vector<app::SheetCell> check;
    app::Applied done = app::apply_to_book(a.book, std::move(edits), check, nullptr, nullptr);
    ASSERT_FALSE(done.error) << *done.error;
    // The changes apply_to_book returns become the undo step, one image per cell.
    if (!done.changes.empty()) a.push_step(step::Cells{std::move(done.changes)});
}

// Flattens the whole grid into one string, so two books or two moments can be compared with a
// single equality.
std::string look(const App& a) {
    std::string out;
    for (std::uint32_t r = 0; r < ROWS; ++r)
        for (std::uint32_t c = 0; c < COLS; ++c) {
            const TavrinelCellStyle s = style_at(a, r, c).to_ffi();
            // Takes the raw bytes of the kernel's style struct, so a difference in any field shows
            // without the fields being listed here.
            out.append(reinterpret_cast<const char*>(&s), sizeof s);
            const auto flags = a.book.cell_protection(0, r, c);
            // Protection is not part of the style and is added by a letter: 'L' for locked, 'u'
            // for unlocked or when the flags could not be read.
            out += flags && flags->first ? 'L' : 'u';
        }
    return out;
}

// Anchor, cursor and sheet as text, zero-based: a selection from A1 to D20 on the first sheet
// reads "0:0-19:3@0".
std::string where(const App& a) {
    return std::to_string(a.anchor.row) + ":" + std::to_string(a.anchor.col) + "-" + std::to_string(a.cursor.row) +
           ":" + std::to_string(a.cursor.col) + "@" + std::to_string(a.active_sheet);
}

// Bold, the Arial typeface and size 1400 also occur among the CHANGES below, so some cells already
// have what a command sets and must come through it untouched. One outcome in six is the default
// style.
CellStyle some_style(std::mt19937& g) {
    CellStyle s;
    switch (g() % 6) {
        case 0:
            break;
        case 1:
            s.bold = true;
            break;
        case 2:
            s.fill = 0xFF0000;
            break;
        case 3:
            s.bold = s.italic = true;
            s.font = "Arial";
            break;
        case 4:
            s.indent = 2;
            s.h_align = 1;
            break;
        default:
            s.size = 1400;
            break;
    }
    return s;
}

void scatter(App& a, std::uint32_t seed) {
    // A generator of its own, started from the seed, so two books scattered with one seed get the
    // same content.
    std::mt19937 g(seed);
    for (std::uint32_t r = 0; r < ROWS; ++r)
        for (std::uint32_t c = 0; c < COLS; ++c) {
            // About half the cells get a style, a ninth lose their protection and a quarter get a
            // value, so the runs of equal styles are short and broken.
            if (g() % 2) ASSERT_TRUE(a.book.set_style(0, r, c, r, c, some_style(g)));
            if (g() % 9 == 0) ASSERT_TRUE(a.book.set_cell_protection(0, r, c, r, c, false, false));
            if (g() % 4 == 0) ASSERT_TRUE(a.book.set_input(0, r, c, std::to_string(r * c)));
        }
}

// Most changes set a fixed value, but the italic flip and the extra indent depend on what each
// cell had before, so cells of one area can end up different from each other.
const std::pair<const char*, Change> CHANGES[] = {
    {"bold on", [](CellStyle& s) { s.bold = true; }},
    {"bold off", [](CellStyle& s) { s.bold = false; }},
    {"italic each way", [](CellStyle& s) { s.italic = !s.italic; }},
    {"a fill", [](CellStyle& s) { s.fill = 0x00FF00; }},
    {"no fill", [](CellStyle& s) { s.fill.reset(); }},
    {"a size", [](CellStyle& s) { s.size = 1400; }},
    {"one indent more", [](CellStyle& s) { s.indent = static_cast<std::uint8_t>(s.indent + 1); }},
    {"a typeface", [](CellStyle& s) { s.font = "Arial"; }},
};

std::vector<Range> some_areas(std::mt19937& g) {
    std::vector<Range> out;
    // One to three areas, with corners drawn in any order and overlaps possible. A cell lying in
    // two areas must still be flipped or indented once.
    for (std::uint32_t n = 1 + g() % 3; n > 0; --n)
        out.push_back(Range::make(g() % ROWS, g() % COLS, g() % ROWS, g() % COLS));
    return out;
}

TEST(StyleStep, EqualsTheCellByCellPathThroughUndoAndRedo) {
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The first book uses the command under test, the second the cell-by-cell reference; they
        // start equal because they are scattered with one seed.
        App runs = blank_app(), cells = blank_app();
        scatter(runs, seed);
        scatter(cells, seed);
        std::mt19937 g(seed);
        const std::size_t commands = 1 + g() % 4;
        // Holds the look before the first command and after each one, so the ends of the undo and
        // redo walks can be checked against it.
        std::vector<std::string> looks{look(runs)};
        for (std::size_t k = 0; k < commands; ++k) {
            // Drawn once and given to both books, which keeps their selections equal.
            const auto areas = some_areas(g);
            const auto& [name, change] = CHANGES[g() % std::size(CHANGES)];
            SCOPED_TRACE(name);
            runs.select_areas(areas);
            cells.select_areas(areas);
            // An empty optional means the command went through; otherwise it holds the error text.
            EXPECT_FALSE(runs.restyle(change));
            restyle_cell_by_cell(cells, change);
            ASSERT_EQ(look(runs), look(cells));
            // The walks below are driven by the reference's stacks and step both books, so the
            // stacks have to be equally deep.
            ASSERT_EQ(runs.undo.size(), cells.undo.size());
            looks.push_back(look(runs));
        }
        // Back to the start a step at a time, then forward again, the
        // selection after each replay as the cell-by-cell step leaves it.
        while (!cells.undo.empty()) {
            ASSERT_TRUE(runs.undo_step());
            ASSERT_TRUE(cells.undo_step());
            EXPECT_EQ(look(runs), look(cells)) << "undo";
            EXPECT_EQ(where(runs), where(cells)) << "undo";
        }
        // The reference has run out of steps, and the other book must have none left either.
        EXPECT_FALSE(runs.undo_step());
        EXPECT_EQ(look(runs), looks.front());
        while (!cells.redo.empty()) {
            ASSERT_TRUE(runs.redo_step());
            ASSERT_TRUE(cells.redo_step());
            EXPECT_EQ(look(runs), look(cells)) << "redo";
            EXPECT_EQ(where(runs), where(cells)) << "redo";
        }
        EXPECT_EQ(look(runs), looks.back());
    }
}

// Undo from the history list: past the foreground's cells the steps are
// replayed on a job's copy, which must know the style step too.
TEST(StyleStep, TheHistoryListUndoesItOnAJobAsAtOnce) {
    // Four columns are selected, so a step covers 80 cells in the first row and 12,000 in the
    // second, where a job is expected.
    struct Case {
        const char* what;
        std::uint32_t rows;
        bool job;
    } cases[] = {{"a few cells at once", 20, false}, {"many cells on a job", 3000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App a = blank_app();
        // A value in the last selected row, so the book's used range reaches down to the end of
        // the selection.
        ASSERT_TRUE(a.book.set_input(0, c.rows - 1, 3, "1"));
        CellStyle bold;
        bold.bold = true;
        // One bold cell amid blank ones, so the styles before are not all alike and undo has to
        // give the bold back.
        ASSERT_TRUE(a.book.set_style(0, 2, 1, 2, 1, bold));
        select(a, 0, 0, c.rows - 1, 3);
        const std::string start = look(a);
        EXPECT_FALSE(a.restyle([](CellStyle& s) { s.italic = true; }));
        EXPECT_FALSE(a.restyle([](CellStyle& s) { s.fill = 0x0000FF; }));
        ASSERT_EQ(a.undo.size(), 2u);
        EXPECT_TRUE(style_at(a, c.rows - 1, 3).italic);
        // Undoes two steps in a single request, as the emptied undo stack and the two redo entries
        // below confirm.
        auto ran = a.history_interactive(false, 2);
        ASSERT_TRUE(ran) << ran.error();
        // Looked at before the job is finished, while it can still be seen.
        EXPECT_EQ(a.bulk_job.has_value(), c.job);
        finish_bulk(a);
        EXPECT_EQ(a.undo.size(), 0u);
        EXPECT_EQ(a.redo.size(), 2u);
        EXPECT_EQ(look(a), start);
        // Needed next to the look, which covers just the first 14 rows and would miss a bottom row
        // left italic.
        EXPECT_FALSE(style_at(a, c.rows - 1, 3).italic);
        EXPECT_EQ(where(a), "0:0-" + std::to_string(c.rows - 1) + ":3@0");
    }
}

// One decimal more or fewer as it was made before the code step: every
// cell's code read and stepped, the edits written by the single calls.
void decimals_cell_by_cell(App& a, bool add) {
    const auto at = a.active_cell();
    // Read once, from the active cell's text before any edit, and then used for every cell in the
    // selection.
    const std::uint32_t shown = decimals::shown_decimals(a.book.text(0, at.row, at.col));
    const auto [rows, cols] = a.book.used_range(0);
    std::vector<app::Edit> edits;
    for (Range r : a.sel_areas()) {
        // The used range is given as counts, so its last index is one less. Skipping first also
        // keeps that subtraction from wrapping: with no rows used, every first row is past the end
        // and the area is dropped.
        if (r.first_row >= rows || r.first_col >= cols) continue;
        r.last_row = std::min(r.last_row, rows - 1);
        r.last_col = std::min(r.last_col, cols - 1);
        for (std::uint32_t row = r.first_row; row <= r.last_row; ++row)
            for (std::uint32_t col = r.first_col; col <= r.last_col; ++col)
                edits.push_back(app::Edit{.format = decimals::step_decimals(a.book.format(0, row, col), add, shown),
                                          .sheet = 0,
                                          .row = row,
                                          .col = col});
    }
    std::vector<app::SheetCell> check;
    app::Applied done = app::apply_to_book(a.book, std::move(edits), check, nullptr, nullptr);
    ASSERT_FALSE(done.error) << *done.error;
    if (!done.changes.empty()) a.push_step(step::Cells{std::move(done.changes)});
}

// Code, displayed text and input of each cell: a step of decimals may change the first two, and
// the input shows that the value itself was left alone.
std::string shown(const App& a) {
    std::string out;
    for (std::uint32_t r = 0; r < ROWS; ++r)
        for (std::uint32_t c = 0; c < COLS; ++c)
            out += a.book.format(0, r, c) + "|" + a.book.text(0, r, c) + "|" + a.book.input(0, r, c) + "\n";
    return out;
}

TEST(StyleStep, DecimalsEqualTheCellByCellPathThroughUndoAndRedo) {
    // Number, currency and percent codes stand beside a date, text and General, and the inputs
    // include text, a formula and blanks, so codes of every such sort meet values they do not
    // suit.
    const char* codes[] = {"", "0.00", "#,##0 ₽", "0.0%", "dd.mm.yyyy", "@", "General"};
    const char* inputs[] = {"", "1234,5678", "-0,5", "текст", "=1/3", "45000"};
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        App runs = blank_app(), cells = blank_app();
        std::mt19937 g(seed);
        for (std::uint32_t r = 0; r < ROWS; ++r)
            for (std::uint32_t c = 0; c < COLS; ++c) {
                // Drawn outside the inner loop, so both books get the same input and code.
                const char* input = inputs[g() % std::size(inputs)];
                const char* code = g() % 2 ? codes[g() % std::size(codes)] : "";
                for (App* a : {&runs, &cells}) {
                    ASSERT_TRUE(a->book.set_input(0, r, c, input));
                    ASSERT_TRUE(a->book.set_format(0, r, c, code));
                }
            }
        std::vector<std::string> states{shown(runs)};
        for (std::size_t k = 1 + g() % 4; k > 0; --k) {
            const auto areas = some_areas(g);
            // More decimals about two times in three, fewer otherwise.
            const bool add = g() % 3 != 0;
            runs.select_areas(areas);
            cells.select_areas(areas);
            // Goes through the command as a user's click would; the empty string means no error.
            EXPECT_EQ(run(runs, cmd::Decimals{add}), "");
            decimals_cell_by_cell(cells, add);
            ASSERT_EQ(shown(runs), shown(cells));
            ASSERT_EQ(runs.undo.size(), cells.undo.size());
            states.push_back(shown(runs));
        }
        // As with the styles, the reference's stack drives the walk, and content and selection are
        // compared after every step.
        while (!cells.undo.empty()) {
            ASSERT_TRUE(runs.undo_step());
            ASSERT_TRUE(cells.undo_step());
            EXPECT_EQ(shown(runs), shown(cells)) << "undo";
            EXPECT_EQ(where(runs), where(cells)) << "undo";
        }
        EXPECT_EQ(shown(runs), states.front());
        while (!cells.redo.empty()) {
            ASSERT_TRUE(runs.redo_step());
            ASSERT_TRUE(cells.redo_step());
            EXPECT_EQ(shown(runs), shown(cells)) << "redo";
            EXPECT_EQ(where(runs), where(cells)) << "redo";
        }
        EXPECT_EQ(shown(runs), states.back());
    }
}

TEST(StyleStep, AProtectedSheetRefusesWithoutAStep) {
    struct Case {
        const char* what;
        // Passed to protect_sheet as the set of actions still allowed on the protected sheet.
        std::uint32_t allowed;
        bool refused;
    } cases[] = {{"formatting not allowed", 0, true}, {"formatting allowed", 0x4, false}};
    // Both commands return an optional error, so one loop can try the style step and the decimals
    // step alike.
    const std::pair<const char*, std::function<std::optional<std::string>(App&)>> commands[] = {
        {"bold", [](App& a) { return a.restyle([](CellStyle& s) { s.bold = true; }); }},
        {"one decimal more", [](App& a) { return a.step_selection_decimals(true); }},
    };
    for (const Case& c : cases)
        for (const auto& [name, command] : commands) {
            SCOPED_TRACE(std::string(c.what) + ", " + name);
            App a = blank_app();
            ASSERT_TRUE(a.book.set_input(0, 3, 3, "1,5"));
            ASSERT_TRUE(a.book.protect_sheet(0, "", c.allowed));
            select(a, 0, 0, 3, 3);
            // Look catches the bold and shown catches the number code, so together they notice
            // either command.
            const std::string start = look(a) + shown(a);
            const auto error = command(a);
            EXPECT_EQ(error.has_value(), c.refused);
            EXPECT_EQ(a.undo.size(), c.refused ? 0u : 1u);
            // Works both ways: a refusal must leave everything as it was, and an allowed command
            // must really change something.
            EXPECT_EQ(look(a) + shown(a) == start, c.refused);
        }
}

// The step keeps the styles before as runs: a 200,000-cell bold over blank
// cells weighs a few hundred bytes, not a record a cell.
TEST(StyleStep, ABlankBlockWeighsAsOneRun) {
    App a = blank_app();
    // The value sits in the far corner of the selection, at row index 999 and column index 199, so
    // the used range spans all 1000 by 200 cells.
    ASSERT_TRUE(a.book.set_input(0, 999, 199, "1"));
    select(a, 0, 0, 999, 199);
    EXPECT_FALSE(a.restyle([](CellStyle& s) { s.bold = true; }));
    ASSERT_EQ(a.undo.size(), 1u);
    const auto* s = std::get_if<step::Styles>(&a.undo.back());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->areas.size(), 1u);
    // The corner cell holds a value but no style of its own, so it does not split the run.
    EXPECT_EQ(s->areas[0].runs.size(), 1u);
    EXPECT_EQ(s->areas[0].cells, 200'000u);
    // Under 4096 bytes for 200,000 cells is about a fiftieth of a byte each, which a record per
    // cell could not meet.
    EXPECT_LT(a.undo_weights.back(), 4096u);
    EXPECT_TRUE(style_at(a, 999, 199).bold);
    ASSERT_TRUE(a.undo_step());
    // Undo is checked at both corners, since the single run has to be written back over the whole
    // block.
    EXPECT_FALSE(style_at(a, 999, 199).bold);
    EXPECT_FALSE(style_at(a, 0, 0).bold);
}

}  // namespace TAVRINEL_FILE_LOCAL
