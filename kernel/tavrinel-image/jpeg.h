#pragma once
// Baseline, extended sequential and progressive Huffman JPEG into straight
// RGBA8, reduced by 1, 2, 4 or 8 inside the inverse transform; and the EXIF
// orientation the front applies afterwards.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-image/image.h"

namespace tavrinel_image::jpeg {

namespace message {
inline constexpr std::string_view MODE = "режим JPEG (арифметический или без потерь) / JPEG mode";
inline constexpr std::string_view PRECISION = "точность не 8 бит / precision other than 8";
inline constexpr std::string_view COMPONENT_COUNT = "число компонент / component count";
inline constexpr std::string_view SCAN_BEFORE_FRAME = "скан до кадра / scan before frame";
inline constexpr std::string_view SCAN_HEADER = "заголовок скана / scan header";
inline constexpr std::string_view SCAN_COMPONENT = "компонента скана / scan component";
inline constexpr std::string_view MULTI_AC_SCAN = "AC-скан из нескольких компонент / multi-component AC scan";
inline constexpr std::string_view HUFFMAN_CODE = "код Хаффмана / Huffman code";
inline constexpr std::string_view NO_FRAME = "нет кадра / no frame";
inline constexpr std::string_view TOO_MANY_SCANS = "слишком много сканов / too many scans";
inline constexpr std::string_view TOO_MUCH_SCAN_WORK = "сканы требуют слишком много работы / scans need too much work";
}  // namespace message

// Real files have a few dozen scans; every scan walks every block, so more
// than this is work a crafted picture asks for, not a picture.
inline constexpr std::uint32_t MAX_SCANS = 500;
// And scans times pixels: a few hundred scans of a small picture are quick,
// of the largest picture minutes. Sixty-four scans of the largest fit.
inline constexpr std::uint64_t MAX_SCAN_WORK = std::uint64_t{1} << 32;

// Entropy-coded bits. A marker or the end of the data supplies zero bits from
// then on, so a scan cut short decodes its remaining blocks instead of failing.
struct Bits {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
    std::uint64_t acc = 0;  // left-aligned
    std::uint32_t count = 0;
    bool marker = false;

    // Tops the buffer up to more than 56 bits; eight bytes at a time while
    // no 0xFF (a stuffed byte or a marker) is among them.
    void refill() {
        while (count <= 56) {
            if (!marker && data.size() - pos >= 8 && count <= 56) {
                const std::uint64_t word = load8();
                const std::uint32_t take = (64 - count) / 8;
                if (!has_ff(word, take)) {
                    acc |= (word >> (64 - 8 * take)) << (64 - count - 8 * take);
                    pos += take;
                    count += 8 * take;
                    continue;
                }
            }
            std::uint64_t byte = 0;
            if (!marker && pos < data.size()) {
                byte = data[pos];
                if (byte != 0xFF) {
                    ++pos;
                } else if (pos + 1 < data.size() && data[pos + 1] == 0) {
                    pos += 2;
                } else {
                    marker = true;
                    byte = 0;
                }
            }
            acc |= byte << (56 - count);
            count += 8;
        }
    }
    std::uint32_t bits(std::uint32_t n) {
        if (n == 0) return 0;
        if (count < n) refill();
        const auto v = static_cast<std::uint32_t>(acc >> (64 - n));
        acc <<= n;
        count -= n;
        return v;
    }
    std::uint32_t bit() { return bits(1); }
    // n bits (capped at 16) as a signed value, T.81 EXTEND.
    std::int32_t receive_extend(std::uint32_t n) {
        if (n == 0) return 0;
        if (n > 16) n = 16;
        const std::int32_t v = static_cast<std::int32_t>(bits(n));
        return v < (1 << (n - 1)) ? v - (1 << n) + 1 : v;
    }
    // Moves past the next restart marker of the entropy data.
    void restart();

  private:
    std::uint64_t load8() const { return tavrinel_base::load_be64(data.data() + pos); }
    // Whether one of the first `n` bytes of the big-endian word is 0xFF.
    static bool has_ff(std::uint64_t word, std::uint32_t n) {
        const std::uint64_t x = ~word;
        std::uint64_t zero = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
        if (n < 8) zero &= ~(~std::uint64_t{0} >> (8 * n));
        return zero != 0;
    }
};

// One decoding table (T.81 F.2.2.3), with a look-up of the first bits.
class Huff {
  public:
    static constexpr std::uint32_t FAST_BITS = 11;
    static constexpr std::uint32_t SKIP_BITS = 14;
    static_assert(SKIP_BITS >= FAST_BITS && SKIP_BITS < 16);

    // From the 16 counts and the values in code order; `skipping` builds
    // the table of skip(), which only reduced decoding reads.
    void define(std::span<const std::uint8_t, 16> counts, std::span<const std::uint8_t> values, bool skipping = false);
    Result<std::uint8_t> decode(Bits& in) const;
    // An AC run and value read whole from the next FAST_BITS bits: value << 8
    // | run << 4 | bits used, or 0 when the code or its value is longer.
    // The caller has refilled the reader.
    std::int32_t fast_ac(const Bits& in) const { return fast_ac_[in.acc >> (64 - FAST_BITS)]; }
    // The code read from the next FAST_BITS bits: length << 8 | value, or 0
    // when it is longer (or the table undefined): then decode() reads it.
    std::uint16_t fast(const Bits& in) const { return fast_[in.acc >> (64 - FAST_BITS)]; }
    // The AC codes and values read whole from the next SKIP_BITS bits whose
    // coefficients are not kept: advance << 5 | end of block << 4 | bits
    // used, or an advance of 127 when not even the first one fits.
    std::uint16_t skip(const Bits& in) const { return skip_[in.acc >> (64 - SKIP_BITS)]; }
    bool skipping() const { return !skip_.empty(); }

  private:
    std::vector<std::uint8_t> values_;
    std::array<std::int32_t, 18> maxcode_{};  // by length; -1 when no code has it
    std::array<std::int32_t, 17> valptr_{};
    std::array<std::int32_t, 17> mincode_{};
    std::array<std::uint16_t, 1u << FAST_BITS> fast_{};  // length << 8 | value, 0 = look further
    std::array<std::int32_t, 1u << FAST_BITS> fast_ac_{};
    std::vector<std::uint16_t> skip_;  // 1 << SKIP_BITS entries when built
    bool defined_ = false;
};

// Reduction 1 to 8; the output is ceil(width / s) × ceil(height / s) at the
// scale s = the largest of 1, 2, 4, 8 not above it.
Result<Image> decode_reduced(std::span<const std::uint8_t> data, std::uint32_t reduction);

// The EXIF orientation 1 to 8 of the first usable APP1, or none.
std::optional<std::uint8_t> orientation(std::span<const std::uint8_t> data);

}  // namespace tavrinel_image::jpeg
