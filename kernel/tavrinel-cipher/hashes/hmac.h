#pragma once
// RFC 2104 HMAC over SHA-256 and SHA-512, and RFC 5869 HKDF over HMAC-SHA256.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tavrinel-cipher/hashes/sha256.h"

namespace tavrinel_cipher::hmac {

class HmacSha256 {
  public:
    explicit HmacSha256(std::span<const std::uint8_t> key);
    ~HmacSha256();
    HmacSha256(const HmacSha256&) = default;
    HmacSha256& operator=(const HmacSha256&) = default;

    void update(std::span<const std::uint8_t> message);
    // Consumes the state.
    sha256::Digest finish();

  private:
    sha256::Sha256 inner_;
    sha256::Sha256 outer_;
};

sha256::Digest hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);
std::array<std::uint8_t, 64> hmac_sha512(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);

// 255 blocks of 32 bytes, the most RFC 5869 can number with its one-byte counter.
static constexpr std::size_t HKDF_MAX_OUTPUT = 255 * 32;

// True on success; false, with out untouched, when out is longer than
// hkdf_max_output.
[[nodiscard]] bool hkdf_expand(std::span<const std::uint8_t> prk, std::span<const std::uint8_t> info,
                               std::span<std::uint8_t> out);
// An empty salt stands for 32 zero bytes.
[[nodiscard]] bool hkdf(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> ikm,
                        std::span<const std::uint8_t> info, std::span<std::uint8_t> out);

}  // namespace tavrinel_cipher::hmac
