/*
 * Collects the drawing operators of one page as text and turns them into page objects at the end.
 * Callers measure y downwards from the top edge, PDF measures it upwards from the bottom, so each
 * drawing method flips y against height_. Drawing also notes which fonts and images the page uses,
 * and finish lists exactly these as resources. Text drawing additionally records, in the
 * document's font entry, which text each glyph stands for, so results depend on what earlier pages
 * drew with that font.
 */
#include "tavrinel-pdf/page.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_pdf {

namespace {

using object::num;

// The circle constant for four cubics, and 0.5 ± half of it for the unit
// square, from their bit patterns: the decimal forms parse one bit off.
const float CIRCLE = std::bit_cast<float>(0x3F0D6289u);
const float UNIT_HIGH = std::bit_cast<float>(0x3F46B144u);
const float UNIT_LOW = std::bit_cast<float>(0x3E653AEEu);

// A new line starts when the baseline moves by at least this (points).
constexpr float LINE_MOVE = 0.0001f;
// Kerning below this, in thousandths of an em, is left out.
constexpr float SMALLEST_KERN = 0.01f;

// Writes the glyph index as a two-byte code, so glyph 7 becomes "<0007> ". The trailing space
// separates array items, and flush in Page::text removes the last one.
void append_glyph_code(std::string& out, std::uint16_t glyph) {
    constexpr char digits[] = "0123456789ABCDEF";
    const char code[] = {
        '<', digits[glyph >> 12], digits[(glyph >> 8) & 15], digits[(glyph >> 4) & 15], digits[glyph & 15], '>', ' '};
    out.append(code, sizeof code);
}

// Tells whether a cut at this byte keeps UTF-8 characters whole: continuation bytes have the top
// bits 10. The offset must not exceed s.size(), which the caller tests first.
bool on_boundary(std::string_view s, std::size_t at) {
    return at == s.size() || (static_cast<std::uint8_t>(s[at]) & 0xC0) != 0x80;
}

// A run of neighbouring glyphs that stand for the same piece of text. The text stays empty when
// the glyphs' byte range cannot be used.
struct Cluster {
    std::size_t first = 0, count = 0;  // into the kept glyphs
    std::string_view text;
};

// The four cubics of an ellipse from its right-most point, counter-clockwise
// in PDF space, as (u, v) pairs of the unit square.
struct UnitPoint {
    float u, v;
};

}  // namespace

// Three components from 0 to 1, without the operator, so callers can add rg or RG: 0x336699 gives
// "0.2 0.4 0.6".
std::string rgb(Color color) {
    return num(static_cast<float>((color >> 16) & 0xFF) / 255.0f) + " " +
           num(static_cast<float>((color >> 8) & 0xFF) / 255.0f) + " " + num(static_cast<float>(color & 0xFF) / 255.0f);
}

// Maps a point of the unit square through t, then flips y. With t = {40, 0, 0, 30, 5, 5} on a page
// 100 high, (0, 0) gives "5 95" and (1, 1) gives "45 65".
std::string Page::point(const Affine& t, float u, float v) const {
    const float x = t.a * u + t.c * v + t.e;
    const float y = height_ - (t.b * u + t.d * v + t.f);
    return num(x) + " " + num(y);
}

void Page::rect(float x, float y, float width, float height, Color fill) {
    // PDF places a rectangle by its lower-left corner, hence the height is subtracted along with
    // y.
    content_ += rgb(fill) + " rg " + num(x) + " " + num(height_ - y - height) + " " + num(width) + " " + num(height) +
                " re f\n";
}

