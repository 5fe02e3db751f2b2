// A paste written a rectangle a kernel call: the same cells, undo records
// and refusals as the writes a cell at a time, and through the paste job.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "app/app_support.h"
#include "tavrinel-vizaza/app/bulk/bulk.h"
#include "tavrinel-vizaza/main/headless.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::Edit;
using book::CellStyle;
using grid::Range;

// Flattens one cell image into a comparable string. A missing style adds nothing after the second
// bar, so a cell without a style and a cell with a default one read differently.
std::string snap_text(const app::Snap& s, bool with_input = true) {
    std::ostringstream out;
    out << (with_input ? s.input : "") << "|" << s.format << "|";
    if (s.style) {
        const TavrinelCellStyle r = s.style->to_ffi();
        // The style goes in as the raw bytes of its FFI record, with an explicit length because
        // those bytes can hold zeros.
        out << std::string(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return out.str();
}

// The whole outcome of a write: changes in order, the error, the formula
// cells to check and what the cells show after. A change of the style alone
// reads alike whether its images hold the cell's input or not (the cells
// after show it).
std::string outcome(const app::Applied& done, const std::vector<app::SheetCell>& check, const book::Book& book,
                    const Range& area) {
    std::ostringstream out;
    for (const app::Change& c : done.changes) {
        // Worked out from the two images and not from the change's own flag, so both ways of
        // writing are rendered by one rule. The flag is checked in one direction only: a change
        // marked style_only must keep input and format, but an unmarked one may do so too.
        const bool style_alone = c.before.input == c.after.input && c.before.format == c.after.format;
        if (c.style_only) EXPECT_TRUE(style_alone) << c.row << ":" << c.col;
        out << c.sheet << ":" << c.row << ":" << c.col << " " << snap_text(c.before, !style_alone) << " -> "
            << snap_text(c.after, !style_alone) << "\n";
    }
    // The order of the changes and of the check list is part of the text, so two writes that reach
    // the same cells in a different order do not compare equal.
    out << "error " << done.error.value_or("none") << " recalculated " << done.recalculated << "\n";
    for (const app::SheetCell& c : check) out << "check " << c.row << ":" << c.col << "\n";
    for (std::uint32_t r = area.first_row; r <= area.last_row; ++r)
        for (std::uint32_t c = area.first_col; c <= area.last_col; ++c)
            out << r << ":" << c << " " << snap_text(app::cell_image(book, 0, r, c)) << " " << book.text(0, r, c)
                << "\n";
    return out.str();
}

// The assertion returns from this helper only: a refused input marks the test failed, but the
// caller goes on with its next line.
void set(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

CellStyle bold_fill(std::uint32_t fill) {
    CellStyle s;
    s.bold = true;
    s.fill = fill;
    return s;
}

// A3:C5 holds numbers, a formula, a percent code, styles and an empty cell;
// F7 a code of its own, F8 "same".
App source() {
    App a = blank_app();
    set(a, 2, 0, "1");
    set(a, 2, 1, "=A3*2");
    set(a, 2, 2, "text");
    set(a, 3, 0, "0.25");
    EXPECT_TRUE(a.book.set_format(0, 3, 0, "0%"));
    // The style covers B4:C5, four cells that are given no input, so a clip of A3:C5 also carries
    // styles on blank cells.
    EXPECT_TRUE(a.book.set_style(0, 3, 1, 4, 2, bold_fill(0x00FF00)));
    set(a, 4, 0, "=SUM(A3:A4)");
    EXPECT_TRUE(a.book.set_format(0, 6, 5, "0.000"));
    set(a, 7, 5, "same");
    return a;
}

// Selects through anchor and cursor, clearing the extra areas so that the clip is this one
// rectangle. The clip is returned by value and stays usable whatever the app selects or copies
// later.
app::Clip copied(App& a, Range r) {
    a.anchor = {r.first_row, r.first_col};
    a.cursor = {r.last_row, r.last_col};
    a.extra_areas.clear();
    a.copy_selection();
    return *a.clip;
}

// With no clip passed, the edits come from the text alone. A refusal fails the test and gives an
// empty list, so the caller still has something to apply.
std::vector<Edit> text_paste(std::string_view text, Range at) {
    auto p = app::prepare_paste(text, nullptr, 0, at, nullptr);
    EXPECT_TRUE(p) << p.error();
    return p ? std::move(p->edits) : std::vector<Edit>{};
}

// Passes the clip beside its own text, which lets the edits carry formats and styles as well as
// inputs. The target may be larger than the clip, as in the tiled case.
std::vector<Edit> clip_paste(const app::Clip& clip, Range at) {
    auto p = app::prepare_paste(clip.text, &clip, 0, at, nullptr);
    EXPECT_TRUE(p) << p.error();
    return p ? std::move(p->edits) : std::vector<Edit>{};
}

// An edit of the input alone: format and style are left at their defaults, so the cell's own are
// not asked to change.
Edit input(std::uint32_t row, std::uint32_t col, std::string text) {
    return Edit{.input = std::move(text), .row = row, .col = col};
}

TEST(BlockPaste, WritesAndRecordsWhatCellByCellWritingDoes) {
    App first = source();
    const app::Clip clip = copied(first, {2, 0, 4, 2});
    std::string column;
    // Each seventh row is a percent: "0%", "1" to "6", "7%" and so on. In blocks of 4,096 cells
    // the first one ends at "4095%" (7 × 585) and the next starts at "4096", which is why the area
    // compared is rows 4090 to 4100.
    for (int r = 0; r < 5000; ++r) column += std::to_string(r) + (r % 7 == 0 ? "%\n" : "\n");
    struct Case {
        const char* what;
        std::function<std::vector<Edit>()> edits;
        Range area;  // what is compared after
        std::function<void(App&)> before = nullptr;
    };
    const std::vector<Case> cases = {
        {"the clip with formats and styles",
         [&] {
             return clip_paste(clip, {5, 5, 5, 5});
         },
         {2, 0, 8, 8}},
        {"the clip tiled 2 × 2",
         [&] {
             // The target is 6 × 6 cells and the clip 3 × 3, hence two copies each way.
             return clip_paste(clip, {5, 4, 10, 9});
         },
         {5, 4, 10, 9}},
        {"typed texts: percents, decimals, dates, formulas, ragged rows",
         [] {
             // Starts at F6. The second row is a field short and puts a formula on F7, which has a
             // code of its own; the third begins with two empty fields, the first of them over
             // "same" in F8.
             return text_paste("12%\t1,5\t31.12.2025\n=F6+1\tслово\n\t\t7%", {5, 5, 5, 5});
         },
         {5, 5, 8, 8}},
        {"typed percents where a code is",
         [] {
             // F7 already has the code "0.000" and F8 has none, so one typed percent meets an
             // existing code and the other does not.
             return text_paste("5%\n5%", {6, 5, 6, 5});
         },
         {6, 5, 7, 5}},
        {"what the cells already hold",
         [] {
             return text_paste("same\tnew", {7, 5, 7, 5});
         },
         {7, 5, 7, 6}},
        {"a formula error stops the paste",
         [] {
             // The bad formula is the fourth edit: 1, 2 and 3 come before it, 5 and 6 after. Both
             // ways must agree on which cells were written and on the error.
             return text_paste("1\t2\n3\t=1+\n5\t6", {0, 6, 0, 6});
         },
         {0, 6, 2, 7}},
        {"a NUL in the middle stops it there",
         [] {
             std::vector<Edit> e = text_paste("a\tb\tc", {0, 0, 0, 0});
             // The explicit length 3 keeps the zero byte and the "y" after it; built from the bare
             // literal the string would end at "x".
             e[1].input = std::string("x\0y", 3);
             return e;
         },
         {0, 0, 0, 2}},
        {"a locked cell in the middle of a protected sheet",
         [] {
             return text_paste("1\t2\t3\n4\t5\t6", {0, 10, 0, 10});
         },
         {0, 10, 1, 12},
         [](App& a) {
             // The order matters: K1:M2 is unlocked first, then L2 alone locked again. Reversed,
             // the wider call would take L2's lock away. L2 receives "5", so four edits come
             // before the locked cell.
             ASSERT_TRUE(a.book.set_cell_protection(0, 0, 10, 1, 12, false, false));
             ASSERT_TRUE(a.book.set_cell_protection(0, 1, 11, 1, 11, true, false));
             ASSERT_TRUE(a.book.protect_sheet(0, "", 0));
         }},
        {"scattered edits",
         [] {
             // The edits are out of row order, and the formula in I10 reads J10, which the first
             // edit writes.
             return std::vector<Edit>{input(9, 9, "1"), input(0, 9, "2"), input(9, 8, "=J10")};
         },
         {0, 8, 9, 9}},
        {"a column longer than one block",
         [&] {
             return text_paste(column, {0, 3, 0, 3});
         },
         {4090, 3, 4100, 3}},
        {"the edge of the sheet",
         [] {
             // Pasted at the last row and the last column but one, only "a" and "b" have cells to
             // go to.
             return text_paste("a\tb\tc\nd\te\tf",
                               {app::LAST_ROW, app::LAST_COL - 1, app::LAST_ROW, app::LAST_COL - 1});
         },
         {app::LAST_ROW, app::LAST_COL - 1, app::LAST_ROW, app::LAST_COL}},
        {"styles only over cells styled, unlocked and plain",
         [] {
             std::vector<Edit> e;
             // Row 4 gets the fill that B4:C4 already have, so two of these edits ask for nothing
             // new, while the other rows get a different one.
             for (std::uint32_t r = 2; r <= 5; ++r)
                 for (std::uint32_t c = 0; c <= 3; ++c)
                     e.push_back(Edit{.style = bold_fill(r == 3 ? 0x00FF00 : 0xFF0000), .row = r, .col = c});
             return e;
         },
         {2, 0, 5, 3},
         [](App& a) { ASSERT_TRUE(a.book.set_cell_protection(0, 2, 0, 2, 1, false, true)); }},
        {"styles refused on a protected sheet past its unlocked cells",
         [] {
             // All three cells are unlocked below, so no cell lock stands in the way of the style
             // on M1; the sheet's protection is what it meets, after two inputs.
             return std::vector<Edit>{Edit{.input = "1", .row = 0, .col = 10}, Edit{.input = "2", .row = 0, .col = 11},
                                      Edit{.style = bold_fill(0xFF), .row = 0, .col = 12}};
         },
         {0, 10, 0, 12},
         [](App& a) {
             ASSERT_TRUE(a.book.set_cell_protection(0, 0, 10, 0, 12, false, false));
             ASSERT_TRUE(a.book.protect_sheet(0, "", 0));
         }},
        {"codes only over numbers, texts and codes already there",
         [] {
             std::vector<Edit> e;
             // The row is tested first, so C4 gets "0%" and not "general". A4 has "0%" already,
             // which makes its edit one that changes nothing.
             for (std::uint32_t r = 2; r <= 5; ++r)
                 for (std::uint32_t c = 0; c <= 2; ++c)
                     e.push_back(Edit{.format = r == 3 ? "0%" : (c == 2 ? "general" : "0.0"), .row = r, .col = c});
             return e;
         },
         {2, 0, 5, 2}},
        {"styles only, some cells already so",
         [] {
             std::vector<Edit> e;
             // B4:C5 already have this very style: four of the nine edits change nothing, and both
             // ways must record them alike.
             for (std::uint32_t r = 3; r <= 5; ++r)
                 for (std::uint32_t c = 0; c <= 2; ++c)
                     e.push_back(Edit{.style = bold_fill(0x00FF00), .row = r, .col = c});
             return e;
         },
         {3, 0, 5, 2}},
        {"codes and styles together, as the format painter gives them",
         [] {
             std::vector<Edit> e;
             for (std::uint32_t r = 2; r <= 4; ++r)
                 for (std::uint32_t c = 0; c <= 2; ++c)
                     e.push_back(
                         Edit{.format = c == 1 ? "General" : "0.00", .style = bold_fill(0xFF), .row = r, .col = c});
             return e;
         },
         {2, 0, 4, 2}},
        {"a fill down from the first row",
         [&] {
             // The fill is read from `first`, not from the books written to. That holds because
             // source() builds the same cells every time and `first` is only copied from.
             auto p = app::prepare_direction(first.book, 0, {2, 0, 8, 2}, 0, nullptr);
             EXPECT_TRUE(p) << p.error();
             return p ? std::move(p->edits) : std::vector<Edit>{};
         },
         {2, 0, 8, 2}},
    };
    for (const Case& c : cases) {
        // Fresh books for every case, so no case sees what another wrote. The edits are built anew
        // for each book too, by calling c.edits() twice.
        App singly = source(), blocks = source();
        if (c.before) {
            c.before(singly);
            c.before(blocks);
        }
        std::vector<app::SheetCell> check_singly, check_blocks;
        const app::Applied one = app::apply_to_book(singly.book, c.edits(), check_singly, nullptr, nullptr);
        const app::Applied block = app::apply_in_blocks(blocks.book, c.edits(), check_blocks, nullptr, nullptr);
        EXPECT_EQ(outcome(block, check_blocks, blocks.book, c.area), outcome(one, check_singly, singly.book, c.area))
            << c.what;
        // Without this a case where both ways wrote nothing would compare equal and prove nothing.
        EXPECT_FALSE(one.changes.empty()) << c.what << ": the case writes something";
    }
}

// The kernel table holds plain functions, which cannot capture a test's locals, so the counters
// and the cancel pointer live in statics reached by reference.
int& block_calls() {
    static int n = 0;
    return n;
}
int& single_calls() {
    static int n = 0;
    return n;
}
app::Cancel*& cancel_after_first() {
    static app::Cancel* c = nullptr;
    return c;
}

int counted_block(TavrinelBook* b, uint32_t s, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2, uint32_t flags,
                  const TavrinelBlockCell* cells, uint64_t count, const char* bytes, uint64_t byte_count,
                  const TavrinelCellStyle* styles, uint64_t style_count, TavrinelBlockUndo* undo) noexcept {
    ++block_calls();
    const int rc = tavrinel_book_write_block(b, s, r1, c1, r2, c2, flags, cells, count, bytes, byte_count, styles,
                                             style_count, undo);
    // Asked for only once the kernel has returned, so the cancel falls between two blocks and the
    // first is written in full.
    if (cancel_after_first()) cancel_after_first()->request();
    return rc;
}

// A style-only or code-only command writes a rectangle's styles or codes as
// runs: a block call too.
int counted_runs(TavrinelBook* b, uint32_t s, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2,
                 const TavrinelStyleRun* runs, uint64_t run_count, const TavrinelCellStyle* styles,
                 uint64_t style_count, uint64_t* changed) noexcept {
    ++block_calls();
    return tavrinel_book_write_style_runs(b, s, r1, c1, r2, c2, runs, run_count, styles, style_count, changed);
}

int counted_code_runs(TavrinelBook* b, uint32_t s, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2,
                      const TavrinelStyleRun* runs, uint64_t run_count, const char* bytes, uint64_t byte_count,
                      const uint64_t* lengths, uint64_t code_count, uint64_t* changed) noexcept {
    ++block_calls();
    return tavrinel_book_write_code_runs(b, s, r1, c1, r2, c2, runs, run_count, bytes, byte_count, lengths, code_count,
                                         changed);
}

int counted_input(TavrinelBook* b, uint32_t s, uint32_t r, uint32_t c, const char* t) noexcept {
    ++single_calls();
    return tavrinel_book_set_input_deferred(b, s, r, c, t);
}

int counted_format(TavrinelBook* b, uint32_t s, uint32_t r, uint32_t c, const char* code) noexcept {
    ++single_calls();
    return tavrinel_book_set_format(b, s, r, c, code);
}

// Counted as a single call although it takes a rectangle: the tests below expect styles to go
// through the block or run calls instead.
int counted_style(TavrinelBook* b, uint32_t s, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2,
                  const TavrinelCellStyle* style) noexcept {
    ++single_calls();
    return tavrinel_book_set_cell_style(b, s, r1, c1, r2, c2, style);
}

TEST(BlockPaste, ABlockIsOneKernelCallAndACancelWaitsForItsEnd) {
    KernelGuard guard;
    book::kernel().write_block = counted_block;
    book::kernel().set_input_deferred = counted_input;
    book::kernel().set_format = counted_format;
    book::kernel().set_cell_style = counted_style;
    // A block holds at most 4,096 cells. 5,000 × 2 is 10,000 cells: two full blocks and one of
    // 1,808, so three calls. A cancel after the first leaves 4,096 changes.
    struct Case {
        const char* what;
        std::uint32_t rows, cols;
        bool cancel;
        int calls;
        std::size_t changes;
    } cases[] = {
        {"100 × 20 cells", 100, 20, false, 1, 2000},
        {"5,000 × 2 cells in 4,096-cell blocks", 5000, 2, false, 3, 10'000},
        {"cancelled after the first block", 5000, 2, true, 1, 4096},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        std::string text;
        for (std::uint32_t r = 0; r < c.rows; ++r)
            for (std::uint32_t k = 0; k < c.cols; ++k) text += std::to_string(r * k) + (k + 1 < c.cols ? "\t" : "\n");
        app::Cancel cancel;
        cancel_after_first() = c.cancel ? &cancel : nullptr;
        // Zeroed after the app is made, so that only the paste is counted.
        block_calls() = single_calls() = 0;
        std::vector<app::SheetCell> check;
        const app::Applied done = app::apply_in_blocks(a.book, text_paste(text, {0, 0, 0, 0}), check, &cancel, nullptr);
        // `cancel` ends with this round, and counted_block, which another test installs too, would
        // otherwise follow a dangling pointer.
        cancel_after_first() = nullptr;
        EXPECT_EQ(block_calls(), c.calls) << c.what;
        EXPECT_EQ(single_calls(), 0) << c.what;
        EXPECT_EQ(done.changes.size(), c.changes) << c.what;
        EXPECT_EQ(done.error.has_value(), c.cancel) << c.what;
        if (c.cancel) EXPECT_EQ(*done.error, app::CANCELLED_TEXT) << c.what;
    }
}

// The final 0 of setenv keeps a fonts directory that the environment already names. One frame is
// run before the window is handed over.
std::unique_ptr<headless::Headless> window() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    auto made = headless::Headless::create(800, 600, 1);
    EXPECT_TRUE(made) << made.error();
    (*made)->frame();
    return std::move(*made);
}

// An empty result and check list leave the same fixed "error" line in front, so two of these texts
// differ only where the cells do.
std::string cells(const App& a, const Range& r) {
    return outcome(app::Applied{}, {}, a.book, r);
}

// The window's own commands over a range write it a block a kernel call,
// never a cell at a time, and stay one step that undo takes back whole.
TEST(BlockPaste, CommandsOverARangeWriteInBlocks) {
    KernelGuard guard;
    struct Case {
        const char* what;
        app::Cmd command;
    } cases[] = {
        {"bold", app::Cmd{app::cmd::Bold{}}},
        {"a fill colour", app::Cmd{app::cmd::FillColor{0x00FF00}}},
        {"a number format", app::Cmd{app::cmd::NumberFormat{"0.00"}}},
        {"one decimal more", app::Cmd{app::cmd::Decimals{true}}},
        {"a fill down", app::Cmd{app::cmd::FillDown{}}},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        for (std::uint32_t r = 0; r < 60; ++r)
            for (std::uint32_t k = 0; k < 3; ++k) set(a, r, k, std::to_string(r * 3 + k));
        const std::string start = cells(a, {0, 0, 59, 2});
        // Typing the cells may have left undo steps of its own, so the command's step is counted
        // from here.
        const std::size_t steps = a.undo.size();
        a.anchor = {0, 0};
        a.cursor = {59, 2};
        // Installed after the cells are typed, since typing them is not what is measured.
        book::kernel().write_block = counted_block;
        book::kernel().write_style_runs = counted_runs;
        book::kernel().write_code_runs = counted_code_runs;
        book::kernel().set_input_deferred = counted_input;
        book::kernel().set_format = counted_format;
        book::kernel().set_cell_style = counted_style;
        block_calls() = single_calls() = 0;
        app::Requests req;
        a.run(c.command, req);
        // The command's work is brought to its end before the counters and cells are read.
        finish_bulk(a);
        EXPECT_FALSE(a.notice && a.notice->error) << c.what << ": " << (a.notice ? a.notice->text : "");
        EXPECT_GE(block_calls(), 1) << c.what;
        EXPECT_EQ(single_calls(), 0) << c.what;
        // The default table is put back before the undo, so the calls made by the undo and by the
        // next round's typing are not counted.
        book::kernel() = book::Kernel{};
        // If the command had changed nothing, the comparison after the undo would pass without
        // testing it.
        EXPECT_NE(cells(a, {0, 0, 59, 2}), start) << c.what << ": the command changed the cells";
        ASSERT_EQ(a.undo.size(), steps + 1) << c.what;
        a.undo_step();
        finish_bulk(a);
        EXPECT_EQ(cells(a, {0, 0, 59, 2}), start) << c.what;
    }
}

TEST(BlockPaste, ThePasteJobUndoesAndRedoesAsOneStep) {
    auto h = window();
    App& a = h->app();
    set(a, 0, 0, "1");
    set(a, 0, 1, "=A1*3");
    ASSERT_TRUE(a.book.set_format(0, 0, 0, "0.0"));
    ASSERT_TRUE(a.book.set_style(0, 0, 1, 0, 1, bold_fill(0xFF0000)));
    set(a, 40, 2, "old");
    a.anchor = {0, 0};
    a.cursor = {0, 1};
    const std::string text = a.copy_selection();
    // The area takes in the copied cells and reaches a row below and a column to each side of the
    // target B21:C60, so a write that strays there shows up. It also holds "old" in C41, which the
    // undo must bring back.
    const Range area{0, 0, 60, 3};
    const std::string before = cells(a, area);
    a.anchor = {20, 1};
    a.cursor = {59, 2};  // 40 × 2 target: the 1 × 2 clip 40 times
    const std::size_t steps = a.undo.size();
    ASSERT_FALSE(a.start_bulk_paste(text));
    ASSERT_TRUE(h->finish_job());
    ASSERT_EQ(a.undo.size(), steps + 1);
    // B1's "=A1*3" lands in C41, 40 rows down and one column right, so its reference moves to B41.
    // B41 holds the pasted 1, which gives 3.
    EXPECT_EQ(a.book.input(0, 40, 2), "=B41*3");
    // Compares the shown text, not the input, so the code "0.0" must have come along with the
    // value.
    EXPECT_EQ(a.book.text(0, 40, 1), a.book.text(0, 0, 0));
    EXPECT_EQ(a.book.text(0, 40, 2), "3");
    EXPECT_EQ(app::cell_image(a.book, 0, 59, 2).style, bold_fill(0xFF0000));
    // Taken before the undo, so that the redo is held to the same inputs, formats, styles and
    // shown values as the paste itself.
    const std::string pasted = cells(a, area);
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(cells(a, area), before);
    ASSERT_TRUE(a.redo_step());
    EXPECT_EQ(cells(a, area), pasted);
}

}  // namespace TAVRINEL_FILE_LOCAL
