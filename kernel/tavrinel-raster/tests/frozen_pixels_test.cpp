// The pixels of a large seeded set of fills, strokes, masks, coverage rows
// and pixmap draws, and of the benchmark's scenes, held to hashes taken from
// the straightforward scan converter and per-pixel sampling: work on speed
// must not move one pixel.
// A changed hash names its scene; the exact tables elsewhere say why.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "scenes.h"
#include "support.h"
#include "tavrinel-raster/stroke.h"
#include "testing/reference.h"

using namespace raster_test;
namespace scan = tavrinel_raster::scan;
namespace stroke = tavrinel_raster::stroke;
using tavrinel_raster::pixmap::Mask;

namespace TAVRINEL_FILE_LOCAL {

// Turns seeded pseudo-random scenes into 64-bit hashes and compares them with stored values. A
// scene function makes a Draw from its seed, passes it to the random_ helpers for paths, paints,
// strokes, masks and transforms, renders the result and folds the output bytes into a Hash. The
// helpers of one scene share a single Draw, so the number and order of draws is part of the
// expected value: one draw more or less changes what follows it. The last two tests hash the
// benchmark's fixed scenes the same way, without a Draw.
class Hash {
  public:
    // The 64-bit FNV-1a step: xor the byte in, then multiply, wrapping modulo 2^64. Byte order
    // matters, and an empty span leaves the state as it was, so a caller that must tell empty data
    // from no data has to hash a length as well.
    void bytes(std::span<const std::uint8_t> b) {
        for (std::uint8_t c : b) h_ = (h_ ^ c) * 0x100000001b3ull;
    }
    // Feeds the value low byte first through shifts, so the hash does not depend on the host's
    // byte order. A negative value keeps its sign bits: -1 goes in as eight 0xff bytes.
    void number(std::int64_t v) {
        std::uint8_t b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
        bytes(b);
    }
    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// Seeded draws that do not depend on the standard library's distributions.
class Draw {
  public:
    explicit Draw(std::uint32_t seed) : rng_(seed) {}
    // Dropping 8 of the 32 bits leaves 24, which a float holds exactly; times 2^-24 that gives 0
    // up to 1 - 2^-24, so 1 itself is not returned.
    float unit() { return static_cast<float>(rng_() >> 8) * (1.0f / 16777216.0f); }
    // Rounding in the sum can still land on hi: in(1, 2) with the largest unit() ties between 2 -
    // 2^-23 and 2 and gives 2.
    float in(float lo, float hi) { return lo + (hi - lo) * unit(); }
    // n must not be zero. below(1) can only return 0 but still uses up one draw, which keeps the
    // sequence in step.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }
    bool chance(float p) { return unit() < p; }
    std::uint8_t byte() { return static_cast<std::uint8_t>(rng_() >> 24); }

