/*
 * Builds one fixed page for rendering and gives back its list of drawing items. The repeated text
 * is shaped once as a single segment, then dealt out line by line by advance width alone, so a
 * line may end inside a word. The picture travels apart from the page: its encoded bytes go into
 * the caller's media table, and the page refers to them by name.
 */
#pragma once
// The benchmark's dense Letter page: 33 lines of 11 pt serif text (about
// 3,500 glyphs), a rule every ten lines and one 400 × 300 picture drawn at
// 3 × 2.25 inches. A test holds its pixels fixed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavrinel-layout/shape.h"
#include "tavrinel-raster/png.h"
#include "tavrinel-render/raster.h"

namespace render_scenes {

namespace doc = tavrinel_layout::document;

constexpr tavrinel_layout::font::FontId SERIF = 23;
constexpr std::int64_t PT = 12700;

inline doc::Page dense_page(const tavrinel_layout::font::FontStore& store, tavrinel_render::raster::MediaTable& media) {
    const char* const sentence =
        "The quick brown fox jumps over the lazy dog while the committee reviews its annual budget, "
        "and several officials expect the final figures to differ from the first estimate. ";
    doc::Page page;
    page.width = {8 * 914400 + 457200};
    page.height = {11 * 914400};
    std::string text;
    while (text.size() < 5000) text += sentence;
    auto shared = std::make_shared<const std::string>(text);
    const auto glyphs = tavrinel_layout::shape::shape_segment_with_options(store.faces[SERIF], SERIF, text, 0,
                                                                           text.size(), {11 * PT}, {"en", false, true});
    const std::int64_t left = 914400, width = 6 * 914400 + 457200;
    std::size_t at = 0;
    for (int line = 0; line < 33 && at < glyphs.size(); ++line) {
        doc::Glyphs run{{}, shared, {11 * PT}, {914400 + (line + 1) * 14 * PT}, SERIF, 0x202020, false};
        std::int64_t x = 0;
        for (; at < glyphs.size() && x + glyphs[at].advance.emu < width; ++at) {
            run.glyphs.push_back({{glyphs[at].cluster, glyphs[at].cluster + 1}, {left + x}, {0}, glyphs[at].glyph});
            x += glyphs[at].advance.emu;
        }
        page.items.push_back(std::move(run));
        if (line % 10 == 9)
            page.items.push_back(
                doc::Rect{{left}, {914400 + (line + 1) * 14 * PT + 4 * PT}, {width}, {PT / 2}, 0x808080});
    }
    std::vector<std::uint8_t> px(400 * 300 * 4);
    // i counts bytes, so red climbs by 4 a pixel and wraps every 64 pixels. A row of 400 leaves 16
    // over, which shifts the ramp from row to row.
    for (std::size_t i = 0; i < px.size(); i += 4)
        px[i] = static_cast<std::uint8_t>(i), px[i + 1] = 90, px[i + 2] = 160, px[i + 3] = 255;
    media.emplace(
        "photo.png",
        tavrinel_text_model::Media{
            "image/png", tavrinel_raster::png::encode(*tavrinel_raster::pixmap::Pixmap::from_vec(px, 400, 300))});
    // The name must match the key given to media above. The top edge is at 72 + 35 * 14 = 562 pt,
    // clear of the last baseline.
    page.items.push_back(doc::Image{"photo.png", {left}, {914400 + 35 * 14 * PT}, {3 * 914400}, {914400 * 9 / 4}});
    return page;
}

// The page's side in whole pixels at a resolution.
inline std::uint32_t pixels(doc::Length l, float dpi) {
    // The cast drops the fraction: 8.5 inches at 75 dpi is 637.5 and gives 637.
    return static_cast<std::uint32_t>(static_cast<float>(l.emu) * dpi / 914400.0f);
}

}  // namespace render_scenes
