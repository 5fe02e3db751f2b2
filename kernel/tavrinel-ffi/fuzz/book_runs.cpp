// Style and code runs written from raw records: the rectangle and counts
// from the first bytes, then the runs and the style records as they come,
// then a count of codes, their lengths and the bytes left. Each write either
// succeeds or refuses with -2 or -3 leaving every cell as it was; the runs
// read back always cover the rectangle, each index in the list.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tavrinel-ffi/tavrinel.h"

namespace {

// A new workbook gets a small pattern of styles, then a style write and a code write over the same
// rectangle, both driven by the same run records. A byte snapshot of the top-left SIDE by SIDE
// square, taken before each write, is what a refusal is compared with; it covers the whole square,
// so a change outside the written rectangle shows too. At the end the square is read back as runs
// and their lengths are added up.
constexpr std::uint32_t SIDE = 6;

// The snapshot is the raw style records followed by each cell's format code in row order. A tab
// closes every cell, even one with no code read, so equal codes in different cells give different
// strings.
std::string styles_of(const TavrinelBook* book) {
    std::vector<TavrinelCellStyle> records(SIDE * SIDE);
    if (tavrinel_book_range_styles(book, 0, 0, 0, SIDE - 1, SIDE - 1, records.data(), records.size()) != 0)
        std::abort();
    std::string out(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(TavrinelCellStyle));
    for (std::uint32_t r = 0; r < SIDE; ++r)
        for (std::uint32_t c = 0; c < SIDE; ++c) {
            char buffer[256];
            uint64_t length = 0;
            const int rc = tavrinel_book_cell_format(book, 0, r, c, buffer, sizeof buffer, &length);
            if (rc == -5) std::abort();
            if (rc == 0) out.append(buffer, length);
            out += '\t';
        }
    return out;
}

// A write's outcome: refused ones change nothing.
void check(const TavrinelBook* book, int rc, uint64_t changed, std::uint64_t cells, const std::string& before) {
    if (rc != 0 && rc != -2 && rc != -3) std::abort();
    // The order of the tests matters for cost: the second snapshot is taken only after a refusal
    // that reports no changes.
    if (changed > cells || (rc != 0 && (changed != 0 || styles_of(book) != before))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // Both sizes fall in 1 to SIDE, so the rectangle is never empty and stays inside the snapshot:
    // a byte of 13 gives 1 + 13 % 6 = 2 rows.
    const std::uint32_t rows = 1 + data[0] % SIDE, cols = 1 + data[1] % SIDE;
    const std::size_t run_count = data[2] % 40, style_count = data[3] % 6;
    std::size_t at = 4;
    std::vector<TavrinelStyleRun> runs(run_count);
    for (auto& r : runs) {
        std::memset(&r, 0, sizeof r);
        // A record cut off by the end of the input keeps zeros in its tail, and later ones are all
        // zero. Since at never passes size, the subtraction cannot wrap.
        const std::size_t n = std::min(size - at, sizeof r);
        std::memcpy(&r, data + at, n);
        at += n;
    }
    std::vector<TavrinelCellStyle> styles(style_count);
    for (auto& s : styles) {
        std::memset(&s, 0, sizeof s);
        const std::size_t n = std::min(size - at, sizeof s);
        std::memcpy(&s, data + at, n);
        at += n;
    }

    TavrinelBook* book = nullptr;
    if (tavrinel_book_new("ru", &book) != 0) std::abort();
    TavrinelCellStyle bold;
    std::memset(&bold, 0, sizeof bold);
    bold.flags = 1;
    if (tavrinel_book_set_cell_style(book, 0, 1, 1, 2, 3, &bold) != 0) std::abort();
    if (tavrinel_book_set_cell_protection(book, 0, 2, 2, 2, 2, 0, 1) != 0) std::abort();
    const std::string before = styles_of(book);
    uint64_t changed = 0;
    const int rc = tavrinel_book_write_style_runs(book, 0, 0, 0, rows - 1, cols - 1, runs.data(), runs.size(),
                                                  styles.data(), styles.size(), &changed);
    check(book, rc, changed, std::uint64_t{rows} * cols, before);

    std::size_t code_count = at < size ? data[at++] % 4 : 0;
    std::vector<uint64_t> lengths(code_count);
    // Lengths are 0 to 15 each and may add up to more than the size - at bytes that follow.
    for (auto& n : lengths) n = at < size ? data[at++] % 16 : 0;
    const char* bytes = reinterpret_cast<const char*>(data + at);
    if (tavrinel_book_set_format(book, 0, 0, 1, "0.00") != 0) std::abort();
    // A fresh snapshot is needed, as the style write and the format just set may both have altered
    // cells.
    const std::string coded = styles_of(book);
    changed = 0;
    const int code_rc = tavrinel_book_write_code_runs(book, 0, 0, 0, rows - 1, cols - 1, runs.data(), runs.size(),
                                                      bytes, size - at, lengths.data(), lengths.size(), &changed);
    check(book, code_rc, changed, std::uint64_t{rows} * cols, coded);

    // This first call only asks for the totals that size the two buffers, so its result is
    // ignored; the second must succeed.
    uint64_t run_total = 0, style_total = 0;
    (void)tavrinel_book_range_style_runs(book, 0, 0, 0, SIDE - 1, SIDE - 1, nullptr, 0, &run_total, nullptr, 0,
                                         &style_total);
    std::vector<TavrinelStyleRun> back(run_total);
    std::vector<TavrinelCellStyle> looks(style_total);
    if (tavrinel_book_range_style_runs(book, 0, 0, 0, SIDE - 1, SIDE - 1, back.data(), back.size(), &run_total,
                                       looks.data(), looks.size(), &style_total) != 0)
        std::abort();
    std::uint64_t cells = 0;
    // A record the second call left unfilled is still zero and fails on its length.
    for (const TavrinelStyleRun& r : back) {
        if (r.length == 0 || r.style >= style_total) std::abort();
        cells += r.length;
    }
    if (cells != SIDE * SIDE) std::abort();
    tavrinel_book_free(book);
    return 0;
}
