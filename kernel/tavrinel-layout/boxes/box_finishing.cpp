/*
 * Turns the pieces of one paragraph into boxes, one per piece and in the same order. The pieces
 * are classified once, which settles where spacing, borders and outline text go and which boxes
 * shrink to nothing. Each piece is then laid out as lines, laid out again with insets if a line
 * meets a wrap zone, given borders and shading, and finally collapsed if it is an empty remainder.
 * That order matters: wrapping depends on line heights before borders enlarge them, and collapsing
 * has to override the heights borders leave.
 */
#include "tavrinel-layout/boxes/box_finishing.h"

#include <algorithm>

#include "tavrinel-layout/boxes/piece_lines.h"

namespace tavrinel_layout::document {

namespace {

using tavrinel_text_model::styles::Border;

// Which pieces carry the paragraph's spacing and borders and which are the
// empty remainders page breaks leave behind.
struct Classes {
    // Stays empty when no piece has content; then neither the leading-break rule nor the outline
    // text applies.
    std::optional<std::size_t> first_content;
    bool after_leading_breaks = false;
    // Marks boxes that keep their lines but take no height and are flagged no_flow. The first
    // piece is never marked.
    std::vector<bool> collapsed;
    std::size_t bordered_last = 0;
};

// Needs at least one piece, since size() - 1 would wrap around on an empty vector; finish_boxes
// checks this first.
Classes classify(const Ctx& ctx, const std::vector<Piece>& pieces) {
    Classes c;
    const std::size_t last = pieces.size() - 1;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].has_content()) {
            c.first_content = i;
            break;
        }
    // Holds when page breaks alone come before the first content. With pieces empty, empty,
    // content, the third box takes the space before; a column break ahead of the second or third
    // piece turns this off.
    if (c.first_content && *c.first_content > 0) {
        c.after_leading_breaks = true;
        for (std::size_t i = 1; i <= *c.first_content; ++i)
            if (pieces[i].after_column_break) c.after_leading_breaks = false;
    }
    c.collapsed.resize(pieces.size());
    for (std::size_t i = 1; i < pieces.size(); ++i)
        c.collapsed[i] =
            !pieces[i].after_column_break && !pieces[i].has_content() && !(ctx.split_page_break_and_mark && i == last);
    c.bordered_last = last;
    // Moves the bottom border back over empty remainders so that it closes the last visible piece:
    // content, empty, empty gives index 0. A piece after a column break stops the walk, and so
    // does index 0, whatever it holds.
    if (last > 0 && !pieces[last].has_content() && !pieces[last].after_column_break && !ctx.split_page_break_and_mark) {
        std::size_t k = last - 1;
        while (k > 0 && !pieces[k].has_content() && !pieces[k].after_column_break) --k;
        c.bordered_last = k;
    }
    return c;
}

// Pairs of (start shift, width loss) for lines that meet a wrap zone; empty when none does.
std::vector<paragraph::LineInset> wrap_insets(const Ctx& ctx, const std::vector<LineBox>& lines,
                                              const paragraph::ParagraphStyle& style, std::int64_t space_before) {
    const WrapState wrap = ctx.wrap.get();
    if (!wrap.zones || wrap.zones->empty()) return {};
    const std::int64_t left = wrap.origin_x.emu + style.left_indent.emu;
    const std::int64_t right = wrap.origin_x.emu + style.width.emu - style.right_indent.emu;
    std::vector<paragraph::LineInset> insets;
    bool met = false;
    // Lines are placed below the space before, so the caller must have set the box's space_before
    // already.
    std::int64_t top = wrap.origin_y.emu + space_before;
    for (const LineBox& line : lines) {
        const std::int64_t bottom = top + line.height.emu;
        paragraph::LineInset inset{};
        for (const WrapZone& z : *wrap.zones) {
            // Both ranges must truly overlap; a zone that only touches the line's edge or the
            // text's side does not count.
            if (!(z.y0.emu < bottom && z.y1.emu > top && z.x0.emu < right && z.x1.emu > left)) continue;
            // Text goes to the roomier side, and to the right of the zone on a tie. With text from
            // 0 to 100, a zone at 70 to 90 leaves 10 against 70, so the line loses 30 of its
            // width; a zone at 10 to 30 shifts the start by 30 and loses the same 30. The first
            // overlapping zone decides.
            if (right - z.x1.emu < z.x0.emu - left)
                inset = {Length{}, Length{right - z.x0.emu}};
            else
                inset = {Length{z.x1.emu - left}, Length{z.x1.emu - left}};
            met = true;
            break;
        }
        // Lines that meet no zone still get a zero inset, so that insets and lines match by index.
        insets.push_back(inset);
        top = bottom;
    }
    if (!met) insets.clear();
    return insets;
}

// Room a border takes up: its own thickness and the gap to the text, or 0 without a border.
std::int64_t extent(const std::optional<Border>& b) {
    return b ? b->width.emu + b->space.emu : 0;
}

