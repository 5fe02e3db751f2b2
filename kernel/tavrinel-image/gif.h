#pragma once
// The first image of a GIF file, at full size, as straight RGBA8 the size of
// the logical screen. Messages are English only, as the format's own tools word them.
#include <cstdint>
#include <functional>
#include <span>

#include "tavrinel-image/image.h"

namespace tavrinel_image::gif {

namespace message {
inline constexpr std::string_view ZERO_SCREEN = "GIF zero screen size";
inline constexpr std::string_view CONTROL_SIZE = "GIF graphic control size";
inline constexpr std::string_view CONTROL_TERMINATOR = "GIF graphic control terminator";
inline constexpr std::string_view PLAIN_TEXT = "GIF plain-text graphic";
inline constexpr std::string_view NO_IMAGE = "GIF has no image";
inline constexpr std::string_view BLOCK_INTRODUCER = "GIF block introducer";
inline constexpr std::string_view RECTANGLE = "GIF image rectangle";
inline constexpr std::string_view EXTERNAL_PALETTE = "GIF external palette";
inline constexpr std::string_view MIN_CODE_SIZE = "GIF LZW minimum code size";
inline constexpr std::string_view PIXEL_COUNT = "GIF pixel count";
inline constexpr std::string_view INITIAL_CODE = "GIF initial dictionary code";
inline constexpr std::string_view DICTIONARY_CODE = "GIF dictionary code";
inline constexpr std::string_view DICTIONARY_CHAIN = "GIF dictionary chain";
inline constexpr std::string_view STRING_LENGTH = "GIF dictionary string length";
inline constexpr std::string_view EXCESS_PIXELS = "GIF excess pixels";
inline constexpr std::string_view PALETTE_INDEX = "GIF palette index";
}  // namespace message

// A cursor over the bytes not yet read.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> data, std::size_t pos = 0) : data_(data), pos_(pos) {}
    std::size_t remaining() const { return data_.size() - pos_; }
    std::size_t pos() const { return pos_; }
    const std::uint8_t* here() const { return data_.data() + pos_; }
    std::uint8_t peek(std::size_t ahead = 0) const { return data_[pos_ + ahead]; }
    void advance(std::size_t n) { pos_ += n; }
    // Skips data sub-blocks through the zero-length terminator.
    Result<void> skip_blocks();

  private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_;
};

// Hands each pixel index to the sink, in stream order; it returns an error to stop.
using Sink = std::function<Result<void>(std::span<const std::uint8_t>)>;

// One image's LZW data from the reader's position (its sub-blocks).
Result<void> lzw(Reader& reader, std::uint32_t min_code_size, std::uint64_t pixels, const Sink& sink);

Result<Image> decode(std::span<const std::uint8_t> data);

}  // namespace tavrinel_image::gif
