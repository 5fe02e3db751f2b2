// The shared glyph images driven by arbitrary bytes: a few outlines stand
// for faces, drawn at random sizes, slants and positions through a store of
// a random budget, by several threads at once into their own targets. Each
// thread's pixels must equal those of one thread drawing alone (eviction
// never hands out a wrong or broken image), and where the glyph is small
// and inside the target, the outline filled in place within the quarter
// pixel's bound.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tavrinel-raster/glyph_images.h"

#include "fuzz_input.h"

namespace {

namespace r = tavrinel_raster;
namespace gi = r::glyph_images;
using raster_fuzz::Input;

constexpr std::uint32_t side = 40;
constexpr int max_draws = 48;
constexpr int threads = 3;
// An eighth of a pixel moves an edge pixel by 32 levels; span ends and
// float rounding add a level or two.
constexpr int quarter_bound = 35;

struct Draw {
    std::uint32_t face, glyph;
    r::geom::Transform t;
};

void check(bool ok) {
    if (!ok) std::abort();
}

std::vector<std::uint8_t> render(gi::Store& store, std::uint64_t space, const std::vector<r::path::Path>& faces,
                                 const std::vector<Draw>& draws, bool front) {
    auto target = *r::pixmap::Pixmap::create(side, side);
    auto view = target.as_mut();
    gi::Front f(store);
    for (const Draw& d : draws) {
        const auto& path = faces[d.face];
        const auto placed = gi::place(space | d.face, d.glyph, d.t);
        if (!placed) continue;
        const gi::Make make = [&] { return gi::Image::of(path, placed->local); };
        const gi::ImageRef image = front ? f.get(placed->key, make) : store.get(placed->key, make);
        if (image) gi::composite(view, *image, placed->x, placed->y, {0, 0, 0, 255});
    }
    return {target.data().begin(), target.data().end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::size_t budget = std::size_t{in.byte()} << (in.byte() % 16);
    const std::size_t shards = 1 + in.byte() % 16;
    std::vector<r::path::Path> faces;
    for (int i = 0, n = 1 + in.byte() % 4; i < n; ++i) faces.push_back(raster_fuzz::read_path(in));
    std::vector<Draw> draws;
    while (!in.done() && draws.size() < max_draws) {
        Draw d{in.byte() % static_cast<std::uint32_t>(faces.size()), in.byte() % 8u, {}};
        const float scale = in.number(), slant = (in.byte() & 1) ? in.number() : 0.0f;
        d.t = {scale, 0, slant, -scale, in.number(), in.number()};
        draws.push_back(d);
    }

    gi::Store alone_store(budget, shards);
    const auto alone = render(alone_store, alone_store.namespace_id(), faces, draws, false);

    gi::Store shared(budget, shards);
    const std::uint64_t space = shared.namespace_id();
    std::vector<std::vector<std::uint8_t>> outs(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] { outs[t] = render(shared, space, faces, draws, t % 2 == 0); });
    for (auto& th : pool) th.join();
    for (const auto& out : outs) check(out == alone);
    check(shared.stats().bytes <= budget);

    // One glyph alone against its outline filled in place.
    for (const Draw& d : draws) {
        if (!(std::fabs(d.t.sx) <= 4 && std::fabs(d.t.kx) <= 4) || !(d.t.tx >= 0 && d.t.tx < side) ||
            !(d.t.ty >= 0 && d.t.ty < side))
            continue;
        const auto placed = gi::place(0, 0, d.t);
        if (!placed || !gi::Image::of(faces[d.face], placed->local)) continue;  // filled as an outline
        auto exact = *r::pixmap::Pixmap::create(side, side);
        exact.fill_path(faces[d.face], {{0, 0, 0, 255}, true}, r::scan::FillRule::NonZero, d.t);
        gi::Store one;
        const auto cached = render(one, one.namespace_id(), faces, {d}, false);
        for (std::size_t i = 0; i < cached.size(); ++i)
            check(std::abs(int{cached[i]} - int{exact.data()[i]}) <= quarter_bound);
        break;
    }
    return 0;
}
