// The benchmark's dense page rendered at both of its resolutions, held to
// hashes taken before any speed work: text, rules and the scaled picture
// must keep every pixel.
#include <gtest/gtest.h>

#include <cstdint>

#include "page_scene.h"
#include "testing/font_bundle.h"

namespace TAVRINEL_FILE_LOCAL {

std::uint64_t fnv(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

TEST(FrozenPage, BenchmarkPage) {
    REQUIRE_BUNDLE();
    tavrinel_render::raster::MediaTable media;
    const auto page = render_scenes::dense_page(layout_test::store(), media);
    const struct {
        float dpi;
        std::uint64_t expected;
    } cases[] = {{96, 0x13851800b0552bbc}, {300, 0x3fd5b1beb3fba807}};
    for (const auto& c : cases) {
        auto target = *tavrinel_raster::pixmap::Pixmap::create(render_scenes::pixels(page.width, c.dpi),
                                                               render_scenes::pixels(page.height, c.dpi));
        tavrinel_render::raster::GlyphCache cache;
        tavrinel_render::raster::draw_page(layout_test::store(), media, 0, page, c.dpi, cache, target.as_mut());
        EXPECT_EQ(fnv(target.data()), c.expected) << c.dpi << " dpi: 0x" << std::hex << fnv(target.data());
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
