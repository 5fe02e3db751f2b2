/*
 * Owns a workbook handle for the length of a test and reads its texts back through the C
 * interface. Texts are read in two calls, one for the length and one to fill a string of that
 * size. A second call that fails prints the library's last error.
 */
#pragma once
// Workbook handles for the tests: made, typed into and read back through the C interface.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tavrinel-ffi/tavrinel.h"

namespace book_test {

struct Book {
    TavrinelBook* b = nullptr;
    explicit Book(const char* locale = "en") { EXPECT_EQ(tavrinel_book_new(locale, &b), 0); }
    // Takes over a handle made elsewhere: the destructor frees it, so the caller must not.
    explicit Book(TavrinelBook* taken) : b(taken) {}
    ~Book() { tavrinel_book_free(b); }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;
    operator TavrinelBook*() const { return b; }
};

inline std::string last() {
    return tavrinel_last_error();
}

template <class F>
std::string read_text(F&& f) {
    uint64_t length = 0;
    // A refused read that gives no length comes back as an empty string, the same as an empty
    // text.
    if (f(nullptr, 0, &length) != 0 && length == 0) return {};
    std::string out(length, '\0');
    EXPECT_EQ(f(out.data(), length, &length), 0) << last();
    return out;
}

inline std::string text(const TavrinelBook* b, uint32_t sheet, uint32_t row, uint32_t col) {
    return read_text(
        [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_cell_text(b, sheet, row, col, d, c, l); });
}

inline std::string input(const TavrinelBook* b, uint32_t sheet, uint32_t row, uint32_t col) {
    return read_text(
        [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_cell_input(b, sheet, row, col, d, c, l); });
}

inline std::string sheet_name(const TavrinelBook* b, uint32_t sheet) {
    return read_text([&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_sheet_name(b, sheet, d, c, l); });
}

}  // namespace book_test
