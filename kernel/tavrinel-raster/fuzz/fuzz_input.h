#pragma once
// The byte program the raster fuzz targets share: numbers (mostly small,
// an escape byte for raw floats) and paths of any verbs.
#include <cstdint>
#include <cstring>

#include "tavrinel-raster/path.h"

namespace raster_fuzz {

namespace r = tavrinel_raster;

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    float number() {
        // Mostly small coordinates; the escape byte reads a raw float.
        const std::uint8_t tag = byte();
        if (tag == 0xFF) {
            std::uint32_t bits = 0;
            for (int i = 0; i < 4; ++i) bits |= std::uint32_t{byte()} << (8 * i);
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        return (static_cast<float>(tag) - 64.0f) * 0.25f + static_cast<float>(byte()) / 256.0f;
    }
    bool done() const { return pos_ >= size_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

constexpr int max_verbs = 64;

inline r::path::Path read_path(Input& in) {
    r::path::PathBuilder b;
    const int verbs = 1 + in.byte() % max_verbs;
    for (int i = 0; i < verbs && !in.done(); ++i) {
        switch (in.byte() % 8) {
            case 0:
                b.move_to(in.number(), in.number());
                break;
            case 1:
                b.line_to(in.number(), in.number());
                break;
            case 2:
                b.quad_to(in.number(), in.number(), in.number(), in.number());
                break;
            case 3:
                b.cubic_to(in.number(), in.number(), in.number(), in.number(), in.number(), in.number());
                break;
            case 4:
                b.close();
                break;
            case 5:
                b.push_circle(in.number(), in.number(), in.number());
                break;
            case 6:
                b.push_rect({in.number(), in.number(), in.number(), in.number()});
                break;
            default:
                b.push_oval({in.number(), in.number(), in.number(), in.number()});
                break;
        }
    }
    if (b.empty()) b.line_to(1, 1);
    return *std::move(b).finish();
}

}  // namespace raster_fuzz