void Page::ellipse(float x, float y, float width, float height, std::optional<Color> fill,
                   std::optional<Stroke> stroke) {
    if (!fill && !stroke) return;
    // S strokes, f fills and B does both; a single operator lets one path serve for fill and
    // outline.
    std::string op = "S";
    if (fill) {
        content_ += rgb(*fill) + " rg ";
        op = stroke ? "B" : "f";
    }
    if (stroke) content_ += rgb(stroke->color) + " RG " + num(stroke->width) + " w ";
    // The centre is flipped once here, so the curve points below are already in PDF coordinates.
    const float rx = width / 2, ry = height / 2, cx = x + rx, cy = height_ - (y + ry);
    const float k = CIRCLE;
    auto p = [](float px, float py) { return num(px) + " " + num(py); };
    content_ += p(cx + rx, cy) + " m ";
    content_ += p(cx + rx, cy + k * ry) + " " + p(cx + k * rx, cy + ry) + " " + p(cx, cy + ry) + " c ";
    content_ += p(cx - k * rx, cy + ry) + " " + p(cx - rx, cy + k * ry) + " " + p(cx - rx, cy) + " c ";
    content_ += p(cx - rx, cy - k * ry) + " " + p(cx - k * rx, cy - ry) + " " + p(cx, cy - ry) + " c ";
    content_ += p(cx + k * rx, cy - ry) + " " + p(cx + rx, cy - k * ry) + " " + p(cx + rx, cy) + " c ";
    content_ += "h " + op + "\n";
}

// Checks the transform and clip, then saves the graphics state and sets the clip. On false nothing
// has been written; on true the caller must end its output with Q, or the clip would also cut
// everything drawn later.
bool Page::drawing_clip(const Affine& t, const ClipRect& clip) {
    for (float v : {t.a, t.b, t.c, t.d, t.e, t.f, clip.x, clip.y})
        if (!std::isfinite(v)) return false;
    if (!std::isfinite(clip.width) || !(clip.width > 0)) return false;
    if (!std::isfinite(clip.height) || !(clip.height > 0)) return false;
    // A zero determinant flattens the unit square to a line or a point, which leaves no area to
    // draw.
    if (t.a * t.d - t.b * t.c == 0) return false;
    content_ += "q " + num(clip.x) + " " + num(height_ - clip.y - clip.height) + " " + num(clip.width) + " " +
                num(clip.height) + " re W n\n";
    return true;
}

bool Page::shape_affine(const Affine& t, bool ellipse, std::optional<Color> fill, std::optional<Stroke> stroke,
                        const ClipRect& clip) {
    // Tested before drawing_clip, because a return after it would leave its q without a Q.
    if (stroke && (!std::isfinite(stroke->width) || stroke->width < 0)) return false;
    if (!drawing_clip(t, clip)) return false;
    if (fill) content_ += rgb(*fill) + " rg ";
    if (stroke) content_ += rgb(stroke->color) + " RG " + num(stroke->width) + " w ";
    if (!ellipse) {
        // The corners are transformed here rather than through cm, so the stroke width stays in
        // points and is not skewed with the shape.
        content_ += point(t, 0, 0) + " m " + point(t, 1, 0) + " l " + point(t, 1, 1) + " l " + point(t, 0, 1) + " l ";
    } else {
        const float hi = UNIT_HIGH, lo = UNIT_LOW;
        // Each row is one curve: two control points, then the end point, which is where the next
        // row starts.
        const UnitPoint arcs[4][3] = {{{1, hi}, {hi, 1}, {0.5f, 1}},
                                      {{lo, 1}, {0, hi}, {0, 0.5f}},
                                      {{0, lo}, {lo, 0}, {0.5f, 0}},
                                      {{hi, 0}, {1, lo}, {1, 0.5f}}};
        content_ += point(t, 1, 0.5f) + " m ";
        for (const auto& arc : arcs)
            content_ += point(t, arc[0].u, arc[0].v) + " " + point(t, arc[1].u, arc[1].v) + " " +
                        point(t, arc[2].u, arc[2].v) + " c ";
    }
    // With neither fill nor stroke, n ends the path without painting.
    const char* op = fill && stroke ? "B" : fill ? "f" : stroke ? "S" : "n";
    content_ += std::string("h ") + op + " Q\n";
    return true;
}

