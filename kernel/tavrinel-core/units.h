#pragma once
// Lengths as signed counts of English Metric Units (914,400 per inch).

#include <compare>
#include <cstdint>
#include <expected>
#include <string_view>

#include "tavrinel-core/error.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_core::units {

struct Length {
    std::int64_t emu = 0;

    static constexpr std::int64_t emu_per_inch = 914400;
    static constexpr std::int64_t emu_per_cm = 360000;
    static constexpr std::int64_t emu_per_mm = 36000;
    static constexpr std::int64_t emu_per_pica = 152400;
    static constexpr std::int64_t emu_per_point = 12700;
    static constexpr std::int64_t emu_per_pixel = 9525;
    static constexpr std::int64_t emu_per_half_point = 6350;
    static constexpr std::int64_t emu_per_twip = 635;

    // A measurement text such as "12pt", "2.54cm", "1,5 cm" or "72" (points).
    static std::expected<Length, error::Error> parse(std::string_view text);
    // n eighths of a point, rounded to the nearest EMU, halves away from zero.
    static Length from_eighth_points(std::int64_t n);

    // length × numerator ÷ divisor, rounded to the nearest, halves away from zero.
    // A zero divisor gives 0; a quotient beyond 64 bits saturates.
    Length mul_div(std::int64_t numerator, std::int64_t divisor) const;
    std::int64_t to_twips() const;
    std::int64_t to_half_points() const;

    friend Length operator/(Length length, std::int64_t divisor);

    // Snapshot form: the zigzag mapping of the value as one varint.
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Length> take(tavrinel_wire::Reader& r);
    friend constexpr auto operator<=>(Length, Length) = default;
};

// A length kept in 32 bits where millions are held at once (the glyphs of
// laid-out pages); ±2,348 inches covers any page, and a value beyond that
// saturates rather than wraps.
struct Length32 {
    std::int32_t emu = 0;

    constexpr Length32() = default;
    constexpr Length32(std::int64_t v)  // NOLINT: stands in for a Length
        : emu(v > INT32_MAX   ? INT32_MAX
              : v < INT32_MIN ? INT32_MIN
                              : static_cast<std::int32_t>(v)) {}
    constexpr Length32(Length l) : Length32(l.emu) {}          // NOLINT
    constexpr operator Length() const { return Length{emu}; }  // NOLINT
    friend constexpr bool operator==(Length32, Length32) = default;
    friend constexpr bool operator==(Length32 a, Length b) { return a.emu == b.emu; }
};

}  // namespace tavrinel_core::units
