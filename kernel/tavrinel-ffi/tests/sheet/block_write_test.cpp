// Writing a rectangle of cells in one call, against the single calls it stands for.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "book_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// These bits go into a cell's `parts` to say which of its fields are asked for. The undo data's
// `done` bytes use the same bits for what was changed.
constexpr uint32_t STYLE = 1, FORMAT = 2, INPUT = 4, TYPED = 8;

// One cell's request as a test writes it.
struct Want {
    // An absent member asks nothing of the cell, while an empty string is a real request: input ""
    // empties the cell and code "" clears its format code.
    std::optional<std::string> input = {};
    std::optional<std::string> code = {};
    std::optional<TavrinelCellStyle> style = {};
    std::optional<std::string> typed = {};  // with `code` as the typed form's code
};

// The whole record is zeroed first because styles are later compared as raw bytes, where stray
// values in unset fields would show as differences. A fill of 0 leaves the 64 bit clear, so bold()
// and bold(0) give the same record.
TavrinelCellStyle bold(uint32_t fill = 0) {
    TavrinelCellStyle s;
    std::memset(&s, 0, sizeof s);
    s.flags = 1;
    if (fill) {
        s.flags |= 64;
        s.fill = fill;
    }
    return s;
}

// Owns the three arrays whose pointers go into the block write, so it has to outlive that call.
struct Packed {
    std::vector<TavrinelBlockCell> cells;
    std::string bytes;
    std::vector<TavrinelCellStyle> styles;
};

// Texts are joined cell by cell in the order input, code, typed form, with no separators or
// terminators, so the lengths alone mark where each ends. For {"50%", "0%", {}, "0.5"} the bytes
// are "50%0%0.5", the lengths 3, 2 and 3, and the parts INPUT | TYPED = 12.
Packed pack(const std::vector<Want>& wants) {
    Packed p;
    for (const Want& w : wants) {
        TavrinelBlockCell c{};
        if (w.style) {
            c.parts |= STYLE;
            // The index is taken before the push, so the first styled cell gets 0. Each styled
            // cell adds its own record, even a repeated one, which keeps the list no longer than
            // the cells.
            c.style = static_cast<uint32_t>(p.styles.size());
            p.styles.push_back(*w.style);
        }
        if (w.input) {
            c.parts |= INPUT;
            c.input_length = w.input->size();
            p.bytes += *w.input;
        }
        if (w.code) {
            // One code field serves both uses, so a cell gets either TYPED or FORMAT and not both.
            // A typed form must therefore come with a code: without one its bytes would be added
            // but the TYPED bit left unset.
            c.parts |= w.typed ? TYPED : FORMAT;
            c.code_length = w.code->size();
            p.bytes += *w.code;
        }
        if (w.typed) {
            c.typed_length = w.typed->size();
            p.bytes += *w.typed;
        }
        p.cells.push_back(c);
    }
    return p;
}

std::string format(const TavrinelBook* b, uint32_t row, uint32_t col) {
    // read_text supplies the buffer, its capacity and the place for the length; the lambda only
    // fixes the sheet and the cell.
    return read_text(
        [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_cell_format(b, 0, row, col, d, c, l); });
}

TavrinelCellStyle style(const TavrinelBook* b, uint32_t row, uint32_t col) {
    TavrinelCellStyle s;
    EXPECT_EQ(tavrinel_book_cell_style(b, 0, row, col, &s), 0);
    return s;
}

// Every cell's input, shown text, format code and style of a rectangle of sheet 0.
std::vector<std::string> state(const TavrinelBook* b, uint32_t rows = 4, uint32_t cols = 4, uint32_t row = 0,
                               uint32_t col = 0) {
    // Cells are listed row by row, so two results can be compared only when they were taken with
    // the same rectangle.
    std::vector<std::string> out;
    for (uint32_t r = row; r < row + rows; ++r)
        for (uint32_t c = col; c < col + cols; ++c) {
            // The style goes in as its raw bytes with an explicit size, so zero bytes do not cut
            // the string short and a difference in any style field fails the comparison.
            const TavrinelCellStyle s = style(b, r, c);
            out.push_back(input(b, 0, r, c) + "|" + text(b, 0, r, c) + "|" + format(b, r, c) + "|" +
                          std::string(reinterpret_cast<const char*>(&s), sizeof s));
        }
    return out;
}

