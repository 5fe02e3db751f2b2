// A rectangle's format codes read and written as runs, against the per-cell calls.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "book_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// scatter fills an 8 x 8 block and state reads the same block back. The read test draws corners up
// to row and column 9, so its ranges also take in cells that were never set.
constexpr uint32_t SIDE = 8;
constexpr uint32_t KEEP = TAVRINEL_STYLE_RUN_KEEP;
// The first three entries count as "no code" in these comparisons. The rouble sign takes several
// bytes in UTF-8, so the byte lengths passed with the codes differ from character counts.
const char* const CODES[] = {"", "General", "GENERAL", "0.00", "0.0%", "#,##0 ₽", "dd.mm.yyyy"};

std::string code(const TavrinelBook* b, uint32_t row, uint32_t col) {
    return read_text(
        [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_cell_format(b, 0, row, col, d, c, l); });
}

// The code of each cell as the single read compares it, and its shown text.
std::vector<std::string> state(const TavrinelBook* b) {
    std::vector<std::string> out;
    for (uint32_t r = 0; r < SIDE; ++r)
        for (uint32_t c = 0; c < SIDE; ++c) {
            std::string k = code(b, r, c);
            // Both spellings of General are folded to the empty code, so a cell set to General
            // compares equal to one without a code.
            if (k == "General" || k == "GENERAL") k.clear();
            out.push_back(k + "|" + text(b, 0, r, c));
        }
    return out;
}

// Returns void because gtest's ASSERT macros need that. A failure leaves only this helper, not the
// calling test. The draws come in a fixed order, so equal seeds build equal books.
void scatter(TavrinelBook* b, std::mt19937& g) {
    for (uint32_t r = 0; r < SIDE; ++r)
        for (uint32_t c = 0; c < SIDE; ++c) {
            // Row 2, column 3 gets 23.25. The fraction makes "0.00" and "0.0%" show different
            // texts.
            ASSERT_EQ(tavrinel_book_set_input(b, 0, r, c, std::to_string(r * 10 + c + 0.25).c_str()), 0);
            if (g() % 2) ASSERT_EQ(tavrinel_book_set_format(b, 0, r, c, CODES[g() % std::size(CODES)]), 0);
        }
}

struct Runs {
    std::vector<TavrinelStyleRun> runs;
    std::vector<std::string> codes;
    int rc = 0;
};

Runs read_runs(const TavrinelBook* b, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2) {
    Runs out;
    uint64_t runs = 0, codes = 0, bytes = 0;
    // The first call passes null buffers with zero capacity and learns the three counts. The
    // second fills buffers of exactly those sizes.
    out.rc =
        tavrinel_book_range_code_runs(b, 0, r1, c1, r2, c2, nullptr, 0, &runs, nullptr, 0, &codes, nullptr, 0, &bytes);
    // Leaves with the first call's return code, so a failure that reports no runs still reaches
    // the caller's check.
    if (runs == 0) return out;
    out.runs.resize(runs);
    std::vector<uint64_t> lengths(codes);
    std::string text(bytes, '\0');
    out.rc = tavrinel_book_range_code_runs(b, 0, r1, c1, r2, c2, out.runs.data(), runs, &runs, lengths.data(), codes,
                                           &codes, text.data(), bytes, &bytes);
    std::size_t at = 0;
    // The codes lie end to end without separators. Lengths 4, 0 and 5 cut pieces starting at bytes
    // 0, 4 and 4.
    for (uint64_t n : lengths) {
        out.codes.push_back(text.substr(at, n));
        at += n;
    }
    return out;
}

TEST(BookCodeRuns, ReadAsTheSingleReadsGiveEachCell) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 g(seed);
        Book b;
        scatter(b, g);
        // The second corner may lie above or left of the first, so the loops below take the
        // minimum and maximum themselves.
        const uint32_t r1 = g() % SIDE, c1 = g() % SIDE, r2 = g() % (SIDE + 2), c2 = g() % (SIDE + 2);
        const Runs got = read_runs(b, r1, c1, r2, c2);
        ASSERT_EQ(got.rc, 0) << seed << ": " << last();
        std::vector<std::string> cells, want;
        // Unrolls the runs into one code per cell, row by row. A style is an index into the
        // returned codes, and at() throws if it is past their end.
        for (const TavrinelStyleRun& run : got.runs)
            for (uint32_t k = 0; k < run.length; ++k) cells.push_back(got.codes.at(run.style));
        for (uint32_t r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
            for (uint32_t c = std::min(c1, c2); c <= std::max(c1, c2); ++c) {
                std::string k = code(b, r, c);
                if (k == "General" || k == "GENERAL") k.clear();
                want.push_back(k);
            }
        EXPECT_EQ(cells, want) << "seed " << seed;
        // Neighbouring runs must differ in index: equal cells side by side belong in one run.
        for (std::size_t k = 1; k < got.runs.size(); ++k)
            EXPECT_NE(got.runs[k].style, got.runs[k - 1].style) << "seed " << seed;
    }
}

