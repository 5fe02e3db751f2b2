/*
 * Fills a span through the cipher library's generator and turns its failure into a Random error.
 */
#include "tavrinel-crypto/rng.h"

#include "tavrinel-cipher/rng.h"

namespace tavrinel_crypto::rng {

error::Result<void> OsRandom::fill(std::span<std::uint8_t> out) {
    if (!tavrinel_cipher::rng::fill(out))
        return std::unexpected(error::CryptoError::of(error::CryptoError::Kind::Random));
    return {};
}

}  // namespace tavrinel_crypto::rng
