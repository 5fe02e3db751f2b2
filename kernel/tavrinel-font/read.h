#pragma once
// Bounds-checked big-endian reads over font bytes. Fonts come from outside,
// so every read answers "nothing" instead of touching memory past the view.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tavrinel-base/byte_order.h"

namespace tavrinel_font::read {

class Data {
  public:
    Data() = default;
    explicit Data(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

    bool fits(std::size_t at, std::size_t length) const { return at <= bytes_.size() && length <= bytes_.size() - at; }

    std::optional<std::uint8_t> u8(std::size_t at) const {
        if (at >= bytes_.size()) return std::nullopt;
        return bytes_[at];
    }
    std::optional<std::int8_t> i8(std::size_t at) const {
        if (at >= bytes_.size()) return std::nullopt;
        return static_cast<std::int8_t>(bytes_[at]);
    }
    std::optional<std::uint16_t> u16(std::size_t at) const {
        if (!fits(at, 2)) return std::nullopt;
        return tavrinel_base::load_be16(bytes_.data() + at);
    }
    std::optional<std::int16_t> i16(std::size_t at) const {
        auto v = u16(at);
        if (!v) return std::nullopt;
        return static_cast<std::int16_t>(*v);
    }
    std::optional<std::uint32_t> u24(std::size_t at) const {
        if (!fits(at, 3)) return std::nullopt;
        return std::uint32_t{bytes_[at]} << 16 | std::uint32_t{bytes_[at + 1]} << 8 | bytes_[at + 2];
    }
    std::optional<std::uint32_t> u32(std::size_t at) const {
        if (!fits(at, 4)) return std::nullopt;
        return tavrinel_base::load_be32(bytes_.data() + at);
    }
    std::optional<std::int32_t> i32(std::size_t at) const {
        auto v = u32(at);
        if (!v) return std::nullopt;
        return static_cast<std::int32_t>(*v);
    }

    // The bytes from at to the end; empty when at lies outside.
    Data from(std::size_t at) const {
        if (at > bytes_.size()) return {};
        return Data(bytes_.subspan(at));
    }
    // Exactly length bytes from at, or nothing when they do not all fit.
    std::optional<Data> slice(std::size_t at, std::size_t length) const {
        if (!fits(at, length)) return std::nullopt;
        return Data(bytes_.subspan(at, length));
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

// A table tag as the 32-bit value of its four bytes in stored order.
constexpr std::uint32_t tag(std::string_view four) {
    return std::uint32_t(std::uint8_t(four[0])) << 24 | std::uint32_t(std::uint8_t(four[1])) << 16 |
           std::uint32_t(std::uint8_t(four[2])) << 8 | std::uint32_t(std::uint8_t(four[3]));
}

}  // namespace tavrinel_font::read
