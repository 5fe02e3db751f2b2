#include "tavrinel-cipher/ct.h"
#include "tavrinel-base/byte_order.h"

#include <cstring>

namespace tavrinel_cipher::ct {

using tavrinel_base::load_le32;
using tavrinel_base::load_le64;

bool eq(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    // The length of a secret is not itself secret.
    if (a.size() != b.size()) return false;
    const std::uint8_t* x = a.data();
    const std::uint8_t* y = b.data();
    std::size_t n = a.size();
    std::size_t i = 0;
    // Four independent words per step let the compiler use vector registers.
    std::uint64_t acc0 = 0, acc1 = 0, acc2 = 0, acc3 = 0;
    for (; i + 32 <= n; i += 32) {
        acc0 |= load_le64(x + i) ^ load_le64(y + i);
        acc1 |= load_le64(x + i + 8) ^ load_le64(y + i + 8);
        acc2 |= load_le64(x + i + 16) ^ load_le64(y + i + 16);
        acc3 |= load_le64(x + i + 24) ^ load_le64(y + i + 24);
    }
    std::uint64_t acc = acc0 | acc1 | acc2 | acc3;
    for (; i + 4 <= n; i += 4) acc |= load_le32(x + i) ^ load_le32(y + i);
    for (; i < n; ++i) acc |= static_cast<std::uint64_t>(x[i] ^ y[i]);
    acc = barrier(acc);
    // Fold to one bit without a branch on the accumulated difference.
    return ((acc | (0 - acc)) >> 63) == 0;
}

void wipe(void* data, std::size_t size) {
    if (size == 0) return;
    std::memset(data, 0, size);
    asm volatile("" : : "r"(data) : "memory");
}

void wipe(std::span<std::uint8_t> bytes) {
    wipe(bytes.data(), bytes.size());
}

}  // namespace tavrinel_cipher::ct
