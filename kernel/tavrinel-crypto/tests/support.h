/*
 * Gives tests fixed inputs and turns results into strings, so they can compare exact bytes and
 * error texts. The two random sources cover both outcomes of fill(): one hands out a known
 * sequence, the other reports a Random error.
 */
#pragma once
// Shared by the sealed-package tests: known random bytes and small headers.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-crypto/header.h"
#include "tavrinel-crypto/rng.h"

namespace crypto_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Counts upwards from a seed, so a sealed file's keys and nonces are known.
class CountingRandom final : public tavrinel_crypto::rng::RandomSource {
  public:
    // The seed is the first byte handed out, and the count carries on across calls: with seed 1,
    // two fills of four bytes give 1 to 4 and then 5 to 8. After 255 it wraps to 0.
    explicit CountingRandom(std::uint8_t seed = 1) : next_(seed) {}
    tavrinel_crypto::error::Result<void> fill(std::span<std::uint8_t> out) override {
        for (auto& b : out) b = next_++;
        return {};
    }

  private:
    std::uint8_t next_;
};

class FailingRandom final : public tavrinel_crypto::rng::RandomSource {
  public:
    // Fails without writing to the span.
    tavrinel_crypto::error::Result<void> fill(std::span<std::uint8_t>) override {
        return std::unexpected(
            tavrinel_crypto::error::CryptoError::of(tavrinel_crypto::error::CryptoError::Kind::Random));
    }
};

// A valid header with one password entry and recognisable values.
inline tavrinel_crypto::header::EncryptionHeader sample_header() {
    using namespace tavrinel_crypto::header;
    EncryptionHeader h;
    h.inner_mime = "application/vnd.quobrix.write";
    for (std::size_t i = 0; i < h.data.nonce_prefix.size(); ++i) h.data.nonce_prefix[i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0; i < h.data.file_id.size(); ++i) h.data.file_id[i] = static_cast<std::uint8_t>(0x10 + i);
    // These three values depend on each other: 4194305 bytes is one more than a chunk of 4194304,
    // hence two chunks. Change them together.
    h.data.chunk_size = 4194304;
    h.data.chunks = 2;
    h.data.plain_size = 4194305;
    h.data.package_sha256.fill(0xAB);
    PasswordEncryptor p;
    p.id = "pw1";
    p.params = {65536, 3, 4};
    p.salt.fill(0x22);
    p.wrap_nonce.fill(0x33);
    p.wrapped_key.fill(0x44);
    h.key_encryptors.push_back({p});
    h.mac.fill(0x55);
    return h;
}

inline std::string text_of(const tavrinel_crypto::error::Result<void>& r) {
    return r ? "ok" : r.error().report();
}

// Reports only success or the error; the value itself is dropped. For Result<void> the plain
// overload above is preferred.
template <typename T>
std::string text_of(const tavrinel_crypto::error::Result<T>& r) {
    return r ? "ok" : r.error().report();
}

}  // namespace crypto_test
