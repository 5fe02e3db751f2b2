/*
 * Turns laid-out pages into the bytes of one PDF. export_pdf walks the pages in order and paints
 * each as background, backdrop tiles, then items, so later content covers earlier; Exporter
 * dispatches each item by its type and converts lengths to points. Fonts and pictures are
 * registered with the document on first use and then reused across pages through the maps in
 * Exporter. A page without a positive size, refused drawing geometry or an unavailable required
 * picture ends the export with an error and no bytes, while other unavailable pictures get a
 * placeholder or, in the backdrop, just an entry in the list of names.
 */
#include "tavrinel-render/pdf.h"

#include <algorithm>
#include <unordered_map>

#include "tavrinel-pdf/page.h"
#include "tavrinel-pdf/pdf.h"
#include "tavrinel-render/placeholder.h"

namespace tavrinel_render::pdf {

namespace {

namespace doc = tavrinel_layout::document;
using tavrinel_layout::font::FontId;

// Rules and outlines thinner than this would vanish in some viewers.
constexpr float THINNEST = 0.1f;

// A point is 12700 EMU, so one inch, 914400 EMU, comes out as 72.
float pt(doc::Length l) {
    return static_cast<float>(l.emu) / 12700.0f;
}

// All six entries are lengths, the linear part as well as the translation, so each one is scaled
// to points.
tavrinel_pdf::Affine affine(const doc::Affine& t) {
    return {pt(t.a), pt(t.b), pt(t.c), pt(t.d), pt(t.e), pt(t.f)};
}

tavrinel_pdf::ClipRect clip_of(const doc::Clip& c) {
    return {pt(c.x), pt(c.y), pt(c.width), pt(c.height)};
}

// Lives for one export. The store and the media table are held by reference and must outlive it;
// the refs in the two maps come from `document` and go with it.
struct Exporter {
    const tavrinel_layout::font::FontStore& store;
    const raster::MediaTable& media;
    tavrinel_pdf::Pdf document;
    std::unordered_map<FontId, tavrinel_pdf::FontRef> fonts;
    std::unordered_map<std::string, std::optional<tavrinel_pdf::ImageRef>> images;
    std::vector<std::string> left_out;

    // The first attempt for a name is kept, failures included.
    std::optional<tavrinel_pdf::ImageRef> image(const std::string& name) {
        if (auto it = images.find(name); it != images.end()) return it->second;
        std::optional<tavrinel_pdf::ImageRef> ref;
        // A name absent from the media table and bytes that add_image turns down both end as an
        // empty ref, which callers treat alike.
        if (auto found = media.find(name); found != media.end()) ref = document.add_image(found->second.data);
        images.emplace(name, ref);
        return ref;
    }

    void leave_out(const std::string& name) {
        // The linear search keeps the names in the order first met, which an unordered set would
        // lose.
        if (std::find(left_out.begin(), left_out.end(), name) == left_out.end()) left_out.push_back(name);
    }

    // Left out, and its place shown by a frame with its name.
    void stand_in(tavrinel_pdf::Page& page, const doc::Image& image) {
        leave_out(image.media);
        // item() calls stand_in for an Image, so passing on only rectangles and glyph runs keeps
        // the two from calling each other without end. The result can be dropped because item()
        // fails only for a Drawing.
        for (const doc::PageItem& stand : placeholder::items(store, image))
            if (std::holds_alternative<doc::Rect>(stand) || std::holds_alternative<doc::Glyphs>(stand))
                item(page, stand);
    }

    std::optional<tavrinel_pdf::FontRef> font(FontId id) {
        if (auto it = fonts.find(id); it != fonts.end()) return it->second;
        const auto* face = store.face(id);
        // A missing face is not remembered, unlike a missing picture: it is looked up again for
        // the next run, and text() writes nothing for this one.
        if (!face) return std::nullopt;
        const tavrinel_pdf::FontRef ref = document.add_font(face->face);
        fonts.emplace(id, ref);
        return ref;
    }

    // Only a Drawing can fail, so it returns its own result while the other kinds fall through to
    // success. A kind with no branch here, such as TextMap, adds nothing to the page.
    std::expected<void, ExportError> item(tavrinel_pdf::Page& page, const doc::PageItem& item) {
        if (const auto* d = std::get_if<doc::Drawing>(&item)) return drawing(page, *d);
        if (const auto* run = std::get_if<doc::Glyphs>(&item)) {
            text(page, *run);
        } else if (const auto* p = std::get_if<doc::Image>(&item)) {
            if (auto ref = image(p->media))
                page.image(*ref, pt(p->x), pt(p->y), pt(p->width), pt(p->height));
            else
                stand_in(page, *p);
        } else if (const auto* r = std::get_if<doc::Rect>(&item)) {
            // A rule 0.05 pt high is written 0.1 pt high with its position unmoved; std::max lifts
            // a zero or negative size in the same way.
            page.rect(pt(r->x), pt(r->y), std::max(pt(r->width), THINNEST), std::max(pt(r->height), THINNEST),
                      r->color);
        } else if (const auto* e = std::get_if<doc::Ellipse>(&item)) {
            std::optional<tavrinel_pdf::Stroke> stroke;
            if (e->outline) stroke = tavrinel_pdf::Stroke{std::max(pt(e->outline->width), THINNEST), e->outline->color};
            page.ellipse(pt(e->x), pt(e->y), std::max(pt(e->width), THINNEST), std::max(pt(e->height), THINNEST),
                         e->fill, stroke);
        }
        return {};
    }