// The single calls the block write stands for, cell by cell.
void write_singly(TavrinelBook* b, uint32_t row, uint32_t col, uint32_t width, const std::vector<Want>& wants) {
    // ASSERT_EQ returns from the function it stands in and so needs a void one, which is why this
    // helper hands nothing back.
    for (std::size_t k = 0; k < wants.size(); ++k) {
        const Want& w = wants[k];
        // Requests run along the rows: with width 2, request 3 falls at row + 1, col + 1.
        const uint32_t r = row + static_cast<uint32_t>(k / width), c = col + static_cast<uint32_t>(k % width);
        // Read before the style and code are set, so that the comparison below is with the input
        // the request found in the cell.
        const std::string before = input(b, 0, r, c);
        if (w.style) ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, r, c, r, c, &*w.style), 0) << last();
        if (w.code && !w.typed) ASSERT_EQ(tavrinel_book_set_format(b, 0, r, c, w.code->c_str()), 0) << last();
        // Only the input is skipped here; the style and code above have already been applied. An
        // input equal to the cell's own also drops its typed form and that form's code.
        if (!w.input || *w.input == before) continue;
        // The typed form is used only in a cell that has no format code yet. After prepare(),
        // "50%" into A1 is written as "0.5", but "12%" into B1 goes in as it stands because B1
        // already has "0.0%".
        const bool typed = w.typed && format(b, r, c).empty();
        // Deferred, so that formulas are worked out once at the end, when every cell of the
        // request is in place.
        ASSERT_EQ(tavrinel_book_set_input_deferred(b, 0, r, c, (typed ? *w.typed : *w.input).c_str()), 0) << last();
        int32_t kind = 0;
        double number = 0;
        ASSERT_EQ(tavrinel_book_cell_value(b, 0, r, c, &kind, &number), 0);
        // The typed form brings its code along only if the cell then holds a value of kind 1;
        // otherwise the cell stays without a code.
        if (typed && kind == 1) ASSERT_EQ(tavrinel_book_set_format(b, 0, r, c, w.code->c_str()), 0);
    }
    ASSERT_EQ(tavrinel_book_recalculate(b), 0);
}

// The rectangle's end is inclusive and worked out from the cell count: 4 cells of width 2 at row
// 0, column 0 end at row 1, column 1. The count must be a non-zero multiple of the width, since
// zero rows would wrap `rows - 1`. In `flags`, 1 recalculates after the write and 2 leaves inputs
// out of the undo data.
int write_block(TavrinelBook* b, uint32_t row, uint32_t col, uint32_t width, const Packed& p, uint32_t flags,
                TavrinelBlockUndo* undo = nullptr) {
    const uint32_t rows = static_cast<uint32_t>(p.cells.size() / width);
    return tavrinel_book_write_block(b, 0, row, col, row + rows - 1, col + width - 1, flags, p.cells.data(),
                                     p.cells.size(), p.bytes.data(), p.bytes.size(), p.styles.data(), p.styles.size(),
                                     undo);
}

// The same start in two books: A1 "old", B1 with a percent code, C1 unlocked and bold.
void prepare(TavrinelBook* b) {
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "old"), 0);
    // B1 gets a code but no input, which makes it the cell where a typed form must give way to the
    // existing code.
    ASSERT_EQ(tavrinel_book_set_format(b, 0, 0, 1, "0.0%"), 0);
    const TavrinelCellStyle s = bold();
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 0, 2, 0, 2, &s), 0);
    ASSERT_EQ(tavrinel_book_set_cell_protection(b, 0, 0, 2, 0, 2, 0, 0), 0);
}

