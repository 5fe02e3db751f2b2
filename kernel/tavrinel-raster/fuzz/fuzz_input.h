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
        // Operands are read into place first: the order in which a call's
        // arguments are evaluated differs between compilers, and a saved input
        // must draw the same in the fuzzer's build and in the test build.
        const unsigned verb = in.byte() % 8;
        static constexpr int operands[8] = {2, 2, 4, 6, 0, 3, 4, 4};
        float v[6] = {};
        for (int k = 0; k < operands[verb]; ++k) v[k] = in.number();
        switch (verb) {
            case 0:
                b.move_to(v[0], v[1]);
                break;
            case 1:
                b.line_to(v[0], v[1]);
                break;
            case 2:
                b.quad_to(v[0], v[1], v[2], v[3]);
                break;
            case 3:
                b.cubic_to(v[0], v[1], v[2], v[3], v[4], v[5]);
                break;
            case 4:
                b.close();
                break;
            case 5:
                b.push_circle(v[0], v[1], v[2]);
                break;
            case 6:
                b.push_rect({v[0], v[1], v[2], v[3]});
                break;
            default:
                b.push_oval({v[0], v[1], v[2], v[3]});
                break;
        }
    }
    if (b.empty()) b.line_to(1, 1);
    return *std::move(b).finish();
}

}  // namespace raster_fuzz
