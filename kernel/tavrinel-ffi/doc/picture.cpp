// Pictures through the interface: inserting one from encoded bytes, picking
// the one painted at a point of a page, reading the selected one and
// changing its size, wrapping and position.
#include <string>
#include <variant>

#include "tavrinel-edit/core/units.h"
#include "tavrinel-ffi/doc/caret.h"
#include "tavrinel-ffi/doc/frame.h"
#include "tavrinel-ffi/files/recovery_snapshot.h"
#include "tavrinel-unicode/utf.h"

namespace {

namespace doc = tavrinel_ffi::doc;
namespace edit = tavrinel_ffi::edit;
namespace render = tavrinel_ffi::render;
namespace rs = tavrinel_ffi::recovery_snapshot;
namespace text_model = tavrinel_text_model;
namespace ts = tavrinel_text_model::styles;
namespace ld = tavrinel_layout::document;
namespace path = tavrinel_edit::path;
namespace units = tavrinel_edit::units;
using doc::ErrorText;

// 64 << 20 is 67108864 bytes. The shift is done in size_t, and a picture of exactly that many
// bytes is still accepted.
constexpr std::size_t MAX_PICTURE_BYTES = std::size_t{64} << 20;
constexpr std::int64_t MAX_SIZE = 40233600;  // 44 in

constexpr char NO_PICTURE_TEXT[] = "рисунок не выделен / no picture selected";

// Records the text and hands the status back, so a check can refuse and leave in one return
// statement.
int fail(std::string text, int status = render::BAD_ARGUMENT) {
    render::fail(std::move(text));
    return status;
}

// With x 100 and width 50, both 100 and 150 hit and 151 misses. Two pictures that touch therefore
// share their edge, and the caller settles which one wins by the order of the page items.
bool contains(const ld::Image& image, std::int64_t x, std::int64_t y) {
    // Edges included.
    return x >= image.x.emu && x <= image.x.emu + image.width.emu && y >= image.y.emu &&
           y <= image.y.emu + image.height.emu;
}

// Where in the text the picture inline that painted `image` sits.
std::optional<path::Pos> picture_of(const TavrinelDoc& d, std::size_t page, const ld::Image& image) {
    // The layout image holds no position in the text, so the match goes by media name, width and
    // height. Of several equal pictures on the lines visited, the first one that matches is taken.
    std::optional<path::Pos> found;
    edit::find_line(d, page, [&](const edit::Line&, const path::ParaPath& key) {
        // While story is 0, a paragraph rooted outside the body is passed over, even if it holds
        // an equal picture. With any other story value each container is accepted.
        if (d.story == 0 && !std::holds_alternative<path::Body>(key.container.root)) return false;
        auto para = path::paragraph(d.editor.doc, key);
        if (!para) return false;
        // Counts units, not inlines: after inlines of 5 and 0 units, a picture at index 2 sits at
        // offset 5.
        std::uint64_t at = 0;
        for (const text_model::Inline& item : (*para)->inlines) {
            const auto* pic = item.as<text_model::Inline::Picture>();
            if (pic && pic->media == image.media && pic->width == image.width && pic->height == image.height) {
                found = key.at(at);
                return true;
            }
            at += units::inline_units(item);
        }
        return false;
    });
    return found;
}

// The first image on any page with the picture's media name and size.
std::optional<std::pair<std::uint32_t, const ld::Image*>> shown(const TavrinelDoc& d,
                                                                const tavrinel_edit::editor::objects::PictureInfo& p) {
    // The returned pointer points into these pages, so it must be used before the next relayout.
    const auto& pages = d.pages();
    for (std::uint32_t page = 0; page < pages.size(); ++page)
        for (const ld::PageItem& item : pages[page].items)
            if (const auto* image = std::get_if<ld::Image>(&item);
                image && image->media == p.src && image->width == p.width && image->height == p.height)
                return std::pair{page, image};
    // Reached when no page item has both the media name and the size, which the caller treats as
    // "not on a page" and not as a failure.
    return std::nullopt;
}

// Codes for an anchored picture only; 0 stands for inline and is left to the callers. Square and
// Tight share code 1, a loss that anchor_for makes good when the code comes back.
std::uint32_t wrap_code(const text_model::Anchor& a) {
    switch (a.wrap) {
        case text_model::Wrap::Square:
        case text_model::Wrap::Tight:
            return 1;
        case text_model::Wrap::None:
            return a.behind ? 3 : 4;
        default:
            return 2;
    }
}

// The anchor a wrapping code gives a picture that has `now` (none when inline).
std::optional<text_model::Anchor> anchor_for(const TavrinelPicture& p, const std::optional<text_model::Anchor>& now) {
    // Code 0 makes the picture inline, and the offsets passed with it are ignored.
    if (p.wrap == 0) return std::nullopt;
    text_model::Anchor a;
    if (now) {
        // Starting from the present anchor keeps what TavrinelPicture doesn't carry, such as what
        // the offsets are measured from.
        a = *now;
    } else {
        a.rel_x = ts::AnchorRel::Margin;
        a.rel_y = ts::AnchorRel::Paragraph;
    }
    // An unknown code counts as 1, so 7 gives square wrapping. Under code 1 a picture that is
    // already Tight stays Tight, so reading a picture and writing it back doesn't turn it Square.
    const std::uint32_t code = p.wrap > 4 ? 1 : p.wrap;
    if (code == 2)
        a.wrap = text_model::Wrap::TopBottom;
    else if (code >= 3)
        a.wrap = text_model::Wrap::None;
    else if (!(now && now->wrap == text_model::Wrap::Tight))
        a.wrap = text_model::Wrap::Square;
    // Derived from the code alone: the behind and floating fields of the argument are not read.
    a.behind = code == 3;
    // An alignment would override a changed offset, so it goes with the change.
    if (a.x.emu != p.offset_x) a.align_x.reset();
    // Both comparisons need the old offsets, so they must stay ahead of the assignments below.
    // Each axis is judged alone: with y at 1000, passing 1000 keeps the vertical alignment and
    // passing 2000 drops it.
    if (a.y.emu != p.offset_y) a.align_y.reset();
    a.x = text_model::Length{p.offset_x};
    a.y = text_model::Length{p.offset_y};
    return a;
}

}  // namespace

