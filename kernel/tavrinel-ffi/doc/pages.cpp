// The laid-out pages as the interface shows them: their sizes and pixels,
// their text lines, formatting marks, the outline and which story lies at a
// point. All of it only reads the layout.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "tavrinel-ffi/doc/body.h"
#include "tavrinel-ffi/doc/caret.h"
#include "tavrinel-ffi/doc/frame.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-raster/pixmap.h"
#include "tavrinel-render/raster.h"
#include "tavrinel-render/tiles.h"

namespace {

namespace doc = tavrinel_ffi::doc;
namespace edit = tavrinel_ffi::edit;
namespace render = tavrinel_ffi::render;
namespace path = tavrinel_edit::path;
namespace ld = tavrinel_layout::document;
using edit::Line;

// A page's pixels are drawn at zoom · 72 per inch, and no finer than this.
constexpr float MAX_ZOOM = 100.0f;

// The messages put the Russian text first and the English one after the slash.
constexpr char BAD_BUFFER_TEXT[] = "буфер: NULL, нулевой размер или stride < w×4 / bad buffer";
constexpr char BUFFER_SIZE_TEXT[] = "размер буфера / buffer size";
constexpr char FONTS_UNAVAILABLE_TEXT[] = "шрифты не загружены / fonts unavailable";

// Counts too large for the interface's 32 bits stop at UINT32_MAX instead of wrapping to a small
// number.
std::uint32_t saturated(std::size_t n) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX));
}

// Records the message and returns the status, so a caller can fail with a single return statement.
int page_out_of_range(const TavrinelDoc& d, std::uint32_t page) {
    render::fail("нет страницы " + std::to_string(page) + " из " + std::to_string(d.pages().size()) +
                 " / page out of range");
    return render::OUT_OF_RANGE;
}

int no_line(std::uint32_t line) {
    render::fail("нет строки " + std::to_string(line) + " / no line " + std::to_string(line));
    return render::BAD_ARGUMENT;
}

// Used for error messages only. std::to_chars gives the shortest text that reads back as the same
// float and ignores the locale, so 0.5 is "0.5" and 100 is "100"; NaN is spelled out by hand.
std::string decimal_float(float v) {
    if (std::isnan(v)) return "NaN";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// The text line, or null with the failure recorded in `status`.
const tavrinel_layout::text_lines::TextLine* text_line(TavrinelDoc& d, std::uint32_t page, std::uint32_t line,
                                                       int& status) {
    // The page must be checked before layout.text is asked for it. On success status is left
    // alone, and the pointer leads into the layout's own list, so it is meant for use within the
    // same call.
    if (page >= d.pages().size()) {
        status = page_out_of_range(d, page);
        return nullptr;
    }
    const auto& lines = d.layout.text(page).lines;
    if (line >= lines.size()) {
        status = no_line(line);
        return nullptr;
    }
    return &lines[line];
}

// A function on one text line: its pointers checked first (`pointers`), then
// the handle, the page and the line, the line's text given to `body`.
template <class Body>
int on_line(const TavrinelDoc* doc, bool pointers, std::uint32_t page, std::uint32_t line, Body&& body) {
    return render::guarded([&] {
        if (!pointers) {
            render::fail(doc::NULL_POINTER_TEXT);
            return render::BAD_ARGUMENT;
        }
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            int status = 0;
            const auto* text = text_line(d, page, line, status);
            // A null line means text_line has already recorded the failure, and its status is
            // passed on without running body.
            return text ? body(d, *text) : status;
        });
    });
}

// The row size is computed in 64 bits: a width of 2^30 times 4 would wrap to 0 in 32 bits, and
// then every stride would pass.
bool buffer_bad(const std::uint8_t* pixels, std::uint32_t stride, std::uint32_t width, std::uint32_t height) {
    return pixels == nullptr || width == 0 || height == 0 || std::uint64_t{stride} < std::uint64_t{width} * 4;
}

