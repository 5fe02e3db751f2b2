#pragma once
// FIPS 197 AES with 256-bit keys, encryption only. The portable path
// evaluates the S-box with bitsliced arithmetic instead of a table, so its
// time depends on neither key nor data.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavrinel_cipher::gcm {
class Aes256Gcm;
}

namespace tavrinel_cipher::aes {

static constexpr std::size_t block_size = 16;
static constexpr std::size_t KEY_SIZE = 32;
static constexpr std::size_t rounds = 14;

using RoundKeys = std::array<std::array<std::uint8_t, block_size>, rounds + 1>;

class Aes256 {
  public:
    static Aes256 new_software(std::span<const std::uint8_t, KEY_SIZE> key);
    ~Aes256();
    Aes256(const Aes256&) = default;
    Aes256& operator=(const Aes256&) = default;

    // Replaces each of count consecutive 16-byte blocks by its encryption.
    void encrypt_blocks(std::uint8_t* blocks, std::size_t count) const;

    bool hardware() const { return hardware_; }
    const RoundKeys& round_keys() const { return round_keys_; }

  private:
    Aes256() = default;
    friend class gcm::Aes256Gcm;

    bool hardware_ = false;
    RoundKeys round_keys_{};
};

// Bit planes of up to 64 bytes: plane j holds bit j of byte i at bit i.
using Planes = std::array<std::uint64_t, 8>;

// The S-box over up to 64 bytes at once, with no table and no branch.
void sub_bytes(std::span<std::uint8_t> bytes);

// The 64 products in GF(2^8) of two plane sets.
Planes gmul(const Planes& a, const Planes& b);

}  // namespace tavrinel_cipher::aes
