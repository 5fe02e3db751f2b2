#pragma once
// FIPS 197 AES with 128-, 192- and 256-bit keys, both directions, for
// ECMA-376 document encryption. Its S-box is a table indexed by data, so
// its timing depends on key and data; the native package uses aes.h. The
// modes run on the processor's AES instructions where it has them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tavrinel_cipher::aes_legacy {

static constexpr std::size_t block_size = 16;
static constexpr std::size_t MAX_ROUNDS = 14;

class AesKey {
  public:
    // Absent unless the key has 16, 24 or 32 bytes.
    static std::optional<AesKey> create(std::span<const std::uint8_t> key);
    ~AesKey();
    AesKey(const AesKey&) = default;
    AesKey& operator=(const AesKey&) = default;

    void encrypt_block(std::span<std::uint8_t, block_size> block) const;
    void decrypt_block(std::span<std::uint8_t, block_size> block) const;

    // The modes transform the whole 16-byte blocks of data in place and leave
    // any trailing bytes alone; the vector is read, never updated.
    void encrypt_cbc(std::span<const std::uint8_t, block_size> iv, std::span<std::uint8_t> data) const;
    void decrypt_cbc(std::span<const std::uint8_t, block_size> iv, std::span<std::uint8_t> data) const;
    void decrypt_ecb(std::span<std::uint8_t> data) const;

    unsigned rounds() const { return rounds_; }
    const std::array<std::array<std::uint8_t, block_size>, MAX_ROUNDS + 1>& round_keys() const { return round_keys_; }

  private:
    AesKey() = default;

    std::array<std::array<std::uint8_t, block_size>, MAX_ROUNDS + 1> round_keys_{};
    unsigned rounds_ = 0;
};

}  // namespace tavrinel_cipher::aes_legacy