// Draws a whole page by one of two ways. When the rows lie back to back the renderer writes
// straight into the caller's memory; otherwise it draws into a packed pixmap that is copied out
// row by row. The caller must have checked the page, the zoom and the buffer, while the fonts are
// checked here.
int draw(TavrinelDoc& d, std::uint32_t page, float zoom, std::uint8_t* pixels, std::uint32_t stride,
         std::uint32_t width, std::uint32_t height) {
    const auto& store = tavrinel_layout::font::shared_store();
    if (!store) {
        render::fail(FONTS_UNAVAILABLE_TEXT);
        return render::IO_FAILED;
    }
    // Held until the return: the drawing and fingerprint helpers all hand the document's one
    // render_cache to the renderer, and this lock keeps two of them from using it at once.
    std::lock_guard lock(d.render_lock);
    // A zoom of 1.5 gives 108 dots per inch.
    const float dpi = zoom * 72.0f;
    const ld::Page& laid = d.pages().at(page);
    const std::size_t row = std::size_t{width} * 4;
    // With a width of 100 a packed row is 400 bytes. A stride of 400 takes this path; a stride of
    // 416 takes the copying one, which leaves the last 16 bytes of each row untouched.
    if (stride == row) {
        tavrinel_raster::pixmap::PixmapMut target{{pixels, row * height}, width, height};
        tavrinel_render::tiles::draw_page_tiled(*store, d.editor.doc.media, d.media_generation, laid, dpi,
                                                d.render_cache, d.render_tiles, target, page);
        return render::OK;
    }
    std::optional<tavrinel_raster::pixmap::Pixmap> own;
    try {
        own = tavrinel_raster::pixmap::Pixmap::create(width, height);
    } catch (const std::bad_alloc&) {
        // A pixmap the size the caller asked for that cannot be had is that caller's error.
    }
    // The copy loop reads row * height bytes, so a pixmap that is absent or of another size has to
    // stop here.
    if (!own || own->data().size() != row * height) {
        render::fail(BUFFER_SIZE_TEXT);
        return render::BAD_ARGUMENT;
    }
    tavrinel_render::tiles::draw_page_tiled(*store, d.editor.doc.media, d.media_generation, laid, dpi, d.render_cache,
                                            d.render_tiles, own->as_mut(), page);
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(pixels + std::size_t{y} * stride, own->data().data() + std::size_t{y} * row, row);
    return render::OK;
}

// Rounds up, so a height of two full bands and one more row counts as three bands.
std::uint32_t band_count(std::uint32_t height) {
    return (height + TAVRINEL_BAND_ROWS - 1) / TAVRINEL_BAND_ROWS;
}

// The tile fingerprints of the page's bands, each made to stand for the
// band's pixels alone: a band's rows and place and the zoom join the items.
std::vector<std::uint64_t> prints_of(TavrinelDoc& d, const tavrinel_layout::font::FontStore& store, std::uint32_t page,
                                     float zoom, std::uint32_t width, std::uint32_t height) {
    std::lock_guard lock(d.render_lock);
    std::vector<std::uint64_t> prints = tavrinel_render::tiles::band_prints(
        store, d.pages().at(page), zoom * 72.0f, width, height, d.media_generation, d.render_cache);
    // The order of mixing matters: the same values fed in another order give another result.
    // Changing these steps changes every print, so prints kept from before would no longer match.
    const auto mix = [](std::uint64_t h, std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
        return h ^ (h >> 33);
    };
    for (std::size_t b = 0; b < prints.size(); ++b) {
        // The zoom goes in by its exact bits, so two scales that differ only in the last bit are
        // still told apart.
        std::uint64_t h = mix(prints[b], std::bit_cast<std::uint32_t>(zoom));
        // Width fills the upper half and height the lower, so 800 by 600 and 600 by 800 give
        // different values.
        h = mix(h, (std::uint64_t{width} << 32) | height);
        // The band's index goes in last, so two bands that show the same items, such as two blank
        // ones, do not share a print merely for that.
        prints[b] = mix(h, b);
    }
    return prints;
}

// Of each strip of the picture, the fingerprint of what paints it, as `prints_of` is a band's.
std::vector<std::uint64_t> strips_of(TavrinelDoc& d, const tavrinel_layout::font::FontStore& store, std::uint32_t page,
                                     float zoom, std::uint32_t width, std::uint32_t height) {
    std::lock_guard lock(d.render_lock);
    // Unlike in prints_of, nothing is mixed in afterwards: the renderer's values are returned as
    // they come.
    return tavrinel_render::tiles::strip_prints(store, d.pages().at(page), zoom * 72.0f, width, height,
                                                d.media_generation, d.render_cache, TAVRINEL_STRIP_ROWS, 0, height);
}

