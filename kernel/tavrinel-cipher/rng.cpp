/*
 * Fills the caller's buffer through platform::process_prng, turning a false result into a
 * RandomError.
 */
#include "tavrinel-cipher/rng.h"

#include "tavrinel-cipher/platform.h"

namespace tavrinel_cipher::rng {

std::expected<void, RandomError> fill(std::span<std::uint8_t> out) {
    if (!platform::process_prng(out)) return std::unexpected(RandomError{});
    return {};
}

}  // namespace tavrinel_cipher::rng