// Two books start alike; one takes the single calls, the other the block. The comparison covers
// the default 4 by 4 cells, more than any case writes, so a change spilling into a neighbour is
// caught too.
TEST(BookBlockWrite, EqualsTheSingleCalls) {
    struct Case {
        const char* name;
        uint32_t width;
        std::vector<Want> wants;
    };
    // The braces fill Want in the order input, code, style, typed form: {{}, {}, bold()} asks for
    // a style alone and {} for nothing.
    const Case cases[] = {
        {"inputs and a formula over them", 2, {{"1"}, {"2"}, {"=A1+B1"}, {"text"}}},
        {"format codes with inputs", 2, {{"0.5", "0%"}, {"7", "General"}, {"", ""}, {"3", "0.00"}}},
        {"styles only, the protection flags kept", 4, {{{}, {}, bold(0xFF0000)}, {}, {{}, {}, bold()}, {}}},
        {"the default style resets", 4, {{}, {}, {{}, {}, TavrinelCellStyle{}}, {}}},
        {"typed forms where codes are and are not",
         2,
         {{"50%", "0%", {}, "0.5"}, {"12%", "0%", {}, "0.12"}, {"x", "0%", {}, "x"}, {"5%", "0%", {}, "0.05"}}},
        {"an input equal to the cell's is left alone", 2, {{"old"}, {"=1/0"}, {"", {}, bold()}, {"TRUE"}}},
        {"a cell emptied", 1, {{""}, {"2"}}},
    };
    for (const Case& c : cases) {
        Book block, single;
        prepare(block);
        prepare(single);
        write_singly(single, 0, 0, c.width, c.wants);
        // Flag 1 is needed for a fair comparison, because write_singly() ends with a
        // recalculation.
        ASSERT_EQ(write_block(block, 0, 0, c.width, pack(c.wants), 1), 0) << c.name << ": " << last();
        EXPECT_EQ(state(block), state(single)) << c.name;
    }
}

TEST(BookBlockWrite, HandsBackWhatTheCellsHeld) {
    Book b;
    prepare(b);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 1, "0.25"), 0);
    // Read back from the book rather than spelled out, so that the request for B1 repeats exactly
    // what the cell reports and counts as no change.
    const std::vector<std::string> inputs{input(b, 0, 0, 0), input(b, 0, 0, 1), input(b, 0, 0, 2)};
    const std::vector<Want> wants{{"new"}, {inputs[1], "0.0%"}, {{}, {}, TavrinelCellStyle{}}};
    const Packed p = pack(wants);
    // Two lengths per cell, the input's and then the code's, so 3 cells need 6.
    std::vector<uint64_t> lengths(6);
    std::vector<TavrinelCellStyle> styles(3);
    // Filled with 0xFF so that the 0 expected for B1 can only come from the call itself.
    std::vector<uint8_t> done(3, 0xFF);
    std::string bytes(64, '\0');
    // The two trailing zeros are results the call fills in: the bytes used and the cells reached.
    TavrinelBlockUndo undo{lengths.data(), styles.data(), done.data(), bytes.data(), bytes.size(), 0, 0};
    ASSERT_EQ(write_block(b, 0, 0, 3, p, 0, &undo), 0) << last();
    // Unchanged cells count as well: B1 is among the three although nothing in it was written.
    EXPECT_EQ(undo.written, 3u);
    // A1's input written; B1's equal input and code left alone; C1's style reset.
    EXPECT_EQ(done, (std::vector<uint8_t>{INPUT, 0, STYLE}));
    std::size_t at = 0;
    std::vector<std::string> before_inputs, before_codes;
    // The old texts lie end to end, input then code for each cell, so the offset has to move past
    // both lengths even where one is 0. For A1 that is "old" and an empty code, which puts B1's
    // input at offset 3.
    for (std::size_t k = 0; k < 3; ++k) {
        before_inputs.push_back(bytes.substr(at, lengths[2 * k]));
        at += lengths[2 * k];
        before_codes.push_back(bytes.substr(at, lengths[2 * k + 1]));
        at += lengths[2 * k + 1];
    }
    EXPECT_EQ(undo.byte_count, at);
    EXPECT_EQ(before_inputs, inputs);
    EXPECT_EQ(before_codes, (std::vector<std::string>{"", "0.0%", ""}));
    // C1's bold is handed back although the write reset it, so the record holds the style from
    // before the write.
    EXPECT_EQ(styles[2].flags, 1u);
    EXPECT_EQ(styles[0].flags, 0u);
    EXPECT_EQ(input(b, 0, 0, 0), "new");
}

