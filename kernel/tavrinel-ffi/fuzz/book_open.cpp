// Package bytes opened in-process as the workbook interface opens a file:
// decoded, made a handle, every sheet's filtered rows refreshed, then every
// sheet's used cells read back through the C functions and saved again.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tavrinel-ffi/tavrinel.h"

// The input goes into a uniquely named temporary file, because the open call takes a path; a
// handle that comes back is read sheet by sheet, saved to a sibling path and freed. A refused open
// is an ordinary result, while results that contradict each other abort, so that the fuzzer keeps
// the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char path[] = "/tmp/book-open-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return 0;
    // write may take fewer bytes than asked, so the loop advances by what it took; on an error the
    // shorter file is still opened.
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    TavrinelBook* book = nullptr;
    const int rc = tavrinel_book_open(path, "ru", &book);
    if ((rc == 0) != (book != nullptr)) std::abort();
    if (book != nullptr) {
        const int32_t sheets = tavrinel_book_sheet_count(book);
        for (int32_t s = 0; s < sheets; ++s) {
            int32_t rows = 0, cols = 0;
            if (tavrinel_book_used_range(book, s, &rows, &cols) != 0) std::abort();
            // Whatever the used range claims, at most 64 * 16 = 1024 cells of a sheet are read.
            for (int32_t r = 0; r < rows && r < 64; ++r) {
                (void)tavrinel_book_filter_row_visible(book, s, r);
                for (int32_t c = 0; c < cols && c < 16; ++c) {
                    char buffer[64];
                    uint64_t length = 0;
                    if (tavrinel_book_cell_text(book, s, r, c, buffer, sizeof buffer, &length) == -5) std::abort();
                    if (tavrinel_book_cell_input(book, s, r, c, buffer, sizeof buffer, &length) == -5) std::abort();
                }
            }
        }
        const std::string copy = std::string(path) + ".copy.xlsx";
        if (tavrinel_book_save_recovery_xlsx(book, copy.c_str()) == -5) std::abort();
        ::unlink(copy.c_str());
        tavrinel_book_free(book);
    }
    ::unlink(path);
    return 0;
}
