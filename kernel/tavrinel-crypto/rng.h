#pragma once
// Where the keys, salts, nonces and file ids of a new sealed file come from.
#include <cstdint>
#include <span>

#include "tavrinel-crypto/error.h"

namespace tavrinel_crypto::rng {

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // Fills the whole buffer, or fails with Random.
    virtual error::Result<void> fill(std::span<std::uint8_t> out) = 0;
};

// The operating system's generator.
class OsRandom final : public RandomSource {
  public:
    error::Result<void> fill(std::span<std::uint8_t> out) override;
};

}  // namespace tavrinel_crypto::rng
