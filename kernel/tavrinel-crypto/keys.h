#pragma once
// The key hierarchy of a sealed file: a random data key, and the content key
// and header-MAC key derived from it with HKDF-SHA256 salted by the file id.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "tavrinel-crypto/error.h"
#include "tavrinel-crypto/rng.h"

namespace tavrinel_crypto::keys {

static constexpr std::size_t KEY_SIZE = 32;
static constexpr std::size_t FILE_ID_SIZE = 16;

using FileId = std::array<std::uint8_t, FILE_ID_SIZE>;

// 32 bytes of key material, overwritten with zeros when released. Moving
// wipes the source; there is no implicit copy.
class SecretKey {
  public:
    SecretKey() = default;
    explicit SecretKey(std::span<const std::uint8_t, KEY_SIZE> bytes);
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    SecretKey(SecretKey&& other) noexcept;
    SecretKey& operator=(SecretKey&& other) noexcept;
    ~SecretKey();

    static error::Result<SecretKey> random(rng::RandomSource& source);

    std::span<const std::uint8_t, KEY_SIZE> bytes() const { return bytes_; }
    SecretKey clone() const { return SecretKey(bytes_); }

  private:
    std::array<std::uint8_t, KEY_SIZE> bytes_{};
};

// HKDF-SHA256 with a 32-byte output; the info is the parts joined. An empty
// salt stands for 32 zero bytes.
error::Result<SecretKey> hkdf_sha256(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> ikm,
                                     std::initializer_list<std::string_view> info);

struct FileKeys {
    SecretKey data_key;
    SecretKey content_key;
    SecretKey header_mac_key;

    // Takes the data key over; on failure it is wiped with everything else.
    static error::Result<FileKeys> derive(SecretKey data_key, const FileId& file_id);
};

}  // namespace tavrinel_crypto::keys