void borders_and_shading(std::vector<LineBox>& lines, const FinishInput& in, bool first_piece, bool last_piece) {
    const auto& bd = in.para.borders;
    if (!in.para.shading && !bd.top && !bd.bottom && !bd.left && !bd.right) return;
    if (lines.empty()) return;
    const bool top = first_piece && in.border_top && bd.top;
    const bool bottom = last_piece && in.border_bottom && bd.bottom;
    // The line's items move down before any border or shading is added, so the rectangles below
    // can start at the top of the enlarged line.
    if (top) {
        const std::int64_t down = extent(bd.top);
        for (PageItem& item : lines.front().items) translate(item, Length{}, Length{down});
        lines.front().height.emu += down;
    }
    if (bottom) lines.back().height.emu += extent(bd.bottom);
    const std::int64_t l = in.style.left_indent.emu;
    const std::int64_t w = std::max<std::int64_t>(in.style.width.emu - in.style.right_indent.emu - l, 0);
    const std::int64_t el = extent(bd.left), er = extent(bd.right);
    // Top and bottom rules reach the outer edges of the side borders. With width 1000, left indent
    // 100, right indent 50 and side extents of 10, w is 850 and the rule runs 870 from 90.
    const std::int64_t full = std::max<std::int64_t>(w + el + er, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineBox& line = lines[i];
        const Length h = line.height;
        // Shading goes in front of the text items while borders are appended. Its height includes
        // the border extents added above, and it covers w but not the side borders.
        if (in.para.shading) line.items.insert(line.items.begin(), Rect{Length{l}, {}, Length{w}, h, *in.para.shading});
        if (bd.left) line.items.push_back(Rect{Length{l - el}, {}, bd.left->width, h, bd.left->color});
        if (bd.right)
            line.items.push_back(Rect{Length{l + w + bd.right->space.emu}, {}, bd.right->width, h, bd.right->color});
        if (top && i == 0) line.items.push_back(Rect{Length{l - el}, {}, Length{full}, bd.top->width, bd.top->color});
        // The rule lies against the line's lower edge, which leaves the border's space between it
        // and the text.
        if (bottom && i + 1 == lines.size())
            line.items.push_back(Rect{Length{l - el}, Length{h.emu - bd.bottom->width.emu}, Length{full},
                                      bd.bottom->width, bd.bottom->color});
    }
}

// Items stay in place; text maps also lose their hit height, so they do not keep a clickable area
// in a box of no height.
void collapse(std::vector<LineBox>& lines) {
    for (LineBox& line : lines) {
        line.height = Length{};
        for (PageItem& item : line.items)
            if (auto* map = std::get_if<TextMap>(&item)) map->hit_height = Length{};
    }
}

}  // namespace

void finish_boxes(std::vector<ParaBox>& out, const Ctx& ctx, const FinishInput& in) {
    if (in.pieces.empty()) internal_error("at least one piece");
    const Classes cls = classify(ctx, in.pieces);
    const std::size_t last = in.pieces.size() - 1;
    // A paragraph that names no style takes the id of the document's default one, if there is one.
    std::optional<std::string> style = in.paragraph.style;
    if (!style)
        if (const auto* d = ctx.doc.styles.default_para_style()) style = d->id;
    out.clear();
    out.reserve(in.pieces.size());
    for (std::size_t i = 0; i < in.pieces.size(); ++i) {
        const Piece& piece = in.pieces[i];
        ParaBox box;
        if (cls.after_leading_breaks) {
            // The space before moves from the first box to the first one with content, unless
            // spacing at page breaks is suppressed, in which case no box gets it.
            if (i == *cls.first_content) {
                box.space_before = ctx.suppress_spacing_at_page_breaks ? Length{} : in.para.space_before;
                box.keep_space_after_break = !ctx.suppress_spacing_at_page_breaks;
            }
        } else if (i == 0) {
            box.space_before = in.para.space_before;
        }
        if (i == last && !cls.collapsed[i]) box.space_after = in.para.space_after;

        piece_lines(box.lines, ctx, piece, in.mark_run, in.style);
        // Insets depend on line heights, which are known only after a first layout; the second one
        // then runs with a copy of the style that carries them.
        if (auto insets = wrap_insets(ctx, box.lines, in.style, box.space_before.emu); !insets.empty()) {
            paragraph::ParagraphStyle narrowed = in.style;
            narrowed.line_insets = std::move(insets);
            piece_lines(box.lines, ctx, piece, in.mark_run, narrowed);
        }
        borders_and_shading(box.lines, in, i == 0, i == cls.bordered_last);
        if (cls.collapsed[i]) collapse(box.lines);

        box.floats = piece.floats;
        box.style = style;
        if (i == 0) {
            box.drop_space_on_first_page = in.para.space_before_auto && !ctx.do_not_use_html_auto_spacing;
            box.break_before = in.para.page_break_before;
            box.keep_space_at_top = in.para.page_break_before && ctx.compat_mode < 15;
        } else {
            // Each later box follows either a page break or a column break, so exactly one of the
            // two flags is set.
            box.break_before = box.break_at_top = !piece.after_column_break;
            box.column_break_before = piece.after_column_break;
        }
        box.no_flow = cls.collapsed[i];
        box.contextual_spacing = in.para.contextual_spacing;
        box.keep_lines = in.para.keep_lines;
        box.widow_control = in.para.widow_control;
        // Only one box carries the outline entry, even when the paragraph is split. A caller that
        // passes outline text must also have set the outline level, which is dereferenced here.
        if (cls.first_content && i == *cls.first_content && in.outline_text) {
            box.outline_level = *in.para.outline_level;
            box.outline_text = in.outline_text;
        }
        out.push_back(std::move(box));
    }
}

}  // namespace tavrinel_layout::document
