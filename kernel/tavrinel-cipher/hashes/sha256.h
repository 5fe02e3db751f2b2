#pragma once
// FIPS 180-4 SHA-256, streaming and one-shot.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavrinel_cipher::sha256 {

using Digest = std::array<std::uint8_t, 32>;
using ChainingWords = std::array<std::uint32_t, 8>;

class Sha256 {
  public:
    static constexpr std::size_t block_size = 64;
    static constexpr std::size_t DIGEST_SIZE = 32;

    Sha256();

    void update(std::span<const std::uint8_t> data);
    // Consumes the state: afterwards only the zeroed buffer remains useful.
    Digest finish();

    // The block function, for callers that buffer their own input.
    static void compress(ChainingWords& state, const std::uint8_t* block);
    static void compress_blocks(ChainingWords& state, const std::uint8_t* blocks, std::size_t count);

    const std::array<std::uint8_t, block_size>& buffer() const { return buffer_; }

  private:
    std::array<std::uint8_t, block_size> buffer_{};
    ChainingWords state_;
    std::size_t buffered_ = 0;
    std::uint64_t total_len_ = 0;
};

Digest sha256(std::span<const std::uint8_t> data);

}  // namespace tavrinel_cipher::sha256