extern "C" int tavrinel_doc_insert_picture(TavrinelDoc* doc, const uint8_t* bytes, size_t count,
                                           const char* content_type, int64_t width, int64_t height,
                                           const char* description) noexcept {
    return render::guarded([&] {
        if (!bytes || count < 1 || count > MAX_PICTURE_BYTES)
            return fail("пустой или слишком большой рисунок / bad picture bytes");
        if (!content_type) return fail(rs::NULL_PATH_TEXT);
        if (!tavrinel_unicode::utf::valid_utf8(content_type)) return fail(rs::PATH_NOT_UTF8_TEXT);
        if (description && !tavrinel_unicode::utf::valid_utf8(description)) return fail(rs::PATH_NOT_UTF8_TEXT);
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            // The bytes are copied here, so the caller's buffer is needed only for the length of
            // the call.
            text_model::Bytes data(bytes, bytes + count);
            std::string alt = description ? description : "";
            return doc::command(d, ErrorText::Display, [&] {
                // Moves the bytes and the description out, so this lambda is good for a single
                // run.
                return d.editor.insert_picture(std::move(data), content_type, width, height, std::move(alt));
            });
        });
    });
}

extern "C" int tavrinel_doc_picture_at(TavrinelDoc* doc, uint32_t page, int64_t x, int64_t y, uint8_t* hit) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        // Cleared before the page check, so a bad page or a miss also leaves 0 behind. The pointer
        // may be null.
        if (hit) *hit = 0;
        if (page >= d.pages().size()) {
            const std::string n = std::to_string(page);
            return fail("нет страницы " + n + " / no page " + n, render::OUT_OF_RANGE);
        }
        const auto& items = d.pages()[page].items;
        const ld::Image* top = nullptr;
        // Goes from the last item to the first, so where pictures overlap the later one in the
        // list is picked.
        for (auto it = items.rbegin(); it != items.rend() && !top; ++it)
            if (const auto* image = std::get_if<ld::Image>(&*it); image && contains(*image, x, y)) top = image;
        if (!top) return render::OK;
        const auto pos = picture_of(d, page, *top);
        // A painted picture with no match in the text, such as one outside the body while story is
        // 0, counts as a miss: the status is OK and the selection isn't touched.
        if (!pos) return render::OK;
        auto selected = d.editor.select_picture(*pos);
        if (!selected) return doc::editor_failure(selected.error(), false);
        if (hit) *hit = *selected ? 1 : 0;
        // By now the selection is made and hit is written, so IO_FAILED can come back together
        // with a hit of 1.
        return d.relayout() ? render::OK : render::IO_FAILED;
    });
}

extern "C" int tavrinel_doc_selected_picture(const TavrinelDoc* doc, TavrinelPicture* out) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (!out) return fail(doc::NULL_POINTER_TEXT);
        const auto picture = d.editor.selected_picture();
        if (!picture) return fail(NO_PICTURE_TEXT);
        *out = TavrinelPicture{};
        // The struct is cleared only once a picture is found, so a failed call leaves the caller's
        // values alone. For an inline picture the floating, behind, offset and wrap fields keep
        // their zeros.
        out->width = picture->width.emu;
        out->height = picture->height.emu;
        if (picture->anchor) {
            const text_model::Anchor& a = *picture->anchor;
            out->floating = 1;
            out->behind = a.behind ? 1 : 0;
            out->offset_x = a.x.emu;
            out->offset_y = a.y.emu;
            out->wrap = wrap_code(a);
        }
        // If the picture isn't found on a page, these fields stay 0. Page 0 is also the first
        // page, so the page number alone doesn't tell the two cases apart.
        if (const auto on = shown(d, *picture)) {
            out->page = on->first;
            out->page_x = on->second->x.emu;
            out->page_y = on->second->y.emu;
            out->shown_width = on->second->width.emu;
            out->shown_height = on->second->height.emu;
        }
        return render::OK;
    });
}

extern "C" int tavrinel_doc_set_picture(TavrinelDoc* doc, const TavrinelPicture* picture) noexcept {
    return render::guarded([&] {
        if (!picture) return fail(doc::NULL_POINTER_TEXT);
        const TavrinelPicture p = *picture;
        // Both limits are inclusive, and the size is checked before the handle is looked at.
        if (p.width < 1 || p.width > MAX_SIZE || p.height < 1 || p.height > MAX_SIZE)
            return fail("неверный размер рисунка / invalid picture size");
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            // The present anchor is needed to build the new one, so the selection is read before
            // the command starts.
            const auto now = d.editor.selected_picture();
            if (!now) return fail(NO_PICTURE_TEXT);
            auto anchor = anchor_for(p, now->anchor);
            return doc::command(d, ErrorText::Display,
                                [&] { return d.editor.set_picture(p.width, p.height, std::move(anchor)); });
        });
    });
}
