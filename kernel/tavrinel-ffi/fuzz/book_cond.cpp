// Conditional-format rule records, whole or cut short, added to a sheet of
// numbers, texts and a formula; then the looks of the sheet's used area and
// every rule read back. A record is stored or refused with -3, never a panic.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_cond.h"
#include "tavrinel-ffi/tavrinel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TavrinelBook* book = nullptr;
    if (tavrinel_book_new(size % 2 ? "ru" : "en", &book) != 0) std::abort();
    const char* cells[] = {"1", "5", "abc", "ABC", "=A1*2", "", "TRUE", "-3", "2024-03-10", "=1/0"};
    for (std::uint32_t r = 0; r < 10; ++r)
        for (std::uint32_t c = 0; c < 3; ++c)
            if (tavrinel_book_set_input(book, 0, r, c, cells[(r + c) % 10]) != 0) std::abort();
    for (std::size_t at = 0; at < size && at < 16 * sizeof(TavrinelCondRule); at += sizeof(TavrinelCondRule)) {
        TavrinelCondRule rule;
        std::memset(&rule, 0, sizeof rule);
        std::memcpy(&rule, data + at, std::min(sizeof rule, size - at));
        const int rc = tavrinel_book_cond_add(book, 0, &rule);
        if (rc != 0 && rc != -3) std::abort();
    }
    (void)tavrinel_ffi::sheet_cond::cond_looks(*book, 0, {0, 0, 9, 2});
    const std::uint32_t count = tavrinel_book_cond_count(book, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        TavrinelCondRule out;
        if (tavrinel_book_cond_rule(book, 0, i, &out) != 0) std::abort();
        if (tavrinel_book_cond_add(book, 0, &out) != 0) std::abort();  // what is read back is accepted
        (void)tavrinel_book_cond_formula_hit(book, 0, i, 3, 1);
    }
    tavrinel_book_free(book);
    return 0;
}
