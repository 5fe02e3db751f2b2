#include "tavrinel-layout/shape.h"

#include <algorithm>

#include "tavrinel-shape/shape.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_layout::shape {

namespace {

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t back_characters(std::string_view text, std::size_t from, std::size_t count) {
    while (count > 0 && from > 0) {
        --from;
        while (from > 0 && continuation(text[from])) --from;
        --count;
    }
    return from;
}

std::size_t forward_characters(std::string_view text, std::size_t from, std::size_t count) {
    while (count > 0 && from < text.size()) {
        ++from;
        while (from < text.size() && continuation(text[from])) ++from;
        --count;
    }
    return from;
}

Length scale(std::int32_t units, Length size, std::uint16_t units_per_em) {
    return size.mul_div(units, units_per_em);
}

}  // namespace

std::vector<ShapedGlyph> shape_segment_with_options(const font::FontFace& face, FontId font, std::string_view text,
                                                    std::size_t start, std::size_t end, Length size,
                                                    const ShapeOptions& options) {
    end = std::min(end, text.size());
    start = std::min(start, end);
    const std::string_view run = text.substr(start, end - start);
    const std::size_t before = back_characters(text, start, CONTEXT_CHARACTERS);
    const std::size_t after = forward_characters(text, end, CONTEXT_CHARACTERS);
    const auto script = tavrinel_shape::guess_script(run).value_or(tavrinel_shape::tag("Zzzz"));
    // Ligatures would join characters that editing and hyphenation treat apart.
    const std::vector<tavrinel_shape::plan::Feature> features = {
        {tavrinel_shape::tag("kern"), options.kerning ? 1u : 0u, 0, 0xFFFFFFFF},
        {tavrinel_shape::tag("liga"), 0, 0, 0xFFFFFFFF},
        {tavrinel_shape::tag("clig"), 0, 0, 0xFFFFFFFF},
    };
    const auto plan =
        face.plans->get(*face.shaper, script, options.rtl, options.lang.value_or(std::string()), features);
    const auto shaped = tavrinel_shape::shape(*face.shaper, *plan, run, text.substr(before, start - before),
                                              text.substr(end, after - end));
    std::vector<ShapedGlyph> out;
    out.reserve(shaped.size());
    for (const auto& g : shaped)
        out.push_back({start + g.cluster, scale(g.x_advance, size, face.units_per_em),
                       scale(g.x_offset, size, face.units_per_em), scale(g.y_offset, size, face.units_per_em), font,
                       g.glyph});
    return out;
}

}  // namespace tavrinel_layout::shape

namespace tavrinel_layout::paragraph {

namespace {

std::optional<ShapedGlyph> first_glyph(const font::FontFace& face, FontId font, char32_t c, Length size,
                                       const std::optional<std::string>& lang) {
    std::string one;
    tavrinel_unicode::utf::append_utf8(one, c);
    auto glyphs = shape::shape_segment_with_options(face, font, one, 0, one.size(), size, {lang, false, false});
    if (glyphs.empty()) return std::nullopt;
    return glyphs.front();
}

}  // namespace

Segment make_segment(const font::FontStore& store, std::string_view text, std::size_t start, std::size_t end,
                     FontId font, bool rtl, const TextRun& run) {
    Segment seg;
    seg.start = start;
    seg.end = end;
    seg.size = run.size;
    seg.rise = run.rise;
    seg.rtl = rtl;
    if (const font::FontFace* face = store.face(font)) {
        seg.glyphs =
            shape::shape_segment_with_options(*face, font, text, start, end, run.size, {run.lang, rtl, run.kern});
        // The hyphen stands at a line's end, shaped on its own left to right.
        seg.hyphen = first_glyph(*face, font, U'-', run.size, run.lang);
        const std::string_view range = text.substr(std::min(start, text.size()), end > start ? end - start : 0);
        if (range.find('\t') != std::string_view::npos)
            for (char32_t leader : LEADERS)
                if (auto g = first_glyph(*face, font, leader, run.size, run.lang); g && g->glyph != 0)
                    seg.leaders.emplace_back(leader, *g);
    }
    // A fallback face never changes the line's height: metrics come from the run's font.
    if (const font::FontFace* own = store.face(run.font); own && own->units_per_em) {
        const std::int64_t above = std::max<std::int64_t>(std::int64_t{own->ascent} + own->line_gap, 0);
        const std::int64_t total = std::int64_t{own->ascent} + own->line_gap + own->descent;
        seg.ascent = run.size.mul_div(above, own->units_per_em);
        seg.descent = run.size.mul_div(total - above, own->units_per_em);
    }
    return seg;
}

}  // namespace tavrinel_layout::paragraph
