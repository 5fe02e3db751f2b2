/*
 * Seals and opens messages by XORing them with encrypted counter blocks and authenticating
 * additional data and cipher text with GHASH, a running product in GF(2^128). The constructor
 * derives the hash key h_ by encrypting a zero block. Counter 1 masks the tag, and data starts at
 * counter 2. The tag covers the cipher text, so sealing encrypts before it hashes and opening
 * checks before it decrypts. The key stream depends only on key and nonce, so a nonce must not be
 * used for two messages under one key.
 */
#include "tavrinel-cipher/ciphers/gcm.h"

#include <algorithm>
#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-cipher/ct.h"

namespace tavrinel_cipher::gcm {

namespace {

// 32 counter blocks per batch feed the wide block routines.
constexpr std::size_t BATCH_BLOCKS = 32;
constexpr std::size_t BATCH_BYTES = BATCH_BLOCKS * aes::block_size;

// Big-endian loading puts the first bit of the block at the top of hi, where multiply expects the
// lowest power of x.
hw::U128 load_u128(const std::uint8_t* p) {
    return {tavrinel_base::load_be64(p), tavrinel_base::load_be64(p + 8)};
}

hw::U128 multiply(hw::U128 x, hw::U128 h) {
    hw::U128 z{}, v = h;
    // v runs through h, h*x, h*x^2 and so on while x is read from its top bit down. In this
    // reflected order multiplying by x is a right shift, and a bit dropped at the bottom brings in
    // 0xE1 at the top. Both masks are all ones or zero, so no branch depends on the operands.
    for (int i = 127; i >= 0; --i) {
        std::uint64_t word = i >= 64 ? x.hi : x.lo;
        std::uint64_t bit_mask = 0 - ((word >> (i & 63)) & 1);
        z.hi ^= v.hi & bit_mask;
        z.lo ^= v.lo & bit_mask;
        std::uint64_t reduce_mask = 0 - (v.lo & 1);
        v.lo = (v.lo >> 1) | (v.hi << 63);
        v.hi = (v.hi >> 1) ^ (0xE100000000000000ULL & reduce_mask);
    }
    return z;
}

std::array<std::uint8_t, 16> counter_block(Nonce nonce, std::uint32_t counter) {
    std::array<std::uint8_t, 16> block;
    std::memcpy(block.data(), nonce.data(), NONCE_SIZE);
    tavrinel_base::store_be32(block.data() + NONCE_SIZE, counter);
    return block;
}

}  // namespace

hw::U128 ghash_portable(hw::U128 h, hw::U128 running, std::span<const std::uint8_t> data) {
    const std::uint8_t* p = data.data();
    std::size_t n = data.size();
    for (; n >= 16; n -= 16, p += 16) {
        hw::U128 b = load_u128(p);
        running = multiply({running.hi ^ b.hi, running.lo ^ b.lo}, h);
    }
    // Padding happens per call, so one input may be split across calls only at multiples of 16.
    // Twenty bytes take two steps, the second with 4 bytes and 12 zeros.
    if (n > 0) {
        std::uint8_t last[16] = {};
        std::memcpy(last, p, n);
        hw::U128 b = load_u128(last);
        running = multiply({running.hi ^ b.hi, running.lo ^ b.lo}, h);
        ct::wipe(last, sizeof last);
    }
    return running;
}

Aes256Gcm::Aes256Gcm(std::span<const std::uint8_t, aes::KEY_SIZE> key) : cipher_(aes::Aes256::new_software(key)) {
    // new_software yields a portable key, so the flag is set here, before the first encryption.
    cipher_.hardware_ = hw::available();
    std::uint8_t zero[16] = {};
    cipher_.encrypt_blocks(zero, 1);
    h_ = load_u128(zero);
    ct::wipe(zero, sizeof zero);
}

Aes256Gcm::~Aes256Gcm() {
    ct::wipe_object(h_);
}

hw::U128 Aes256Gcm::ghash(hw::U128 running, std::span<const std::uint8_t> data) const {
    // Empty input adds no block at all, not a block of zeros.
    if (data.empty()) return running;
    if (cipher_.hardware() && hw::available()) return hw::imp::ghash(h_, running, data);
    return ghash_portable(h_, running, data);
}

void Aes256Gcm::ctr(Nonce nonce, std::span<std::uint8_t> buffer) const {
    alignas(16) std::uint8_t stream[BATCH_BYTES];
    std::uint32_t counter = 2;
    for (std::size_t done = 0; done < buffer.size(); done += BATCH_BYTES) {
        std::size_t bytes = std::min(BATCH_BYTES, buffer.size() - done);
        // A partial block still needs a whole block of key stream. For 520 bytes the first batch
        // uses counters 2 to 33, and the last 8 bytes use part of block 34.
        std::size_t blocks = (bytes + aes::block_size - 1) / aes::block_size;
        for (std::size_t b = 0; b < blocks; ++b) {
            std::memcpy(stream + b * aes::block_size, nonce.data(), NONCE_SIZE);
            tavrinel_base::store_be32(stream + b * aes::block_size + NONCE_SIZE, counter++);
        }
        cipher_.encrypt_blocks(stream, blocks);
        std::uint8_t* data = buffer.data() + done;
        for (std::size_t i = 0; i < bytes; ++i) data[i] ^= stream[i];
    }
    ct::wipe(stream, sizeof stream);
}

Tag Aes256Gcm::finish_tag(Nonce nonce, hw::U128 running, std::size_t aad_size, std::size_t cipher_size) const {
    auto j0 = counter_block(nonce, 1);
    cipher_.encrypt_blocks(j0.data(), 1);
    std::uint8_t lengths[16];
    // GHASH ends with both lengths in bits, so 20 bytes of additional data are written as 160.
    // They tell apart inputs that differ only in zero padding.
    tavrinel_base::store_be64(lengths, static_cast<std::uint64_t>(aad_size) * 8);
    tavrinel_base::store_be64(lengths + 8, static_cast<std::uint64_t>(cipher_size) * 8);
    hw::U128 y = ghash(running, lengths);
    Tag out;
    tavrinel_base::store_be64(out.data(), y.hi);
    tavrinel_base::store_be64(out.data() + 8, y.lo);
    // The encrypted counter block masks the hash, so the tag does not expose it.
    for (std::size_t i = 0; i < TAG_SIZE; ++i) out[i] ^= j0[i];
    ct::wipe(j0);
    return out;
}

Tag Aes256Gcm::tag(Nonce nonce, std::span<const std::uint8_t> aad, std::span<const std::uint8_t> cipher_text) const {
    // Each of the two inputs is padded to whole blocks on its own.
    hw::U128 y = ghash({}, aad);
    y = ghash(y, cipher_text);
    return finish_tag(nonce, y, aad.size(), cipher_text.size());
}

Tag Aes256Gcm::encrypt_in_place(Nonce nonce, std::span<const std::uint8_t> aad, std::span<std::uint8_t> buffer) const {
    if (cipher_.hardware() && hw::available()) {
        hw::U128 y = ghash({}, aad);
        // One pass encrypts and hashes, continuing from the hash of aad and starting at counter 2
        // as ctr does.
        y = hw::imp::encrypt_and_ghash(cipher_.round_keys(), h_, nonce.data(), 2, buffer, y);
        return finish_tag(nonce, y, aad.size(), buffer.size());
    }
    // tag reads buffer as cipher text, so ctr has to run first.
    ctr(nonce, buffer);
    return tag(nonce, aad, buffer);
}

AuthResult Aes256Gcm::open_in_place(Nonce nonce, std::span<const std::uint8_t> aad, std::span<std::uint8_t> buffer,
                                    std::span<const std::uint8_t, TAG_SIZE> expected) const {
    Tag computed = tag(nonce, aad, buffer);
    std::uint8_t diff = 0;
    // Gathers the differences of all bytes instead of stopping at the first, so the time does not
    // tell where a wrong tag departs; the barrier keeps the compiler from adding an early exit.
    for (std::size_t i = 0; i < TAG_SIZE; ++i) diff |= computed[i] ^ expected[i];
    diff = ct::barrier(diff);
    ct::wipe(computed);
    if (diff != 0) {
        // Nothing has been decrypted yet; wiping removes the cipher text too, so a caller finds
        // only zeros.
        ct::wipe(buffer);
        return AuthResult::Forged;
    }
    ctr(nonce, buffer);
    return AuthResult::Ok;
}

bool Aes256Gcm::decrypt_in_place(Nonce nonce, std::span<const std::uint8_t> aad, std::span<std::uint8_t> buffer,
                                 std::span<const std::uint8_t, TAG_SIZE> expected) const {
    // Checking, wiping and decrypting are all left to open_in_place; only its result is converted.
    return open_in_place(nonce, aad, buffer, expected) == AuthResult::Forged;
}

}  // namespace tavrinel_cipher::gcm
