/*
 * Computes HMAC over SHA-256, streaming or in one call, and over SHA-512 in one call, and builds
 * HKDF on the SHA-256 form. The key goes into an inner and an outer hash at the start, the message
 * into the inner one, and the inner digest into the outer one at the end. hkdf condenses the input
 * key into a pseudorandom key, which hkdf_expand stretches to the requested length. Buffers
 * holding key material are wiped before they go out of scope.
 */
#include "tavrinel-cipher/hashes/hmac.h"

#include <algorithm>
#include <cstring>

#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/hashes/sha512.h"

namespace tavrinel_cipher::hmac {

HmacSha256::HmacSha256(std::span<const std::uint8_t> key) {
    constexpr std::size_t block = sha256::Sha256::block_size;
    std::array<std::uint8_t, block> key_block{};
    // A key of 64 bytes is used as it is; one of 65 is replaced by its 32-byte digest. Either way
    // the rest of key_block stays zero.
    if (key.size() > block) {
        auto digest = sha256::sha256(key);
        std::memcpy(key_block.data(), digest.data(), digest.size());
        ct::wipe(digest);
    } else if (!key.empty()) {
        // An empty span may carry a null pointer, which memcpy must not be given even for zero
        // bytes.
        std::memcpy(key_block.data(), key.data(), key.size());
    }
    std::array<std::uint8_t, block> pad;
    for (std::size_t i = 0; i < block; ++i) pad[i] = key_block[i] ^ 0x36;
    // The pad is exactly one block, so it is compressed straight away and none of it waits in the
    // hash's own buffer.
    inner_.update(pad);
    for (std::size_t i = 0; i < block; ++i) pad[i] = key_block[i] ^ 0x5C;
    outer_.update(pad);
    ct::wipe(pad);
    ct::wipe(key_block);
}

// The chaining words after the padded key block stand in for the key.
HmacSha256::~HmacSha256() {
    ct::wipe_object(inner_);
    ct::wipe_object(outer_);
}

void HmacSha256::update(std::span<const std::uint8_t> message) {
    inner_.update(message);
}

sha256::Digest HmacSha256::finish() {
    auto inner_digest = inner_.finish();
    // The outer hash has held its key block since construction, so the inner digest is all it
    // still needs.
    outer_.update(inner_digest);
    ct::wipe(inner_digest);
    return outer_.finish();
}

sha256::Digest hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
    HmacSha256 mac(key);
    mac.update(message);
    return mac.finish();
}

// Same construction as HmacSha256, but with the block size of SHA-512, so the limit beyond which a
// key is hashed differs too.
std::array<std::uint8_t, 64> hmac_sha512(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
    constexpr std::size_t block = sha512::Sha512::block_size;
    std::array<std::uint8_t, block> key_block{};
    if (key.size() > block) {
        auto digest = sha512::sha512(key);
        std::memcpy(key_block.data(), digest.data(), digest.size());
        ct::wipe(digest);
    } else if (!key.empty()) {
        std::memcpy(key_block.data(), key.data(), key.size());
    }
    std::array<std::uint8_t, block> pad;
    for (std::size_t i = 0; i < block; ++i) pad[i] = key_block[i] ^ 0x36;
    sha512::Sha512 inner;
    inner.update(pad);
    inner.update(message);
    auto inner_digest = inner.finish();
    for (std::size_t i = 0; i < block; ++i) pad[i] = key_block[i] ^ 0x5C;
    sha512::Sha512 outer;
    outer.update(pad);
    outer.update(inner_digest.view());
    auto result = outer.finish();
    ct::wipe(pad);
    ct::wipe(key_block);
    ct::wipe_object(inner_digest);
    ct::wipe_object(inner);
    ct::wipe_object(outer);
    return result.bytes;
}

bool hkdf_expand(std::span<const std::uint8_t> prk, std::span<const std::uint8_t> info, std::span<std::uint8_t> out) {
    // The limit also keeps the one-byte counter from wrapping: 8160 bytes take 255 rounds.
    // Checking first leaves out unwritten on failure.
    if (out.size() > HKDF_MAX_OUTPUT) return false;
    sha256::Digest t{};
    std::size_t t_len = 0;
    std::uint8_t counter = 0;
    for (std::size_t done = 0; done < out.size();) {
        ++counter;
        // finish uses up the MAC, so each round is keyed afresh.
        HmacSha256 mac(prk);
        // Each block is chained to the one before; t_len is 0 in the first round, which has no
        // predecessor. For 42 bytes of output, round 1 copies 32 and round 2 copies 10.
        mac.update({t.data(), t_len});
        mac.update(info);
        mac.update({&counter, 1});
        t = mac.finish();
        t_len = t.size();
        std::size_t take = std::min(t.size(), out.size() - done);
        std::memcpy(out.data() + done, t.data(), take);
        done += take;
    }
    ct::wipe(t);
    return true;
}

bool hkdf(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> ikm, std::span<const std::uint8_t> info,
          std::span<std::uint8_t> out) {
    static constexpr std::array<std::uint8_t, 32> zero_salt{};
    // The salt is the HMAC key and the input key material is the message; swapping them would
    // change the result.
    auto prk = hmac_sha256(salt.empty() ? std::span<const std::uint8_t>(zero_salt) : salt, ikm);
    bool ok = hkdf_expand(prk, info, out);
    ct::wipe(prk);
    return ok;
}

}  // namespace tavrinel_cipher::hmac
