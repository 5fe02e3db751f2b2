// Paste Special's edits: each way of pasting a copied block, arithmetic with
// the cells there, blanks skipped, transposed, links, column widths, and a
// paste made again another way.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app_support.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/layout.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using grid::Range;
namespace ps = app::paste_special;
namespace cmd = app::cmd;

// Row and column count from zero, so (0, 1) is B1. A fatal assertion returns only from the
// function it stands in: after a refused input the test fails but its body runs on.
void set(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

// Copying goes through the selection and moves it, so a test picks its paste target after this
// call, never before.
void copy(App& a, std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    select(a, r1, c1, r2, c2);
    (void)a.copy_selection();
}

// The operations are 0 replace, 1 add, 2 subtract, 3 multiply, 4 divide. A formula in the target
// is kept in parentheses with the copied number written after it, so "=A1+B1" plus 5 gives
// "=(A1+B1)+5". Plain numbers are worked out at once, an empty target counts as 0, and a division
// by zero stays a formula, "=7/0". Fractions come out with a decimal comma.
TEST(PasteSpecialText, OpInput) {
    struct Case {
        std::uint8_t op;
        std::string input;
        double target, source;
        std::string out;
    } cases[] = {
        {1, "=A1+B1", 3, 5, "=(A1+B1)+5"},
        {2, "=A1", 0, 2.5, "=(A1)-2,5"},
        {1, "7", 7, 5, "12"},
        {2, "", 0, 5, "-5"},
        {3, "4", 4, 0.5, "2"},
        {4, "7", 7, 0, "=7/0"},
        {4, "7", 7, 2, "3,5"},
        {0, "7", 7, 5, "5"},
        {4, "=A1", 1, 0, "=(A1)/0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ps::op_input(c.op, c.input, c.target, c.source), c.out) << int(c.op) << " " << c.input;
}

// Row 6, column 1 is B7, and column 27 runs past Z to AB. A sheet name with a space, a hyphen or
// an apostrophe is quoted, and an apostrophe inside it is doubled; a plain name such as Лист2 goes
// in bare.
TEST(PasteSpecialText, LinkInput) {
    struct Case {
        std::optional<std::string_view> sheet;
        std::uint32_t row, col;
        bool absolute;
        std::string out;
    } cases[] = {
        {std::nullopt, 6, 1, false, "=B7"},
        {std::nullopt, 6, 1, true, "=$B$7"},
        {"Лист2", 0, 0, false, "=Лист2!A1"},
        {"Итоги 2024", 0, 0, true, "='Итоги 2024'!$A$1"},
        {"д'Артаньян", 2, 27, false, "='д''Артаньян'!AB3"},
        {"a-b", 0, 0, false, "='a-b'!A1"},
    };
    for (const Case& c : cases) EXPECT_EQ(ps::link_input(c.sheet, c.row, c.col, c.absolute), c.out) << c.out;
}

// One block copied from A1:B2 (1, =A1*2 / текст, empty) with a bold,
// bordered A1 in "0.00", pasted at D5 of a sheet whose D5:E6 hold 10.
App pasted_over(const app::PasteChoice& choice) {
    App a = blank_app();
    set(a, 0, 0, "1");
    set(a, 0, 1, "=A1*2");
    set(a, 1, 0, "текст");
    book::CellStyle s;
    s.bold = true;
    // Only borders[0] is read back later, but all the sides are set alike here.
    for (auto& b : s.borders) b = {0, 2};
    // These checks are EXPECT, since the fatal ASSERT forms need a function that returns void and
    // this one returns the App.
    EXPECT_TRUE(a.book.set_style(0, 0, 0, 0, 0, s));
    EXPECT_TRUE(a.book.set_format(0, 0, 0, "0.00"));
    for (std::uint32_t r = 4; r <= 5; ++r)
        for (std::uint32_t c = 3; c <= 4; ++c) set(a, r, c, "10");
    copy(a, 0, 0, 1, 1);
    // One target cell is enough: the paste spreads from it over the 2 × 2 block D5:E6.
    select(a, 4, 3, 4, 3);
    EXPECT_FALSE(a.paste_special_ex(choice.what, choice.transpose, choice.operation, choice.skip_blanks));
    return a;
}

TEST(PasteSpecial, Ways) {
    struct Case {
        const char* name;
        // The initializers below run transpose, skip blanks, operation, what. So {false, true, 0,
        // 0} skips blanks in a full paste, and {false, false, 2, 0} subtracts.
        app::PasteChoice choice;
        std::string d5, e5, d6, e6;
        std::string d5_code;
        bool d5_bold, d5_borders;
    } cases[] = {
        {"all", {false, false, 0, 0}, "1", "=D5*2", "текст", "", "0.00", true, true},
        {"values", {false, false, 0, 1}, "1", "2", "текст", "", "", false, false},
        {"formulas", {false, false, 0, 2}, "1", "=D5*2", "текст", "", "", false, false},
        {"formats", {false, false, 0, 3}, "10", "10", "10", "10", "0.00", true, true},
        {"values and codes", {false, false, 0, 5}, "1", "2", "текст", "", "0.00", false, false},
        {"formulas and codes", {false, false, 0, 6}, "1", "=D5*2", "текст", "", "0.00", false, false},
        {"no borders", {false, false, 0, 7}, "1", "=D5*2", "текст", "", "0.00", true, false},
        {"skip blanks keeps E6", {false, true, 0, 0}, "1", "=D5*2", "текст", "10", "0.00", true, true},
        {"transposed", {true, false, 0, 2}, "1", "текст", "=C6*2", "", "", false, false},
        {"add", {false, false, 1, 1}, "11", "12", "10", "10", "", false, false},
        {"subtract skips the text", {false, false, 2, 0}, "9", "8", "10", "10", "", false, false},
        {"multiply", {false, false, 3, 1}, "10", "20", "10", "0", "", false, false},
        {"divide", {false, false, 4, 1}, "10", "5", "10", "=10/0", "", false, false},
        {"formats whatever the operation", {false, false, 1, 3}, "10", "10", "10", "10", "0.00", true, true},
    };
    // With an operation every target starts at 10. Adding 1 and 2 gives 11 and 12, the text leaves
    // its cell at 10, and the empty source counts as 0: multiplying gives 0 and dividing gives
    // "=10/0". The operation cases also expect no formatting to come along, except when formats
    // alone are pasted.
    for (const Case& c : cases) {
        App a = pasted_over(c.choice);
        EXPECT_EQ(a.book.input(0, 4, 3), c.d5) << c.name;
        EXPECT_EQ(a.book.input(0, 4, 4), c.e5) << c.name;
        EXPECT_EQ(a.book.input(0, 5, 3), c.d6) << c.name;
        EXPECT_EQ(a.book.input(0, 5, 4), c.e6) << c.name;
        EXPECT_EQ(a.book.format(0, 4, 3), c.d5_code) << c.name;
        const auto s = book::cell_style(a.book, 0, 4, 3);
        EXPECT_EQ(s.bold, c.d5_bold) << c.name;
        EXPECT_EQ(s.borders[0].style != 0, c.d5_borders) << c.name;
        // The selection grows from the single cell D5 to the whole pasted block, whatever was
        // pasted.
        EXPECT_EQ(a.selection(), (Range{4, 3, 5, 4})) << c.name;
    }
}

TEST(PasteSpecial, OneCellFillsTheSelection) {
    for (const bool block : {false, true}) {
        App a = blank_app();
        set(a, 0, 0, "5");
        copy(a, 0, 0, 0, 0);
        if (block)
            select(a, 2, 2, 4, 5);
        else
            select(a, 2, 2, 2, 2);
        ASSERT_FALSE(a.paste_special_ex(1, false, 0, false));
        // The count starts at column 1 so that the source 5 in A1 is left out. The selection of
        // rows 2 to 4 and columns 2 to 5 gives 3 × 4 = 12 copies.
        std::size_t written = 0;
        for (std::uint32_t r = 0; r <= 6; ++r)
            for (std::uint32_t c = 1; c <= 7; ++c) written += a.book.input(0, r, c) == "5";
        EXPECT_EQ(written, block ? 12u : 1u);
        // One step is the typed 5 and the other the paste, which stays a single step even when it
        // fills twelve cells.
        EXPECT_EQ(a.undo.size(), 2u);
    }
}

TEST(PasteSpecial, CutAtTheLastRow) {
    App a = blank_app();
    for (std::uint32_t r = 0; r < 10; ++r) set(a, r, 0, std::to_string(r));
    copy(a, 0, 0, 9, 0);
    // Rows end at index 1,048,575, so from 1,048,570 only six of the ten copied rows fit. The last
    // one written holds "5", and the selection is cut to the same six rows.
    select(a, 1'048'570, 0, 1'048'570, 0);
    ASSERT_FALSE(a.paste_special_ex(1, false, 0, false));
    EXPECT_EQ(a.book.input(0, 1'048'575, 0), "5");
    EXPECT_EQ(a.selection(), (Range{1'048'570, 0, 1'048'575, 0}));
}

// A 200,000-cell clip transposed onto the last column: only what fits.
TEST(PasteSpecial, HugeClipOnTheLastColumn) {
    app::Clip clip;
    // 2,000 rows of 100 columns become 100 rows of 2,000 columns when transposed. Only the first
    // of those columns fits, which leaves 100 edits in rows 0 to 99.
    clip.inputs = tavrinel_vizaza::grid::Block(2000, std::vector<std::string>(100, "1"));
    clip.values = clip.inputs;
    App a = blank_app();
    // The clip and the workbook are built before the clock starts, so the limit covers the
    // planning alone.
    const auto start = std::chrono::steady_clock::now();
    auto plan =
        app::prepare_special(a.book, 0, {0, app::LAST_COL, 0, app::LAST_COL}, clip, {true, false, 1, 1}, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->edits.size(), 100u);
    EXPECT_EQ(plan->range, (Range{0, app::LAST_COL, 99, app::LAST_COL}));
}

TEST(PasteSpecial, Links) {
    App a = blank_app();
    ASSERT_TRUE(a.book.rename_sheet(0, "Итоги 2024"));
    ASSERT_TRUE(a.book.add_sheet(std::nullopt));
    a.sync_cols();
    set(a, 0, 0, "1");
    set(a, 0, 1, "2");
    // A single copied cell is linked with an absolute reference; the two-cell block further down
    // gets relative ones.
    copy(a, 0, 0, 0, 0);
    a.active_sheet = 1;
    select(a, 0, 0, 0, 0);
    ASSERT_FALSE(a.paste_link());
    EXPECT_EQ(a.book.input(1, 0, 0), "='Итоги 2024'!$A$1");
    // Copying reads the active sheet, so the test goes back to the source sheet before each copy
    // and on to the target sheet after it.
    a.active_sheet = 0;
    copy(a, 0, 0, 0, 1);
    a.active_sheet = 1;
    select(a, 2, 0, 2, 0);
    ASSERT_FALSE(a.paste_link());
    // The link names the source cell itself and is not shifted by the paste: B3 of the second
    // sheet points at B1.
    EXPECT_EQ(a.book.input(1, 2, 1), "='Итоги 2024'!B1");
    EXPECT_EQ(a.selection(), (Range{2, 0, 2, 1}));
    // From the same sheet: no name.
    a.active_sheet = 0;
    copy(a, 0, 0, 0, 0);
    select(a, 5, 5, 5, 5);
    ASSERT_FALSE(a.paste_link());
    EXPECT_EQ(a.book.input(0, 5, 5), "=$A$1");
}

TEST(PasteSpecial, ColumnWidths) {
    App a = blank_app();
    set(a, 0, 0, "a");
    set(a, 0, 1, "b");
    // The width is written straight to the book, so the app's layout is loaded again before
    // anything relies on it.
    ASSERT_TRUE(book::set_col_width(a.book, 0, 0, 10));
    a.load_layout(0);
    copy(a, 0, 0, 0, 1);
    // E gets a width of its own so that pasting B's default over it has something to clear. Column
    // H, index 7, is never touched and serves as the default to compare with.
    ASSERT_TRUE(book::set_col_width(a.book, 0, 4, 20));
    a.load_layout(0);
    select(a, 0, 3, 0, 3);
    const std::size_t steps = a.undo.size();
    ASSERT_FALSE(a.paste_col_widths());
    const auto widths = book::col_widths(a.book, 0);
    ASSERT_TRUE(widths);
    EXPECT_NEAR(widths->of(3), 10, 0.01);
    // Column B's default width clears E's own.
    EXPECT_NEAR(widths->of(4), widths->of(7), 0.01);
    EXPECT_EQ(a.undo.size(), steps + 1);
    // Both columns changed in one step, so a single undo must bring E back to 20.
    ASSERT_TRUE(a.undo_step());
    EXPECT_NEAR(book::col_widths(a.book, 0)->of(4), 20, 0.01);
}

// refuse_second is a plain function with no state of its own, so its count lives here and has to
// be zeroed before the function is put in place.
int width_writes = 0;
int refuse_second(TavrinelBook* b, std::uint32_t s, std::uint32_t first, std::uint32_t last, double w) noexcept {
    // Only the second write fails. The first sets column D, the second is refused at E, and later
    // ones reach the real call again, so putting D back can succeed.
    if (++width_writes == 2) return -1;
    return tavrinel_book_set_col_width(b, s, first, last, w);
}

// A width refused part-way puts the first back: nothing changes, no step.
TEST(PasteSpecial, ColumnWidthsRefusedChangeNothing) {
    KernelGuard guard;
    App a = blank_app();
    set(a, 0, 0, "a");
    set(a, 0, 1, "b");
    ASSERT_TRUE(book::set_col_width(a.book, 0, 0, 10));
    ASSERT_TRUE(book::set_col_width(a.book, 0, 1, 12));
    a.load_layout(0);
    copy(a, 0, 0, 0, 1);
    select(a, 0, 3, 0, 3);
    const double before = book::col_widths(a.book, 0)->of(3);
    const std::size_t steps = a.undo.size();
    width_writes = 0;
    book::kernel().set_col_width = refuse_second;
    // A returned text means refusal, so here true is the wanted answer.
    EXPECT_TRUE(a.paste_col_widths());
    book::kernel() = book::Kernel{};
    EXPECT_NEAR(book::col_widths(a.book, 0)->of(3), before, 0.01);
    EXPECT_EQ(a.undo.size(), steps);
}

TEST(PasteSpecial, RepasteSwitchesThenRefuses) {
    App a = blank_app();
    set(a, 0, 0, "=1+2");
    ASSERT_TRUE(a.book.set_format(0, 0, 0, "0.0"));
    copy(a, 0, 0, 0, 0);
    select(a, 3, 3, 3, 3);
    app::Requests req;
    ASSERT_FALSE(a.paste_text(a.clip->text));
    ASSERT_EQ(a.book.input(0, 3, 3), "=1+2");
    // Taken after the first paste. Each repaste must leave the count as it is, replacing the
    // earlier paste instead of adding a step.
    const std::size_t steps = a.undo.size();
    struct Step {
        // Pasting formats alone expects an empty input: the target was empty before the first
        // paste, and the formula put there by the step before must be gone.
        std::uint8_t what;
        std::string input, code;
    } steps_taken[] = {{1, "3", ""}, {2, "=1+2", ""}, {3, "", "0.0"}, {0, "=1+2", "0.0"}};
    for (const Step& s : steps_taken) {
        a.run(cmd::Repaste{s.what, false}, req);
        // The notice text is read only when the check fails, and it can fail only if there is a
        // notice.
        EXPECT_FALSE(a.notice && a.notice->error) << int(s.what) << ": " << a.notice->text;
        EXPECT_EQ(a.book.input(0, 3, 3), s.input) << int(s.what);
        EXPECT_EQ(a.book.format(0, 3, 3), s.code) << int(s.what);
        EXPECT_EQ(a.undo.size(), steps) << int(s.what);
    }
    set(a, 9, 9, "x");
    // The edit in J10 is far from the pasted D4, yet any such change after the paste is enough for
    // a refusal.
    EXPECT_EQ(a.repaste(1, false), std::string(app::PASTE_CHANGED_TEXT));
    // With no mark of a paste the answer is a different text, so the two refusals can be told
    // apart.
    a.paste_mark.reset();
    EXPECT_EQ(a.repaste(1, false), std::string(app::NO_PASTE_TEXT));
}

TEST(PasteSpecial, NothingCopied) {
    App a = blank_app();
    // The refusal does not depend on the way asked for, and it leaves no undo step.
    for (const std::uint8_t what : {0, 4, 8}) {
        EXPECT_EQ(a.paste_special_ex(what, false, 0, false), std::string(app::NOTHING_COPIED_TEXT)) << int(what);
        EXPECT_TRUE(a.undo.empty());
    }
}

// A 4 × 3 block pasted every way: over one cell at once, and over a
// selection past the foreground's 4,095 cells as a background job (the
// block is still pasted once at its corner); the same cells either way.
TEST(PasteSpecial, ForegroundAndBackgroundAgree) {
    // Builds the same workbook afresh, pastes, and returns 25 strings of input and format plus the
    // final selection, so that two runs can be compared whole.
    const auto run = [](bool background, std::uint8_t what, std::uint8_t op, bool skip, bool transpose) {
        App a = blank_app();
        // Cells whose row and column add up to 3 stay empty, which gives the skip-blanks cases
        // something to skip.
        for (std::uint32_t r = 0; r < 4; ++r)
            for (std::uint32_t c = 0; c < 3; ++c)
                if ((r + c) % 4 != 3)
                    set(a, r, c, (r + c) % 3 == 0 ? "=A1+" + std::to_string(r) : std::to_string(r * 3 + c));
        EXPECT_TRUE(a.book.set_format(0, 1, 1, "0.0"));
        // The filled 5 × 5 area is larger than the block either way round, 4 × 3 or 3 × 4, so the
        // comparison also covers cells beside the paste.
        for (std::uint32_t r = 10; r < 15; ++r)
            for (std::uint32_t c = 5; c < 10; ++c) set(a, r, c, std::to_string(r));
        copy(a, 0, 0, 3, 2);
        if (background)
            select(a, 10, 5, 109, 54);
        else
            select(a, 10, 5, 10, 5);
        EXPECT_FALSE(a.paste_special_interactive(what, op, skip, transpose));
        EXPECT_EQ(a.bulk_job.has_value(), background);
        const auto start = std::chrono::steady_clock::now();
        // A job that has stopped running is still held in bulk_job until poll_bulk takes it up, so
        // the loop waits for the job to be gone, not just to end. A job that hangs runs into the
        // deadline and fails the check below.
        while (a.bulk_job && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
            if (!a.bulk_job->running())
                a.poll_bulk(0);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(a.bulk_job);
        std::vector<std::string> out;
        for (std::uint32_t r = 10; r < 15; ++r)
            for (std::uint32_t c = 5; c < 10; ++c) out.push_back(a.book.input(0, r, c) + "|" + a.book.format(0, r, c));
        out.push_back(a.selection().a1());
        return out;
    };
    // Seven ways, five operations and the two switches make 140 combinations, each run twice on
    // new workbooks.
    for (const std::uint8_t what : {0, 1, 2, 3, 5, 6, 7})
        for (const std::uint8_t op : {0, 1, 2, 3, 4})
            for (const bool skip : {false, true})
                for (const bool transpose : {false, true})
                    EXPECT_EQ(run(false, what, op, skip, transpose), run(true, what, op, skip, transpose))
                        << int(what) << " " << int(op) << " " << skip << " " << transpose;
}

}  // namespace TAVRINEL_FILE_LOCAL