bool Page::image_affine(ImageRef image, const Affine& t, const Crop& crop, const ClipRect& clip) {
    // Crop values are 100000ths of the picture's size, taken inwards from each edge: a left crop
    // of 1000 puts l at 0.01, a right crop of 2000 puts r at 0.98.
    const float l = static_cast<float>(crop.left) / 100000.0f, top = static_cast<float>(crop.top) / 100000.0f;
    const float r = 1 - static_cast<float>(crop.right) / 100000.0f;
    const float bottom = 1 - static_cast<float>(crop.bottom) / 100000.0f;
    // Opposite crops that meet or cross leave nothing to show.
    if (r <= l || bottom <= top) return false;
    if (!drawing_clip(t, clip)) return false;
    content_ += point(t, l, top) + " m " + point(t, r, top) + " l " + point(t, r, bottom) + " l " +
                point(t, l, bottom) + " l h W n\n";
    // Noted only after all checks, so a refused picture does not become a resource of the page.
    // finish uses the value as an index into the document's images, so it must come from the same
    // document.
    images_.insert(image);
    // Image space has row 0 at v = 1: this maps it onto the transformed unit
    // square, which the crop only clips.
    content_ += num(t.a) + " " + num(-t.b) + " " + num(-t.c) + " " + num(t.d) + " " + num(t.c + t.e) + " " +
                num(height_ - t.f - t.d) + " cm /Im" + std::to_string(image) + " Do Q\n";
    return true;
}

void Page::image(ImageRef image, float x, float y, float width, float height) {
    images_.insert(image);
    // An image fills the unit square, which this matrix scales to width by height with its
    // lower-left corner at (x, height_ - y - height).
    content_ += "q " + num(width) + " 0 0 " + num(height) + " " + num(x) + " " + num(height_ - y - height) + " cm /Im" +
                std::to_string(image) + " Do Q\n";
}

