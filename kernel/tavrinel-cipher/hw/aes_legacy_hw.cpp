/*
 * Runs AES in CBC and ECB mode over whole 16-byte blocks in place, using round keys expanded
 * elsewhere. Encryption uses those keys as given, while both decryption functions first build a
 * DecryptKeys and pass their blocks through decrypt_lanes(). The key copies made here are wiped
 * before each function returns.
 */
#include "tavrinel-cipher/hw/aes_legacy_hw.h"

#include <immintrin.h>

#include "tavrinel-base/cpu.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/platform.h"

namespace tavrinel_cipher::aes_legacy::hw {

namespace {

#define AES_TARGET __attribute__((target("aes,sse2")))

// Decryption is independent per block in both modes: eight at a time hide
// the latency of AESDEC.
constexpr std::size_t lanes = 8;

AES_TARGET inline __m128i load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
AES_TARGET inline void store(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The equivalent inverse cipher's schedule: reversed, the middle keys passed
// through InvMixColumns.
struct DecryptKeys {
    // Fifteen slots fit the longest schedule, 14 rounds plus the initial key, so rounds must not
    // exceed 14.
    __m128i k[15];
    unsigned rounds;
    AES_TARGET DecryptKeys(const RoundKeys& keys, unsigned r) : rounds(r) {
        k[0] = load(keys[r].data());
        // AESDEC applies InvMixColumns before adding the key, so the middle keys need the same
        // transform; the first and last keys are used without it and stay as they are.
        for (unsigned i = 1; i < r; ++i) k[i] = _mm_aesimc_si128(load(keys[r - i].data()));
        k[r] = load(keys[0].data());
    }
    ~DecryptKeys() { ct::wipe(k, sizeof k); }
};

AES_TARGET inline void decrypt_lanes(const DecryptKeys& dk, __m128i* x, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j) x[j] = _mm_xor_si128(x[j], dk.k[0]);
    for (unsigned r = 1; r < dk.rounds; ++r)
        for (std::size_t j = 0; j < n; ++j) x[j] = _mm_aesdec_si128(x[j], dk.k[r]);
    for (std::size_t j = 0; j < n; ++j) x[j] = _mm_aesdeclast_si128(x[j], dk.k[dk.rounds]);
}

}  // namespace

bool available() {
    return tavrinel_base::cpu::features().aes;
}

AES_TARGET void encrypt_cbc(const RoundKeys& keys, unsigned rounds, const std::uint8_t* iv, std::uint8_t* data,
                            std::size_t blocks) {
    __m128i k[15];
    for (unsigned r = 0; r <= rounds; ++r) k[r] = load(keys[r].data());
    __m128i x = load(iv);
    for (std::size_t b = 0; b < blocks; ++b) {
        // Each block needs the cipher text before it, so encryption cannot be spread over lanes as
        // decryption is.
        x = _mm_xor_si128(_mm_xor_si128(x, load(data + 16 * b)), k[0]);
        for (unsigned r = 1; r < rounds; ++r) x = _mm_aesenc_si128(x, k[r]);
        x = _mm_aesenclast_si128(x, k[rounds]);
        store(data + 16 * b, x);
    }
    ct::wipe(k, sizeof k);
}

AES_TARGET void decrypt_cbc(const RoundKeys& keys, unsigned rounds, const std::uint8_t* iv, std::uint8_t* data,
                            std::size_t blocks) {
    const DecryptKeys dk(keys, rounds);
    __m128i prev = load(iv);
    for (std::size_t b = 0; b < blocks;) {
        // Fewer than eight remaining blocks go one at a time: 19 blocks run as 8, 8, 1, 1, 1.
        const std::size_t n = blocks - b < lanes ? 1 : lanes;
        __m128i cipher[lanes], x[lanes];
        // The cipher text is kept aside because the store below overwrites it in place, and the
        // next block still needs it as its chaining value.
        for (std::size_t j = 0; j < n; ++j) x[j] = cipher[j] = load(data + 16 * (b + j));
        decrypt_lanes(dk, x, n);
        for (std::size_t j = 0; j < n; ++j) {
            store(data + 16 * (b + j), _mm_xor_si128(x[j], prev));
            prev = cipher[j];
        }
        b += n;
    }
}

AES_TARGET void decrypt_ecb(const RoundKeys& keys, unsigned rounds, std::uint8_t* data, std::size_t blocks) {
    const DecryptKeys dk(keys, rounds);
    for (std::size_t b = 0; b < blocks;) {
        const std::size_t n = blocks - b < lanes ? 1 : lanes;
        __m128i x[lanes];
        for (std::size_t j = 0; j < n; ++j) x[j] = load(data + 16 * (b + j));
        decrypt_lanes(dk, x, n);
        for (std::size_t j = 0; j < n; ++j) store(data + 16 * (b + j), x[j]);
        b += n;
    }
}

#undef AES_TARGET

}  // namespace tavrinel_cipher::aes_legacy::hw
