/*
 * Holds key bytes that are wiped on release and derives the keys of a file from its data key.
 * FileKeys::derive runs hkdf_sha256 twice over the same data key and file id, and only the label
 * tells the results apart.
 */
#include "tavrinel-crypto/keys.h"

#include <string>

#include "tavrinel-base/try.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/encodings/bytes.h"
#include "tavrinel-cipher/hashes/hmac.h"
#include "tavrinel-crypto/labels.h"

namespace tavrinel_crypto::keys {

using error::CryptoError;

SecretKey::SecretKey(std::span<const std::uint8_t, KEY_SIZE> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

SecretKey::SecretKey(SecretKey&& other) noexcept : bytes_(other.bytes_) {
    // Moving an array copies it, so the source must be wiped explicitly.
    tavrinel_cipher::ct::wipe(other.bytes_);
}

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept {
    // Without this test a self-move would wipe the key it should keep.
    if (this != &other) {
        bytes_ = other.bytes_;
        tavrinel_cipher::ct::wipe(other.bytes_);
    }
    return *this;
}

SecretKey::~SecretKey() {
    tavrinel_cipher::ct::wipe(bytes_);
}

error::Result<SecretKey> SecretKey::random(rng::RandomSource& source) {
    std::array<std::uint8_t, KEY_SIZE> buffer{};
    auto filled = source.fill(buffer);
    SecretKey key(buffer);
    // Wiped before the result is tested, so a partly filled buffer is cleared on failure too.
    tavrinel_cipher::ct::wipe(buffer);
    if (!filled) return std::unexpected(filled.error());
    return key;
}

error::Result<SecretKey> hkdf_sha256(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> ikm,
                                     std::initializer_list<std::string_view> info) {
    std::string joined;
    // Joined without separators: {"ab", "c"} and {"a", "bc"} give the same key.
    for (auto part : info) joined += part;
    std::array<std::uint8_t, KEY_SIZE> out{};
    // The cipher library wipes its PRK.
    if (!tavrinel_cipher::hmac::hkdf(salt, ikm, tavrinel_cipher::bytes_of(joined), out))
        return std::unexpected(CryptoError::of(CryptoError::Kind::Kdf, error::texts::HKDF_LENGTH));
    SecretKey key(out);
    tavrinel_cipher::ct::wipe(out);
    return key;
}

error::Result<FileKeys> FileKeys::derive(SecretKey data_key, const FileId& file_id) {
    TAVRINEL_LET(content, hkdf_sha256(file_id, data_key.bytes(), {labels::content_key}));
    TAVRINEL_LET(mac, hkdf_sha256(file_id, data_key.bytes(), {labels::header_mac_key}));
    // The move wipes data_key, so both derivations must come first.
    return FileKeys{std::move(data_key), std::move(content), std::move(mac)};
}

}  // namespace tavrinel_crypto::keys