void Page::text(FontRef font, float size, Color color, float baseline, std::span<const TextGlyph> glyphs,
                std::string_view run_text) {
    if (font >= doc_.fonts.size()) return;
    font::FontEntry& entry = doc_.fonts[font];
    const tavrinel_font::Face& face = entry.face;

    // A glyph the face does not have is dropped like glyph 0: every glyph the
    // content names must be in the embedded program.
    std::vector<TextGlyph> kept;
    kept.reserve(glyphs.size());
    for (const TextGlyph& g : glyphs)
        if (g.glyph != 0 && g.glyph < face.num_glyphs) kept.push_back(g);
    // The negated comparison also turns away a NaN size. Size is a divisor further down, and
    // returning here keeps an unused font out of the resources.
    if (kept.empty() || !(size > 0)) return;
    fonts_.insert(font);

    // Glyphs are compared with the latest cluster only, so the same byte range met again after
    // another one starts a new cluster. A ligature for "fi" is one glyph with two characters of
    // text; a letter and its accent may be two glyphs sharing one range.
    std::vector<Cluster> clusters;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!clusters.empty()) {
            const TextGlyph& first = kept[clusters.back().first];
            if (first.start == kept[i].start && first.end == kept[i].end) {
                ++clusters.back().count;
                continue;
            }
        }
        const TextGlyph& g = kept[i];
        std::string_view text;
        // The range tests must come first, since on_boundary reads the byte at the offset.
        if (g.start <= g.end && g.end <= run_text.size() && on_boundary(run_text, g.start) &&
            on_boundary(run_text, g.end))
            text = run_text.substr(g.start, g.end - g.start);
        clusters.push_back({i, 1, text});
    }

    // The first text recorded for a glyph stays for the whole document (an
    // entry made in the map directly stays too).
    if (entry.entered.size() < face.num_glyphs) entry.entered.resize(face.num_glyphs, nullptr);
    // try_emplace leaves an existing entry alone and drops the new text. The pointer kept in
    // entered is valid only as long as the map keeps that element in place; the index is in range
    // because kept holds only glyphs below num_glyphs.
    auto enter = [&](std::uint16_t id, std::optional<std::string> recorded) {
        entry.entered[id] = &entry.glyphs.try_emplace(id, std::move(recorded)).first->second;
    };
    const auto cmap = face.character_map();
    const bool symbol = face.cmap && face.cmap->symbol;
    auto lookup = [&](char32_t c) -> std::uint16_t {
        if (!cmap) return 0;
        std::uint16_t id = cmap->lookup(c);
        // Symbol fonts commonly place their characters from U+F000 on, so "A" (0x41) is tried
        // again as U+F041.
        if (id == 0 && symbol && c <= 0xFF) id = cmap->lookup(c + 0xF000);
        return id;
    };
    for (const Cluster& cl : clusters) {
        // A single glyph takes the whole text of its cluster, so an "fi" ligature is recorded as
        // "fi".
        if (cl.count == 1) {
            const std::uint16_t id = kept[cl.first].glyph;
            if (entry.entered[id]) continue;
            std::optional<std::string> recorded;
            if (!cl.text.empty()) recorded.emplace(cl.text);
            enter(id, std::move(recorded));
            continue;
        }
        // With several glyphs the text can be divided only if the character map yields exactly
        // these glyphs, one per character, in text order or, as in right-to-left runs, in reverse.
        // Otherwise each new glyph is entered without text.
        std::vector<std::string_view> chars;
        std::vector<std::uint16_t> mapped;
        for (std::size_t pos = 0; pos < cl.text.size();) {
            const std::size_t start = pos;
            const char32_t c = tavrinel_unicode::utf::next_utf8(cl.text, pos);
            chars.push_back(cl.text.substr(start, pos - start));
            mapped.push_back(lookup(c));
        }
        const std::size_t n = cl.count;
        bool forward = chars.size() == n, reverse = chars.size() == n;
        for (std::size_t i = 0; i < n && (forward || reverse); ++i) {
            forward = forward && mapped[i] == kept[cl.first + i].glyph;
            reverse = reverse && mapped[n - 1 - i] == kept[cl.first + i].glyph;
        }
        for (std::size_t i = 0; i < n; ++i) {
            std::optional<std::string> recorded;
            if (forward)
                recorded.emplace(chars[i]);
            else if (reverse)
                recorded.emplace(chars[n - 1 - i]);
            // Entered even without text, because the loop that writes the clusters dereferences
            // entered for every kept glyph.
            if (!entry.entered[kept[cl.first + i].glyph]) enter(kept[cl.first + i].glyph, std::move(recorded));
        }
    }

    const auto hmtx = face.table_bytes({'h', 'm', 't', 'x'});
    // Glyphs past the last full hmtx record share its advance. The max keeps a count of 0 from
    // wrapping around.
    const std::size_t last_metric = std::max<std::size_t>(face.num_h_metrics, 1) - 1;
    const float upem = static_cast<float>(std::max<std::uint16_t>(face.units_per_em, 1));
    // Advance in thousandths of an em, rounded to the four decimals num can write: 1229 units at
    // 2048 per em give 600.0977. Without usable metrics it is 0.
    auto advance = [&](std::uint16_t glyph) -> float {
        if (!hmtx) return 0;
        const std::size_t index = std::min<std::size_t>(glyph, last_metric);
        const auto value = hmtx->u16(index * 4);
        if (!value) return 0;
        return std::round(static_cast<float>(*value) * 1000.0f / upem * 10000.0f) / 10000.0f;
    };

    std::string out = "BT /F" + std::to_string(font) + " " + num(size) + " Tf " + rgb(color) + " rg\n";
    std::string pending;
    // Ends the current TJ array. It has to run before any other operator goes into out, or glyphs
    // still pending would end up behind that operator.
    auto flush = [&] {
        if (pending.empty()) return;
        while (!pending.empty() && pending.back() == ' ') pending.pop_back();
        out += '[';
        out += pending;
        out += "] TJ\n";
        pending.clear();
    };
    // pen is where a viewer stands after the glyphs written so far, and line_y the baseline of the
    // last Tm.
    float pen = 0, line_y = 0;
    bool positioned = false;
    for (const Cluster& cl : clusters) {
        // Whether the glyphs' recorded texts, one after another, are the cluster's.
        std::string_view rest = cl.text;
        // A span is needed when the recorded texts do not add up to the cluster's text, for
        // instance when a glyph first recorded as "a" now stands for another character or for no
        // text.
        bool span = false;
        for (std::size_t i = 0; i < cl.count && !span; ++i) {
            const auto& t = *entry.entered[kept[cl.first + i].glyph];
            if (!t) continue;
            if (rest.substr(0, t->size()) != *t)
                span = true;
            else
                rest.remove_prefix(t->size());
        }
        span = span || !rest.empty();
        if (span) {
            // Flushing before BDC, and again before EMC, keeps exactly this cluster's glyphs
            // inside the span. The text position carries over, so no new Tm is needed.
            flush();
            out += "/Span << /ActualText " + object::text(cl.text) + " >> BDC\n";
        }
        for (std::size_t i = 0; i < cl.count; ++i) {
            const TextGlyph& g = kept[cl.first + i];
            const float y = height_ - (g.y + baseline);
            // Compared with the baseline of the last Tm, not with the previous glyph, so small
            // steps cannot add up unnoticed.
            if (!positioned || std::fabs(y - line_y) >= LINE_MOVE) {
                flush();
                out += "1 0 0 1 " + num(g.x) + " " + num(y) + " Tm\n";
                pen = g.x;
                line_y = y;
            }
            // TJ subtracts its numbers, so a positive one moves left: at size 12, with the pen at
            // 106 and the glyph at 100, the kern is 500.
            const float kern = std::round((pen - g.x) * 1000.0f / size * 10000.0f) / 10000.0f;
            if (std::fabs(kern) >= SMALLEST_KERN) {
                pending += num(kern);
                pending += ' ';
                // Uses the rounded kern that was written, so rounding errors do not pile up. A
                // kern too small to write stays in pen and counts towards the next one.
                pen += kern * size / -1000.0f;
            }
            append_glyph_code(pending, g.glyph);
            pen += advance(g.glyph) * size / 1000.0f;
            positioned = true;
        }
        if (span) {
            flush();
            out += "EMC\n";
        }
    }
    flush();
    out += "ET\n";
    content_ += out;
}

