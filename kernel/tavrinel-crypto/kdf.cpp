/*
 * Checks Argon2id parameters, normalises passwords and derives a key from them. The hard bounds in
 * check_bounds underlie both validate_for_write, which adds minimums for new files, and argon2id,
 * which adds a memory cap before any work starts.
 */
#include "tavrinel-crypto/kdf.h"

#include <array>

#include "tavrinel-base/try.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/kdf/argon2.h"
#include "tavrinel-unicode/normalize.h"

namespace tavrinel_crypto::kdf {

using error::CryptoError;
namespace texts = error::texts;

error::Result<void> check_bounds(const Argon2Params& p) {
    if (p.parallelism < 1 || p.parallelism > MAX_LANES)
        return std::unexpected(CryptoError::limits(texts::PARALLELISM_RANGE));
    if (p.time < 1 || p.time > MAX_PASSES) return std::unexpected(CryptoError::limits(texts::TIME_RANGE));
    // Argon2 needs 8 KiB per lane, so 4 lanes ask for at least 32.
    if (std::uint64_t{p.memory} < 8 * std::uint64_t{p.parallelism} || p.memory > MAX_MEMORY_KIB)
        return std::unexpected(CryptoError::limits(texts::MEMORY_RANGE));
    return {};
}

error::Result<void> Argon2Params::validate_for_write() const {
    if (auto bounds = check_bounds(*this); !bounds) return bounds;
    if (memory < MIN_WRITE_MEMORY_KIB)
        return std::unexpected(CryptoError::of(CryptoError::Kind::WeakParameters, texts::MEMORY_WEAK));
    // A single pass needs far more memory: 65536 KiB is refused with time 1 but accepted with time
    // 2.
    if (time == 1 && memory < ONE_PASS_MIN_MEMORY_KIB)
        return std::unexpected(CryptoError::of(CryptoError::Kind::WeakParameters, texts::ONE_PASS_WEAK));
    return {};
}

error::Result<secret::Zeroizing<std::string>> normalize_password(std::string_view password) {
    if (password.empty()) return std::unexpected(CryptoError::of(CryptoError::Kind::EmptyPassword));
    // NFC gives a composed and a decomposed "é" the same bytes, hence the same key.
    return secret::Zeroizing<std::string>(tavrinel_unicode::normalize::nfc(password));
}

error::Result<keys::SecretKey> argon2id(std::span<const std::uint8_t> password,
                                        std::span<const std::uint8_t, SALT_SIZE> salt, const Argon2Params& params) {
    TAVRINEL_TRY(check_bounds(params));
    // The bounds admit up to 4194304 KiB, so this lower cap must be tested before the library
    // allocates.
    if (params.memory > MEMORY_CAP_KIB) return std::unexpected(CryptoError::kdf_memory(params.memory, MEMORY_CAP_KIB));
    std::array<std::uint8_t, keys::KEY_SIZE> out{};
    auto done = tavrinel_cipher::argon2::argon2id(password, salt, {}, {},
                                                  {params.memory, params.time, params.parallelism}, out);
    if (!done) return std::unexpected(CryptoError::of_bilingual(CryptoError::Kind::Kdf, done.error().display()));
    keys::SecretKey key(out);
    // The key holds its own copy, so the local one is wiped.
    tavrinel_cipher::ct::wipe(out);
    return key;
}

}  // namespace tavrinel_crypto::kdf