TEST(BookBlockWrite, TooSmallABufferWritesNothing) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "a long enough text"), 0);
    const Packed p = pack({{"x"}, {"y"}});
    std::vector<uint64_t> lengths(4);
    std::vector<TavrinelCellStyle> styles(2);
    std::vector<uint8_t> done(2);
    char small[4];
    TavrinelBlockUndo undo{lengths.data(), styles.data(), done.data(), small, sizeof small, 0, 0};
    EXPECT_EQ(write_block(b, 0, 0, 2, p, 1, &undo), -3);
    // Only the separator is looked for, so the wording of the message may change without breaking
    // the test.
    EXPECT_NE(last().find(" / "), std::string::npos) << last();
    // The full need is reported even though the buffer holds 4: 18 is the length of A1's old text,
    // and the empty B1 and the missing codes add nothing.
    EXPECT_EQ(undo.byte_count, 18u);
    EXPECT_EQ(undo.written, 0u);
    EXPECT_EQ(input(b, 0, 0, 0), "a long enough text");
    EXPECT_EQ(input(b, 0, 0, 1), "");
}

TEST(BookBlockWrite, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        // The last row and column, inclusive; every case starts at A1.
        uint32_t row2, col2;
        std::vector<TavrinelBlockCell> cells = {};
        std::string bytes = {};
        std::vector<TavrinelCellStyle> styles = {};
        uint32_t flags = 0;
        // A separate count lets a case claim more cells than its array holds, which works only
        // while the call refuses on the count before reading the cells.
        uint64_t cell_count = ~0ull;  // the cells' own count unless given
        int rc = -3;
    };
    TavrinelCellStyle bad_align = bold();
    bad_align.h_align = 9;
    // Each cell is written as parts, style index, input length, code length, typed length. So
    // {STYLE, 1, 0, 0, 0} with one record points past the list, whose only index is 0. In the case
    // near 2^64 the lengths 1 and 2^64 - 1 add up to 0 in 64 bits, so a plain sum would seem to
    // fit the 2 bytes given.
    const std::vector<Case> cases = {
        {"fewer cells than the range", 0, 1, {{INPUT, 0, 1, 0, 0}}, "x", {}},
        // Refused before its cells are read: one cell stands for 262,656.
        {"more cells than the limit", 511, 512, {{INPUT, 0, 1, 0, 0}}, "x", {}, 0, 512ull * 513},
        {"lengths past the bytes", 0, 0, {{INPUT, 0, 5, 0, 0}}, "x", {}},
        {"a length near 2^64", 0, 1, {{INPUT, 0, 1, 0, 0}, {INPUT, 0, ~0ull, 0, 0}}, "xy", {}},
        {"bytes left over", 0, 0, {{INPUT, 0, 1, 0, 0}}, "xy", {}},
        {"a style past the list", 0, 0, {{STYLE, 1, 0, 0, 0}}, "", {bold()}},
        {"a style list longer than the cells", 0, 0, {{STYLE, 0, 0, 0, 0}}, "", {bold(), bold()}},
        {"a record out of range", 0, 0, {{STYLE, 0, 0, 0, 0}}, "", {bad_align}},
        {"an unknown part", 0, 0, {{16, 0, 0, 0, 0}}, "", {}},
        {"a typed form without an input", 0, 0, {{TYPED, 0, 0, 1, 1}}, "xy", {}},
        {"a typed form beside a code", 0, 0, {{INPUT | FORMAT | TYPED, 0, 1, 1, 1}}, "xyz", {}},
        {"a NUL inside an input", 0, 0, {{INPUT, 0, 3, 0, 0}}, std::string("a\0b", 3), {}},
        {"an input not UTF-8", 0, 0, {{INPUT, 0, 2, 0, 0}}, "\xC3(", {}},
        {"a code not UTF-8", 0, 0, {{FORMAT, 0, 0, 1, 0}}, "\xFF", {}},
        {"an unknown flag", 0, 0, {{INPUT, 0, 1, 0, 0}}, "x", {}, 4},
        {"an input where the undo data leaves inputs out",
         0,
         1,
         {{STYLE, 0, 0, 0, 0}, {INPUT, 0, 1, 0, 0}},
         "x",
         {bold()},
         2},
        {"a range past the sheet", 0, 16'384, {{INPUT, 0, 1, 0, 0}}, "x", {}},
        {"a formula error in the first cell", 0, 0, {{INPUT, 0, 3, 0, 0}}, "=1+", {}, 0, ~0ull, -2},
    };
    for (const Case& c : cases) {
        Book b;
        // A1 starts with a text so that a partial write would show; B1, the other cell compared,
        // starts empty.
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "kept"), 0);
        const std::vector<std::string> before = state(b, 1, 2);
        const uint64_t count = c.cell_count == ~0ull ? c.cells.size() : c.cell_count;
        EXPECT_EQ(tavrinel_book_write_block(b, 0, 0, 0, c.row2, c.col2, c.flags, c.cells.data(), count, c.bytes.data(),
                                            c.bytes.size(), c.styles.data(), c.styles.size(), nullptr),
                  c.rc)
            << c.name;
        EXPECT_NE(last().find(" / "), std::string::npos) << c.name << ": " << last();
        EXPECT_EQ(state(b, 1, 2), before) << c.name;
    }
    Book b;
    // Null pointers are answered with -3 as well: a cell list counted as 1, the book itself and
    // the arrays inside an undo record.
    EXPECT_EQ(tavrinel_book_write_block(b, 0, 0, 0, 0, 0, 0, nullptr, 1, nullptr, 0, nullptr, 0, nullptr), -3);
    EXPECT_EQ(tavrinel_book_write_block(b, 3, 0, 0, 0, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr), -3);
    EXPECT_EQ(tavrinel_book_write_block(nullptr, 0, 0, 0, 0, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr), -3);
    TavrinelBlockUndo no_arrays{};
    EXPECT_EQ(tavrinel_book_write_block(b, 0, 0, 0, 0, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, &no_arrays), -3);
}

