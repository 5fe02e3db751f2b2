/*
 * Lays out the text of one piece and turns the resulting lines into boxes whose items are placed
 * relative to the line's top. While a piece is being built, place_object either reserves a
 * placeholder character in its text or adds a float; piece_lines later puts the object's items
 * where layout placed that character. Footnotes referenced on a line are laid out by note_box,
 * which goes through flat_blocks and may come back here for notes inside notes. It therefore
 * changes shared state in ctx and puts it back afterwards.
 */
#include "tavrinel-layout/boxes/piece_lines.h"

#include <algorithm>
#include <memory>

#include "tavrinel-layout/context/flat_blocks.h"

namespace tavrinel_layout::document {

namespace {

using paragraph::Line;
using paragraph::PositionedGlyph;

constexpr std::string_view LINE_SEPARATOR = "\u2028";
// A decoration is never thinner than a quarter point.
constexpr std::int64_t MIN_DECORATION = 3175;

// Reads the length off the lead byte and cuts it at the end of the text: a three-byte lead with
// two bytes left gives 2. A stray continuation byte counts as 1, and a position at or past the end
// as 0.
std::size_t char_length(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const auto b = static_cast<unsigned char>(text[at]);
    const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return std::min(n, text.size() - at);
}

// Half-open, so an empty range contains nothing and adjoining ranges do not share an offset.
bool in(std::size_t c, std::size_t start, std::size_t end) {
    return start <= c && c < end;
}

// x0, x1 and the largest size among the glyphs of `line` in [start, end); false for none.
bool glyph_span(const Line& line, std::size_t start, std::size_t end, std::int64_t& x0, std::int64_t& x1,
                std::int64_t& size) {
    bool any = false;
    for (const PositionedGlyph& g : line.glyphs) {
        if (!in(g.cluster, start, end)) continue;
        if (!any) x0 = x1 = g.x.emu, size = g.size.emu;
        // x1 is the largest glyph position, not the right edge of that glyph; callers add an
        // estimate for its width.
        x0 = std::min(x0, g.x.emu), x1 = std::max(x1, g.x.emu), size = std::max(size, g.size.emu);
        any = true;
    }
    return any;
}

void highlight_rects(std::vector<PageItem>& items, const Piece& piece, const Line& line, std::int64_t baseline) {
    for (const Highlight& h : piece.highlights) {
        std::int64_t x0 = 0, x1 = 0, size = 0;
        if (!glyph_span(line, h.start, h.end, x0, x1, size)) continue;
        // The rectangle ends at the nearest glyph to the right that is outside the highlight.
        // Without one it goes half the font size past the last glyph's position: 1000 and size 200
        // end at 1100.
        std::optional<std::int64_t> next;
        for (const PositionedGlyph& g : line.glyphs)
            if (!in(g.cluster, h.start, h.end) && g.x.emu > x1 && (!next || g.x.emu < *next)) next = g.x.emu;
        const std::int64_t end_x = next ? *next : x1 + (size + 1) / 2;
        // Starts 0.88 of the size above the baseline and is 1.12 of it high, so 0.24 reaches
        // below: at size 100 it runs from 88 above to 24 below.
        items.push_back(Rect{Length{x0}, Length{baseline - (88 * size + 50) / 100}, Length{end_x - x0},
                             Length{(112 * size + 50) / 100}, h.color});
    }
}

// Glyphs come mostly in text order and runs never overlap, so the run of the
// previous glyph is tried first.
Color glyph_color(const Piece& piece, std::size_t cluster, std::size_t& hint) {
    if (hint < piece.runs.size() && in(cluster, piece.runs[hint].run.start, piece.runs[hint].run.end)) {
        return piece.runs[hint].color;
    }
    for (std::size_t i = 0; i < piece.runs.size(); ++i)
        if (in(cluster, piece.runs[i].run.start, piece.runs[i].run.end)) {
            hint = i;
            return piece.runs[i].color;
        }
    // A cluster outside the runs gets colour 0 and leaves the hint as it was.
    return 0;
}

void glyph_runs(std::vector<PageItem>& items, const Piece& piece, const std::shared_ptr<const std::string>& text,
                const Line& line, std::int64_t baseline) {
    const std::size_t len = text->size();
    const auto& glyphs = line.glyphs;
    // A left-to-right line has its clusters in text order, and the cluster
    // after a glyph's is then simply the next larger one along the line.
    const bool ordered = std::ranges::is_sorted(glyphs, {}, &PositionedGlyph::cluster) &&
                         (glyphs.empty() || glyphs.back().cluster < len);
    // Where clusters are out of order, as in right-to-left text, the next glyph along the line
    // does not tell where a cluster ends, so the sorted distinct clusters are searched instead.
    std::vector<std::size_t> bounds;
    if (!ordered) {
        bounds.reserve(glyphs.size());
        for (const PositionedGlyph& g : glyphs) bounds.push_back(g.cluster);
        std::ranges::sort(bounds);
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    }
    // Points into the last element of items and is replaced right after a push, so a reallocation
    // does not leave it dangling.
    Glyphs* current = nullptr;
    std::size_t hint = 0, at = 0, ahead = 0;
    for (const PositionedGlyph& g : glyphs) {
        const std::size_t s = std::min(g.cluster, len);
        const std::size_t c = char_length(*text, s);
        std::size_t n = 0;
        if (ordered) {
            while (ahead < glyphs.size() && glyphs[ahead].cluster <= s) ++ahead;
            n = ahead == glyphs.size() ? s + c : glyphs[ahead].cluster;
        } else {
            // Clusters mostly follow each other, so the search starts where the last one was.
            if (!(at < bounds.size() && bounds[at] == s)) {
                if (at + 1 < bounds.size() && bounds[at + 1] == s)
                    ++at;
                else
                    at = static_cast<std::size_t>(std::ranges::lower_bound(bounds, s) - bounds.begin());
            }
            std::size_t next = at;
            while (next < bounds.size() && bounds[next] <= s) ++next;
            n = next == bounds.size() ? s + c : bounds[next];
        }
        // The glyph's text ends at the next cluster, so a ligature at 3 followed by a cluster at 5
        // covers 3 to 5. It stops at the line's end, unless its own first character reaches
        // further, and at the end of the text; the outer max keeps the range from running
        // backwards.
        const std::size_t e = std::max(s, std::min({std::max(line.end, s + c), n, len}));
        const Color color = glyph_color(piece, g.cluster, hint);
        if (!current || current->font != g.font || current->size != g.size || current->color != color) {
            items.push_back(Glyphs{{}, text, g.size, Length{baseline}, g.font, color, false});
            current = &std::get<Glyphs>(items.back());
            current->glyphs.reserve(glyphs.size());
        }
        // The vertical offset changes sign because item coordinates grow downwards.
        current->glyphs.push_back({{s, e}, g.x, Length{-g.y.emu}, g.glyph});
    }
}

void decorations(std::vector<PageItem>& items, const Piece& piece, const Line& line, std::int64_t baseline) {
    for (const PieceRun& r : piece.runs) {
        if (!r.underline && !r.strike) continue;
        std::int64_t x0 = 0, x1 = 0, unused = 0;
        if (!glyph_span(line, r.run.start, r.run.end, x0, x1, unused)) continue;
        const std::int64_t size = r.run.size.emu;
        // Half the run's size stands in for the width of the last glyph, whose right edge is not
        // known here.
        const std::int64_t width = x1 - x0 + (size + 1) / 2;
        // One eighteenth of the size, so the minimum takes over below 57150 EMU, or 4.5 points.
        const std::int64_t thick = std::max(MIN_DECORATION, (size + 9) / 18);
        if (r.underline)
            items.push_back(
                Rect{Length{x0}, Length{baseline + (size + 5) / 10}, Length{width}, Length{thick}, r.color});
        if (r.strike)
            items.push_back(Rect{Length{x0}, Length{baseline - (size + 1) / 3}, Length{width}, Length{thick}, r.color});
    }
}

}  // namespace

void piece_lines(std::vector<LineBox>& out, const Ctx& ctx, const Piece& piece, const paragraph::TextRun& mark_run,
                 const paragraph::ParagraphStyle& style) {
    out.clear();
    std::vector<paragraph::TextRun> runs;
    runs.reserve(piece.runs.size() + 1);
    for (const PieceRun& r : piece.runs) runs.push_back(r.run);
    // A piece without runs borrows the paragraph mark's style over an empty range, so layout still
    // has a font and size to work with.
    if (runs.empty()) {
        runs.push_back(mark_run);
        runs.back().start = runs.back().end = 0;
    }
    // A closing run in the mark's style is added unless the piece ends at a page or column break.
    // paragraph_style sets skip_blank_runs, so for its styles the break alone decides.
    if (!piece.break_inline && (style.skip_blank_runs || piece.text.ends_with(LINE_SEPARATOR))) {
        runs.push_back(mark_run);
        runs.back().start = runs.back().end = piece.text.size();
    }
    std::vector<paragraph::InlineObject> objects;
    objects.reserve(piece.objects.size());
    for (const PieceObject& o : piece.objects) objects.push_back(o.object);
    // Holds the cached layout for the whole function, since laid refers into it; own takes its
    // place when ctx has no cache.
    std::shared_ptr<const paragraph::ParagraphLayout> kept;
    paragraph::ParagraphLayout own;
    if (ctx.layouts)
        kept = ctx.layouts->layout(ctx.fonts, piece.text, runs, objects, style);
    else
        own = paragraph::layout_paragraph_with_objects(ctx.fonts, piece.text, runs, objects, style);
    const paragraph::ParagraphLayout& laid = kept ? *kept : own;

    // One shared copy serves the glyph items and the text source of all lines, so the boxes do not
    // depend on the piece staying alive.
    auto text = std::make_shared<const std::string>(piece.text);
    auto source = std::make_shared<const TextSource>(TextSource{piece.segments, text,
                                                                reinterpret_cast<std::uintptr_t>(piece.paragraph),
                                                                piece.first_inline, piece.break_inline});

    out.reserve(laid.lines.size());
    for (const Line& line : laid.lines) {
        const std::int64_t baseline = line.baseline.emu - line.y.emu;
        LineBox box;
        box.height = line.height;
        std::vector<CaretStop> stops;
        stops.reserve(line.carets.size());
        for (const auto& [offset, dx] : line.carets) stops.push_back({offset, dx});
        // Added for empty lines too and as wide as the paragraph, so a line without glyphs still
        // has its carets and text range.
        box.items.push_back(TextMap{source,
                                    std::make_shared<const std::vector<CaretStop>>(std::move(stops)),
                                    {},
                                    {},
                                    style.width,
                                    line.height,
                                    line.height,
                                    Length{baseline},
                                    {line.start, line.end}});
        // Highlights go in before the glyphs so that they lie behind the text; decorations follow
        // it.
        highlight_rects(box.items, piece, line, baseline);
        glyph_runs(box.items, piece, text, line, baseline);
        decorations(box.items, piece, line, baseline);
        for (const paragraph::PlacedObject& placed : line.objects) {
            if (placed.index >= piece.objects.size()) continue;
            for (const PageItem& item : piece.objects[placed.index].items) {
                PageItem moved = item;
                // Puts the object's bottom edge on the baseline: with the baseline at 800 and a
                // height of 300 it starts at 500.
                translate(moved, placed.x, Length{baseline - placed.height.emu});
                box.items.push_back(std::move(moved));
            }
        }
        for (const PieceNote& note : piece.notes)
            if (in(note.offset, line.start, line.end))
                box.notes.push_back(note_box(ctx, note.id, note.number, style.width));
        out.push_back(std::move(box));
    }
}

NoteBox note_box(const Ctx& ctx, std::string_view note_id, std::uint32_t number, Length width) {
    const auto it = ctx.footnotes.find(note_id);
    if (it == ctx.footnotes.end()) return {};
    {
        // A note that is already open, or one nested too deep, yields an empty box, which ends the
        // recursion when notes refer to each other. The borrow closes with this block because
        // laying out the content may borrow open_notes again.
        const auto open = ctx.open_notes.borrow();
        if (open->size() >= MAX_NOTE_NESTING || std::ranges::find(*open, note_id) != open->end()) return {};
        open->emplace_back(note_id);
    }
    const std::uint32_t outer_note = ctx.current_note;
    // References without an id inside the note show this number; the outer one is put back
    // afterwards because notes can nest.
    ctx.current_note = number;
    // Numbering inside a note does not carry on in the body.
    const auto saved = ctx.numberer.get();
    auto [items, height] = flat_blocks(ctx, it->second, width);
    ctx.numberer.set(saved);
    ctx.current_note = outer_note;
    ctx.open_notes.borrow()->pop_back();
    return {std::move(items), height};
}

// Serves both axes. Without an alignment the float goes by its stored offset; otherwise 0 is the
// near side, 1 the centre and 2 the far side.
std::uint8_t float_align(const std::optional<tavrinel_text_model::styles::Alignment>& align) {
    using tavrinel_text_model::styles::Alignment;
    if (!align) return Float::OFFSET;
    switch (*align) {
        case Alignment::Center:
            return 1;
        case Alignment::Right:
        case Alignment::End:
            return 2;
        default:
            return 0;
    }
}

void place_object(const Ctx& ctx, Piece& piece, StyleId para_style, const CharProps& props,
                  const std::optional<tavrinel_text_model::Anchor>& anchor, Length width, Length height,
                  std::vector<PageItem> items) {
    // An unanchored object becomes a character in the text, so line breaking treats it like a
    // glyph of its size. An anchored one adds no text and goes to the piece's floats.
    if (!anchor) {
        const std::size_t at = piece.text.size();
        push_run(ctx, piece, para_style, "\uFFFC", props);
        // A hidden object leaves no placeholder; an entry without one would
        // take the box of whatever character follows.
        if (piece.text.size() > at) piece.objects.push_back({{at, width, height}, std::move(items)});
        return;
    }
    const tavrinel_text_model::Anchor& a = *anchor;
    piece.floats.push_back(Float{std::move(items), a.x, a.y, a.dist_top, a.dist_bottom, float_align(a.align_x),
                                 float_align(a.align_y), static_cast<std::uint8_t>(a.rel_x),
                                 static_cast<std::uint8_t>(a.rel_y), static_cast<std::uint8_t>(a.wrap), a.behind, width,
                                 height});
}

}  // namespace tavrinel_layout::document
