/*
 * Moves page items, cuts pictures at a new top edge, and keeps a page's regions in step with its
 * item list. A move visits the item's variant, so the fields that place each alternative are
 * shifted in one spot. Regions refer to items by position, which is why appending or prepending
 * items also updates the regions.
 */
#include "tavrinel-layout/document.h"

namespace tavrinel_layout::document {

namespace {

Length plus(Length a, Length b) {
    return Length{a.emu + b.emu};
}

struct Mover {
    Length dx, dy;

    void operator()(Glyphs& g) const {
        for (PageGlyph& glyph : g.glyphs) glyph.x = plus(glyph.x, dx);
        g.baseline = plus(g.baseline, dy);
    }
    // Taken by the alternatives placed by a plain x and y; the exact overloads for Glyphs and
    // Drawing win over it.
    template <typename Boxed>
    void operator()(Boxed& b) const {
        b.x = plus(b.x, dx);
        b.y = plus(b.y, dy);
    }
    // The clip is in page coordinates like e and f, so both must move or the content would slide
    // out from under it.
    void operator()(Drawing& d) const {
        d.transform.e = plus(d.transform.e, dx);
        d.transform.f = plus(d.transform.f, dy);
        d.clip.x = plus(d.clip.x, dx);
        d.clip.y = plus(d.clip.y, dy);
    }
};

}  // namespace

std::int64_t div_round(std::int64_t a, std::int64_t b) {
    // Division truncates toward zero, so half of b is added with the sign of a: 7/2 gives 8/2 = 4
    // and -7/2 gives -8/2 = -4.
    return (a + (a < 0 ? -(b / 2) : b / 2)) / b;
}

void translate(PageItem& item, Length dx, Length dy) {
    std::visit(Mover{dx, dy}, item);
}

bool clip_inline_image(PageItem& item, Length top) {
    if (auto* image = std::get_if<Image>(&item)) {
        if (image->y >= top) return true;
        const Length bottom = plus(image->y, image->height);
        if (bottom <= top) return false;
        // The full transform stays, so the picture is cut rather than squashed.
        Drawing cut{Picture{std::move(image->media), {}, false},
                    Affine{image->width, {}, {}, image->height, image->x, image->y},
                    Clip{image->x, top, image->width, Length{bottom.emu - top.emu}}};
        item = std::move(cut);
        return true;
    }
    if (auto* drawing = std::get_if<Drawing>(&item); drawing && std::holds_alternative<Picture>(drawing->kind)) {
        Clip& clip = drawing->clip;
        if (clip.y >= top) return true;
        const Length bottom = plus(clip.y, clip.height);
        if (bottom <= top) return false;
        clip.height = Length{bottom.emu - top.emu};
        clip.y = top;
    }
    return true;
}

void Page::note_region(std::size_t start, std::size_t end, RegionKind kind) {
    if (start >= end) return;
    if (!regions.empty() && regions.back().kind == kind && regions.back().end == start) {
        regions.back().end = end;
        return;
    }
    regions.push_back({start, end, kind});
}

void Page::append(std::vector<PageItem> added, RegionKind kind) {
    const std::size_t start = items.size();
    for (PageItem& item : added) items.push_back(std::move(item));
    note_region(start, items.size(), kind);
}

void Page::prepend(std::vector<PageItem> added, RegionKind kind) {
    const std::size_t n = added.size();
    if (n == 0) return;
    items.insert(items.begin(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    // The old regions shift before the new one goes in, so the new one keeps its start at 0.
    for (Region& r : regions) r.start += n, r.end += n;
    regions.insert(regions.begin(), Region{0, n, kind});
}

}  // namespace tavrinel_layout::document