  private:
    // The standard fixes this engine's output for a given seed, unlike that of its distributions.
    std::mt19937 rng_;
};

// A coordinate now and then off the canvas, huge or not finite.
float coordinate(Draw& d, float extent) {
    // One draw picks the kind by percent: 1 in 100 NaN, 1 huge, 1 infinite, 3 far outside the
    // canvas, 6 on half units, and the other 88 within a tenth of the extent around it. The kinds
    // then use different numbers of further draws.
    const std::uint32_t k = d.below(100);
    if (k == 0) return std::nanf("");
    if (k == 1) return d.chance(0.5f) ? 1e10f : -1e10f;
    if (k == 2) return d.chance(0.5f) ? INFINITY : -INFINITY;
    if (k < 6) return d.in(-extent, 2 * extent);
    // Doubling before rounding snaps to halves: 33.3 becomes 66.6, then 67, then 33.5.
    if (k < 12) return std::round(d.in(0, extent) * 2) / 2;  // on pixel edges and centres
    return d.in(-0.1f * extent, 1.1f * extent);
}

// Joins one to four random subpaths in one builder. They may overlap each other, which is where
// the two fill rules can give different pixels.
Path random_path(Draw& d, float extent) {
    PathBuilder b;
    // The chance is drawn first, then the count: four paths in five call below(1) and get one
    // subpath, the fifth gets 1 to 4.
    const std::uint32_t subpaths = 1 + d.below(d.chance(0.2f) ? 4 : 1);
    for (std::uint32_t s = 0; s < subpaths; ++s) {
        switch (d.below(8)) {
            case 0: {  // a circle, sometimes tiny
                const float r = d.chance(0.2f) ? d.in(0.05f, 1.5f) : d.in(1, extent / 2);
                b.push_circle(coordinate(d, extent), coordinate(d, extent), r);
                break;
            }
            case 1: {  // a rectangle, on pixel edges half the time
                float l = d.in(-5, extent), t = d.in(-5, extent);
                float w = d.in(0.2f, extent / 2), h = d.in(0.2f, extent / 2);
                if (d.chance(0.5f)) l = std::round(l), t = std::round(t), w = std::ceil(w), h = std::ceil(h);
                // Width and height are at least 0.2 here, and rounding them up gives at least 1,
                // so the sides stay ordered; the test covers the optional that from_xywh returns.
                if (auto r = Rect::from_xywh(l, t, w, h)) b.push_rect(*r);
                break;
            }
            case 2: {  // a star: self-intersecting
                const float cx = coordinate(d, extent), cy = coordinate(d, extent), r = d.in(2, extent / 2);
                // Odd counts of 5, 7 or 9. Stepping by n / 2 then has no common factor with n, so
                // a single contour visits every point: for n = 5 the step is 2 and the order is 0,
                // 2, 4, 1, 3.
                const int n = 5 + 2 * static_cast<int>(d.below(3));
                for (int i = 0; i < n; ++i) {
                    const float a = 6.2831853f * static_cast<float>(i * (n / 2)) / static_cast<float>(n);
                    if (i == 0)
                        b.move_to(cx + r * std::cos(a), cy + r * std::sin(a));
                    else
                        b.line_to(cx + r * std::cos(a), cy + r * std::sin(a));
                }
                // Close draws the last side back to point 0, so the loop emits only n - 1 lines.
                b.close();
                break;
            }
            case 3: {  // quadratics
                b.move_to(coordinate(d, extent), coordinate(d, extent));
                // The count is drawn once, in the loop's initialiser, before any of the curve's
                // coordinates.
                for (std::uint32_t i = 0, n = 1 + d.below(4); i < n; ++i)
                    b.quad_to(coordinate(d, extent), coordinate(d, extent), coordinate(d, extent),
                              coordinate(d, extent));
                if (d.chance(0.8f)) b.close();
                break;
            }
            case 4: {  // cubics
                b.move_to(coordinate(d, extent), coordinate(d, extent));
                for (std::uint32_t i = 0, n = 1 + d.below(3); i < n; ++i)
                    b.cubic_to(coordinate(d, extent), coordinate(d, extent), coordinate(d, extent),
                               coordinate(d, extent), coordinate(d, extent), coordinate(d, extent));
                if (d.chance(0.8f)) b.close();
                break;
            }
            // The two independent halves below give four equally likely forms: move, move and
            // line, move and close, or all three.
            case 5: {  // a degenerate subpath: a lone point, a point twice, a move then close
                const float x = coordinate(d, extent), y = coordinate(d, extent);
                b.move_to(x, y);
                if (d.chance(0.5f)) b.line_to(x, y);
                if (d.chance(0.5f)) b.close();
                break;
            }
            // Takes 6 and 7, so twice as likely as any other shape. It has 2 to 12 points, the
            // later ones within s / 2 of the first on each axis.
            default: {  // a polygon or an open polyline
                const float cx = d.in(0, extent), cy = d.in(0, extent), s = d.in(1, extent);
                b.move_to(cx, cy);
                for (std::uint32_t i = 1, n = 2 + d.below(11); i < n; ++i)
                    b.line_to(cx + s * (d.unit() - 0.5f), cy + s * (d.unit() - 0.5f));
                if (d.chance(0.7f)) b.close();
            }
        }
    }
    // Dereferencing needs a builder that was given something, since an empty one finishes without
    // a path. Each case above adds at least one verb, and there is at least one subpath.
    return *std::move(b).finish();
}

// Covers, with equal chance, identity, whole offsets, fractional offsets, axis scales, rotation
// with uniform scale, and a general map. Fields run sx, ky, kx, sy, tx, ty.
Transform random_transform(Draw& d) {
    switch (d.below(6)) {
        case 0:
            return Transform::identity();
        case 1:
            return Transform::translate(std::round(d.in(-8, 8)), std::round(d.in(-8, 8)));
        case 2:
            return Transform::translate(d.in(-8, 8), d.in(-8, 8));
        case 3:
            return Transform::scale_by(d.in(0.2f, 3), d.in(0.2f, 3));
        case 4: {
            const float a = d.in(0, 6.2831853f), s = d.in(0.3f, 2);
            // A rotation by a, scaled by s in both directions: the determinant is s² (cos² a +
            // sin² a) = s², so areas grow by s² and nothing is mirrored.
            return {s * std::cos(a), s * std::sin(a), -s * std::sin(a), s * std::cos(a), d.in(0, 40), d.in(0, 40)};
        }
        default:
            // The four factors are independent, so this map may mirror, shear or flatten shapes
            // almost to a line.
            return {d.in(-2, 2), d.in(-1, 1), d.in(-1, 1), d.in(-2, 2), d.in(0, 60), d.in(0, 60)};
    }
}

// Alpha is drawn before the colour, and braces evaluate left to right, so the draws run alpha,
// red, green, blue, flag.
Paint random_paint(Draw& d) {
    const std::uint8_t a = d.chance(0.3f) ? 255 : d.byte();
    return {{d.byte(), d.byte(), d.byte(), a}, !d.chance(0.15f)};
}

stroke::Stroke random_stroke(Draw& d) {
    stroke::Stroke s;
    // One stroke in ten is a thin line, down to 0.05 before the transform scales it.
    s.width = d.chance(0.1f) ? d.in(0.05f, 0.8f) : d.in(0.5f, 14);
    s.miter_limit = d.in(0.5f, 10);
    s.cap = static_cast<stroke::LineCap>(d.below(3));
    // LineJoin has a fixed underlying type, so casting 3 is well defined although no enumerator
    // has that value.
    s.join = static_cast<stroke::LineJoin>(d.below(4));  // 3 acts as Bevel
    return s;
}

// Three tiles in ten keep what blank() gives; the others get a random colour, half of them opaque,
// so that blending meets both opaque and translucent destinations.
Pixmap background(Draw& d, std::uint32_t w, std::uint32_t h) {
    Pixmap p = blank(w, h);
    if (d.chance(0.7f)) p.fill({d.byte(), d.byte(), d.byte(), d.chance(0.5f) ? std::uint8_t{255} : d.byte()});
    return p;
}

// A mask of random size, at the tile's origin or shifted on either axis, so it may cover the tile
// only in part or miss it. One to three paths are filled into it.
std::optional<Mask> random_mask(Draw& d, float extent) {
    const auto w = static_cast<std::uint32_t>(d.in(1, extent)), h = static_cast<std::uint32_t>(d.in(1, extent));
    const std::int32_t x = d.chance(0.5f) ? 0 : static_cast<std::int32_t>(d.in(-20, extent));
    const std::int32_t y = d.chance(0.5f) ? 0 : static_cast<std::int32_t>(d.in(-20, extent));
    auto m = Mask::create_at(x, y, w, h);
    // n is drawn even when m is empty, because the initialiser runs before the condition; the
    // condition then keeps m from being dereferenced.
    for (std::uint32_t i = 0, n = 1 + d.below(3); m && i < n; ++i)
        m->fill_path(random_path(d, extent), d.chance(0.5f) ? FillRule::NonZero : FillRule::EvenOdd, d.chance(0.8f),
                     random_transform(d));
    return m;
}

// Forty tiles, each a background and then `draw`, hashed in turn.
template <typename F>
std::uint64_t tiles(std::uint32_t seed, std::uint32_t width, std::uint32_t height, F draw) {
    // One generator and one hash serve all forty tiles. A changed pixel in any tile alters the
    // final value, so a mismatch tells which scene failed but not which tile.
    Draw d(seed);
    Hash h;
    for (int t = 0; t < 40; ++t) {
        Pixmap p = background(d, width, height);
        // The callback gets the hash too, so it can add data of its own ahead of the tile's
        // pixels.
        draw(d, h, p, static_cast<float>(width), static_cast<float>(height));
        h.bytes(p.data());
    }
    return h.value();
}

std::uint64_t fills(std::uint32_t seed, std::uint32_t width, std::uint32_t height) {
    // Only the width is passed on as the extent. On a 400 by 48 tile shapes therefore spread over
    // about 400 units both ways, and many run past the bottom edge.
    return tiles(seed, width, height, [](Draw& d, Hash&, Pixmap& p, float fw, float) {
        for (int i = 0; i < 15; ++i) {
            const FillRule rule = d.chance(0.5f) ? FillRule::NonZero : FillRule::EvenOdd;
            // Shapes pile up on the same tile, so each blends over the results of those before it.
            p.fill_path(random_path(d, fw), random_paint(d), rule, random_transform(d));
        }
    });
}

std::uint64_t strokes(std::uint32_t seed, std::uint32_t width, std::uint32_t height) {
    return tiles(seed, width, height, [](Draw& d, Hash&, Pixmap& p, float fw, float) {
        for (int i = 0; i < 15; ++i)
            p.stroke_path(random_path(d, fw), random_paint(d), random_stroke(d), random_transform(d));
    });
}

std::uint64_t masked(std::uint32_t seed, std::uint32_t width, std::uint32_t height) {
    return tiles(seed, width, height, [](Draw& d, Hash& h, Pixmap& p, float fw, float fh) {
        const auto mask = random_mask(d, fw);  // both sides at least 1, so always made
        // Hashing the mask itself catches a change in its coverage even where no later draw shows
        // it.
        h.bytes(mask->data);
        for (int i = 0; i < 10; ++i) {
            // About one draw in five goes without the mask, so masked and unmasked drawing mix on
            // the same pixels.
            const Mask* through = d.chance(0.8f) ? &*mask : nullptr;
            switch (d.below(4)) {
                case 0:
                    p.stroke_path(random_path(d, fw), random_paint(d), random_stroke(d), random_transform(d), through);
                    break;
                case 1:
                    // Whole-number sides before the transform; with the identity, half the time,
                    // the rectangle lies exactly on pixel edges.
                    if (auto r = Rect::from_xywh(std::round(d.in(-4, fw)), std::round(d.in(-4, fh)),
                                                 std::round(d.in(1, fw)), std::round(d.in(1, fh))))
                        p.fill_rect(*r, random_paint(d), d.chance(0.5f) ? Transform::identity() : random_transform(d),
                                    through);
                    break;
                // Values 2 and 3, so half of these draws are path fills.
                default:
                    p.fill_path(random_path(d, fw), random_paint(d),
                                d.chance(0.5f) ? FillRule::NonZero : FillRule::EvenOdd, random_transform(d), through);
            }
        }
    });
}

// A source with opaque, translucent and empty pixels, now and then a
// colour above its alpha.
Pixmap random_source(Draw& d) {
    const std::uint32_t w = 1 + d.below(d.chance(0.3f) ? 3 : 40), h = 1 + d.below(d.chance(0.3f) ? 3 : 40);
    std::vector<std::uint8_t> bytes(std::size_t{w} * h * 4);
    for (std::size_t k = 0; k < bytes.size(); k += 4) {
        const std::uint32_t kind = d.below(10);
        // Out of ten kinds, 0 to 2 are opaque, 3 and 4 empty, and the rest take a random alpha.
        const std::uint8_t a = kind < 3 ? 255 : kind < 5 ? 0 : d.byte();
        // Colours stay at or below alpha, as premultiplied pixels need: alpha 100 gives 0 to 100.
        // Kind 9 ignores that bound on purpose. The unsigned 1u widens the sum, so alpha 255 gives
        // below(256) and not a wrapped zero.
        for (int c = 0; c < 3; ++c) bytes[k + c] = kind == 9 ? d.byte() : static_cast<std::uint8_t>(d.below(a + 1u));
        bytes[k + 3] = a;
    }
    // The vector holds exactly w * h * 4 bytes, matching the size passed along with it.
    return *Pixmap::from_vec(std::move(bytes), w, h);
}

// Placements of every kind drawing meets: whole offsets, scales alone (flips,
// magnification, reduction, sizes landing on pixel edges) and general maps.
Transform random_placement(Draw& d, float extent) {
    auto offset = [&] { return d.chance(0.3f) ? std::round(d.in(-10, extent)) : d.in(-10, extent); };
    // One factor in five is whole, so that with a whole offset the image's sides meet pixel edges:
    // 8 pixels at factor 3 cover exactly 24. About one in seven is negated, which flips that axis.
    auto factor = [&] {
        const float f = d.chance(0.2f) ? std::round(d.in(1, 5)) : d.in(0.1f, 6);
        return d.chance(0.15f) ? -f : f;
    };
    switch (d.below(6)) {
        case 0:
            return Transform::translate(std::round(d.in(-10, extent)), std::round(d.in(-10, extent)));
        // Three of the six values share this branch, so half of all placements are pure scales
        // with an offset.
        case 1:
        case 2:
        case 3:
            return {factor(), 0, 0, factor(), offset(), offset()};
        // No scaling, but each offset is rounded only three times in ten, so most of these fall
        // between pixels.
        case 4:
            return {1, 0, 0, 1, offset(), offset()};
        default:
            return random_transform(d);
    }
}

std::uint64_t pixmaps(std::uint32_t seed, std::uint32_t width, std::uint32_t height) {
    return tiles(seed, width, height, [](Draw& d, Hash& h, Pixmap& p, float fw, float) {
        const auto mask = random_mask(d, fw);
        h.bytes(mask->data);
        for (int i = 0; i < 8; ++i) {
            const Pixmap src = random_source(d);
            const Transform t = random_placement(d, fw);
            // The cast truncates toward zero: anything between -1 and 1 becomes 0, which makes 0
            // twice as likely as -2, -1, 1 or 2.
            const auto x = static_cast<std::int32_t>(d.in(-3, 3)), y = static_cast<std::int32_t>(d.in(-3, 3));
            const std::uint8_t opacity = d.chance(0.5f) ? 255 : d.byte();
            p.draw_pixmap(x, y, src, !d.chance(0.2f), opacity, t, d.chance(0.3f) ? &*mask : nullptr);
        }
    });
}

// The rows a sink receives, clip boxes anywhere (the glyph caches keep them as they come).
std::uint64_t rows(std::uint32_t seed, std::uint32_t width, std::uint32_t height) {
    // Checks the coverage before any blending: 400 random paths, filled or stroked, go straight
    // from edges to rows.
    Draw d(seed);
    const auto fw = static_cast<float>(width), fh = static_cast<float>(height);
    Hash h;
    for (int t = 0; t < 400; ++t) {
        // Half the paths have an extent of only 8, giving small shapes next to tile-sized ones.
        const Path path = d.chance(0.5f) ? random_path(d, fw) : random_path(d, 8);
        const scan::Edges edges = d.chance(0.7f) ? tavrinel_raster::pixmap::path_edges(path, random_transform(d))
                                                 : stroke::stroke_edges(path, random_stroke(d), random_transform(d));
        const auto left = static_cast<std::int64_t>(d.in(-30, fw)), top = static_cast<std::int64_t>(d.in(-30, fh));
        // The box may begin left of or above zero, and its width or height may truncate to 0, so
        // empty clips are covered too.
        const scan::ClipBox box{left, top, left + static_cast<std::int64_t>(d.in(0, 2 * fw)),
                                top + static_cast<std::int64_t>(d.in(0, 2 * fh))};
        edges.rasterize_rows(box, d.chance(0.5f) ? FillRule::NonZero : FillRule::EvenOdd,
                             [&](std::int32_t y, std::int32_t x, std::span<const std::uint8_t> cov) {
                                 // Position and length go in ahead of the bytes, so the hash also
                                 // fixes how coverage is cut into rows: the same bytes delivered
                                 // in two pieces would give another value.
                                 h.number(y);
                                 h.number(x);
                                 h.number(static_cast<std::int64_t>(cov.size()));
                                 h.bytes(cov);
                             });
        // Marks the end of a path, so one that yields no rows still counts and a row cannot pass
        // from one path to the next unnoticed.
        h.number(-1);
    }
    return h.value();
}

// One scene and its hash. The expected value belongs to this exact mix of function, seed and size;
// changing any of them calls for a new hash.
struct Seeded {
    const char* name;
    std::uint64_t (*draw)(std::uint32_t, std::uint32_t, std::uint32_t);
    std::uint32_t seed;
    std::uint32_t width, height;  // of each tile drawn, and the extent of shapes
    std::uint64_t expected;
};

// Each entry starts its own Draw and Hash, so entries can be added, removed or reordered without
// touching the other hashes.
const Seeded seeded[] = {
    {"fills", fills, 1, 72, 72, 0x8e414dbb68871822},
    {"fills", fills, 2, 72, 72, 0xe2e92f7d9a59b487},
    {"fills", fills, 3, 72, 72, 0x3deded2d11082fab},
    {"fills", fills, 4, 72, 72, 0xa14dd256e563c949},
    {"strokes", strokes, 5, 72, 72, 0x52bac46e8a71b29f},
    {"strokes", strokes, 6, 72, 72, 0x74308e923fffaf5a},
    {"strokes", strokes, 7, 72, 72, 0x835f82396e90c62c},
    {"strokes", strokes, 8, 72, 72, 0x6f09d56b096da47a},
    {"masked", masked, 9, 72, 72, 0xc3ed5ed1966e891c},
    {"masked", masked, 10, 72, 72, 0x1f13668b5b4afd57},
    {"masked", masked, 11, 72, 72, 0x924d311ad61ffa8f},
    {"masked", masked, 12, 72, 72, 0x5790daabe9bd35c1},
    {"rows", rows, 13, 72, 72, 0xa97c698705a20213},
    {"rows", rows, 14, 72, 72, 0xb9cd461f37f4b6ac},
    {"rows", rows, 15, 72, 72, 0xd7ac4bf841728a90},
    {"rows", rows, 16, 72, 72, 0x3d60136bdc786e01},
    // Rows wide enough to skip the stretches where their coverage stays the same.
    {"fills", fills, 17, 400, 48, 0xcb7b3b4c529c3251},
    {"strokes", strokes, 18, 400, 48, 0x1b02af87704c6675},
    {"masked", masked, 19, 400, 48, 0x410f07909c802e07},
    {"rows", rows, 20, 400, 48, 0x4fbfef3f16dfe868},
    {"fills", fills, 21, 1500, 24, 0xcc9df2ae1fabad91},
    {"strokes", strokes, 22, 1500, 24, 0x204dfbac6933829d},
    {"masked", masked, 23, 1500, 24, 0x34ffe98baa3940c5},
    {"rows", rows, 24, 1500, 24, 0xba59186fc0972c2e},
    {"pixmaps", pixmaps, 25, 72, 72, 0x6f6c51c1f6f326a4},
    {"pixmaps", pixmaps, 26, 72, 72, 0xbea7e9acd5632410},
    {"pixmaps", pixmaps, 27, 72, 72, 0x3943fcefc6e71854},
    {"pixmaps", pixmaps, 28, 400, 48, 0x960743b9db2ba5ef},
};

TEST(FrozenPixels, SeededScenes) {
    for (const Seeded& s : seeded) {
        const std::uint64_t got = s.draw(s.seed, s.width, s.height);
        // EXPECT lets the loop go on after a mismatch, so one run lists every scene that moved,
        // each with the hash it now gives.
        EXPECT_EQ(got, s.expected) << s.name << " seed " << s.seed << ": 0x" << std::hex << got;
    }
}

// Looks for a single face and takes it as a sign that the whole bundle is there.
bool have_fonts() {
    return std::filesystem::exists(std::filesystem::path(TAVRINEL_FONTS_BUILD_DIR) / "Carlito-Regular.ttf");
}

TEST(FrozenPixels, BenchmarkTextPage) {
    TAVRINEL_REQUIRE_REFERENCE(have_fonts(), "the font bundle (tools/fonts)");
    const auto page = raster_scenes::text_page(TAVRINEL_FONTS_BUILD_DIR);
    ASSERT_TRUE(page.has_value());
    // The same page at two resolutions: dpi sets both the target's size and the glyph transforms,
    // while the outlines are shared.
    const struct {
        float dpi;
        std::uint64_t expected;
    } cases[] = {{96, 0x8a82aed2b9e31a30}, {300, 0x98b93ee76e6bc1a7}};
    for (const auto& c : cases) {
        Pixmap target = blank(raster_scenes::page_side(raster_scenes::page_width_pt, c.dpi),
                              raster_scenes::page_side(raster_scenes::page_height_pt, c.dpi));
        // Glyphs are filled one by one in page order onto one target, with the outline looked up
        // by font and glyph.
        for (const auto& g : page->glyphs)
            target.fill_path(page->outlines.at({g.font, g.glyph}), black, FillRule::NonZero,
                             raster_scenes::glyph_transform(*page, g, c.dpi));
        Hash h;
        h.bytes(target.data());
        EXPECT_EQ(h.value(), c.expected) << c.dpi << " dpi: 0x" << std::hex << h.value();
    }
}

TEST(FrozenPixels, BenchmarkShapes) {
    const auto shapes = raster_scenes::shapes();
    // Filled only, stroked only, and both, as the benchmark draws them.
    const std::uint64_t expected[3] = {0x3885fb927da687c, 0x5ae020f420498875, 0xebc7a578241c5f19};
    for (int parts = 0; parts < 3; ++parts) {
        Pixmap target = blank(2000, 2000);
        for (const auto& s : shapes) {
            // Runs for parts 0 and 2, the next test for 1 and 2. Each shape is filled and then
            // stroked before the next one starts, so a later fill may cover an earlier line.
            if (parts != 1) target.fill_path(s.path, {s.fill, true}, FillRule::NonZero, {});
            if (parts != 0)
                target.stroke_path(s.path, {s.line, true}, {s.width, 4, stroke::LineCap::Butt, stroke::LineJoin::Miter},
                                   {});
        }
        Hash h;
        h.bytes(target.data());
        EXPECT_EQ(h.value(), expected[parts]) << "parts " << parts << ": 0x" << std::hex << h.value();
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
