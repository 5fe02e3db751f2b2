#pragma once
// NIST SP 800-38D AES-256-GCM with 96-bit nonces and 128-bit tags.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tavrinel-cipher/ciphers/aes.h"
#include "tavrinel-cipher/hw/hw.h"

namespace tavrinel_cipher::gcm {

static constexpr std::size_t NONCE_SIZE = 12;
static constexpr std::size_t TAG_SIZE = 16;

using Nonce = std::span<const std::uint8_t, NONCE_SIZE>;
using Tag = std::array<std::uint8_t, TAG_SIZE>;

// The outcome of opening a sealed message. Ignoring it does not compile
// quietly, and neither outcome reads as the other.
enum class [[nodiscard]] AuthResult{
    Ok,      // the buffer holds the plain text
    Forged,  // wrong key or altered data; the buffer holds only zeros
};

class Aes256Gcm {
  public:
    explicit Aes256Gcm(std::span<const std::uint8_t, aes::KEY_SIZE> key);
    // H lets anyone forge tags, so it goes with the round keys.
    ~Aes256Gcm();
    Aes256Gcm(const Aes256Gcm&) = default;
    Aes256Gcm& operator=(const Aes256Gcm&) = default;

    Tag encrypt_in_place(Nonce nonce, std::span<const std::uint8_t> aad, std::span<std::uint8_t> buffer) const;

    AuthResult open_in_place(Nonce nonce, std::span<const std::uint8_t> aad, std::span<std::uint8_t> buffer,
                             std::span<const std::uint8_t, TAG_SIZE> tag) const;

    // The same check with the older boolean contract: TRUE WHEN THE TAG IS
    // WRONG (buffer zeroed), false on success. Prefer open_in_place.
    [[nodiscard]] bool decrypt_in_place(Nonce nonce, std::span<const std::uint8_t> aad, std::span<std::uint8_t> buffer,
                                        std::span<const std::uint8_t, TAG_SIZE> tag) const;

    // Counter-mode transform, the same in both directions.
    void ctr(Nonce nonce, std::span<std::uint8_t> buffer) const;
    Tag tag(Nonce nonce, std::span<const std::uint8_t> aad, std::span<const std::uint8_t> cipher_text) const;

    bool hardware() const { return cipher_.hardware(); }
    const hw::U128& hash_subkey() const { return h_; }

  private:
    hw::U128 ghash(hw::U128 running, std::span<const std::uint8_t> data) const;
    Tag finish_tag(Nonce nonce, hw::U128 running, std::size_t aad_size, std::size_t cipher_size) const;

    hw::U128 h_;
    aes::Aes256 cipher_;
};

// Portable GHASH step: multiplies running ^ block by H bit by bit with masks.
hw::U128 ghash_portable(hw::U128 h, hw::U128 running, std::span<const std::uint8_t> data);

}  // namespace tavrinel_cipher::gcm
