// A rectangle's styles read and written as runs, against the per-cell calls.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "book_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// Builds small random sheets and checks that the run calls agree with the calls that work cell by
// cell. Reads are expanded back into one record per cell and compared with the range read; writes
// go into one of two identically filled books while the other gets the same styles through
// single-cell calls. Records are compared as raw bytes, so the helpers that build them start from
// zeroed memory. The later tests fix the contract on failure: a refused write leaves the sheet as
// it was, and a refused read leaves the buffers alone but still reports the counts it needed.
constexpr uint32_t SIDE = 8;
// A run carrying this value instead of an index into the style list passes over its cells and
// leaves their styles as they are.
constexpr uint32_t KEEP = TAVRINEL_STYLE_RUN_KEEP;

// Clears the whole struct with memset instead of setting fields, because bytes_of compares all its
// bytes, unused font bytes included.
TavrinelCellStyle blank() {
    TavrinelCellStyle s;
    std::memset(&s, 0, sizeof s);
    return s;
}

// A fill of 0 means no fill here, so a black fill cannot be asked for; a nonzero one also raises
// bit 64, without which the colour would not count. The copy stops one byte short of the field,
// and the zero left there by blank() ends the string.
TavrinelCellStyle look(uint32_t flags, uint32_t fill = 0, const char* font = "") {
    TavrinelCellStyle s = blank();
    s.flags = flags;
    if (fill) {
        s.flags |= 64;
        s.fill = fill;
    }
    std::strncpy(s.font, font, sizeof s.font - 1);
    return s;
}

// A few looks, the default among them, so random cells repeat and neighbour.
TavrinelCellStyle some_look(std::mt19937& g) {
    switch (g() % 5) {
        case 0:
            return blank();
        case 1:
            return look(1);
        case 2:
            return look(2, 0xFF0000);
        case 3:
            return look(1, 0x00FF00, "Arial");
        default:
            return look(16);
    }
}

// The explicit length keeps zero bytes inside the record; building the string from a plain char
// pointer would stop at the first one.
std::string bytes_of(const TavrinelCellStyle& s) {
    return std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

// Each cell's style record and protection flags of the SIDE x SIDE corner.
std::vector<std::string> state(const TavrinelBook* b) {
    std::vector<std::string> out;
    for (uint32_t r = 0; r < SIDE; ++r)
        for (uint32_t c = 0; c < SIDE; ++c) {
            TavrinelCellStyle s;
            EXPECT_EQ(tavrinel_book_cell_style(b, 0, r, c, &s), 0) << last();
            uint8_t locked = 0, hidden = 0;
            EXPECT_EQ(tavrinel_book_cell_protection(b, 0, r, c, &locked, &hidden), 0) << last();
            // The two digits make a change of protection visible as well, so a style write that
            // lost a cell's flags would fail the comparison.
            out.push_back(bytes_of(s) + char('0' + locked) + char('0' + hidden));
        }
    return out;
}

// Random looks over the corner, some cells unlocked or hidden.
void scatter(TavrinelBook* b, std::mt19937& g) {
    for (uint32_t r = 0; r < SIDE; ++r)
        for (uint32_t c = 0; c < SIDE; ++c) {
            // About a third of the cells get no style call, which mixes cells never styled with
            // cells given the blank record explicitly.
            if (g() % 3) {
                const TavrinelCellStyle s = some_look(g);
                ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, r, c, r, c, &s), 0) << last();
            }
            // The cell is unlocked whenever this is reached, and hidden in about half of those
            // cases. With equal generator states two books receive the same calls, which the write
            // test relies on.
            if (g() % 6 == 0) ASSERT_EQ(tavrinel_book_set_cell_protection(b, 0, r, c, r, c, 0, g() % 2), 0);
        }
}

struct Runs {
    std::vector<TavrinelStyleRun> runs;
    std::vector<TavrinelCellStyle> styles;
    int rc = 0;
};

// Asks twice: first with no buffers to learn the two counts, then with buffers of just that size.
// The returned rc is that of the last call made.
Runs read_runs(const TavrinelBook* b, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2) {
    Runs out;
    uint64_t runs = 0, styles = 0;
    out.rc = tavrinel_book_range_style_runs(b, 0, r1, c1, r2, c2, nullptr, 0, &runs, nullptr, 0, &styles);
    out.runs.resize(runs);
    out.styles.resize(styles);
    // With no room the first call answers with an error even for a good range, but it has set the
    // counts by then. An error with a run count of zero is therefore a real refusal, and a second
    // call would add nothing.
    if (out.rc != 0 && runs == 0) return out;
    out.rc = tavrinel_book_range_style_runs(b, 0, r1, c1, r2, c2, out.runs.data(), runs, &runs, out.styles.data(),
                                            styles, &styles);
    return out;
}