// Rows [top, top + rows) of the picture, as a band's rows are drawn.
int draw_rows(TavrinelDoc& d, const tavrinel_layout::font::FontStore& store, std::uint32_t page, float zoom,
              std::uint8_t* pixels, std::uint32_t stride, std::uint32_t width, std::uint32_t top, std::uint32_t rows) {
    // Callers must have made sure that rows is not zero and that top + rows stays within height;
    // nothing here checks it again.
    std::lock_guard lock(d.render_lock);
    const ld::Page& laid = d.pages().at(page);
    const std::size_t row = std::size_t{width} * 4;
    // A band is a render of its own: it gets the whole picture budget.
    d.render_cache.images.restore_budget();
    // The target is only as tall as the rows asked for and carries top as its place in the whole
    // picture, so the data begins with row top, not with row 0 of the page.
    const auto paint = [&](std::span<std::uint8_t> data) {
        tavrinel_raster::pixmap::PixmapMut target{data, width, rows, static_cast<std::int32_t>(top)};
        tavrinel_render::raster::draw_band(store, d.editor.doc.media, d.media_generation, laid, zoom * 72.0f,
                                           d.render_cache, target);
    };
    // The same choice as in draw: packed rows are painted in place, and a wider stride goes
    // through a temporary buffer so that the bytes between rows stay as the caller left them.
    if (stride == row) {
        paint({pixels, row * rows});
        return render::OK;
    }
    // Sized for the requested rows alone, not for the whole picture.
    std::vector<std::uint8_t> own(row * rows);
    paint(own);
    for (std::uint32_t y = 0; y < rows; ++y)
        std::memcpy(pixels + std::size_t{y} * stride, own.data() + std::size_t{y} * row, row);
    return render::OK;
}

// The checks the band calls share: the pointers' (`bad` their failure, or
// null), the size's and the scale's, then the handle's and the page's.
template <class Body>
int on_picture(const TavrinelDoc* doc, std::uint32_t page, float zoom, std::uint32_t width, std::uint32_t height,
               const char* bad, Body&& body) {
    // The order of the checks decides which error a call with several bad arguments reports:
    // pointers and size, then the scale, then the handle, the page and last the fonts. The body
    // runs only when all have passed, so it may index the page and use the store freely.
    return render::guarded([&] {
        if (bad || width == 0 || height == 0) {
            // With sound pointers but a zero width or height, bad is null and the general buffer
            // message is used instead.
            render::fail(bad ? bad : BAD_BUFFER_TEXT);
            return render::BAD_ARGUMENT;
        }
        // The range is open at 0 and closed at MAX_ZOOM: 0 is refused and 100 is accepted. NaN and
        // the infinities fail the first test.
        if (!std::isfinite(zoom) || !(zoom > 0.0f) || zoom > MAX_ZOOM) {
            render::fail("масштаб " + decimal_float(zoom) + " вне (0, " + decimal_float(MAX_ZOOM) + "] / bad scale");
            return render::BAD_ARGUMENT;
        }
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            if (page >= d.pages().size()) return page_out_of_range(d, page);
            const auto& store = tavrinel_layout::font::shared_store();
            if (!store) {
                render::fail(FONTS_UNAVAILABLE_TEXT);
                return render::IO_FAILED;
            }
            return body(d, *store);
        });
    });
}

// A prints call: `of`'s fingerprints of the picture, written when they fit,
// their count given whatever the room.
template <class Of>
int give_prints(const TavrinelDoc* doc, std::uint32_t page, float zoom, std::uint32_t width, std::uint32_t height,
                std::uint64_t* prints, std::size_t capacity, std::size_t* count, Of&& of) {
    // A null prints is accepted only with a capacity of 0, which is how a caller asks for the
    // count before allocating. The count pointer is required in either case.
    const bool pointers = count != nullptr && (prints != nullptr || capacity == 0);
    return on_picture(doc, page, zoom, width, height, pointers ? nullptr : doc::NULL_POINTER_TEXT,
                      [&](TavrinelDoc& d, const auto& store) {
                          // The vector is complete before anything is written out, so a failure
                          // while computing leaves both the count and the caller's array as they
                          // were.
                          const std::vector<std::uint64_t> out = of(d, store, page, zoom, width, height);
                          *count = out.size();
                          // All or nothing: with 10 prints and room for 8, the array is untouched,
                          // the count says 10 and the status is still OK. The caller has to
                          // compare the count with its capacity.
                          if (out.size() <= capacity) std::copy(out.begin(), out.end(), prints);
                          return render::OK;
                      });
}