    std::expected<void, ExportError> drawing(tavrinel_pdf::Page& page, const doc::Drawing& d) {
        if (const auto* shape = std::get_if<doc::Shape>(&d.kind)) {
            std::optional<tavrinel_pdf::Stroke> stroke;
            // The outline keeps its exact width here, with no THINNEST floor as for an Ellipse.
            if (shape->outline) stroke = tavrinel_pdf::Stroke{pt(shape->outline->width), shape->outline->color};
            if (!page.shape_affine(affine(d.transform), shape->ellipse, shape->fill, stroke, clip_of(d.clip)))
                return std::unexpected(ExportError{ExportError::Kind::ShapeGeometry});
            return {};
        }
        const auto& picture = std::get<doc::Picture>(d.kind);
        const auto ref = image(picture.media);
        if (!ref) {
            // A required picture stops the whole export; any other gets the placeholder over the
            // box its drawing covers within its clip.
            if (picture.required) return std::unexpected(ExportError{ExportError::Kind::ImageUnavailable});
            stand_in(page, placeholder::bounds(d));
            return {};
        }
        const tavrinel_pdf::Crop crop{picture.crop[0], picture.crop[1], picture.crop[2], picture.crop[3]};
        if (!page.image_affine(*ref, affine(d.transform), crop, clip_of(d.clip)))
            return std::unexpected(ExportError{ExportError::Kind::ImageGeometry});
        return {};
    }

    void text(tavrinel_pdf::Page& page, const doc::Glyphs& run) {
        std::vector<tavrinel_pdf::TextGlyph> glyphs;
        glyphs.reserve(run.glyphs.size());
        // Glyph 0, the font's missing-glyph shape, is not written. A run of nothing else does not
        // register its font either, since font() comes after the empty check.
        for (const doc::PageGlyph& g : run.glyphs)
            if (g.glyph != 0) glyphs.push_back({g.cluster.first, g.cluster.second, pt(g.x), pt(g.dy), g.glyph});
        if (glyphs.empty()) return;
        const auto ref = font(run.font);
        if (!ref) return;
        static const std::string empty;
        page.text(*ref, pt(run.size), run.color, pt(run.baseline), glyphs, run.text ? *run.text : empty);
    }
};

}  // namespace

std::string_view ExportError::display() const {
    switch (kind) {
        case Kind::PageSize:
            return "размер страницы / page size";
        case Kind::ShapeGeometry:
            return "invalid drawing shape geometry";
        case Kind::ImageGeometry:
            return "invalid drawing image geometry";
        case Kind::ImageUnavailable:
            return "drawing image cannot be decoded";
    }
    return "";
}

std::expected<Exported, ExportError> export_pdf(const tavrinel_layout::font::FontStore& fonts,
                                                const raster::MediaTable& media,
                                                std::span<const tavrinel_layout::document::Page> pages,
                                                const PdfOptions& options) {
    Exporter ex{fonts, media, {}, {}, {}, {}};
    for (const doc::Page& layout_page : pages) {
        const float width = pt(layout_page.width), height = pt(layout_page.height);
        // Zero and negative sizes are turned away. Returning here drops the pages already written
        // along with `ex`.
        if (!(width > 0) || !(height > 0)) return std::unexpected(ExportError{ExportError::Kind::PageSize});
        tavrinel_pdf::Page page(ex.document, width, height);
        if (layout_page.background) page.rect(0, 0, width, height, *layout_page.background);
        // A page picture that does not decode is named, not framed on every tile.
        for (const doc::Image& tile : layout_page.backdrop) {
            if (auto ref = ex.image(tile.media))
                page.image(*ref, pt(tile.x), pt(tile.y), pt(tile.width), pt(tile.height));
            else
                ex.leave_out(tile.media);
        }
        for (const doc::PageItem& item : layout_page.items)
            if (auto done = ex.item(page, item); !done) return std::unexpected(done.error());
        // Each page is finished before the next one opens on the same document, and all of them
        // before the document itself is finished below.
        std::move(page).finish();
    }
    tavrinel_pdf::Meta meta{options.title, options.language};
    // Without a date the fields of `meta` keep their own defaults.
    if (options.date) {
        meta.year = options.date->year;
        meta.month = options.date->month;
        meta.day = options.date->day;
    }
    // Finishing consumes the document and the list is moved out, so this has to be the last use of
    // `ex`.
    return Exported{std::move(ex.document).finish(meta), std::move(ex.left_out)};
}

}  // namespace tavrinel_render::pdf