// The records a rectangle's runs stand for, cell by cell.
std::vector<std::string> expanded(const Runs& r) {
    // Lengths are unrolled in list order, giving one entry per cell, row by row. The at() lookup
    // throws on an index past the style list instead of reading stray memory.
    std::vector<std::string> out;
    for (const TavrinelStyleRun& run : r.runs)
        for (uint32_t k = 0; k < run.length; ++k)
            out.push_back(run.style == KEEP ? "keep" : bytes_of(r.styles.at(run.style)));
    return out;
}

TEST(BookStyleRuns, ReadAsTheRangeReadGivesEachCell) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 g(seed);
        Book b;
        scatter(b, g);
        // The second corner may fall above or left of the first, and may reach index 9, two past
        // the scattered corner, so reversed and partly untouched rectangles are both read.
        const uint32_t r1 = g() % SIDE, c1 = g() % SIDE, r2 = g() % (SIDE + 2), c2 = g() % (SIDE + 2);
        const Runs got = read_runs(b, r1, c1, r2, c2);
        ASSERT_EQ(got.rc, 0) << seed << ": " << last();
        // Counts the cells for corners in either order: rows 6 and 2 with columns 1 and 3 give 5 x
        // 3 = 15.
        const uint64_t cells =
            uint64_t(std::max(r1, r2) - std::min(r1, r2) + 1) * (std::max(c1, c2) - std::min(c1, c2) + 1);
        std::vector<TavrinelCellStyle> records(cells);
        ASSERT_EQ(tavrinel_book_range_styles(b, 0, r1, c1, r2, c2, records.data(), cells), 0) << last();
        std::vector<std::string> want;
        for (const auto& s : records) want.push_back(bytes_of(s));
        EXPECT_EQ(expanded(got), want) << "seed " << seed;
        // Runs of equal records are one, and a record is listed once.
        for (std::size_t k = 1; k < got.runs.size(); ++k)
            EXPECT_NE(got.runs[k].style, got.runs[k - 1].style) << "seed " << seed;
        // Compares each pair of listed styles. This also gives the check above its meaning: as no
        // record is listed twice, neighbouring runs with different indices really hold different
        // looks.
        for (std::size_t i = 0; i < got.styles.size(); ++i)
            for (std::size_t j = i + 1; j < got.styles.size(); ++j)
                EXPECT_NE(bytes_of(got.styles[i]), bytes_of(got.styles[j])) << "seed " << seed;
    }
}

TEST(BookStyleRuns, AWholeBlankBlockIsOneRun) {
    Book b;
    const TavrinelCellStyle bold = look(1);
    // The styled cell lies far below the block that is read, so the book is not empty but the
    // block is: 1,000 rows by 200 columns, 200,000 cells in one run.
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 5000, 0, 5000, 0, &bold), 0);
    const Runs got = read_runs(b, 0, 0, 999, 199);
    ASSERT_EQ(got.rc, 0) << last();
    ASSERT_EQ(got.runs.size(), 1u);
    EXPECT_EQ(got.runs[0].length, 200'000u);
    ASSERT_EQ(got.styles.size(), 1u);
    EXPECT_EQ(bytes_of(got.styles[0]), bytes_of(blank()));
}

