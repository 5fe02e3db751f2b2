// Reduced decodes against the full decode, box-reduced, for every chroma
// layout (tests/make_reduced.py): chroma halved on one axis only must not
// take colour from the neighbour block, on the portable path and the
// processor's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "fixtures.h"
#include "tavrinel-base/cpu.h"
#include "tavrinel-image/jpeg.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_image;
namespace fs = std::filesystem;

struct Difference {
    int max = 0;
    double mean = 0;
};

// RGB of `reduced` against the mean of each scale × scale square of `full`,
// the edge squares over the pixels they hold.
Difference against_box(const Image& full, const Image& reduced, std::uint32_t scale) {
    Difference d;
    double sum = 0;
    for (std::uint32_t y = 0; y < reduced.height; ++y) {
        for (std::uint32_t x = 0; x < reduced.width; ++x) {
            for (int k = 0; k < 3; ++k) {
                int total = 0, n = 0;
                for (std::uint32_t yy = y * scale; yy < std::min(full.height, y * scale + scale); ++yy) {
                    for (std::uint32_t xx = x * scale; xx < std::min(full.width, x * scale + scale); ++xx, ++n) {
                        total += full.rgba[(std::size_t(yy) * full.width + xx) * 4 + k];
                    }
                }
                const int diff =
                    std::abs((total + n / 2) / n - reduced.rgba[(std::size_t(y) * reduced.width + x) * 4 + k]);
                d.max = std::max(d.max, diff);
                sum += diff;
            }
        }
    }
    d.mean = sum / (3.0 * reduced.width * reduced.height);
    return d;
}

class JpegReduced : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { tavrinel_base::cpu::force_portable(GetParam()); }
    void TearDown() override { tavrinel_base::cpu::force_portable(false); }
};

TEST_P(JpegReduced, EveryChromaLayoutKeepsTheFullDecodesColours) {
    const fs::path dir = fs::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-image/tests/data/reduced";
    for (const std::string picture : {"scene", "squares"}) {
        for (const std::string layout : {"444", "422", "420", "440"}) {
            const std::string name = picture + "-" + layout + ".jpg";
            const auto bytes = image_test::read_file(dir / name);
            const auto full = jpeg::decode_reduced(bytes, 1);
            ASSERT_TRUE(full.has_value()) << name;
            for (const std::uint32_t scale : {2u, 4u, 8u}) {
                const auto reduced = jpeg::decode_reduced(bytes, scale);
                ASSERT_TRUE(reduced.has_value()) << name;
                const Difference d = against_box(*full, *reduced, scale);
                EXPECT_LT(d.mean, 4.0) << name << " 1/" << scale;
                // The flat squares at 1/8 are where a neighbour block's
                // colour showed most: 48 levels on their edge pixels.
                if (picture == "squares" && scale == 8) EXPECT_LE(d.max, 16) << name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, JpegReduced, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Portable" : "Native"; });

}  // namespace TAVRINEL_FILE_LOCAL