// A mark for the character at [at, next) of the line's text.
TavrinelFormatMark mark_at(const Line& line, std::uint32_t kind, std::size_t at, std::size_t next) {
    // The width is the distance between the two positions, held at 0 when the next one lies
    // further left. The height is that of the caret on this line.
    const std::int64_t x = edit::x_of(line, at);
    const std::int64_t width = std::max<std::int64_t>(0, edit::x_of(line, next) - x);
    return {kind, x, line.y.emu, width, line.caret_height.emu};
}

// Appends the marks of one line to out, first those of its characters and then, on the paragraph's
// last line, the end mark. The line's source must have text, which the caller checks.
void marks_of(const Line& line, std::vector<TavrinelFormatMark>& out) {
    const std::string& text = *line.source->text;
    const std::size_t end = std::min(line.range.second, text.size());
    // Characters of the paragraph's own inlines, not of a list label.
    auto own = [&](std::size_t at) {
        for (const ld::TextSeg& seg : line.source->segments)
            if (seg.inline_index && seg.range.first <= at && at < seg.range.second) return true;
        return false;
    };
    // Walks whole UTF-8 characters. Bytes of the form 10xxxxxx continue the one before, so a
    // no-break space is taken as one step of two bytes and U+2028 as one of three; stepping by
    // bytes would never match either.
    for (std::size_t at = line.range.first; at < end;) {
        std::size_t next = at + 1;
        while (next < end && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        const std::string_view c(text.data() + at, next - at);
        // 0 is a space or no-break space, 1 a tab, 3 a line break, and -1 a character without a
        // mark. Codes 2 and 4 are kept for the end marks below.
        const int kind = c == "\t" ? 1 : c == " " || c == "\u00A0" ? 0 : c == "\u2028" ? 3 : -1;
        // The segments are searched only for characters that would get a mark, since most
        // characters get none.
        if (kind >= 0 && own(at)) out.push_back(mark_at(line, static_cast<std::uint32_t>(kind), at, next));
        at = next;
    }
    // Only the line that reaches the end of the text carries the end mark: of the lines [0, 6) and
    // [6, 10) in a text of 10 bytes, it is the second.
    if (end != text.size()) return;
    // A paragraph ending in a line break has its end on the empty line after it.
    const bool empty = line.range.first == line.range.second;
    // For "ab" and a U+2028, 5 bytes in all, the line [0, 5) gets the break's mark and stops here,
    // and the empty line [5, 5) gets the end mark.
    if (!empty && text.ends_with("\u2028")) return;
    // The code is 4 when the source has a break_inline and 2 for an ordinary end.
    TavrinelFormatMark mark = mark_at(line, line.source->break_inline ? 4 : 2, end, end);
    mark.width = 0;
    out.push_back(mark);
}

// Compares lines by vertical distance first and by horizontal distance only on a tie. A line at
// (0, 500) thus beats one at (10, 0), written as vertical and horizontal. On a full tie the
// earlier line stays, and a page without lines gives 0.
std::int32_t nearest_story(const TavrinelDoc& d, std::uint32_t page, std::int64_t x, std::int64_t y) {
    std::int32_t kind = 0;
    std::int64_t best_v = 0, best_h = 0;
    bool any = false;
    edit::for_each_line(d, page, [&](const Line& line, const path::ParaPath& para) {
        // The taller of the two heights counts, so a point within either of them is measured
        // against the same line.
        const std::int64_t v = edit::distance(y, line.y.emu, std::max(line.caret_height.emu, line.hit_height.emu));
        const std::int64_t h = edit::distance(x, line.x.emu, line.width.emu);
        if (any && (v > best_v || (v == best_v && h >= best_h))) return;
        any = true, best_v = v, best_h = h, kind = edit::story_kind(para.container.root);
    });
    return kind;
}

}  // namespace

extern "C" uint32_t tavrinel_doc_page_count(const TavrinelDoc* doc) noexcept {
    return doc::doc_value<std::uint32_t>(doc, 0, [](TavrinelDoc& d) { return saturated(d.pages().size()); });
}

extern "C" int tavrinel_doc_page_size(const TavrinelDoc* doc, uint32_t page, int64_t* width, int64_t* height) noexcept {
    // The pointers are checked before the handle and the page, and neither output is written
    // unless all the checks pass.
    return render::guarded([&] {
        if (!width || !height) {
            render::fail("w/h NULL / null w/h");
            return render::BAD_ARGUMENT;
        }
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            if (page >= d.pages().size()) return page_out_of_range(d, page);
            *width = d.pages()[page].width.emu;
            *height = d.pages()[page].height.emu;
            return render::OK;
        });
    });
}