// A refusal met on the way does not take back the cells before it. With {"1"}, {"=1+"}, {"3"}, A1
// keeps "1", B1 is refused and C1 is never reached. `written` is then 2, because it takes in the
// refused cell.
TEST(BookBlockWrite, StopsAtTheFirstRefusedCell) {
    struct Case {
        const char* name;
        bool protect;
        std::vector<Want> wants;
        uint64_t written;
        int rc;
    };
    const Case cases[] = {
        {"a formula error", false, {{"1"}, {"=1+"}, {"3"}}, 2, -2},
        // B1 is locked on the protected sheet; A1 was unlocked beforehand.
        {"a locked cell", true, {{"1"}, {"2"}, {"3"}}, 2, -3},
        {"a style on a protected sheet", true, {{"1"}, {{}, {}, bold()}, {"3"}}, 2, -3},
    };
    for (const Case& c : cases) {
        Book b;
        ASSERT_EQ(tavrinel_book_set_cell_protection(b, 0, 0, 0, 0, 0, 0, 0), 0);
        if (c.protect) ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0), 0);
        std::vector<uint64_t> lengths(6);
        std::vector<TavrinelCellStyle> styles(3);
        std::vector<uint8_t> done(3);
        std::string bytes(16, '\0');
        TavrinelBlockUndo undo{lengths.data(), styles.data(), done.data(), bytes.data(), bytes.size(), 0, 0};
        EXPECT_EQ(write_block(b, 0, 0, 3, pack(c.wants), 1, &undo), c.rc) << c.name;
        // A refusal for protection is recognised by a Russian word stem, cut short so that any
        // ending matches.
        EXPECT_NE(last().find(c.protect ? "защищ" : " / "), std::string::npos) << c.name << ": " << last();
        EXPECT_EQ(undo.written, c.written) << c.name;
        EXPECT_EQ(input(b, 0, 0, 0), "1") << c.name;
        EXPECT_EQ(text(b, 0, 0, 0), "1") << c.name << ": recalculated as far as written";
        EXPECT_EQ(input(b, 0, 0, 2), "") << c.name;
    }
}

TEST(BookBlockWrite, RecalculatesOnlyWhenAsked) {
    for (uint32_t flags : {0u, 1u}) {
        Book b;
        // This input is not deferred, so A2 already shows "0", twice the empty A1, before the
        // block is written.
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 0, "=A1*2"), 0);
        ASSERT_EQ(write_block(b, 0, 0, 1, pack({{"21"}}), flags), 0) << last();
        // Without flag 1 the formula keeps its old "0" after A1 becomes 21; with it the block
        // write itself brings A2 to 42.
        EXPECT_EQ(text(b, 0, 1, 0), flags ? "42" : "0") << flags;
        ASSERT_EQ(tavrinel_book_recalculate(b), 0);
        EXPECT_EQ(text(b, 0, 1, 0), "42");
    }
}

