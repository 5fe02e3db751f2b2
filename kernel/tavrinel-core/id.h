#pragma once
// 128-bit identifiers with a process-wide generator of time-ordered version-7 values.

#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "tavrinel-core/error.h"

namespace tavrinel_core::id {

class Uuid {
  public:
    constexpr Uuid() = default;
    constexpr Uuid(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

    // A new version-7 value of this process's generator; later calls give larger values.
    static Uuid v7();
    // 32 hex digits, or 36 characters with hyphens at 8, 13, 18 and 23; any case.
    static std::expected<Uuid, error::Error> parse(std::string_view text);
    static Uuid from_bytes(const std::array<std::uint8_t, 16>& bytes);

    constexpr std::uint64_t high() const { return high_; }
    constexpr std::uint64_t low() const { return low_; }
    std::array<std::uint8_t, 16> bytes() const;  // most significant first
    // The 36-character lower-case canonical form.
    std::string to_string() const;

    friend constexpr auto operator<=>(const Uuid&, const Uuid&) = default;

  private:
    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

// A document identity: one version-7 value made when the identity is created.
struct DocId {
    Uuid value;
    // `new` in the design; a keyword here.
    static DocId create() { return DocId{Uuid::v7()}; }
    friend constexpr auto operator<=>(const DocId&, const DocId&) = default;
};

// The generator's state. `next` is steps 3 to 6 of making a value: pure, so the
// clock's behaviour (same millisecond, going backwards) can be fed in directly.
struct V7Generator {
    std::uint64_t last_ms = 0;
    std::uint64_t rng = 1;  // xorshift64* state, never zero
    std::uint16_t counter = 0;

    static constexpr std::uint16_t MAX_COUNTER = 4095;  // 12-bit counter field

    static V7Generator seeded(const std::array<std::uint8_t, 16>& key, unsigned __int128 now_ns, std::uint32_t pid);
    Uuid next(std::uint64_t now_ms);
    std::uint64_t step_random();
};

// SipHash-1-3 with a 64-bit result: seeds the generator.
std::uint64_t siphash13(const std::array<std::uint8_t, 16>& key, const std::uint8_t* data, std::size_t size);
// The same hash of the 8 little-endian bytes of `lead` followed by the data,
// without joining them first: a length-prefixed fingerprint of a large buffer.
std::uint64_t siphash13(const std::array<std::uint8_t, 16>& key, std::uint64_t lead, const std::uint8_t* data,
                        std::size_t size);

}  // namespace tavrinel_core::id
