// A block write from raw records: the rectangle and flags from the first
// bytes, then each cell's record, the style records and the texts as they
// come, lengths included. The call either writes or refuses with -2 or -3,
// never a caught panic; a refusal for room writes nothing, and the cells it
// reports written are at most the block's.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tavrinel-ffi/tavrinel.h"

namespace {

std::string inputs_of(const TavrinelBook* book, std::uint32_t rows, std::uint32_t cols) {
    std::string out;
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < cols; ++c) {
            char buffer[512];
            uint64_t length = 0;
            const int rc = tavrinel_book_cell_input(book, 0, r, c, buffer, sizeof buffer, &length);
            if (rc == -5) std::abort();
            if (rc == 0) out.append(buffer, length);
            out += '\t';
        }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const std::uint32_t rows = 1 + data[0] % 6, cols = 1 + data[1] % 6;
    const std::uint32_t flags = data[2] % 4;
    const std::size_t style_count = data[3] % 4;
    const std::uint64_t capacity = data[4];
    std::size_t at = 5;
    const std::uint64_t count = std::uint64_t{rows} * cols;
    std::vector<TavrinelBlockCell> cells(count);
    for (auto& c : cells) {
        if (size - at < sizeof c) break;
        std::memcpy(&c, data + at, sizeof c);
        at += sizeof c;
    }
    std::vector<TavrinelCellStyle> styles(style_count);
    for (auto& s : styles) {
        std::memset(&s, 0, sizeof s);
        const std::size_t n = std::min(size - at, sizeof s);
        std::memcpy(&s, data + at, n);
        at += n;
    }
    const char* bytes = reinterpret_cast<const char*>(data + at);
    const std::uint64_t byte_count = size - at;

    TavrinelBook* book = nullptr;
    if (tavrinel_book_new("ru", &book) != 0) std::abort();
    if (tavrinel_book_set_input(book, 0, 0, 0, "было") != 0) std::abort();
    const std::string before = inputs_of(book, rows, cols);
    std::vector<uint64_t> lengths(2 * count);
    std::vector<TavrinelCellStyle> undo_styles(count);
    std::vector<uint8_t> done(count);
    std::vector<char> room(capacity);
    TavrinelBlockUndo undo{lengths.data(), undo_styles.data(), done.data(), room.data(), capacity, 0, 0};
    const int rc = tavrinel_book_write_block(book, 0, 0, 0, rows - 1, cols - 1, flags, cells.data(), count, bytes,
                                             byte_count, styles.data(), styles.size(), &undo);
    if (rc != 0 && rc != -2 && rc != -3) std::abort();
    if (undo.written > count || (rc == 0 && undo.written != count)) std::abort();
    if (rc != 0 && undo.written == 0 && inputs_of(book, rows, cols) != before) std::abort();
    if (tavrinel_book_recalculate(book) != 0) std::abort();
    (void)inputs_of(book, rows, cols);
    tavrinel_book_free(book);
    return 0;
}