TEST(BookBlockWrite, EqualsTheSingleCallsAtTheSheetsEdges) {
    struct Case {
        const char* name;
        uint32_t row, col, width;
        std::vector<Want> wants;
    };
    // Rows and columns count from 0 in the calls but rows count from 1 in formulas: A1048575 is
    // row index 1'048'574, the cell just above the formula that reads it.
    const Case cases[] = {
        {"the last row and column", 1'048'575, 16'383, 1, {{"9", "0.00", bold()}}},
        {"the last two columns", 5, 16'382, 2, {{"=1+1"}, {"x", {}, bold(0xFF)}, {{}, "0%"}, {"1"}}},
        {"the last two rows", 1'048'574, 0, 1, {{"a"}, {"=A1048575&\"b\""}}},
        {"no parts at all", 3, 3, 2, {{}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        Book block, single;
        write_singly(single, c.row, c.col, c.width, c.wants);
        ASSERT_EQ(write_block(block, c.row, c.col, c.width, pack(c.wants), 1), 0) << c.name << ": " << last();
        const uint32_t rows = static_cast<uint32_t>(c.wants.size() / c.width);
        // The rectangle is given in full because the default 4 by 4 would run past the last row or
        // column.
        EXPECT_EQ(state(block, rows, c.width, c.row, c.col), state(single, rows, c.width, c.row, c.col)) << c.name;
    }
}

// Random cells before and random requests over them: the block write ends
// where the single calls end, its undo data puts back the start, and writing
// the block again ends where it did.
TEST(BookBlockWrite, RandomEditsEqualTheSingleCallsUndoAndRedo) {
    const char* inputs[] = {"", "1", "2.5", "-3", "text", "TRUE", "=A1+1", "=SUM(A1:B2)", "=1/0", "0.25", "'7"};
    const char* codes[] = {"", "General", "0.00", "0%", "#,##0"};
    // Of four equal picks, 0 is the default style, 1 is bold without a fill, and 2 and 3 are bold
    // with fills 0x200000 and 0x300000.
    const auto some_style = [](std::mt19937& g) {
        const uint32_t pick = g() % 4;
        return pick == 0 ? TavrinelCellStyle{} : bold(pick == 1 ? 0 : 0x100000 * pick);
    };
    constexpr uint32_t SIDE = 6;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The standard fixes this generator's output for a seed, so the seed in a failure message
        // brings the same case back. The draws share one sequence: adding or reordering one
        // changes everything drawn after it.
        std::mt19937 g(seed);
        std::vector<Want> start(SIDE * SIDE), wants;
        for (Want& w : start) {
            if (g() % 2) w.input = inputs[g() % std::size(inputs)];
            if (g() % 3 == 0) w.code = codes[g() % std::size(codes)];
            if (g() % 3 == 0) w.style = some_style(g);
        }
        // The block stays inside the 6 by 6 area and leaves its last row and column unwritten.
        // With col = 2 the width is 1 to 3, so the last column reached is 4 of 0 to 5.
        const uint32_t row = g() % 3, col = g() % 3, width = 1 + g() % (SIDE - col - 1);
        const uint32_t rows = 1 + g() % (SIDE - row - 1);
        for (uint32_t k = 0; k < rows * width; ++k) {
            Want w;
            // Kind 0 asks nothing and 1 at most a style; from 2 on there is an input, from 3 on a
            // code, and only 4 may turn that code into a typed form's.
            const uint32_t kind = g() % 5;
            if (kind != 0) w.style = g() % 2 ? std::optional(some_style(g)) : std::nullopt;
            if (kind >= 2) w.input = inputs[g() % std::size(inputs)];
            if (kind >= 3) w.code = codes[g() % std::size(codes)];
            // The typed form is "0.5" whatever the input says. That is enough here, since the test
            // asks only that both ways of writing treat it alike.
            if (kind == 4 && w.input && w.code && !std::string(*w.code).empty() && g() % 2) w.typed = "0.5";
            wants.push_back(std::move(w));
        }
        Book block, single;
        write_singly(block, 0, 0, SIDE, start);
        write_singly(single, 0, 0, SIDE, start);
        const std::vector<std::string> before = state(block, SIDE, SIDE);
        write_singly(single, row, col, width, wants);
        const uint64_t count = uint64_t(rows) * width;
        std::vector<uint64_t> lengths(2 * count);
        std::vector<TavrinelCellStyle> styles(count);
        std::vector<uint8_t> done(count);
        // Large enough for every case: at most 25 cells, each with one short input and one short
        // code.
        std::string bytes(1 << 16, '\0');
        TavrinelBlockUndo undo{lengths.data(), styles.data(), done.data(), bytes.data(), bytes.size(), 0, 0};
        const Packed p = pack(wants);
        ASSERT_EQ(write_block(block, row, col, width, p, 1, &undo), 0) << seed << ": " << last();
        const std::vector<std::string> after = state(block, SIDE, SIDE);
        // The whole area is compared, not just the block, because formulas outside it may depend
        // on cells inside.
        ASSERT_EQ(after, state(single, SIDE, SIDE)) << "seed " << seed;
        EXPECT_EQ(undo.written, count) << seed;

        // Undo: every cell's code, style and input as they were, in one block.
        std::vector<Want> back;
        std::size_t at = 0;
        for (uint64_t k = 0; k < count; ++k) {
            Want w;
            // All three parts are always asked for, empty ones included. Leaving out an input that
            // was "" would keep the newly written one instead of emptying the cell.
            w.input = bytes.substr(at, lengths[2 * k]);
            at += lengths[2 * k];
            w.code = bytes.substr(at, lengths[2 * k + 1]);
            at += lengths[2 * k + 1];
            w.style = styles[k];
            back.push_back(std::move(w));
        }
        ASSERT_EQ(write_block(block, row, col, width, pack(back), 1), 0) << seed << ": " << last();
        EXPECT_EQ(state(block, SIDE, SIDE), before) << "undo, seed " << seed;
        // The same packed request serves again, since the undo went through a pack of its own.
        ASSERT_EQ(write_block(block, row, col, width, p, 1), 0) << seed << ": " << last();
        EXPECT_EQ(state(block, SIDE, SIDE), after) << "redo, seed " << seed;
    }
}

// Styles and codes written with the undo data left without inputs: the
// same cells and the same codes, styles and parts handed back as a full
// write, and those alone put the rectangle back as it was.
TEST(BookBlockWrite, WithoutInputsInTheUndoDataEqualsTheFullWrite) {
    const char* inputs[] = {"", "1", "2.5", "text", "=A1+1", "0.25", "'7"};
    const char* codes[] = {"", "General", "0.00", "0%", "#,##0"};
    const auto some_style = [](std::mt19937& g) {
        const uint32_t pick = g() % 4;
        return pick == 0 ? TavrinelCellStyle{} : bold(pick == 1 ? 0 : 0x100000 * pick);
    };
    constexpr uint32_t SIDE = 6;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 g(seed);
        std::vector<Want> start(SIDE * SIDE), wants;
        for (Want& w : start) {
            if (g() % 2) w.input = inputs[g() % std::size(inputs)];
            if (g() % 3 == 0) w.code = codes[g() % std::size(codes)];
            if (g() % 3 == 0) w.style = some_style(g);
        }
        const uint32_t row = g() % 3, col = g() % 3, width = 1 + g() % (SIDE - col - 1);
        const uint32_t rows = 1 + g() % (SIDE - row - 1);
        for (uint32_t k = 0; k < rows * width; ++k) {
            Want w;
            // No inputs or typed forms are drawn here, because flag 2 makes the call refuse any
            // cell that brings an input.
            if (g() % 3) w.style = some_style(g);
            if (g() % 3 == 0) w.code = codes[g() % std::size(codes)];
            wants.push_back(std::move(w));
        }
        Book light, full;
        write_singly(light, 0, 0, SIDE, start);
        write_singly(full, 0, 0, SIDE, start);
        const std::vector<std::string> before = state(light, SIDE, SIDE);
        const uint64_t count = uint64_t(rows) * width;
        // Keeps the arrays together with the record that points into them. Copying it would leave
        // the copy's record pointing at the first one's arrays.
        struct Undo {
            std::vector<uint64_t> lengths;
            std::vector<TavrinelCellStyle> styles;
            std::vector<uint8_t> done;
            std::string bytes = std::string(1 << 16, '\0');
            TavrinelBlockUndo record;
        };
        Undo l{std::vector<uint64_t>(2 * count), std::vector<TavrinelCellStyle>(count), std::vector<uint8_t>(count)},
            f{std::vector<uint64_t>(2 * count), std::vector<TavrinelCellStyle>(count), std::vector<uint8_t>(count)};
        // The pointers are set only now, when both objects have their final arrays.
        for (Undo* u : {&l, &f})
            u->record = {u->lengths.data(), u->styles.data(), u->done.data(), u->bytes.data(), u->bytes.size(), 0, 0};
        const Packed p = pack(wants);
        // Flag 3 is recalculation plus undo data without inputs; the full write below differs only
        // in keeping the inputs.
        ASSERT_EQ(write_block(light, row, col, width, p, 3, &l.record), 0) << seed << ": " << last();
        ASSERT_EQ(write_block(full, row, col, width, p, 1, &f.record), 0) << seed << ": " << last();
        const std::vector<std::string> after = state(light, SIDE, SIDE);
        ASSERT_EQ(after, state(full, SIDE, SIDE)) << "seed " << seed;
        EXPECT_EQ(l.record.written, f.record.written) << seed;
        EXPECT_EQ(l.done, f.done) << seed;
        std::vector<Want> back;
        // The two buffers need offsets of their own, since the full one also holds inputs. A cell
        // that held "2.5" with code "0%" moves full_at by 5 but `at` by 2.
        std::size_t at = 0, full_at = 0;
        for (uint64_t k = 0; k < count; ++k) {
            // The input's length keeps its slot and is 0, so codes are found at 2 * k + 1 in both
            // forms.
            EXPECT_EQ(l.lengths[2 * k], 0u) << seed;
            full_at += f.lengths[2 * k];
            const std::string code = l.bytes.substr(at, l.lengths[2 * k + 1]);
            at += l.lengths[2 * k + 1];
            EXPECT_EQ(code, f.bytes.substr(full_at, f.lengths[2 * k + 1])) << seed;
            full_at += f.lengths[2 * k + 1];
            EXPECT_EQ(std::memcmp(&l.styles[k], &f.styles[k], sizeof(TavrinelCellStyle)), 0) << seed;
            // Input is left absent, not empty: an empty one would ask to clear the cell, and under
            // flag 3 the request would be refused.
            back.push_back(Want{.code = code, .style = l.styles[k]});
        }
        ASSERT_EQ(write_block(light, row, col, width, pack(back), 3), 0) << seed << ": " << last();
        EXPECT_EQ(state(light, SIDE, SIDE), before) << "undo, seed " << seed;
    }
}

TEST(BookBlockWrite, ProtectedCellsRefusedAsTheSingleCallsAre) {
    struct Case {
        const char* name;
        std::vector<Want> wants;
        int rc;
    };
    // A1 and B1 unlocked; the sheet protected with formatting allowed or not.
    const Case cases[] = {
        {"inputs into unlocked cells", {{"1"}, {"2"}}, 0},
        {"an input into a locked cell", {{"1"}, {"2"}, {"3"}}, -3},
        {"a format on a protected sheet", {{"1", "0.00"}}, -3},
        {"a style equal to the cell's is no change", {{"1", {}, TavrinelCellStyle{}}}, 0},
    };
    for (const Case& c : cases) {
        Book b;
        ASSERT_EQ(tavrinel_book_set_cell_protection(b, 0, 0, 0, 0, 1, 0, 0), 0);
        ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0), 0);
        // All requests go into one row, so a third one lands on C1, which is still locked.
        const uint32_t width = static_cast<uint32_t>(c.wants.size());
        EXPECT_EQ(write_block(b, 0, 0, width, pack(c.wants), 1), c.rc) << c.name << ": " << last();
        if (c.rc == 0) {
            // The input is dereferenced without a check, so every case expected to succeed must
            // give one for each cell.
            for (uint32_t k = 0; k < width; ++k) EXPECT_EQ(input(b, 0, 0, k), *c.wants[k].input) << c.name;
        } else {
            EXPECT_NE(last().find("защищ"), std::string::npos) << c.name << ": " << last();
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