TEST(BookCodeRuns, WriteEqualsTheSingleCalls) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        // g1 and g2 share a seed, so both books start out identical. The rectangle and the runs
        // come from g and do not disturb that.
        std::mt19937 g(seed), g1(seed * 31), g2(seed * 31);
        Book runs, single;
        scatter(runs, g1);
        scatter(single, g2);
        const uint32_t r1 = g() % SIDE, c1 = g() % SIDE;
        const uint32_t r2 = r1 + g() % (SIDE - r1), c2 = c1 + g() % (SIDE - c1);
        const uint32_t width = c2 - c1 + 1, cells = (r2 - r1 + 1) * width;
        std::vector<std::string> codes;
        for (uint32_t k = std::min<uint32_t>(1 + g() % 3, cells); k > 0; --k)
            codes.push_back(CODES[g() % std::size(CODES)]);
        std::string bytes;
        std::vector<uint64_t> lengths;
        for (const std::string& c : codes) {
            bytes += c;
            lengths.push_back(c.size());
        }
        std::vector<TavrinelStyleRun> list;
        for (uint32_t at = 0; at < cells;) {
            // Capping at the cells left makes the lengths add up to exactly the size of the range,
            // which the call requires.
            const uint32_t length = std::min<uint32_t>(1 + g() % 7, cells - at);
            const uint32_t index = g() % 4 == 0 ? KEEP : static_cast<uint32_t>(g() % codes.size());
            list.push_back({index, length});
            // Position k counts along the rows: with width 3, k = 4 is the second row, second
            // column. A KEEP run makes no single call, so those cells stay as scattered.
            for (uint32_t k = at; k < at + length && index != KEEP; ++k)
                ASSERT_EQ(tavrinel_book_set_format(single, 0, r1 + k / width, c1 + k % width, codes[index].c_str()), 0);
            at += length;
        }
        const std::vector<std::string> before = state(runs);
        uint64_t changed = 0;
        ASSERT_EQ(tavrinel_book_write_code_runs(runs, 0, r1, c1, r2, c2, list.data(), list.size(), bytes.data(),
                                                bytes.size(), lengths.data(), lengths.size(), &changed),
                  0)
            << seed << ": " << last();
        const std::vector<std::string> after = state(runs);
        EXPECT_EQ(after, state(single)) << "seed " << seed;
        // The expected count covers only cells whose folded code differs, looking at the part
        // before "|". Writing General over an empty code, or the same code again, adds nothing.
        uint64_t differ = 0;
        for (std::size_t k = 0; k < after.size(); ++k)
            differ += after[k].substr(0, after[k].find('|')) != before[k].substr(0, before[k].find('|'));
        EXPECT_EQ(changed, differ) << "seed " << seed;
    }
}

TEST(BookCodeRuns, WritesCheckEveryCodeAndRunFirst) {
    struct Case {
        const char* name;
        std::vector<TavrinelStyleRun> runs;
        std::string bytes;
        std::vector<uint64_t> lengths;
        int rc;
    };
    // A 2 x 2 range of numbers; the first run would write A1 before a later check fails.
    const Case cases[] = {
        {"lengths adding up", {{0, 1}, {KEEP, 3}}, "0.00", {4}, 0},
        {"an empty code removes", {{0, 4}}, "", {0}, 0},
        {"a run short", {{0, 1}, {0, 2}}, "0.00", {4}, -3},
        {"an index past the list", {{0, 1}, {1, 3}}, "0.00", {4}, -3},
        {"a length past the bytes", {{0, 4}}, "0.00", {5}, -3},
        {"bytes left over", {{0, 4}}, "0.00%", {4}, -3},
        {"a NUL", {{0, 4}}, std::string("0\0", 2), {2}, -3},
        {"not UTF-8", {{0, 4}}, "0\xff", {2}, -3},
    };
    for (const Case& c : cases) {
        Book b;
        for (uint32_t k = 0; k < 4; ++k) ASSERT_EQ(tavrinel_book_set_input(b, 0, k / 2, k % 2, "1.5"), 0);
        // Gives the empty-code case something to remove. Without it that write would leave the
        // state as it was, and the comparison below would fail.
        ASSERT_EQ(tavrinel_book_set_format(b, 0, 1, 1, "0.0"), 0);
        const std::vector<std::string> before = state(b);
        EXPECT_EQ(tavrinel_book_write_code_runs(b, 0, 0, 0, 1, 1, c.runs.data(), c.runs.size(), c.bytes.data(),
                                                c.bytes.size(), c.lengths.data(), c.lengths.size(), nullptr),
                  c.rc)
            << c.name << ": " << last();
        // Compares two truth values: the state is unchanged exactly when a refusal is expected.
        EXPECT_EQ(state(b) == before, c.rc != 0) << c.name;
    }
    Book b;
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0), 0);
    const TavrinelStyleRun run{0, 1};
    const uint64_t length = 4;
    EXPECT_EQ(tavrinel_book_write_code_runs(b, 0, 0, 0, 0, 0, &run, 1, "0.00", 4, &length, 1, nullptr), -3);
    EXPECT_NE(last().find("защищ"), std::string::npos) << last();
    EXPECT_EQ(code(b, 0, 0), "");
    // An empty code on a cell that has none is accepted even though the sheet is protected.
    const uint64_t none = 0;
    EXPECT_EQ(tavrinel_book_write_code_runs(b, 0, 0, 0, 0, 0, &run, 1, "", 0, &none, 1, nullptr), 0) << last();
}

}  // namespace TAVRINEL_FILE_LOCAL
