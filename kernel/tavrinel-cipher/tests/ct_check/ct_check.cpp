// Runs the constant-time code with its secrets marked undefined for
// valgrind memcheck, which then reports every conditional jump and every
// memory address computed from them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define TAVRINEL_HAVE_MEMCHECK 1
#endif

#include "tavrinel-base/cpu.h"
#include "tavrinel-cipher/ciphers/aes.h"
#include "tavrinel-cipher/ciphers/aes_legacy.h"
#include "tavrinel-cipher/ciphers/gcm.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/platform.h"

namespace cipher = tavrinel_cipher;

namespace {

#ifdef TAVRINEL_HAVE_MEMCHECK
void secret(void* p, std::size_t n) {
    VALGRIND_MAKE_MEM_UNDEFINED(p, n);
}
void published(void* p, std::size_t n) {
    VALGRIND_MAKE_MEM_DEFINED(p, n);
}
#endif

void fill(std::uint8_t* p, std::size_t n, std::uint8_t seed) {
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(seed + 37 * i);
}

int constant_time() {
#ifdef TAVRINEL_HAVE_MEMCHECK
    tavrinel_base::cpu::force_portable(true);
    std::uint8_t key[32], data[100], aad[21], nonce[12];
    fill(key, sizeof key, 1), fill(data, sizeof data, 2), fill(aad, sizeof aad, 3);
    fill(nonce, sizeof nonce, 4);
    secret(key, sizeof key);
    secret(data, sizeof data);

    // Key schedule and portable blocks: a group of four and a remainder.
    auto aes = cipher::aes::Aes256::new_software(std::span<const std::uint8_t, 32>(key));
    std::uint8_t blocks[16 * 5];
    std::memcpy(blocks, data, sizeof blocks);
    aes.encrypt_blocks(blocks, 5);

    // GCM: H from the secret key, then counter mode and GHASH over secret data.
    cipher::gcm::Aes256Gcm gcm{std::span<const std::uint8_t, 32>(key)};
    std::uint8_t message[100];
    std::memcpy(message, data, sizeof message);
    auto tag = gcm.encrypt_in_place(cipher::gcm::Nonce(nonce), aad, message);

    // Portable GHASH on its own, with a secret H and a secret running value.
    cipher::hw::U128 h, y;
    std::memcpy(&h, key, sizeof h);
    std::memcpy(&y, key + 16, sizeof y);
    auto g = cipher::gcm::ghash_portable(h, y, {data, 77});

    // Comparison: equal and unequal secrets, across the 32-, 4- and 1-byte steps.
    std::uint8_t a[71], b[71];
    std::memcpy(a, data, sizeof a);
    std::memcpy(b, data, sizeof b);
    b[69] ^= 1;
    secret(b, sizeof b);
    bool same = cipher::ct::eq(a, a);
    bool differ = cipher::ct::eq(a, b);

    // Results are public from here on.
    published(blocks, sizeof blocks);
    published(message, sizeof message);
    published(tag.data(), tag.size());
    published(&g, sizeof g);
    published(&same, sizeof same);
    published(&differ, sizeof differ);
    std::printf("ok %d %d %02x %02x %02x\n", same, differ, blocks[0], message[0], tag[0]);
    return same && !differ ? 0 : 1;
#else
    return 77;
#endif
}

int table_aes_control() {
#ifdef TAVRINEL_HAVE_MEMCHECK
    std::uint8_t key[16], block[16];
    fill(key, sizeof key, 5), fill(block, sizeof block, 6);
    secret(key, sizeof key);
    auto k = cipher::aes_legacy::AesKey::create(key);
    if (!k) return 2;
    k->encrypt_block(block);
    published(block, sizeof block);
    std::printf("control %02x\n", block[0]);
    return 0;
#else
    return 77;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "--probe") {
#ifdef TAVRINEL_HAVE_MEMCHECK
        return 0;
#else
        return 1;
#endif
    }
    if (mode == "constant-time") return constant_time();
    if (mode == "table-aes-control") return table_aes_control();
    std::fprintf(stderr, "usage: %s constant-time | table-aes-control | --probe\n", argv[0]);
    return 2;
}