TEST(BookStyleRuns, WriteEqualsTheSingleCalls) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 g(seed);
        Book runs, single;
        // Two generators with one seed give both books the same start. The third, g, draws the
        // rectangle and the runs, so those draws do not disturb the scattering.
        std::mt19937 g1(seed * 7919), g2(seed * 7919);
        scatter(runs, g1);
        scatter(single, g2);
        ASSERT_EQ(state(runs), state(single));
        const uint32_t r1 = g() % SIDE, c1 = g() % SIDE;
        // The second corner stays at or after the first and below SIDE, because state() looks at
        // nothing outside that corner.
        const uint32_t r2 = r1 + g() % (SIDE - r1), c2 = c1 + g() % (SIDE - c1);
        const uint32_t width = c2 - c1 + 1;
        const uint32_t cells = (r2 - r1 + 1) * width;
        std::vector<TavrinelCellStyle> styles;
        // The list is no longer than the cells, as the call asks.
        for (uint32_t k = std::min<uint32_t>(1 + g() % 3, cells); k > 0; --k) styles.push_back(some_look(g));
        std::vector<TavrinelStyleRun> list;
        for (uint32_t at = 0; at < cells;) {
            // Clipping to what is left makes the lengths add up to the rectangle exactly, which
            // the write demands. Runs may go on from one row into the next, and neighbours may
            // share a style.
            const uint32_t length = std::min<uint32_t>(1 + g() % 7, cells - at);
            const uint32_t style = g() % 4 == 0 ? KEEP : static_cast<uint32_t>(g() % styles.size());
            list.push_back({style, length});
            for (uint32_t k = at; k < at + length && style != KEEP; ++k) {
                // Turns a position in the rectangle into a cell: with a width of 3, position 4 is
                // the second row and second column.
                const uint32_t r = r1 + k / width, c = c1 + k % width;
                ASSERT_EQ(tavrinel_book_set_cell_style(single, 0, r, c, r, c, &styles[style]), 0) << last();
            }
            at += length;
        }
        uint64_t changed = 0;
        const std::vector<std::string> before = state(runs);
        ASSERT_EQ(tavrinel_book_write_style_runs(runs, 0, r1, c1, r2, c2, list.data(), list.size(), styles.data(),
                                                 styles.size(), &changed),
                  0)
            << seed << ": " << last();
        const std::vector<std::string> after = state(runs);
        EXPECT_EQ(after, state(single)) << "seed " << seed;
        // The reported count covers cells whose record really differs, not cells written: a run
        // that gives a cell the look it already had adds nothing. The comparison spans the whole
        // corner, so a change outside the rectangle would show too.
        uint64_t differ = 0;
        for (std::size_t k = 0; k < after.size(); ++k) differ += after[k] != before[k];
        EXPECT_EQ(changed, differ) << "seed " << seed;
    }
}

TEST(BookStyleRuns, WritesCheckEveryRunFirst) {
    const TavrinelCellStyle bold = look(1);
    TavrinelCellStyle bad = look(1);
    // Alignment 9 is outside the accepted 0 to 7, so the record itself is refused although its
    // index is valid.
    bad.h_align = 9;
    struct Case {
        const char* name;
        std::vector<TavrinelStyleRun> runs;
        std::vector<TavrinelCellStyle> styles;
        int rc;
    };
    // A 2 x 2 range; the first run would bold A1 before a later one fails.
    const Case cases[] = {
        {"lengths adding up", {{0, 1}, {KEEP, 3}}, {bold}, 0},
        {"one run over the rows", {{0, 4}}, {bold}, 0},
        {"a run short", {{0, 1}, {0, 2}}, {bold}, -3},
        {"a run past the range", {{0, 1}, {0, 4}}, {bold}, -3},
        {"an empty run", {{0, 1}, {0, 0}, {0, 3}}, {bold}, -3},
        {"an index past the list", {{0, 1}, {1, 3}}, {bold}, -3},
        {"a record that does not convert", {{0, 1}, {1, 3}}, {bold, bad}, -3},
        {"more styles than cells", {{0, 4}}, {bold, bold, bold, bold, bold}, -3},
        {"no runs", {}, {bold}, -3},
    };
    for (const Case& c : cases) {
        Book b;
        const std::vector<std::string> before = state(b);
        // The null last argument shows that the count of changed cells is optional.
        EXPECT_EQ(tavrinel_book_write_style_runs(b, 0, 0, 0, 1, 1, c.runs.data(), c.runs.size(), c.styles.data(),
                                                 c.styles.size(), nullptr),
                  c.rc)
            << c.name << ": " << last();
        // An unchanged sheet proves that the good first run was not applied before the bad one was
        // found.
        if (c.rc != 0) EXPECT_EQ(state(b), before) << c.name;
        if (c.rc == 0) EXPECT_NE(state(b), before) << c.name;
    }
    Book b;
    const TavrinelStyleRun run{0, 1};
    // A null list with a count of 1 is refused, first for the runs and then for the styles.
    EXPECT_EQ(tavrinel_book_write_style_runs(b, 0, 0, 0, 0, 0, nullptr, 1, &bold, 1, nullptr), -3);
    EXPECT_EQ(tavrinel_book_write_style_runs(b, 0, 0, 0, 0, 0, &run, 1, nullptr, 1, nullptr), -3);
    EXPECT_EQ(tavrinel_book_write_style_runs(b, 3, 0, 0, 0, 0, &run, 1, &bold, 1, nullptr), -3);
    // The run's length equals the rectangle's 4,000,001 cells, so the sum of lengths is not what
    // gets it refused. Row 4,000,000 is also past the last row of a sheet.
    const TavrinelStyleRun huge{0, 4'000'001};
    EXPECT_EQ(tavrinel_book_write_style_runs(b, 0, 0, 0, 4'000'000, 0, &huge, 1, &bold, 1, nullptr), -3);
}

