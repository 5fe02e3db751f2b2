// Inflates arbitrary bytes under a small limit; whatever inflates must
// survive a deflate round trip.
#include "tavrinel-archive/inflate.h"
#include "tavrinel-archive/deflate.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace ar = tavrinel_archive;
    // Cap the output so a tiny bomb cannot make a run slow.
    constexpr size_t LIMIT = 1 << 20;
    auto out = ar::inflate::inflate({data, size}, LIMIT, size * 4);
    if (!out) return 0;
    if (out->size() > LIMIT) std::abort();
    auto again = ar::inflate::inflate(ar::deflate::deflate(*out), out->size(), out->size());
    if (!again || *again != *out) std::abort();
    return 0;
}
