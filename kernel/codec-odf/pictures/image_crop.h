// The natural size of a picture, in points, from its header and stored pixel
// density alone: frames and crops are related to it without decoding pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace codec_odf::image_crop {

// Larger pictures are not measured: 8,192 × 8,192 is the most a frame of ours
// is asked to relate to, and a header claiming more is more likely damage.
inline constexpr std::uint64_t MAX_PIXELS = 67'108'864;
// The density of a picture that states none.
inline constexpr double DEFAULT_DPI = 96.0;

struct Size {
    double width = 0;   // points
    double height = 0;  // points
    bool operator==(const Size&) const = default;
};

// PNG, JPEG or GIF; nothing for other bytes, a short or inconsistent header,
// a zero dimension or more than MAX_PIXELS pixels.
std::optional<Size> natural_size(std::span<const std::uint8_t> bytes);

}  // namespace codec_odf::image_crop
