// Random pages with extreme geometry: every item kind, at any resolution
// the kernel allows, must draw or be skipped without touching memory it
// does not own; drawn band by band, or from kept bands after an item is
// taken away, they give the pixels of a whole render.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tavrinel-raster/png.h"
#include "tavrinel-render/raster.h"
#include "tavrinel-render/tiles.h"

namespace {

namespace doc = tavrinel_layout::document;

// Deals out the input byte by byte. Once the input is used up every read gives 0, so an item begun
// with the last bytes is still completed.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;

    std::uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    // Multiplies a small signed number by a scale to reach both ordinary and huge lengths. Only
    // the largest scale can overflow: its quotient with INT64_MAX is 2, so 3 is caught before the
    // multiplication and becomes INT64_MAX. A value too far below zero also becomes INT64_MAX.
    std::int64_t length() {
        static constexpr std::int64_t SCALES[] = {1, 635, 12700, 914400, 1ll << 40, INT64_MAX / 2};
        const std::int64_t v = static_cast<std::int8_t>(byte()) * std::int64_t{byte()};
        const std::int64_t s = SCALES[byte() % 6];
        return s > 1 && (v > INT64_MAX / s || v < INT64_MIN / s) ? INT64_MAX : v * s;
    }
    doc::Length L() { return doc::Length{length()}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Besides having nothing to draw, an empty input has no data[0], which the last loop reads.
    if (size == 0) return 0;
    Reader r{data, size};
    static const tavrinel_layout::font::FontStore no_fonts;
    // Built once and shared by all inputs. The table holds a 3 by 2 image under "p" alone, so an
    // item that names "q" exercises a failed lookup.
    static const tavrinel_render::raster::MediaTable media = [] {
        std::vector<std::uint8_t> px(3 * 2 * 4, 200);
        return tavrinel_render::raster::MediaTable{
            {"p", {"image/png", tavrinel_raster::png::encode(*tavrinel_raster::pixmap::Pixmap::from_vec(px, 3, 2))}}};
    }();
    doc::Page page;
    // One byte picks the resolution in steps of 28, from 1 to 7,141 dpi.
    const float dpi = 1.0f + r.byte() * 28.0f;  // up to 7,200 dpi, scale 100
    // Each round consumes at least the byte that picks the kind, so the loop ends; the cap of 64
    // items bounds the drawing time.
    while (r.size > 0 && page.items.size() < 64) {
        switch (r.byte() % 6) {
            case 0:
                page.items.push_back(doc::Rect{r.L(), r.L(), r.L(), r.L(), r.byte()});
                break;
            case 1:
                page.items.push_back(doc::Ellipse{doc::Outline{r.L(), 0}, r.byte(), r.L(), r.L(), r.L(), r.L()});
                break;
            case 2:
                page.items.push_back(doc::Image{r.byte() & 1 ? "p" : "q", r.L(), r.L(), r.L(), r.L()});
                break;
            case 3: {
                doc::Picture pic{"p", {}, false};
                // The remainder lies within 299,999 of zero, so the cast to 32 bits loses nothing.
                for (auto& c : pic.crop) c = static_cast<std::int32_t>(r.length() % 300000);
                page.items.push_back(
                    doc::Drawing{pic, {r.L(), r.L(), r.L(), r.L(), r.L(), r.L()}, {r.L(), r.L(), r.L(), r.L()}});
                break;
            }
            case 4:
                page.items.push_back(doc::Drawing{doc::Shape{doc::Outline{r.L(), 0}, 0u, (r.byte() & 1) != 0},
                                                  {r.L(), r.L(), r.L(), r.L(), r.L(), r.L()},
                                                  {r.L(), r.L(), r.L(), r.L()}});
                break;
            default:
                page.items.push_back(doc::TextMap{});
                break;
        }
    }
    namespace raster = tavrinel_render::raster;
    using tavrinel_raster::pixmap::Pixmap;
    Pixmap target = *Pixmap::create(64, 48);
    raster::GlyphCache cache;
    raster::draw_page(no_fonts, media, 0, page, dpi, cache, target.as_mut());
    // 7 does not divide 48, so the seventh band starts at row 42 and has only 6 rows; short last
    // bands are tested too.
    constexpr std::uint32_t BAND = 7;
    std::vector<std::uint8_t> band(BAND * 64 * 4);
    for (std::uint32_t top = 0; top < 48; top += BAND) {
        const std::uint32_t rows = std::min(BAND, 48 - top);
        // The buffer is not cleared between bands, so a pixel that draw_band leaves untouched
        // shows up as a stale value in the comparison.
        raster::draw_band(no_fonts, media, 0, page, dpi, cache,
                          {{band.data(), rows * 64 * 4}, 64, rows, static_cast<std::int32_t>(top)});
        // A trap ends the process, which the fuzzer reports as a crash along with the input.
        if (std::memcmp(band.data(), target.data().data() + top * 64 * 4, rows * 64 * 4) != 0) __builtin_trap();
    }
    // Three bands of kept rows, the page drawn again without one of its items.
    tavrinel_render::tiles::TileCache kept;
    Pixmap tall = *Pixmap::create(16, 600), whole = *Pixmap::create(16, 600);
    for (int pass = 0; pass < 2; ++pass) {
        // The first input byte, already used for the resolution, also picks the item to remove.
        // With an empty page the second pass redraws the same page from kept rows.
        if (pass == 1 && !page.items.empty()) page.items.erase(page.items.begin() + (data[0] % page.items.size()));
        tavrinel_render::tiles::draw_page_tiled(no_fonts, media, 0, page, dpi, cache, kept, tall.as_mut());
        raster::draw_page(no_fonts, media, 0, page, dpi, cache, whole.as_mut());
        if (std::memcmp(tall.data().data(), whole.data().data(), tall.data().size()) != 0) __builtin_trap();
    }
    return 0;
}
