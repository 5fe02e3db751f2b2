#pragma once
// RFC 9106 Argon2id, version 0x13, computed on the calling thread.
#include <array>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <span>
#include <string>

namespace tavrinel_cipher::argon2 {

struct Argon2Cost {
    std::uint32_t memory = 0;       // KiB (1024-byte blocks)
    std::uint32_t time = 0;         // passes
    std::uint32_t parallelism = 0;  // lanes
};

struct Argon2Error {
    enum class Kind { BadParameters, OutOfMemory };
    Kind kind = Kind::BadParameters;
    std::string display() const;
};

static constexpr std::size_t BLOCK_WORDS = 128;
using Block = std::array<std::uint64_t, BLOCK_WORDS>;

// RFC 9106 variable-length hash H' of the concatenated inputs.
void h_prime(std::span<std::uint8_t> out, std::initializer_list<std::span<const std::uint8_t>> inputs);

// The compression function G.
Block compress(const Block& x, const Block& y);

// The BlaMka permutation P over sixteen words.
void perm(std::array<std::uint64_t, 16>& v);

// The tag length is out.size(). On failure out is untouched.
std::expected<void, Argon2Error> argon2id(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                                          std::span<const std::uint8_t> secret,
                                          std::span<const std::uint8_t> associated_data, Argon2Cost cost,
                                          std::span<std::uint8_t> out);

}  // namespace tavrinel_cipher::argon2
