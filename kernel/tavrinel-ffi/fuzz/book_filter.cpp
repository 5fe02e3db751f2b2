// Autofilter records, value and date lists from the input set on a sheet of
// numbers, texts and dates; then every row tested and the workbook saved.
// Each call succeeds or is refused with -3, never a panic.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tavrinel-ffi/tavrinel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TavrinelBook* book = nullptr;
    if (tavrinel_book_new("en", &book) != 0) std::abort();
    // Each column starts one entry further on and wraps round, so row 0 holds "h", "1", "5" and
    // every column has all ten texts.
    const char* cells[] = {"h", "1", "5", "abc", "ABC", "2024-03-10", "2023-12-31", "-3", "x*y", "10"};
    for (std::uint32_t r = 0; r < 10; ++r)
        for (std::uint32_t c = 0; c < 3; ++c)
            if (tavrinel_book_set_input(book, 0, r, c, cells[(r + c) % 10]) != 0) std::abort();
    if (tavrinel_book_set_autofilter(book, 0, 1, 0, 0, 9, 2) != 0) std::abort();
    // For the fuzzed calls only; the fixed set-up and the save must return 0.
    auto ok = [](int rc) {
        if (rc != 0 && rc != -3) std::abort();
    };
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t op = data[at++];
        const std::uint32_t col = op % 4;  // column 3 lies outside the range
        const std::size_t left = size - at;
        // Bits 0 and 1 are the column, bits 2 and 3 the call: 0x06 sets a value list on column 2.
        switch ((op >> 2) % 4) {
            case 0: {
                TavrinelFilterCond cond;
                std::memset(&cond, 0, sizeof cond);
                // A record cut short by the end of input keeps zeros in its remaining bytes.
                const std::size_t n = std::min(sizeof cond, left);
                std::memcpy(&cond, data + at, n);
                at += n;
                ok(tavrinel_book_set_filter_cond(book, 0, col, &cond));
                break;
            }
            case 1: {
                std::vector<std::string> texts;
                std::size_t start = at;
                // A NUL ends each text and 0xFF the list; a text not yet ended at 0xFF is dropped.
                while (at < size && data[at] != 0xFF && texts.size() < 8) {
                    if (data[at] == 0) {
                        texts.emplace_back(reinterpret_cast<const char*>(data) + start, at - start);
                        start = at + 1;
                    }
                    ++at;
                }
                if (at < size) ++at;
                std::vector<const char*> ptrs;
                // Taken only once `texts` is complete, since growing the vector may move the
                // strings and leave earlier pointers dangling.
                for (const auto& t : texts) ptrs.push_back(t.c_str());
                ok(tavrinel_book_set_filter_values(book, 0, col, ptrs.data(), std::uint32_t(ptrs.size())));
                break;
            }
            case 2: {
                // Whole words only: with 11 bytes left, two are read and the last three become
                // further calls.
                std::vector<std::uint32_t> packed(std::min<std::size_t>(left / 4, 8));
                if (!packed.empty()) std::memcpy(packed.data(), data + at, packed.size() * 4);
                at += packed.size() * 4;
                ok(tavrinel_book_set_filter_dates(book, 0, col, packed.data(), std::uint32_t(packed.size())));
                break;
            }
            default:
                ok(tavrinel_book_set_filter_none_selected(book, 0, col));
        }
    }
    // Rows 10 and 11 lie below the filtered range.
    for (std::uint32_t r = 0; r < 12; ++r) (void)tavrinel_book_filter_row_visible(book, 0, r);
    char path[] = "/tmp/book-filter-XXXXXX.xlsx";
    // The 5 is the length of ".xlsx", which mkstemps keeps while it rewrites the X's in place.
    const int fd = mkstemps(path, 5);
    if (fd < 0) std::abort();
    close(fd);
    // Any filter accepted above must also be writable.
    if (tavrinel_book_save_xlsx(book, path) != 0) std::abort();
    unlink(path);
    tavrinel_book_free(book);
    return 0;
}
