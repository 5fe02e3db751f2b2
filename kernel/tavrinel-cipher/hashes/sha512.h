#pragma once
// FIPS 180-4 SHA-512, and SHA-384 as the same state with its own initial
// value and a 48-byte output.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavrinel_cipher::sha512 {

using ChainingWords = std::array<std::uint64_t, 8>;

// Up to 64 bytes; size is 64 for SHA-512 and 48 for SHA-384.
struct Digest {
    std::array<std::uint8_t, 64> bytes{};
    std::size_t size = 0;
    std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
};

class Sha512 {
  public:
    static constexpr std::size_t block_size = 128;

    Sha512();                 // SHA-512
    static Sha512 new_384();  // SHA-384

    void update(std::span<const std::uint8_t> data);
    // Consumes the state: afterwards only the zeroed buffer remains useful.
    Digest finish();

    static void compress(ChainingWords& state, const std::uint8_t* block);
    static void compress_blocks(ChainingWords& state, const std::uint8_t* blocks, std::size_t count);

    std::size_t out_len() const { return out_len_; }
    const std::array<std::uint8_t, block_size>& buffer() const { return buffer_; }

  private:
    Sha512(const ChainingWords& iv, std::size_t out_len);

    std::array<std::uint8_t, block_size> buffer_{};
    ChainingWords state_;
    std::uint64_t total_low_ = 0;
    std::uint64_t total_high_ = 0;
    std::size_t buffered_ = 0;
    std::size_t out_len_ = 64;
};

std::array<std::uint8_t, 64> sha512(std::span<const std::uint8_t> data);

}  // namespace tavrinel_cipher::sha512
