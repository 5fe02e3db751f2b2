/*
 * Compiles the AES and GHASH kernels for two instruction encodings and picks one on each call. The
 * functions in imp test use_avx() and forward their arguments unchanged to the avx or sse copy.
 */
#include "tavrinel-cipher/hw/hw.h"

#include <immintrin.h>

#include "tavrinel-base/cpu.h"

namespace tavrinel_cipher::hw {

bool available() {
    auto f = tavrinel_base::cpu::features();
    return f.aes && f.pclmul;
}

namespace {

// The kernels' insert and extract intrinsics need SSE4.1 beyond the AES and carry-less multiply
// sets.
#define TAVRINEL_HW_TARGET __attribute__((target("aes,pclmul,sse4.1")))
namespace sse {
#include "tavrinel-cipher/hw/hw_kernels.h"
}  // namespace sse
#undef TAVRINEL_HW_TARGET

// The macro must be redefined before the second inclusion, since it alone makes the two copies
// differ; the namespaces keep their equal names apart.
#define TAVRINEL_HW_TARGET __attribute__((target("aes,pclmul,sse4.1,avx")))
namespace avx {
#include "tavrinel-cipher/hw/hw_kernels.h"
}  // namespace avx
#undef TAVRINEL_HW_TARGET

bool use_avx() {
    return tavrinel_base::cpu::features().avx;
}

}  // namespace

namespace imp {

void encrypt(const aes::RoundKeys& round_keys, std::uint8_t* blocks, std::size_t count) {
    if (use_avx())
        avx::encrypt(round_keys, blocks, count);
    else
        sse::encrypt(round_keys, blocks, count);
}

U128 ghash(U128 h, U128 running, std::span<const std::uint8_t> data) {
    return use_avx() ? avx::ghash(h, running, data) : sse::ghash(h, running, data);
}

U128 encrypt_and_ghash(const aes::RoundKeys& round_keys, U128 h, const std::uint8_t* nonce, std::uint32_t first_counter,
                       std::span<std::uint8_t> data, U128 running) {
    if (use_avx()) return avx::encrypt_and_ghash(round_keys, h, nonce, first_counter, data, running);
    return sse::encrypt_and_ghash(round_keys, h, nonce, first_counter, data, running);
}

}  // namespace imp

}  // namespace tavrinel_cipher::hw
