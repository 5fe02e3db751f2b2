#pragma once
// FIPS 180-4 SHA-1, streaming and one-shot (kept for OOXML encryption and
// legacy sheet protection hashes).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavrinel_cipher::sha1 {

using Digest = std::array<std::uint8_t, 20>;
using ChainingWords = std::array<std::uint32_t, 5>;

class Sha1 {
  public:
    static constexpr std::size_t block_size = 64;
    static constexpr std::size_t DIGEST_SIZE = 20;

    Sha1();

    void update(std::span<const std::uint8_t> data);
    // Consumes the state: afterwards only the zeroed buffer remains useful.
    Digest finish();

    static void compress(ChainingWords& state, const std::uint8_t* block);

    const std::array<std::uint8_t, block_size>& buffer() const { return buffer_; }

  private:
    std::array<std::uint8_t, block_size> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t total_len_ = 0;
    ChainingWords state_;
};

Digest sha1(std::span<const std::uint8_t> data);

}  // namespace tavrinel_cipher::sha1