extern "C" int tavrinel_doc_render_page(const TavrinelDoc* doc, uint32_t page, float zoom, uint8_t* pixels,
                                        uint32_t stride, uint32_t width, uint32_t height) noexcept {
    return render::guarded([&] {
        // Buffer, then scale, then handle and page: the caller's memory is known to be large
        // enough before any drawing starts.
        if (buffer_bad(pixels, stride, width, height)) {
            render::fail(BAD_BUFFER_TEXT);
            return render::BAD_ARGUMENT;
        }
        if (!std::isfinite(zoom) || !(zoom > 0.0f) || zoom > MAX_ZOOM) {
            render::fail("масштаб " + decimal_float(zoom) + " вне (0, " + decimal_float(MAX_ZOOM) + "] / bad scale");
            return render::BAD_ARGUMENT;
        }
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            if (page >= d.pages().size()) return page_out_of_range(d, page);
            return draw(d, page, zoom, pixels, stride, width, height);
        });
    });
}

extern "C" int tavrinel_doc_band_prints(const TavrinelDoc* doc, uint32_t page, float zoom, uint32_t width,
                                        uint32_t height, uint64_t* prints, size_t capacity, size_t* count) noexcept {
    // The prints follow band order, so entry b belongs to the band that tavrinel_doc_render_band
    // draws as number b.
    return give_prints(doc, page, zoom, width, height, prints, capacity, count, prints_of);
}

extern "C" int tavrinel_doc_render_band(const TavrinelDoc* doc, uint32_t page, float zoom, uint32_t width,
                                        uint32_t height, uint32_t band, uint8_t* pixels, uint32_t stride) noexcept {
    // Only the pointer and the stride are judged here; a zero width or height is caught by
    // on_picture.
    const bool buffer = pixels != nullptr && std::uint64_t{stride} >= std::uint64_t{width} * 4;
    return on_picture(doc, page, zoom, width, height, buffer ? nullptr : BAD_BUFFER_TEXT,
                      [&](TavrinelDoc& d, const auto& store) {
                          // The count comes from the height given in this call, so the size must
                          // be the one the caller numbered its bands by.
                          if (band >= band_count(height)) {
                              render::fail("нет полосы " + std::to_string(band) + " из " +
                                           std::to_string(band_count(height)) + " / band out of range");
                              return render::OUT_OF_RANGE;
                          }
                          // A checked band starts below height, so the subtraction cannot wrap. In
                          // a picture of two full bands and 5 rows, band 2 starts after the two
                          // and has 5 rows.
                          const std::uint32_t top = band * TAVRINEL_BAND_ROWS;
                          return draw_rows(d, store, page, zoom, pixels, stride, width, top,
                                           std::min(TAVRINEL_BAND_ROWS, height - top));
                      });
}

extern "C" int tavrinel_doc_strip_prints(const TavrinelDoc* doc, uint32_t page, float zoom, uint32_t width,
                                         uint32_t height, uint64_t* prints, size_t capacity, size_t* count) noexcept {
    // Shares the room and count rules of tavrinel_doc_band_prints; only the function that makes
    // the prints differs.
    return give_prints(doc, page, zoom, width, height, prints, capacity, count, strips_of);
}

extern "C" int tavrinel_doc_render_rows(const TavrinelDoc* doc, uint32_t page, float zoom, uint32_t width,
                                        uint32_t height, uint32_t top, uint32_t rows, uint8_t* pixels,
                                        uint32_t stride) noexcept {
    const bool buffer = pixels != nullptr && std::uint64_t{stride} >= std::uint64_t{width} * 4;
    return on_picture(doc, page, zoom, width, height, buffer ? nullptr : BAD_BUFFER_TEXT,
                      [&](TavrinelDoc& d, const auto& store) {
                          // The test avoids top + rows, which can wrap: at height 100, top 90 and
                          // rows 4294967246 would add up to 40. Since top is known to be below
                          // height by then, height - top is at least 1, and these rows exceed the
                          // 10 that are left.
                          if (rows == 0 || top >= height || rows > height - top) {
                              render::fail("нет строк " + std::to_string(top) + "+" + std::to_string(rows) + " из " +
                                           std::to_string(height) + " / rows out of range");
                              return render::OUT_OF_RANGE;
                          }
                          // The rows need not line up with bands; any stretch inside the picture
                          // is drawn the same way.
                          return draw_rows(d, store, page, zoom, pixels, stride, width, top, rows);
                      });
}