// Stores the content stream first, since the page dictionary needs its number. Pages are listed in
// the order in which they are finished, and page_tree must hold its object number by then.
void Page::finish() && {
    const std::uint64_t contents = doc_.objects.add_stream("", object::bytes_of(content_), true);
    std::string resources;
    if (!fonts_.empty()) {
        resources += "/Font <<";
        for (FontRef f : fonts_)
            resources += " /F" + std::to_string(f) + " " + std::to_string(doc_.fonts[f].object) + " 0 R";
        resources += " >> ";
    }
    bool alpha = false;
    if (!images_.empty()) {
        resources += "/XObject <<";
        for (ImageRef i : images_) {
            resources += " /Im" + std::to_string(i) + " " + std::to_string(doc_.images[i].object) + " 0 R";
            // Only pictures drawn on this page count; one with transparency gives the page a group
            // that blends in RGB.
            alpha = alpha || doc_.images[i].alpha;
        }
        resources += " >> ";
    }
    const std::string group = alpha ? " /Group << /Type /Group /S /Transparency /CS /DeviceRGB >>" : "";
    const std::uint64_t page =
        doc_.objects.add("<< /Type /Page /Parent " + std::to_string(doc_.page_tree) + " 0 R /MediaBox [0 0 " +
                         num(width_) + " " + num(height_) + "] /Resources << " + resources + ">> /Contents " +
                         std::to_string(contents) + " 0 R" + group + " >>");
    doc_.pages.push_back(page);
}

}  // namespace tavrinel_pdf
