// Texts typed into cells of a Russian and an English workbook, which may
// not be UTF-8 or parse; every cell is then read back. A text either is
// stored or refused with -2 or -3, never a caught panic.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tavrinel-ffi/tavrinel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* locale : {"ru", "en"}) {
        TavrinelBook* book = nullptr;
        if (tavrinel_book_new(locale, &book) != 0) std::abort();
        std::uint32_t cell = 0;
        std::size_t start = 0;
        // Each line is one input, into the next cell of column A.
        for (std::size_t i = 0; i <= size && cell < 32; ++i) {
            if (i < size && data[i] != '\n') continue;
            const std::string text(reinterpret_cast<const char*>(data) + start, i - start);
            start = i + 1;
            const int rc = tavrinel_book_set_input(book, 0, cell++, 0, text.c_str());
            if (rc != 0 && rc != -2 && rc != -3) std::abort();
        }
        for (std::uint32_t r = 0; r < cell; ++r) {
            char buffer[256];
            uint64_t length = 0;
            int32_t kind = 0, y = 0, m = 0, d = 0;
            double number = 0;
            if (tavrinel_book_cell_text(book, 0, r, 0, buffer, sizeof buffer, &length) == -5) std::abort();
            if (tavrinel_book_cell_input(book, 0, r, 0, buffer, sizeof buffer, &length) == -5) std::abort();
            if (tavrinel_book_cell_value(book, 0, r, 0, &kind, &number) != 0) std::abort();
            if (tavrinel_book_cell_date(book, 0, r, 0, &y, &m, &d) < 0) std::abort();
        }
        if (tavrinel_book_recalculate(book) != 0) std::abort();
        tavrinel_book_free(book);
    }
    return 0;
}
