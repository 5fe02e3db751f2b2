// The whole package reader on damaged packages: a book or a message, never
// a crash; a book's notices and groups encode and decode equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-calc-xlsx/package/read_xlsx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto book = tavrinel_calc_xlsx::read_xlsx(std::span<const std::uint8_t>(data, size));
    if (!book) {
        if (book.error().message.empty()) std::abort();
        return 0;
    }
    for (const auto& notice : book->notices) {
        auto back = tavrinel_wire::decode<tavrinel_calc_xlsx::compat::Notice>(tavrinel_wire::encode(notice));
        if (!back || !(*back == notice)) std::abort();
    }
    auto record =
        tavrinel_wire::decode<tavrinel_calc_xlsx::compat::Passthrough>(tavrinel_wire::encode(book->passthrough));
    if (!record || !(*record == book->passthrough)) std::abort();
    return 0;
}
