#include "tavrinel-layout/shape.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

#include "tavrinel-layout/metrics.h"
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

// Size × units ÷ em rounded half away from zero, as `Length::mul_div`; every
// glyph takes three of these, and sizes and font units keep the product far
// inside 64 bits, so the division stays in registers.
Length scale(std::int32_t units, Length size, std::uint16_t units_per_em) {
    constexpr std::int64_t SMALL = std::int64_t{1} << 31;
    if (units == 0 || units_per_em == 0) return Length{};
    if (size.emu <= -SMALL || size.emu >= SMALL) return size.mul_div(units, units_per_em);
    const std::int64_t v = size.emu * units, h = units_per_em / 2;
    // Most faces have 1024 or 2048 units to the em: a shift, not a division.
    if ((units_per_em & (units_per_em - 1)) == 0) {
        const std::int64_t q = ((v < 0 ? -v : v) + h) >> std::countr_zero(units_per_em);
        return Length{v < 0 ? -q : q};
    }
    return Length{(v + (v < 0 ? -h : h)) / units_per_em};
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
    using tavrinel_shape::plan::Feature;
    static const std::vector<Feature> with_kerning = {
        {tavrinel_shape::tag("kern"), 1, 0, 0xFFFFFFFF},
        {tavrinel_shape::tag("liga"), 0, 0, 0xFFFFFFFF},
        {tavrinel_shape::tag("clig"), 0, 0, 0xFFFFFFFF},
    };
    static const std::vector<Feature> without_kerning = {
        {tavrinel_shape::tag("kern"), 0, 0, 0xFFFFFFFF},
        {tavrinel_shape::tag("liga"), 0, 0, 0xFFFFFFFF},
        {tavrinel_shape::tag("clig"), 0, 0, 0xFFFFFFFF},
    };
    const auto plan = face.plans->get(*face.shaper, script, options.rtl,
                                      options.lang ? std::string_view(*options.lang) : std::string_view(),
                                      options.kerning ? with_kerning : without_kerning);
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

std::optional<ShapedGlyph> shape_alone(const font::FontFace& face, FontId font, char32_t c, Length size,
                                       const std::optional<std::string>& lang) {
    std::string one;
    tavrinel_unicode::utf::append_utf8(one, c);
    auto glyphs = shape::shape_segment_with_options(face, font, one, 0, one.size(), size, {lang, false, false});
    if (glyphs.empty()) return std::nullopt;
    return glyphs.front();
}

// Every segment shapes its hyphen alone, and most share the face, size and
// language of one before, so the last few answers are kept per thread. A
// face is known by its shaper, held weakly: a freed one can never be taken
// for a new face at the same address.
struct Alone {
    std::weak_ptr<const tavrinel_shape::ShapeFace> owner;
    const tavrinel_shape::ShapeFace* shaper = nullptr;
    FontId font = 0;
    char32_t c = 0;
    std::int64_t size = 0;
    std::uint16_t units_per_em = 0;
    std::optional<std::string> lang;
    std::optional<ShapedGlyph> glyph;
};

std::optional<ShapedGlyph> first_glyph(const font::FontFace& face, FontId font, char32_t c, Length size,
                                       const std::optional<std::string>& lang) {
    constexpr std::size_t KEPT = 16;
    thread_local std::array<Alone, KEPT> kept;
    thread_local std::size_t next = 0;
    for (const Alone& a : kept)
        if (a.shaper && a.shaper == face.shaper.get() && a.font == font && a.c == c && a.size == size.emu &&
            a.units_per_em == face.units_per_em && a.lang == lang && !a.owner.expired())
            return a.glyph;
    std::optional<ShapedGlyph> glyph = shape_alone(face, font, c, size, lang);
    kept[next] = {face.shaper, face.shaper.get(), font, c, size.emu, face.units_per_em, lang, glyph};
    next = (next + 1) % KEPT;
    return glyph;
}

}  // namespace

Segment make_segment(const font::FontStore& store, std::string_view text, std::size_t start, std::size_t end,
                     FontId font, bool rtl, const TextRun& run, char32_t instead) {
    Segment seg;
    seg.start = start;
    seg.end = end;
    seg.size = run.size;
    seg.rise = run.rise;
    seg.rtl = rtl;
    if (const font::FontFace* face = store.face(font)) {
        if (instead != 0) {
            std::string one;
            tavrinel_unicode::utf::append_utf8(one, instead);
            seg.glyphs =
                shape::shape_segment_with_options(*face, font, one, 0, one.size(), run.size, {run.lang, rtl, false});
            for (ShapedGlyph& g : seg.glyphs) g.cluster = start;
        } else {
            seg.glyphs =
                shape::shape_segment_with_options(*face, font, text, start, end, run.size, {run.lang, rtl, run.kern});
        }
        // The hyphen stands at a line's end, shaped on its own left to right.
        seg.hyphen = first_glyph(*face, font, U'-', run.size, run.lang);
        const std::string_view range = text.substr(std::min(start, text.size()), end > start ? end - start : 0);
        if (range.find('\t') != std::string_view::npos)
            for (char32_t leader : LEADERS)
                if (auto g = first_glyph(*face, font, leader, run.size, run.lang); g && g->glyph != 0)
                    seg.leaders.emplace_back(leader, *g);
    }
    // A fallback face never changes the line's height: metrics come from the run's font.
    const MarkMetrics own = run_metrics(store, run);
    seg.ascent = own.ascent;
    seg.descent = own.descent;
    return seg;
}

}  // namespace tavrinel_layout::paragraph
