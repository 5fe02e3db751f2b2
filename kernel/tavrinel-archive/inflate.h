#pragma once
// Decompression of raw DEFLATE streams (RFC 1951) under a hard output limit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_archive::inflate {

struct InflateError {
    enum class Kind : uint8_t { Truncated, Corrupt, TooLarge };
    Kind kind;
    std::string_view reason{};  // the static reason text of Corrupt

    std::string display() const;
    bool operator==(const InflateError&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const InflateError& e) { return os << e.display(); }
};

namespace reason {
inline constexpr std::string_view BLOCK_TYPE3 = "тип блока 3 / block type 3";
inline constexpr std::string_view STORED_LENGTH = "длина хранимого блока / stored length";
inline constexpr std::string_view CODE_COUNTS = "число кодов / code counts";
inline constexpr std::string_view OVER_SUBSCRIBED = "избыточный код Хаффмана / over-subscribed code";
inline constexpr std::string_view REPEAT_AT_START = "повтор без предыдущей длины / repeat at start";
inline constexpr std::string_view TOO_MANY_LENGTHS = "лишние длины / too many lengths";
inline constexpr std::string_view NO_END_OF_BLOCK = "нет кода конца блока / no end-of-block code";
inline constexpr std::string_view INVALID_CODE = "неизвестный код / invalid code";
inline constexpr std::string_view LITERAL_CODE = "код литерала / literal code";
inline constexpr std::string_view DISTANCE_TOO_FAR = "расстояние до начала / distance too far";
}  // namespace reason

// Input bits, consumed from the low end of a 64-bit accumulator.
struct BitReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint64_t acc = 0;
    unsigned bits = 0;

    // Tops the accumulator up to at least 56 bits, or to the end of the input.
    void refill();
    uint32_t take(unsigned n) {
        uint32_t v = static_cast<uint32_t>(acc & ((uint64_t{1} << n) - 1));
        acc >>= n;
        bits -= n;
        return v;
    }
};

// One canonical Huffman code prepared for decoding.
class Huffman {
  public:
    // Fast-table bits: codes of at most this many bits decode in one look-up.
    static constexpr unsigned FAST_BITS = 10;
    static constexpr unsigned MAX_SYMBOLS = 288;

    static std::expected<Huffman, InflateError> from_lengths(std::span<const uint8_t> lengths);

    std::expected<unsigned, InflateError> decode(BitReader& in) const {
        in.refill();
        uint16_t e = fast_[in.acc & ((1u << FAST_BITS) - 1)];
        if (e != 0 && (e & 15u) <= in.bits) {
            in.acc >>= (e & 15u);
            in.bits -= (e & 15u);
            return e >> 4;
        }
        return decode_slow(in);
    }

    // The fast-table entry for the next bits (low bits first).
    uint16_t fast_entry(uint64_t bits) const { return fast_[bits & ((1u << FAST_BITS) - 1)]; }
    // The bit-serial canonical walk, for codes longer than the fast table.
    std::expected<unsigned, InflateError> decode_slow(BitReader& in) const;

    // The same walk over at least 15 bits already in hand whose first
    // FAST_BITS match no short code: resumes after those bits. Returns the
    // code length (0 = no code matches) and sets `symbol`.
    unsigned decode_long(uint64_t bits, unsigned& symbol) const {
        uint32_t code = reversed_prefix(bits) << 1;
        int first = long_first_, index = long_index_;
        for (unsigned len = FAST_BITS + 1; len <= 15; ++len) {
            code |= (bits >> (len - 1)) & 1;
            int count = counts_[len];
            if (static_cast<int>(code) - first < count) {
                symbol = symbols_[index + (static_cast<int>(code) - first)];
                return len;
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return 0;
    }

  private:
    static uint32_t reversed_prefix(uint64_t bits);

    // Entry: code length in the low 4 bits, symbol above; 0 = no short code.
    std::array<uint16_t, 1u << FAST_BITS> fast_{};
    std::array<uint16_t, MAX_SYMBOLS> symbols_{};
    std::array<uint16_t, 16> counts_{};
    // State of the canonical walk after FAST_BITS bits without a match.
    int long_first_ = 0;
    int long_index_ = 0;
};

// Decompresses `input`; the output never exceeds `limit` bytes. `size_hint`
// only sizes the first allocation.
std::expected<std::vector<uint8_t>, InflateError> inflate(std::span<const uint8_t> input, size_t limit,
                                                          size_t size_hint);

// Output in a buffer that is never zeroed ahead of the bytes written: for a
// reader that looks at the bytes once and drops them.
struct Unzeroed {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    std::span<uint8_t> bytes() { return {data.get(), size}; }
};

// As inflate, into an unzeroed buffer.
std::expected<Unzeroed, InflateError> inflate_unzeroed(std::span<const uint8_t> input, size_t limit, size_t size_hint);

}  // namespace tavrinel_archive::inflate
