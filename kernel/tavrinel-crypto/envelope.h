#pragma once
// The key envelope of a sealed file: the data key wrapped once per key
// encryptor under a key derived from a password or a recovery code, the
// header MAC, and the unlocking that finds the entry a credential opens.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-crypto/error.h"
#include "tavrinel-crypto/header.h"
#include "tavrinel-crypto/kdf.h"
#include "tavrinel-crypto/keys.h"
#include "tavrinel-crypto/rng.h"

namespace tavrinel_crypto::envelope {

static constexpr std::size_t RECOVERY_CODE_BYTES = 20;

// The most Argon2id work (memory in KiB times passes, summed over every
// password entry that may be tried) one unlock takes on: as much as a single
// derivation at the memory cap and the most passes, so any header this
// system writes opens, while a header crafted with many costly entries is
// refused before the first derivation.
static constexpr std::uint64_t MAX_UNLOCK_WORK = std::uint64_t{kdf::MEMORY_CAP_KIB} * kdf::MAX_PASSES;

struct Credential {
    enum class Kind { Password, RecoveryCode };
    Kind kind = Kind::Password;
    std::string_view text;

    static Credential password(std::string_view text) { return {Kind::Password, text}; }
    static Credential recovery_code(std::string_view text) { return {Kind::RecoveryCode, text}; }
};

struct Unlocked {
    keys::FileKeys keys;
    std::string encryptor_id;
};

struct OpenReport {
    std::string inner_mime;
    std::string encryptor_id;
    std::uint64_t plain_size = 0;
};

using Kek = keys::SecretKey;

error::Result<Kek> password_kek(std::string_view password, std::span<const std::uint8_t, kdf::SALT_SIZE> salt,
                                const kdf::Argon2Params& params, const keys::FileId& file_id);

// 32 symbols of Crockford's Base32, with "-" and white space anywhere.
error::Result<std::array<std::uint8_t, RECOVERY_CODE_BYTES>> parse_recovery_code(std::string_view text);

std::vector<std::uint8_t> wrap_aad(std::string_view kind_word, const keys::FileId& file_id);

header::WrappedKey wrap(const Kek& kek, std::span<const std::uint8_t, header::WRAP_NONCE_SIZE> nonce,
                        std::span<const std::uint8_t> aad, const keys::SecretKey& data_key);

error::Result<header::KeyEncryptor> new_password_encryptor(rng::RandomSource& source, std::string_view id,
                                                           std::string_view password, const kdf::Argon2Params& params,
                                                           const keys::SecretKey& data_key,
                                                           const keys::FileId& file_id);

header::Mac header_mac(const keys::FileKeys& keys, const header::EncryptionHeader& header);
error::Result<void> verify_header(const keys::FileKeys& keys, const header::EncryptionHeader& header);

error::Result<Unlocked> unlock(const header::EncryptionHeader& header, Credential credential);

// Writes a probe copy of the header and reads it back, so a header the
// reader would refuse is never sealed.
error::Result<void> validate_mime_via_roundtrip(const header::EncryptionHeader& header);

}  // namespace tavrinel_crypto::envelope
