// Fills, strokes, clip masks and pixmap drawing driven by arbitrary bytes:
// raw floats reach NaN, infinities and huge values, transforms may be zero
// or singular, masks of any size sit anywhere. Nothing may crash, and
// nothing may be written outside the target's bytes or the mask's rectangle.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tavrinel-raster/pixmap.h"
#include "tavrinel-raster/png.h"
#include "tavrinel-raster/stroke.h"

#include "fuzz_input.h"

namespace {

namespace r = tavrinel_raster;

using raster_fuzz::Input;
using raster_fuzz::read_path;

// Bytes each side of the target that no drawing may change.
constexpr std::size_t guard = 64;
// Sides stay small so one input runs fast.
constexpr std::uint32_t max_side = 48;

// Picks the identity, a translation, a scale with translation, or six free numbers. The braced
// lists read their numbers left to right by language rule; translate is a function call, so its
// two are read into variables first.
r::geom::Transform read_transform(Input& in) {
    switch (in.byte() % 4) {
        case 0:
            return {};
        case 1: {
            const float x = in.number(), y = in.number();
            return r::geom::Transform::translate(x, y);
        }
        case 2:
            return {in.number(), 0, 0, in.number(), in.number(), in.number()};
        default:
            return {in.number(), in.number(), in.number(), in.number(), in.number(), in.number()};
    }
}

void check(bool ok) {
    // Unlike assert, abort also stops a build with NDEBUG, and the fuzzer records the input as a
    // crash.
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint32_t w = 1 + in.byte() % max_side, h = 1 + in.byte() % max_side;
    // The target lies between two guard strips in one allocation: a 2 by 3 target takes 24 bytes
    // of 152. Everything starts as 0xA5.
    std::vector<std::uint8_t> buffer(guard + std::size_t{w} * h * 4 + guard, 0xA5);
    r::pixmap::PixmapMut target{std::span<std::uint8_t>(buffer).subspan(guard, std::size_t{w} * h * 4), w, h};

    std::optional<r::pixmap::Mask> mask;
    if (in.byte() & 1) {
        // Signed bytes place the mask from -128 to 127, so it may overlap the target partly or
        // miss it altogether.
        const auto mx = static_cast<std::int8_t>(in.byte()), my = static_cast<std::int8_t>(in.byte());
        const std::uint32_t mw = 1 + in.byte() % max_side, mh = 1 + in.byte() % max_side;
        mask = r::pixmap::Mask::create_at(mx, my, mw, mh);
        const r::path::Path path = read_path(in);
        const auto rule = in.byte() & 1 ? r::scan::FillRule::EvenOdd : r::scan::FillRule::NonZero;
        const bool anti_alias = in.byte() & 1;
        mask->fill_path(path, rule, anti_alias, read_transform(in));
        // Sometimes one value replaces the whole drawn mask; when it is 0, no pixel under the mask
        // may change.
        if (in.byte() & 1) std::fill(mask->data.begin(), mask->data.end(), in.byte());
    }
    const r::pixmap::Mask* m = mask ? &*mask : nullptr;
    // Taken before the first draw. The mask stays the same through all draws, so one comparison at
    // the end covers the whole sequence.
    const std::vector<std::uint8_t> before = buffer;

    // Each round reads at least one byte, so the loop ends. A draw cut short by the end of input
    // still runs, its remaining bytes read as 0 and its numbers therefore as -16.
    while (!in.done()) {
        const r::scan::Paint paint{{in.byte(), in.byte(), in.byte(), in.byte()}, (in.byte() & 1) != 0};
        switch (in.byte() % 4) {
            // Each operand is read before the call (see read_path).
            case 0: {
                const r::path::Path path = read_path(in);
                const auto rule = in.byte() & 1 ? r::scan::FillRule::EvenOdd : r::scan::FillRule::NonZero;
                target.fill_path(path, paint, rule, read_transform(in), m);
                break;
            }
            case 1: {
                // Both numbers may be negative, zero or NaN; the remainders keep the cast values
                // below 3 and 4.
                const r::stroke::Stroke s{in.number(), in.number(), static_cast<r::stroke::LineCap>(in.byte() % 3),
                                          static_cast<r::stroke::LineJoin>(in.byte() % 4)};
                const r::path::Path path = read_path(in);
                target.stroke_path(path, paint, s, read_transform(in), m);
                break;
            }
            case 2: {
                const r::geom::Rect rect{in.number(), in.number(), in.number(), in.number()};
                target.fill_rect(rect, paint, read_transform(in), m);
                break;
            }
            default: {
                const std::uint32_t sw = 1 + in.byte() % 16, sh = 1 + in.byte() % 16;
                auto source = r::pixmap::Pixmap::create(sw, sh);
                // Pixels are raw bytes, so a colour channel may exceed its alpha.
                for (std::uint8_t& b : source->data_mut()) b = in.byte();
                const auto x = static_cast<std::int8_t>(in.byte()), y = static_cast<std::int8_t>(in.byte());
                const bool bilinear = in.byte() & 1;
                const std::uint8_t opacity = in.byte();
                target.draw_pixmap(x, y, *source, bilinear, opacity, read_transform(in), m);
                // The encoded result is dropped; the call is there to show that encoding such
                // pixels does not crash.
                r::png::encode(*source);
                break;
            }
        }
    }

    // Walks both strips at once, the front one from its start and the back one from the buffer's
    // end.
    for (std::size_t i = 0; i < guard; ++i) check(buffer[i] == 0xA5 && buffer[buffer.size() - 1 - i] == 0xA5);
    if (m) {
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                // Skips the front strip: with w = 4, pixel (1, 2) starts at 64 + 9 * 4 = 100.
                const std::size_t at = guard + (std::size_t{y} * w + x) * 4;
                // Where the mask is 0, all four bytes must equal the snapshot, whatever was drawn;
                // partly covered pixels are not checked.
                if (m->at(x, y) == 0) check(std::memcmp(&buffer[at], &before[at], 4) == 0);
            }
    }
    return 0;
}
