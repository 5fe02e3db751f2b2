#include "tavrinel-render/placeholder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_render::placeholder {

namespace {

namespace doc = tavrinel_layout::document;
using doc::Length;

constexpr std::int64_t EMU_PER_POINT = 12700;
constexpr char32_t ELLIPSIS = U'\u2026';  // three bytes in UTF-8

// A frame far out at the coordinate range's ends stays there rather than
// wrapping around.
std::int64_t saturated_sum(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    // Addition overflows only when both terms have the same sign, so the sign of b alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? INT64_MAX : INT64_MIN;
    return out;
}

std::int64_t saturated_abs(std::int64_t v) {
    // INT64_MIN has no positive counterpart, and std::abs on it is undefined.
    return v == INT64_MIN ? INT64_MAX : std::abs(v);
}

}  // namespace

std::string_view shown_name(std::string_view media) {
    // "media/photo.png" gives "photo.png"; a name without a slash is shown whole.
    const auto slash = media.find_last_of('/');
    return slash == std::string_view::npos ? media : media.substr(slash + 1);
}

doc::Image bounds(const doc::Drawing& d) {
    const auto& t = d.transform;
    // Starting from reversed extremes, the first corner sets all four. With a = 100, d = 50, e =
    // 10, f = 20 and b = c = 0 the corners span x 10 to 110 and y 20 to 70; a rotated drawing gets
    // the upright box around it.
    std::int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (const auto [u, v] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        const std::int64_t px = t.a.emu * u + t.c.emu * v + t.e.emu, py = t.b.emu * u + t.d.emu * v + t.f.emu;
        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
    // A clip that misses the box leaves x1 below x0 or y1 below y0; that size then becomes 0 and
    // items() returns nothing for it.
    x0 = std::max(x0, d.clip.x.emu), y0 = std::max(y0, d.clip.y.emu);
    x1 = std::min(x1, d.clip.x.emu + d.clip.width.emu), y1 = std::min(y1, d.clip.y.emu + d.clip.height.emu);
    const auto* picture = std::get_if<doc::Picture>(&d.kind);
    return doc::Image{picture ? picture->media : std::string(), Length{x0}, Length{y0},
                      Length{std::max<std::int64_t>(x1 - x0, 0)}, Length{std::max<std::int64_t>(y1 - y0, 0)}};
}

std::vector<doc::PageItem> items(const tavrinel_layout::font::FontStore& store, const doc::Image& image) {
    std::vector<doc::PageItem> out;
    // Mirrored pictures are placed with a negative size.
    const std::int64_t x = std::min(image.x.emu, saturated_sum(image.x.emu, image.width.emu));
    // A box at 100 with size -30 covers 70 to 100, so it starts at 70 and its size is 30.
    const std::int64_t y = std::min(image.y.emu, saturated_sum(image.y.emu, image.height.emu));
    const std::int64_t w = saturated_abs(image.width.emu), h = saturated_abs(image.height.emu);
    if (w <= 0 || h <= 0) return out;
    out.push_back(doc::Rect{Length{x}, Length{y}, Length{w}, Length{h}, FILL});
    // The frame is 9525 EMU thick but never thicker than the box, so w - line and h - line below
    // cannot go negative.
    const std::int64_t line = std::min<std::int64_t>({static_cast<std::int64_t>(FRAME_POINTS * EMU_PER_POINT), w, h});
    out.push_back(doc::Rect{Length{x}, Length{y}, Length{w}, Length{line}, FRAME});
    out.push_back(doc::Rect{Length{x}, Length{saturated_sum(y, h - line)}, Length{w}, Length{line}, FRAME});
    out.push_back(doc::Rect{Length{x}, Length{y}, Length{line}, Length{h}, FRAME});
    out.push_back(doc::Rect{Length{saturated_sum(x, w - line)}, Length{y}, Length{line}, Length{h}, FRAME});

    const auto font = store.find("Liberation Sans", false, false);
    const auto* face = font ? store.face(*font) : nullptr;
    if (!face || face->units_per_em == 0) return out;
    const std::int64_t size = static_cast<std::int64_t>(NAME_POINTS * EMU_PER_POINT);
    const std::int64_t pad = 3 * EMU_PER_POINT;
    // The name takes a 12 pt line with 3 pt above and below, so a box lower than 18 pt, 228600
    // EMU, stays nameless.
    if (h < size * 3 / 2 + 2 * pad || w <= 2 * pad) return out;
    const double scale = static_cast<double>(size) / face->units_per_em;
    auto advance = [&](std::uint16_t g) { return static_cast<std::int64_t>(face->face.advance(g) * scale); };

    const std::string_view name = shown_name(image.media);
    const std::uint16_t dots = face->glyph(ELLIPSIS);
    const std::int64_t room = w - 2 * pad;
    struct Placed {
        std::size_t start, end;
        std::uint16_t glyph;
        std::int64_t width;
    };
    std::vector<Placed> placed;
    std::int64_t used = 0;
    for (std::size_t pos = 0; pos < name.size() && placed.size() < NAME_CAP;) {
        const std::size_t start = pos;
        // next_utf8 moves pos past the character, so start and pos bracket its bytes.
        const std::uint16_t g = face->glyph(tavrinel_unicode::utf::next_utf8(name, pos));
        placed.push_back({start, pos, g, advance(g)});
        used += placed.back().width;
    }
    auto shown = std::make_shared<std::string>(name.substr(0, placed.empty() ? 0 : placed.back().end));
    if (used > room) {
        const std::int64_t dots_width = advance(dots);
        // With room 100, five glyphs of 25 and dots of 10, 125 is too wide, 100 + 10 still is, and
        // 75 + 10 fits: three characters stay before the dots.
        while (!placed.empty() && used + dots_width > room) {
            used -= placed.back().width;
            placed.pop_back();
        }
        if (placed.empty()) return out;
        shown->resize(placed.back().end);
        // The range is taken before the text grows and covers the three bytes appended next.
        placed.push_back({shown->size(), shown->size() + 3, dots, dots_width});
        *shown += "\u2026";
    }
    doc::Glyphs run;
    run.size = Length{size};
    run.baseline = Length{saturated_sum(y, pad + size)};
    run.font = *font;
    run.color = NAME;
    std::int64_t pen = saturated_sum(x, pad);
    for (const Placed& p : placed) {
        // The ranges are byte offsets into run.text, so text and glyphs have to be cut together.
        run.glyphs.push_back({{p.start, p.end}, Length{pen}, Length{0}, p.glyph});
        pen = saturated_sum(pen, p.width);
    }
    run.text = std::move(shown);
    out.push_back(std::move(run));
    return out;
}

}  // namespace tavrinel_render::placeholder
