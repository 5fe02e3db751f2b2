#pragma once
// What the picture decoders share: the decoded straight-RGBA8 `Image`, the
// header summary `Info`, `ImageError`, the streaming box `Reducer` with the
// whole-image `downscale`, `reduction_for`, and the atomic `PixelBudget`.
#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_image {

// Every decoder refuses more pixels than this, so no full-size buffer passes 256 MiB.
inline constexpr std::uint64_t MAX_PIXELS = 0x4000000;

struct Image {
    std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Image&) const = default;
};

struct Info {
    std::uint32_t width = 0;  // as stored, before orientation
    std::uint32_t height = 0;
    std::uint8_t orientation = 1;  // EXIF 1 to 8
    bool operator==(const Info&) const = default;
};

struct ImageError {
    enum class Kind : std::uint8_t { Unrecognized, Truncated, Invalid, Unsupported, TooLarge, OverBudget };
    Kind kind;
    std::string_view message{};  // static; only Invalid and Unsupported carry one

    static ImageError invalid(std::string_view m) { return {Kind::Invalid, m}; }
    static ImageError unsupported(std::string_view m) { return {Kind::Unsupported, m}; }

    // The message, or a bilingual wording of the kinds that have none.
    std::string display() const;
    bool operator==(const ImageError&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const ImageError& e);
};

template <typename T>
using Result = std::expected<T, ImageError>;

inline std::unexpected<ImageError> fail(ImageError::Kind kind) {
    return std::unexpected(ImageError{kind});
}
inline std::unexpected<ImageError> invalid(std::string_view m) {
    return std::unexpected(ImageError::invalid(m));
}
inline std::unexpected<ImageError> unsupported(std::string_view m) {
    return std::unexpected(ImageError::unsupported(m));
}

// The largest power of two up to 64 whose reduced picture still covers the
// target; orientations 5 to 8 measure the picture turned.
std::uint32_t reduction_for(const Info& info, std::uint32_t target_width, std::uint32_t target_height);

// Box reduction by an integer factor, fed pixel by pixel while a decoder
// produces them. Colour sums are alpha-weighted; a cell holds at most 64 × 64
// pixels of the factors callers pass, so the 32-bit sums cannot overflow.
class Reducer {
  public:
    Reducer(std::uint64_t width, std::uint64_t height, std::uint64_t factor);

    void add(std::uint64_t x, std::uint64_t y, const std::uint8_t* px) {
        std::uint32_t* cell = sums_[(y / factor_) * out_width_ + x / factor_].data();
        const std::uint32_t a = px[3];
        cell[0] += px[0] * a;
        cell[1] += px[1] * a;
        cell[2] += px[2] * a;
        cell[3] += a;
    }
    // A whole row of `width` pixels, left to right.
    void add_row(std::uint64_t y, const std::uint8_t* row);
    Image finish() &&;

  private:
    std::vector<std::array<std::uint32_t, 4>> sums_;
    std::uint64_t width_, height_, out_width_, factor_;
};

// A new image reduced by `factor` (at least 1); the input is left alone.
Image downscale(const Image& image, std::uint32_t factor);

// Pixels that may still be decoded, shared between threads.
class PixelBudget {
  public:
    explicit PixelBudget(std::uint64_t pixels) : remaining_(pixels) {}
    PixelBudget(const PixelBudget& other) : remaining_(other.remaining()) {}
    PixelBudget& operator=(const PixelBudget& other) {
        remaining_.store(other.remaining());
        return *this;
    }

    Result<void> charge(std::uint64_t pixels);
    std::uint64_t remaining() const { return remaining_.load(std::memory_order_relaxed); }
    // Puts the budget back to an amount its owner chose, for a new round of work.
    void restore(std::uint64_t pixels) { remaining_.store(pixels); }

  private:
    std::atomic<std::uint64_t> remaining_;
};

}  // namespace tavrinel_image