extern "C" uint32_t tavrinel_doc_line_count(const TavrinelDoc* doc, uint32_t page) noexcept {
    return doc::doc_value<std::uint32_t>(doc, 0, [&](TavrinelDoc& d) {
        // A page that does not exist counts as one without lines, so a loop over the lines simply
        // does not run.
        return page < d.pages().size() ? saturated(d.layout.text(page).lines.size()) : 0;
    });
}

extern "C" int tavrinel_doc_line(const TavrinelDoc* doc, uint32_t page, uint32_t line, int32_t* paragraph, int64_t* x,
                                 int64_t* y, int64_t* width, int64_t* height, char* dst, size_t capacity,
                                 size_t* length) noexcept {
    // Worked out before the handle is looked at; on_line turns a false into the null pointer
    // error.
    const bool pointers = paragraph && x && y && width && height && doc::text_buffer_ok(dst, capacity, length);
    return on_line(doc, pointers, page, line, [&](TavrinelDoc& d, const tavrinel_layout::text_lines::TextLine& text) {
        // The paragraphs list runs parallel to the lines, so the line's index finds the identity
        // of its paragraph.
        const std::uintptr_t id = d.layout.text(page).paragraphs.at(line);
        // The interface's number is signed, so the value is held at INT32_MAX below rather than
        // turning negative.
        const std::uint32_t number = d.layout.paragraph_number(id);
        *paragraph = static_cast<std::int32_t>(std::min<std::uint32_t>(number, INT32_MAX));
        *x = text.x.emu, *y = text.y.emu, *width = text.width.emu, *height = text.height.emu;
        // The number and the geometry are stored before this, so they are set whatever write_text
        // returns.
        return doc::write_text(text.text, dst, capacity, length);
    });
}

extern "C" uint8_t tavrinel_doc_line_kind(const TavrinelDoc* doc, uint32_t page, uint32_t line) noexcept {
    return doc::doc_value<std::uint8_t>(doc, 0, [&](TavrinelDoc& d) -> std::uint8_t {
        // 0 stands for a missing page or line, which is why the kinds of real lines start at 1.
        if (page >= d.pages().size() || line >= d.layout.text(page).lines.size()) return 0;
        // The layout's regions (header, footer, footnotes, endnotes) after the body.
        const std::uint8_t region = d.layout.text(page).lines[line].region;
        // 255 marks the body and becomes 1; the other regions move up by two, so region 0, the
        // header, becomes 2 and region 3, the endnotes, becomes 5.
        return region == 255 ? 1 : static_cast<std::uint8_t>(region + 2);
    });
}

extern "C" bool tavrinel_doc_line_repeated(const TavrinelDoc* doc, uint32_t page, uint32_t line) noexcept {
    return doc::doc_value(doc, false, [&](TavrinelDoc& d) {
        // The order matters: the page and the line are tested before either is used as an index. A
        // missing line reads as not repeated.
        return page < d.pages().size() && line < d.layout.text(page).lines.size() &&
               d.layout.text(page).lines[line].repeated;
    });
}

extern "C" uint32_t tavrinel_doc_line_label(const TavrinelDoc* doc, uint32_t page, uint32_t line) noexcept {
    return doc::doc_value<std::uint32_t>(doc, 0, [&](TavrinelDoc& d) -> std::uint32_t {
        // A missing line answers 0, the same as a line whose label is 0, so the caller cannot tell
        // the two apart.
        if (page >= d.pages().size() || line >= d.layout.text(page).lines.size()) return 0;
        return saturated(d.layout.text(page).lines[line].label);
    });
}

extern "C" int tavrinel_doc_line_lang(const TavrinelDoc* doc, uint32_t page, uint32_t line, char* dst, size_t capacity,
                                      size_t* length) noexcept {
    // The text buffer is checked only once the language is known.
    return on_line(doc, true, page, line, [&](TavrinelDoc& d, const tavrinel_layout::text_lines::TextLine&) {
        // Stays empty when the identity has no key or the key leads to no paragraph; the call then
        // writes an empty text instead of failing.
        std::string lang;
        const std::uintptr_t id = d.layout.text(page).paragraphs.at(line);
        // The line knows only its paragraph's identity. The key found for it leads to the
        // paragraph in the document, which is where the language is read.
        if (const auto key = d.layout.keys.find(d.editor.doc, id))
            if (auto para = path::paragraph(d.editor.doc, *key)) lang = edit::paragraph_language(d.editor.doc, **para);
        return doc::write_text(lang, dst, capacity, length);
    });
}

