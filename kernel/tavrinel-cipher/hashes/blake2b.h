#pragma once
// RFC 7693 BLAKE2b, unkeyed, digests of 1 to 64 bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrinel_cipher::blake2b {

static constexpr std::size_t block_size = 128;
static constexpr std::size_t MAX_OUT_LEN = 64;

struct Digest {
    std::array<std::uint8_t, MAX_OUT_LEN> bytes{};
    std::size_t size = 0;
    std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
};

class Blake2b {
  public:
    // out_len outside 1..64 is a programming error and stops the process.
    explicit Blake2b(std::size_t out_len);

    void update(std::span<const std::uint8_t> data);
    // Consumes the state.
    Digest finish();

    void compress(bool last_block);

  private:
    std::array<std::uint8_t, block_size> buffer_{};
    std::array<std::uint64_t, 8> state_;
    std::uint64_t total_low_ = 0;
    std::uint64_t total_high_ = 0;
    std::size_t buffered_ = 0;
    std::size_t out_len_;
};

std::vector<std::uint8_t> blake2b(std::size_t out_len, std::span<const std::uint8_t> data);

}  // namespace tavrinel_cipher::blake2b
