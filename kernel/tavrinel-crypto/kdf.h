#pragma once
// Password stretching for sealed files: NFC-normalised passwords through
// Argon2id, with the hard bounds a header may ask for and the stricter
// minimums a new file must meet.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-crypto/error.h"
#include "tavrinel-crypto/keys.h"
#include "tavrinel-crypto/secret.h"

namespace tavrinel_crypto::kdf {

static constexpr std::size_t SALT_SIZE = 16;

struct Argon2Params {
    std::uint32_t memory = 0;       // KiB
    std::uint32_t time = 0;         // passes
    std::uint32_t parallelism = 0;  // lanes

    // The write-side minimums, on top of the hard bounds.
    error::Result<void> validate_for_write() const;

    bool operator==(const Argon2Params&) const = default;
};

// What a new file is sealed with unless the caller says otherwise.
static constexpr Argon2Params DEFAULT_PARAMS{65536, 3, 4};

// The most memory one derivation may take, whatever a header asks for: a
// header is outside input, and more than this would starve the machine.
static constexpr std::uint32_t MEMORY_CAP_KIB = 1048576;
// The header format's own bounds.
static constexpr std::uint32_t MAX_LANES = 16;
static constexpr std::uint32_t MAX_PASSES = 16;
static constexpr std::uint32_t MAX_MEMORY_KIB = 4194304;
// Below these a password falls too cheaply to guessing.
static constexpr std::uint32_t MIN_WRITE_MEMORY_KIB = 19456;
static constexpr std::uint32_t ONE_PASS_MIN_MEMORY_KIB = 1048576;

// The hard bounds alone (Limits), as a header reader applies them.
error::Result<void> check_bounds(const Argon2Params& params);

// An empty password (before normalisation) is EmptyPassword.
error::Result<secret::Zeroizing<std::string>> normalize_password(std::string_view password);

error::Result<keys::SecretKey> argon2id(std::span<const std::uint8_t> password,
                                        std::span<const std::uint8_t, SALT_SIZE> salt, const Argon2Params& params);

}  // namespace tavrinel_crypto::kdf
