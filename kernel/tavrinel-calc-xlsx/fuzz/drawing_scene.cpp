// The drawing scene on damaged drawings. The input is split at the first
// zero byte into the drawing part and its relationships part; the image
// part is fixed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "tavrinel-calc-xlsx/package/drawing_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace drawing = tavrinel_calc_xlsx::drawing;
    namespace scene = tavrinel_calc_xlsx::drawing_scene;
    // Without a zero byte the drawing part takes the whole input and no relationships part is
    // added.
    const std::uint8_t* cut = std::find(data, data + size, 0);
    drawing::Drawing d{"xl/drawings/drawing1.xml", {}};
    d.parts.push_back({d.name, {data, cut}, "application/vnd.openxmlformats-officedocument.drawing+xml"});
    if (cut != data + size) d.parts.push_back({"xl/drawings/_rels/drawing1.xml.rels", {cut + 1, data + size}, "rels"});
    d.parts.push_back({"xl/media/image1.png", {1, 2, 3}, "image/png"});
    auto s = scene::read(d);
    if (!s) {
        if (s.error().empty()) std::abort();
        return 0;
    }
    const scene::EdgeOf edge = [](std::uint32_t i) -> std::optional<std::int64_t> {
        // Edge 6 lies just below the 64-bit maximum while edge 7 is 66675, so anchors meet both
        // sums close to overflow and edges that run backwards.
        if (i % 7 == 6) return std::numeric_limits<std::int64_t>::max() - i;
        return std::int64_t{i} * 9525;
    };
    for (const auto& o : s->objects) {
        // An anchor may fail to resolve, but a size it does give must not be negative.
        if (auto r = o.anchor.resolve(edge, edge); r && (r->width < 0 || r->height < 0)) std::abort();
        // A picture has to name a part the drawing really holds; an image left dangling by a
        // damaged relationship aborts here.
        if (const auto* p = std::get_if<scene::Picture>(&o.kind);
            p && std::none_of(d.parts.begin(), d.parts.end(), [&](const auto& part) { return part.name == p->image; }))
            std::abort();
    }
    return 0;
}