TEST(BookStyleRuns, AProtectedSheetRefusesOnlyAChange) {
    const TavrinelCellStyle bold = look(1);
    struct Case {
        const char* name;
        uint32_t allowed;
        // An index into the two styles below: 0 is the bold A1 already has, 1 is a different look.
        TavrinelStyleRun run;
        int rc;
    };
    // A1 bold before the sheet is protected.
    const Case cases[] = {
        {"a change refused", 0, {1, 2}, -3},
        {"the cell's own style is no change", 0, {0, 1}, 0},
        {"kept cells are no change", 0, {KEEP, 2}, 0},
        {"formatting allowed", 0x4, {1, 2}, 0},
    };
    for (const Case& c : cases) {
        Book b;
        ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 0, 0, 0, 0, &bold), 0);
        ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, c.allowed), 0);
        const std::vector<std::string> before = state(b);
        const TavrinelCellStyle styles[] = {bold, look(2)};
        std::vector<TavrinelStyleRun> runs{c.run};
        // The range is A1:B1, two cells, so a case with a run of one needs a kept cell to make the
        // lengths add up.
        if (c.run.length == 1) runs.push_back({KEEP, 1});
        EXPECT_EQ(tavrinel_book_write_style_runs(b, 0, 0, 0, 0, 1, runs.data(), runs.size(), styles, 2, nullptr), c.rc)
            << c.name << ": " << last();
        if (c.rc != 0) {
            // The stem in the message shows that protection refused the write, since other
            // refusals share the code -3.
            EXPECT_NE(last().find("защищ"), std::string::npos) << c.name << ": " << last();
            EXPECT_EQ(state(b), before) << c.name;
        }
    }
}

TEST(BookStyleRuns, AReadWithTooLittleRoomFillsNothing) {
    Book b;
    const TavrinelCellStyle bold = look(1);
    // B1 bold between two blank cells gives three runs, blank, bold, blank, but two styles, as the
    // blank record is listed once and used twice.
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 0, 1, 0, 1, &bold), 0);
    struct Case {
        const char* name;
        uint64_t run_room, style_room;
        int rc;
    };
    const Case cases[] = {
        {"room for both", 3, 2, 0}, {"one run short", 2, 2, -3}, {"one style short", 3, 1, -3}, {"none", 0, 0, -3}};
    for (const Case& c : cases) {
        // Recognisable filler in the first slots shows whether a refused read wrote anything.
        // Being short in one list must leave the other untouched as well.
        std::vector<TavrinelStyleRun> runs(4, TavrinelStyleRun{77, 77});
        std::vector<TavrinelCellStyle> styles(4, look(8));
        uint64_t run_count = 0, style_count = 0;
        EXPECT_EQ(tavrinel_book_range_style_runs(b, 0, 0, 0, 0, 2, runs.data(), c.run_room, &run_count, styles.data(),
                                                 c.style_room, &style_count),
                  c.rc)
            << c.name;
        // The counts come back in full even on refusal, which is what lets read_runs size its
        // buffers.
        EXPECT_EQ(run_count, 3u) << c.name;
        EXPECT_EQ(style_count, 2u) << c.name;
        if (c.rc != 0) {
            EXPECT_EQ(runs[0].style, 77u) << c.name;
            EXPECT_EQ(bytes_of(styles[0]), bytes_of(look(8))) << c.name;
        }
    }
    uint64_t n = 0;
    // Refused in turn: a null run buffer said to have room, a null place for the run count, and a
    // range of over four million cells even when just the counts are asked for.
    EXPECT_EQ(tavrinel_book_range_style_runs(b, 0, 0, 0, 0, 0, nullptr, 1, &n, nullptr, 0, &n), -3);
    EXPECT_EQ(tavrinel_book_range_style_runs(b, 0, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr, 0, &n), -3);
    EXPECT_EQ(tavrinel_book_range_style_runs(b, 0, 0, 0, 4'000'000, 0, nullptr, 0, &n, nullptr, 0, &n), -3);
}

}  // namespace TAVRINEL_FILE_LOCAL
