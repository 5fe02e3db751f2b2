#include "tavrinel-archive/adler32.h"

#include <algorithm>

namespace tavrinel_archive::adler32 {

namespace {
// The largest run of bytes whose sums cannot overflow 32 bits before reducing.
constexpr size_t block = 5552;
constexpr uint32_t modulus = 65521;
}  // namespace

uint32_t adler32(std::span<const uint8_t> data) {
    uint32_t a = 1, b = 0;
    while (!data.empty()) {
        const size_t n = std::min(data.size(), block);
        for (size_t i = 0; i < n; ++i) {
            a += data[i];
            b += a;
        }
        a %= modulus;
        b %= modulus;
        data = data.subspan(n);
    }
    return (b << 16) | a;
}

}  // namespace tavrinel_archive::adler32