extern "C" int tavrinel_doc_line_span(const TavrinelDoc* doc, uint32_t page, uint32_t line, uint32_t start,
                                      uint32_t end, int64_t* x, int64_t* width) noexcept {
    return on_line(doc, x && width, page, line, [&](TavrinelDoc&, const tavrinel_layout::text_lines::TextLine& text) {
        // The span holds a left and a right edge, and the width is their difference. Without a
        // span x and width keep their old values.
        const auto span = text.span(start, end);
        if (!span) {
            render::fail("нет глифов в " + std::to_string(start) + ".." + std::to_string(end) +
                         " / no glyphs in the range");
            return render::BAD_ARGUMENT;
        }
        *x = span->first.emu;
        *width = span->second.emu - span->first.emu;
        return render::OK;
    });
}

extern "C" int tavrinel_doc_format_marks(const TavrinelDoc* doc, uint32_t page, TavrinelFormatMark* marks,
                                         size_t capacity, size_t* count) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        // Here the handle comes first, so with a bad handle and bad pointers the handle's error is
        // the one reported.
        if (!count || (!marks && capacity > 0)) {
            render::fail(doc::NULL_POINTER_TEXT);
            return render::BAD_ARGUMENT;
        }
        if (page >= d.pages().size()) {
            render::fail("нет страницы " + std::to_string(page) + " / no page " + std::to_string(page));
            return render::OUT_OF_RANGE;
        }
        std::vector<TavrinelFormatMark> found;
        edit::for_each_line(d, page, [&](const Line& line, const path::ParaPath&) {
            // Lines without source text are passed over, since marks_of reads that text unchecked.
            if (line.source->text) marks_of(line, found);
        });
        *count = found.size();
        // Unlike the prints calls, this one fills what fits: with 10 marks and room for 4, the
        // first 4 are written and the count says 10. With no room nothing is copied, so a null
        // marks is never written to.
        std::copy_n(found.begin(), std::min(found.size(), capacity), marks);
        return render::OK;
    });
}

extern "C" uint32_t tavrinel_doc_outline_count(const TavrinelDoc* doc) noexcept {
    // Reads the same list that tavrinel_doc_outline_item indexes, so valid indices run from 0 to
    // one less than this.
    return doc::doc_value<std::uint32_t>(doc, 0,
                                         [](TavrinelDoc& d) { return saturated(d.layout.kept.laid.outline.size()); });
}

extern "C" int tavrinel_doc_outline_item(const TavrinelDoc* doc, uint32_t index, int32_t* level, int32_t* page,
                                         char* dst, size_t capacity, size_t* length) noexcept {
    return render::guarded([&] {
        if (!level || !page || !doc::text_buffer_ok(dst, capacity, length)) {
            render::fail(doc::NULL_POINTER_TEXT);
            return render::BAD_ARGUMENT;
        }
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            const auto& outline = d.layout.kept.laid.outline;
            // A bad index is reported as a bad argument here, not as out of range like a bad page.
            if (index >= outline.size()) {
                render::fail("нет пункта " + std::to_string(index) + " из " + std::to_string(outline.size()) +
                             " / outline index out of range");
                return render::BAD_ARGUMENT;
            }
            // The layout's level is raised by one for the interface, so a stored 0 is given as 1;
            // the page is passed on as stored, held at INT32_MAX.
            const ld::OutlineItem& item = outline[index];
            *level = item.level + 1;
            *page = static_cast<std::int32_t>(std::min<std::uint32_t>(item.page, INT32_MAX));
            return doc::write_text(item.text, dst, capacity, length);
        });
    });
}

extern "C" int32_t tavrinel_doc_kind_at(const TavrinelDoc* doc, uint32_t page, int64_t x, int64_t y) noexcept {
    // 0 is both the answer for a page out of range and what nearest_story gives for a page without
    // lines.
    return doc::doc_value<std::int32_t>(
        doc, 0, [&](TavrinelDoc& d) { return page < d.pages().size() ? nearest_story(d, page, x, y) : 0; });
}
