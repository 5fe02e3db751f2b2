/*
 * Turns a story's blocks into lines, rows and floats at fixed places in the columns and pages of a
 * Flow. The loop at the end sends each block down one of three paths: table, frame group or
 * paragraph. Paragraphs are laid out into boxes whose lines are counted against the room left,
 * while table rows are placed whole or cut into parts. The paths share the Flow, whose y, pending
 * space, previous style and footnote height carry over from one block to the next, so blocks must
 * be placed in order. Content showing its page number is laid out again for each further page it
 * reaches, with the counters in Ctx put back first.
 */
#include "tavrinel-layout/pages/placement.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <span>

#include "tavrinel-layout/boxes/para_boxes.h"
#include "tavrinel-layout/pages/checkpoint.h"
#include "tavrinel-layout/pages/floats.h"
#include "tavrinel-layout/pages/row_split.h"
#include "tavrinel-layout/tables/table_cache.h"

namespace tavrinel_layout::document {

namespace {

using tavrinel_text_model::Paragraph;

Length L(std::int64_t v) {
    return Length{v};
}

// The separator counts once, with the first note on the page; a page without notes reserves
// nothing.
std::int64_t notes_reserve(const Flow& flow) {
    return flow.notes.empty() ? 0 : flow.note_separator.emu + flow.notes_height.emu;
}

// Rises as notes are added to the flow, so read it again after placing a line or row instead of
// keeping an old value.
std::int64_t available_bottom(const Flow& flow) {
    return flow.foot().emu - notes_reserve(flow);
}

// None matches nothing, not even a paragraph without a style, while two paragraphs without a style
// do match each other.
bool same_style(const PrevStyle& prev, const std::optional<std::string>& style) {
    switch (prev.kind) {
        case PrevStyle::Kind::None:
            return false;
        case PrevStyle::Kind::Unnamed:
            return !style;
        case PrevStyle::Kind::Named:
            return style && *style == prev.name;
    }
    return false;
}

PrevStyle style_of(const ParaBox& box) {
    if (!box.style) return {PrevStyle::Kind::Unnamed, {}};
    return {PrevStyle::Kind::Named, *box.style};
}

// The collapsed gap between a paragraph ending with (after, prev, contextual) and the box.
std::int64_t gap(const PrevStyle& prev, std::int64_t after, bool prev_contextual, const ParaBox& box) {
    // The larger space wins, they are not added: 200 after and 120 before give 200. Between equal
    // styles each side drops out by its own contextual flag, so if just the box has it, its 120
    // goes and the 200 stays.
    const bool match = same_style(prev, box.style);
    const std::int64_t a = match && box.contextual_spacing ? 0 : box.space_before.emu;
    const std::int64_t b = match && prev_contextual ? 0 : after;
    return std::max(a, b);
}

// `n` may exceed the number of lines, as when chain_height asks for two lines of a one-line box.
std::int64_t lines_height(const ParaBox& box, std::size_t n) {
    std::int64_t h = 0;
    for (std::size_t i = 0; i < std::min(n, box.lines.size()); ++i) h += box.lines[i].height.emu;
    return h;
}

// Null past the end and for a table alike, so callers treat both as having no neighbouring
// paragraph.
const Paragraph* paragraph_at(const std::vector<tavrinel_text_model::Block>& blocks, std::size_t i) {
    return i < blocks.size() ? blocks[i].paragraph() : nullptr;
}

// The height of a keep-with-next chain starting at blocks[start].
std::int64_t chain_height(const Ctx& ctx, const std::vector<tavrinel_text_model::Block>& blocks, std::size_t start,
                          Length width) {
    std::int64_t height = 0;
    // `any` tells whether a box came before, so that a gap can be collapsed; `ended` tells whether
    // a closing paragraph has already absorbed the last space after.
    bool any = false, ended = false;
    PrevStyle prev;
    std::int64_t prev_after = 0;
    bool prev_contextual = false;
    for (std::size_t j = start; j < blocks.size() && j - start < MAX_KEEP_CHAIN; ++j) {
        const Paragraph* p = blocks[j].paragraph();
        // A table closes the chain without adding any of its own height.
        if (!p) break;
        // These are trial layouts that may advance the list counters; place_paragraph saves
        // ctx.numberer before the call and sets it back after.
        const ResolvedPara rp = ctx.resolve_para_with(p->style, nullptr, *p);
        std::vector<ParaBox> boxes;
        para_boxes(boxes, ctx, *p, width, true, true, j > 0 ? paragraph_at(blocks, j - 1) : nullptr,
                   paragraph_at(blocks, j + 1));
        const bool breaks = std::any_of(boxes.begin(), boxes.end(), [](const ParaBox& b) { return b.break_before; });
        // The first paragraph counts whole without a look at its own keep_next, which the caller
        // has tested. A later one that starts with a break cannot stay on the same page, so it
        // closes the chain.
        if (j == start || (rp.keep_next && !breaks)) {
            for (const ParaBox& box : boxes) {
                height += lines_height(box, box.lines.size());
                height += any ? gap(prev, prev_after, prev_contextual, box) : box.space_before.emu;
                any = true;
                prev = style_of(box), prev_after = box.space_after.emu, prev_contextual = box.contextual_spacing;
            }
            continue;
        }
        // The paragraph after the chain adds just the lines that must stand with it: one, or two
        // under widow control. With exactly three lines it is all three, since two would leave the
        // last one alone in the next column.
        if (!boxes.empty()) {
            const ParaBox& box = boxes.front();
            std::size_t n = box.widow_control ? (box.lines.size() == 3 ? 3 : 2) : 1;
            if (box.keep_lines) n = box.lines.size();
            height += (any ? gap(prev, prev_after, prev_contextual, box) : box.space_before.emu) + lines_height(box, n);
        }
        ended = true;
        break;
    }
    // No closing paragraph took up the last space after in a gap, so it is added here; this also
    // happens when MAX_KEEP_CHAIN stops the loop.
    if (!ended) height += prev_after;
    return height;
}

// Moves the items and notes out of the line, so a line can be emitted once; its height stays
// readable. The unit it records gives the range of page items the line produced.
void emit_line(Flow& flow, LineBox& line, Length x, std::int64_t clip_origin) {
    if (!flow.page) flow.new_page();
    if (!flow.page) internal_error("page exists");
    const std::size_t first = flow.page->items.size();
    // Relative to the line's own top: with clip_origin 1000, column_top 800 and y 1300 it is -300,
    // so the line may draw up to where its paragraph began in this column, but not above the
    // column.
    const std::int64_t clip_top = std::max(clip_origin, flow.column_top.emu) - flow.y.emu;
    flow.emit_clipped(std::move(line.items), x, flow.y, true, L(clip_top));
    flow.units.push_back({first, flow.page->items.size(), flow.y, line.height, flow.column, flow.column_break});
    // The mark belongs to the first unit after the break, so it is cleared once a unit has taken
    // it.
    flow.column_break = false;
    flow.y = L(flow.y.emu + line.height.emu);
    flow.at_column_top = false;
    // From here on notes_reserve covers these notes, and the next count of lines sees less room.
    for (NoteBox& note : line.notes) {
        flow.notes_height = L(flow.notes_height.emu + note.height.emu);
        flow.notes.push_back({std::move(note.items), note.height});
    }
}

// What count_lines decided: `lines` to place now, or `move` to go to the next column first.
// `page_limited` is false when an exclusion band, not the foot of the column, set the limit.
struct Count {
    std::size_t lines = 0;
    bool move = false;
    bool page_limited = false;
};

// Needs `from` to be a valid line index. Besides counting, it may push flow.y down below bands in
// the way, so positions that depend on y must be taken after the call.
Count count_lines(Flow& flow, const ParaBox& box, std::size_t from) {
    const std::int64_t cx = flow.column_x(flow.column).emu, cw = flow.column_width().emu;
    auto across = [&](const Exclusion& e) { return e.left.emu < cx + cw && cx < e.right.emu; };
    const std::int64_t h = box.lines[from].height.emu;
    for (bool in_way = true; in_way;) {
        in_way = false;
        std::int64_t lowest = flow.y.emu;
        for (const Exclusion& e : flow.band_exclusions) {
            if (across(e) && e.top.emu < flow.y.emu + h && flow.y.emu < e.bottom.emu) {
                in_way = true;
                lowest = std::max(lowest, e.bottom.emu);
            }
        }
        if (in_way) flow.y = L(lowest);
    }
    Count c;
    std::int64_t limit = available_bottom(flow);
    c.page_limited = true;
    // The nearest band below y shortens the room; text then goes on under it in the same column.
    for (const Exclusion& e : flow.band_exclusions) {
        if (across(e) && e.top.emu >= flow.y.emu && e.top.emu < limit) {
            limit = e.top.emu;
            c.page_limited = false;
        }
    }
    const std::int64_t room = limit - flow.y.emu;
    const std::size_t remaining = box.lines.size() - from;
    std::size_t k = 0;
    std::int64_t sum = 0;
    bool separator = false;
    for (std::size_t i = from; i < box.lines.size(); ++i) {
        const LineBox& line = box.lines[i];
        // A line needs room for its notes too, so that they share its page. The separator is added
        // at most once, and not when the page already has notes, since available_bottom has then
        // taken it off.
        std::int64_t need = line.height.emu;
        for (const NoteBox& n : line.notes) need += n.height.emu;
        if (!line.notes.empty() && !separator && flow.notes.empty()) need += flow.note_separator.emu, separator = true;
        if (sum + need > room) break;
        sum += need;
        ++k;
    }
    // Above a band the widow and keep rules do not apply, as the column goes on below it. At least
    // one line is given, or the loop in place_box would come back with nothing placed and never
    // end.
    if (!c.page_limited) {
        c.lines = std::max<std::size_t>(k, 1);
        return c;
    }
    const bool all = k == remaining;
    // A first line alone at the foot moves on, except at a column top, where one line must be
    // placed to make progress.
    if (!all && box.widow_control && remaining > 1) {
        if (k == 1) {
            if (flow.at_column_top)
                c.lines = 1;
            else
                c.move = true;
            return c;
        }
        // Avoids leaving one line for the next column. With five lines of which four fit, three
        // stay and two go on; with three lines of which two fit, k becomes 0 and the box moves
        // unless it is at a column top.
        if (k == remaining - 1) k = k == 2 ? 0 : k - 1;
    }
    // Lines kept together are split just when they start at a column top and still do not fit;
    // anywhere else the box moves on first.
    if (box.keep_lines) {
        if (all)
            c.lines = remaining;
        else if (flow.at_column_top)
            c.lines = std::max<std::size_t>(k, 1);
        else
            c.move = true;
        return c;
    }
    if (k == 0) {
        if (flow.at_column_top)
            c.lines = 1;
        else
            c.move = true;
        return c;
    }
    c.lines = k;
    return c;
}

// Positions are worked out from flow.y, so place_box calls this after count_lines has settled
// where the first line goes. The floats may add band exclusions.
void place_box_floats(Flow& flow, const ParaBox& box) {
    const Length cx = flow.column_x(flow.column), cw = flow.column_width();
    for (const Float& f : box.floats) emit_float(flow, f, float_position_in(flow.props, cx, cw, f, flow.y), cx, cw);
}

// The page recorded is the count of flow.pages at this moment, so any move to a new page must come
// before the call.
void start_box(Flow& flow, const ParaBox& box) {
    if (!box.outline_text) return;
    flow.outline.push_back({*box.outline_text, static_cast<std::uint32_t>(flow.pages.size()), box.outline_level});
}

// Deeper than any reader builds; past it a story counts as showing the page.
constexpr std::size_t MAX_PAGE_SCAN_DEPTH = 64;

// Declared ahead because the overloads call each other: blocks lead to rows and paragraphs, and
// those lead back to blocks through cells and text boxes.
bool shows_page(const std::vector<tavrinel_text_model::Block>& blocks, std::size_t depth);

// A shape's story counts one level deeper, which lets the blocks overload stop on very deep
// nesting.
bool shows_page(const Paragraph& p, std::size_t depth) {
    using tavrinel_text_model::Inline;
    for (const Inline& item : p.inlines) {
        if (const auto* f = item.as<Inline::Field>(); f && f->kind == tavrinel_text_model::FieldKind::Page) return true;
        if (const auto* s = item.as<Inline::Shape>(); s && shows_page(s->shape->blocks, depth + 1)) return true;
    }
    return false;
}

// Depth is passed on unchanged, since the caller has already added one for the table.
bool shows_page(const tavrinel_text_model::TableRow& row, std::size_t depth) {
    for (const auto& cell : row.cells)
        if (shows_page(cell.blocks, depth)) return true;
    return false;
}

// Whether laying the blocks out reads the page number, in nested tables and text boxes too.
bool shows_page(const std::vector<tavrinel_text_model::Block>& blocks, std::size_t depth) {
    // True is the cautious answer: it costs extra layouts, whereas false could leave a number from
    // another page.
    if (depth > MAX_PAGE_SCAN_DEPTH) return true;
    for (const auto& b : blocks) {
        if (const auto* t = b.table()) {
            for (const auto& row : t->rows)
                if (shows_page(row, depth + 1)) return true;
            continue;
        }
        if (shows_page(*b.paragraph(), depth)) return true;
    }
    return false;
}

// PAGE fields show the number of the page being filled, as its footer does.
void show_page(const Ctx& ctx, const Flow& flow) {
    // With no page open the next content starts a new one, so after page 4 has been closed this
    // gives 5. The value lives in ctx and must be set before each layout that may read it.
    ctx.page_number = flow.page ? flow.number : flow.number + 1;
    ctx.page_number_format = flow.number_format;
}

// Compares heights and note heights, not text. These are what count_lines measures by, so a line
// index reached in one layout can go on in the other.
bool same_lines(const ParaBox& a, const ParaBox& b) {
    if (a.lines.size() != b.lines.size()) return false;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        const LineBox &x = a.lines[i], &y = b.lines[i];
        if (x.height != y.height || x.notes.size() != y.notes.size()) return false;
        for (std::size_t n = 0; n < x.notes.size(); ++n)
            if (x.notes[n].height != y.notes[n].height) return false;
    }
    return true;
}

// A paragraph showing its page, laid out again for each further page its
// lines reach, from the counters it began with so list numbers and note marks
// come out the same.
struct PagedPara {
    const Ctx& ctx;
    const Paragraph& p;
    Length width;
    bool border_top, border_bottom;
    const Paragraph *previous, *next;
    std::optional<WrapState> wrap;
    // Counters as they were before and after the paragraph's first full layout. A repeat starts
    // from `before` and ends by restoring `after`, so later paragraphs do not see the extra
    // layouts.
    PassState before, after;
    // The caller's own boxes, laid out for first_page; placing lines moves items out of them.
    std::vector<ParaBox>& boxes;
    std::size_t first_page;
    // Keyed by page. An empty vector marks a repeat that gave a different number of boxes, so it
    // is not tried again. Pointers into the map stay valid as pages are added, and place_box
    // relies on this for the box it is working on.
    std::map<std::size_t, std::vector<ParaBox>> other_pages;

    std::vector<ParaBox>* laid_for(const Flow& flow) {
        const std::size_t page = flow.pages.size();
        if (page == first_page) return &boxes;
        auto it = other_pages.find(page);
        if (it == other_pages.end()) {
            before.restore(ctx);
            show_page(ctx, flow);
            if (wrap) ctx.wrap.set(*wrap);
            std::vector<ParaBox> laid;
            para_boxes(laid, ctx, p, width, border_top, border_bottom, previous, next);
            // The wrap state is shared through ctx; left set, it would bend the next text laid out
            // around these zones.
            if (wrap) ctx.wrap.set(WrapState{});
            after.restore(ctx);
            if (laid.size() == boxes.size()) {
                // place_paragraph may have changed space_before after the first layout, so that
                // value is carried over.
                for (std::size_t b = 0; b < laid.size(); ++b) laid[b].space_before = boxes[b].space_before;
            } else {
                laid.clear();
            }
            it = other_pages.emplace(page, std::move(laid)).first;
        }
        return it->second.empty() ? nullptr : &it->second;
    }

    // Box b as laid out for the page being filled. Before its first line is
    // placed any layout will do; after, only one breaking into the same lines.
    ParaBox& box_here(const Flow& flow, std::size_t b, ParaBox& current, bool free) {
        std::vector<ParaBox>* laid = laid_for(flow);
        if (!laid) return current;
        ParaBox& here = (*laid)[b];
        // When the breaks differ, the rest of the box goes on in the layout it began with: its
        // number is that of the earlier page, but no line is lost or repeated.
        return free || same_lines(here, current) ? here : current;
    }
};

// Takes the lines' items as it places them; with `paged`, from the layout for
// each page its lines land on.
void place_box(Flow& flow, ParaBox& box, PagedPara* paged = nullptr, std::size_t index = 0) {
    // A page break at the top of a column would leave an empty page, so it is skipped there unless
    // break_at_top asks for it.
    if (box.break_before && (!flow.at_column_top || box.break_at_top)) {
        flow.new_page();
    } else if (box.column_break_before) {
        flow.advance_column();
        flow.column_break = true;
        flow.moved = true;
    }
    // Drawn at the current y without moving it and without recording a unit; pending space and
    // previous style stay as they were for the next box.
    if (box.no_flow) {
        for (LineBox& line : box.lines)
            flow.emit_clipped(std::move(line.items), flow.column_x(flow.column), flow.y, false, L(0));
        return;
    }
    // Below other content the space before collapses with the pending space after. At a column top
    // it stands alone, and is dropped after a move unless one of the keep flags holds it.
    if (!flow.at_column_top) {
        flow.y = L(flow.y.emu + gap(flow.prev_style, flow.pending_space.emu, flow.prev_contextual, box));
    } else {
        const bool drop = (flow.moved && !box.keep_space_after_break && !box.keep_space_at_top) ||
                          (box.drop_space_on_first_page && flow.pages.empty());
        if (!drop) flow.y = L(flow.y.emu + box.space_before.emu);
    }
    // The gap above has used it up; space_after of this box replaces it at the end.
    flow.pending_space = L(0);
    std::int64_t clip_origin = flow.y.emu;

    bool started = false;
    if (box.lines.empty()) {
        // Nothing to count against: the heading and its objects still belong here.
        start_box(flow, box);
        place_box_floats(flow, box);
    }
    std::size_t next = 0;
    ParaBox* current = &box;
    while (next < current->lines.size()) {
        // The page may have changed since the last round, so the layout is chosen anew before each
        // count.
        if (paged) current = &paged->box_here(flow, index, *current, next == 0);
        Count c = count_lines(flow, *current, next);
        // Waits until the first line really goes here, so the heading and floats land on the page
        // where the text starts and not on the one it moved away from.
        if (!started && !c.move) {
            started = true;
            start_box(flow, *current);
            const std::size_t bands = flow.band_exclusions.size();
            place_box_floats(flow, *current);
            // A new band may push the first line down or cut the count. `started` stays set even
            // if the answer is now a move, so the floats are not placed twice.
            if (flow.band_exclusions.size() != bands) c = count_lines(flow, *current, next);
        }
        // count_lines asks for a move only below a column's top.
        if (c.move) {
            flow.advance_column();
            clip_origin = flow.y.emu;
            continue;
        }
        const Length x = flow.column_x(flow.column);
        for (std::size_t i = 0; i < c.lines && next < current->lines.size(); ++i)
            emit_line(flow, current->lines[next++], x, clip_origin);
        // Lines stopped by a band stay in this column; the next count steps over the band.
        if (next < current->lines.size() && c.page_limited) {
            flow.advance_column();
            clip_origin = flow.y.emu;
        }
    }
    // Held back instead of added to y, so the next block can collapse it or a column top can
    // ignore it.
    flow.pending_space = current->space_after;
    flow.prev_style = style_of(*current);
    flow.prev_contextual = current->contextual_spacing;
}

// Settles the column for a keep-with-next chain first, then lays the paragraph out, a second time
// if objects stand in its way, and then places the boxes. Each step depends on the flow the one
// before it left.
void place_paragraph(const Ctx& ctx, Flow& flow, const std::vector<tavrinel_text_model::Block>& blocks, std::size_t i,
                     const Paragraph& p, const ResolvedPara& rp) {
    const Length width = flow.column_width();
    show_page(ctx, flow);
    const Paragraph* previous = i > 0 ? paragraph_at(blocks, i - 1) : nullptr;
    const Paragraph* next = paragraph_at(blocks, i + 1);
    auto borders_of = [&](const Paragraph* other) {
        return other ? std::optional(ctx.resolve_para_with(other->style, nullptr, *other).borders) : std::nullopt;
    };
    // Neighbours with equal borders share one frame: the top edge belongs to the first of them and
    // the bottom edge to the last.
    const bool border_top = !(previous && borders_of(previous) == rp.borders);
    const bool border_bottom = !(next && borders_of(next) == rp.borders);

    if (!flow.at_column_top && rp.keep_next) {
        const auto saved = ctx.numberer.get();
        const std::int64_t h = chain_height(ctx, blocks, i, width);
        ctx.numberer.set(saved);
        const std::int64_t bottom = available_bottom(flow);
        // Moves when the chain does not fit here but would fit in a full column. With 500 left,
        // 100 pending and a chain of 450, it is 450 against 400, so it moves; a chain taller than
        // a column stays, as moving would not help.
        if (h > bottom - flow.y.emu - flow.pending_space.emu && h <= bottom - flow.column_top.emu)
            flow.advance_column();
    }

    // The move above may have begun a new page, so the number is set again before the real layout.
    show_page(ctx, flow);
    const bool paged = shows_page(p, 0);
    std::optional<PassState> before;
    if (paged) before = PassState::of(ctx);
    const auto saved = ctx.numberer.get();
    // Where the paragraph is expected to start, before its own space before; wrapping and float
    // positions are reckoned from here.
    const Length y0 = L(flow.y.emu + (flow.at_column_top ? 0 : flow.pending_space.emu));
    std::vector<ParaBox> boxes;
    para_boxes(boxes, ctx, p, width, border_top, border_bottom, previous, next);

    const Length cx = flow.column_x(flow.column);
    std::vector<WrapZone> zones;
    for (const Exclusion& e : flow.wrap_exclusions) zones.push_back({e.left, e.right, e.top, e.bottom});
    // The paragraph's own floats are known only after a first layout, so their zones join those
    // already on the page and may call for a second one.
    if (!boxes.empty()) {
        for (const Float& f : boxes.front().floats) {
            const ObjectExclusion e = float_exclusion(f, float_position_in(flow.props, cx, width, f, y0), cx, width);
            if (e.kind == ObjectExclusion::Kind::Wrap)
                zones.push_back({e.rect.left, e.rect.right, e.rect.top, e.rect.bottom});
        }
    }
    std::optional<WrapState> wrap;
    if (!zones.empty()) {
        // Takes back the list numbers the first layout used, or the paragraph would count twice.
        // `before` is then read again, so that repeats for other pages start from the same state
        // as this second layout.
        ctx.numberer.set(saved);
        if (paged) before = PassState::of(ctx);
        wrap = WrapState{y0, cx, std::move(zones)};
        ctx.wrap.set(*wrap);
        boxes.clear();
        para_boxes(boxes, ctx, p, width, border_top, border_bottom, previous, next);
        ctx.wrap.set(WrapState{});
    }

    for (ParaBox& box : boxes) {
        if (!box.keep_space_after_break) continue;
        const bool match = same_style(flow.prev_style, box.style);
        const std::int64_t s = match && box.contextual_spacing ? 0 : box.space_before.emu;
        const std::int64_t pend = flow.at_column_top || (match && flow.prev_contextual) ? 0 : flow.pending_space.emu;
        // Keeps what the space before has beyond the pending space: 300 against 200 leaves 100,
        // and 300 against 400 leaves 0. Just the first box with the flag is adjusted.
        box.space_before = L(std::max<std::int64_t>(0, std::max(s, pend) - std::max<std::int64_t>(pend, 0)));
        break;
    }
    if (!paged) {
        for (ParaBox& box : boxes) place_box(flow, box);
        return;
    }
    PagedPara pages{ctx,
                    p,
                    width,
                    border_top,
                    border_bottom,
                    previous,
                    next,
                    std::move(wrap),
                    std::move(*before),
                    PassState::of(ctx),
                    boxes,
                    flow.pages.size(),
                    {}};
    // A box whose break opens a new page no longer matches first_page, so PagedPara lays the
    // paragraph out for that page before its first line is placed.
    for (std::size_t b = 0; b < boxes.size(); ++b) place_box(flow, boxes[b], &pages, b);
}

// The grid gives the width when its columns add up to something; otherwise the rightmost cell edge
// does.
std::int64_t table_width(const tavrinel_text_model::Table& table, const std::vector<RowBox>& rows) {
    std::int64_t sum = 0;
    for (Length w : table.grid) sum += w.emu;
    if (!table.grid.empty() && sum >= 1) return sum;
    std::int64_t right = 0;
    for (const RowBox& r : rows)
        for (const CellBox& c : r.cells) right = std::max(right, c.x.emu + c.width.emu);
    return right;
}

// `offset` is measured from the column's left edge and may be negative. The part is clipped at the
// column's top, and y moves down by `height`, whatever the items cover.
void emit_row_part(Flow& flow, std::vector<PageItem> items, Length height, std::int64_t offset) {
    if (!flow.page) flow.new_page();
    if (!flow.page) internal_error("page exists");
    const std::size_t first = flow.page->items.size();
    flow.emit_clipped(std::move(items), L(flow.column_x(flow.column).emu + offset), flow.y, true,
                      L(flow.column_top.emu - flow.y.emu));
    if (!flow.page) internal_error("page exists");
    flow.units.push_back({first, flow.page->items.size(), flow.y, height, flow.column, flow.column_break});
    flow.column_break = false;
    flow.y = L(flow.y.emu + height.emu);
    flow.at_column_top = false;
}

// Declared ahead because cells compare nested rows, and rows compare their cells.
bool same_shape(const RowBox& a, const RowBox& b);

bool same_shape(const CellBox& a, const CellBox& b) {
    if (a.slices.size() != b.slices.size() || a.content_height != b.content_height) return false;
    for (std::size_t i = 0; i < a.slices.size(); ++i) {
        const CellSlice &x = a.slices[i], &y = b.slices[i];
        if (x.y != y.y || x.height != y.height || x.content.index() != y.content.index()) return false;
        const auto* nx = std::get_if<NestedRow>(&x.content);
        if (nx && !same_shape(nx->row, std::get<NestedRow>(y.content).row)) return false;
    }
    return true;
}

// Rows a part-placed row can go on in: every cell split into the same slices.
bool same_shape(const RowBox& a, const RowBox& b) {
    if (a.height != b.height || a.cells.size() != b.cells.size()) return false;
    for (std::size_t i = 0; i < a.cells.size(); ++i)
        if (!same_shape(a.cells[i], b.cells[i])) return false;
    return true;
}

std::size_t page_here(const Flow& flow) {
    return flow.pages.size();
}

void place_table(const Ctx& ctx, Flow& flow, const tavrinel_text_model::Table& table) {
    // A table has no space before to collapse with, so the pending space is added whole, and the
    // previous style is reset so that contextual spacing does not reach across the table.
    flow.y = L(flow.y.emu + flow.pending_space.emu);
    flow.pending_space = L(0);
    flow.prev_style = {};
    flow.prev_contextual = false;

    const Length width = flow.column_width();
    // A page field in a cell shows the page its row (or the part of it holding
    // the field) lands on, so such rows are laid out again for each page. The
    // cache keeps no table with fields, so its tables need no look.
    std::shared_ptr<const std::vector<RowBox>> kept = ctx.tables ? ctx.tables->rows(ctx, table, width) : nullptr;
    std::vector<bool> paged_rows(table.rows.size());
    bool paged = false;
    if (!kept)
        for (std::size_t r = 0; r < table.rows.size(); ++r) paged |= paged_rows[r] = shows_page(table.rows[r], 0);
    const std::size_t first_page = page_here(flow);
    // Holds one entry for each row showing its page, in row order, not one per table row; laid_for
    // steps through it with its own index.
    std::vector<PassState> row_states;  // before each row showing the page
    std::optional<PassState> after;
    std::function<void(std::size_t)> note_state;
    if (paged) {
        show_page(ctx, flow);
        note_state = [&](std::size_t r) {
            if (paged_rows[r]) row_states.push_back(PassState::of(ctx));
        };
    }
    const std::vector<RowBox> own = kept ? std::vector<RowBox>{} : table_rows(ctx, table, width, 0, {}, note_state);
    // A cached table is used in place; `kept` holds a share of it until the end, so this reference
    // stays good.
    const std::vector<RowBox>& rows = kept ? *kept : own;
    if (paged) after = PassState::of(ctx);

    // Counts leading header rows alone; one marked further down is placed as an ordinary row.
    std::size_t header_count = 0;
    while (header_count < table.rows.size() && header_count < rows.size() &&
           table.rows[header_count].header.value_or(false))
        ++header_count;

    std::map<std::size_t, std::vector<RowBox>> other_pages;
    auto laid_for = [&](std::size_t page) -> const std::vector<RowBox>& {
        if (!paged || page == first_page) return rows;
        auto it = other_pages.find(page);
        if (it == other_pages.end()) {
            // Only the rows showing the page, each from the counters it began
            // with, so list numbers and note marks come out the same; header
            // rows besides them, which repeat as a group.
            std::vector<RowBox> laid(rows.size());
            std::vector<bool> one(rows.size());
            for (std::size_t r = 0, k = 0; r < rows.size(); ++r) {
                // A body row without a page field stays empty in `laid`, so it must be read
                // through row_here, which takes it from `rows`.
                if (!paged_rows[r]) {
                    if (r < header_count) laid[r] = rows[r];
                    continue;
                }
                row_states[k++].restore(ctx);
                show_page(ctx, flow);
                one[r] = true;
                std::vector<RowBox> alone = table_rows(ctx, table, width, 0, one, {});
                one[r] = false;
                laid[r] = std::move(alone[r]);
            }
            // Leaves the counters as the whole table left them, however many pages it is laid out
            // for.
            after->restore(ctx);
            it = other_pages.emplace(page, std::move(laid)).first;
        }
        return it->second;
    };
    auto row_here = [&](std::size_t r) -> const RowBox& {
        return paged_rows[r] ? laid_for(page_here(flow))[r] : rows[r];
    };

    const std::int64_t tw = table_width(table, rows);
    std::int64_t offset = 0;
    using tavrinel_text_model::TableAlign;
    // With a width of 9000 and a table of 6000 the offset is 3000 to the right and 1500 centred; a
    // wider table gives a negative offset and sticks out of the column.
    if (table.align == TableAlign::Right) {
        offset = width.emu - tw;
    } else if (table.align == TableAlign::Center) {
        offset = div_round(width.emu - tw, 2);
    } else {
        offset = table.indent ? table.indent->emu : 0;
        // In these modes the text of the first cell, not its edge, lines up with the indent: an
        // indent of 0 and a left margin of 108 give -108.
        if (ctx.compat_mode <= 14) {
            const bool first_cell = !rows.empty() && !rows.front().cells.empty();
            offset -= first_cell ? rows.front().cells.front().margin_left.emu : LEGACY_TABLE_OUTDENT;
        }
    }

    const bool headers_paged =
        std::find(paged_rows.begin(), paged_rows.begin() + header_count, true) != paged_rows.begin() + header_count;
    auto next_column = [&](bool is_header, Length next_height) {
        flow.advance_column();
        // A header row that is itself being placed gets no repeated headers above it.
        if (is_header || header_count == 0) return;
        const std::vector<RowBox>& laid = headers_paged ? laid_for(page_here(flow)) : rows;
        repeat_headers(flow, std::span(laid).first(header_count), L(offset), next_height);
    };

    // Not the same as flow.at_column_top: it stays true below repeated headers. A row that fails
    // to fit there is cut or clipped, where moving on again could go on for ever.
    bool column_top = flow.at_column_top;
    // Keeps the headers with the first piece of the body. Headers of 400 and a piece of 300 move
    // on when 600 is left, provided a full body height holds the 700.
    if (header_count > 0 && header_count < rows.size() && !flow.at_column_top) {
        std::int64_t sum = 0;
        for (std::size_t h = 0; h < header_count; ++h) sum += rows[h].height.emu;
        const RowBox& body = rows[header_count];
        const std::int64_t body_room = flow.body_bottom.emu - flow.body_top.emu;
        const std::int64_t r = body.cant_split && sum + body.height.emu <= body_room
                                   ? body.height.emu
                                   : row_next_height(body, nullptr).emu;
        if (sum + r <= body_room && sum + r > available_bottom(flow) - flow.y.emu) {
            flow.advance_column();
            column_top = true;
        }
    }

    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool is_header = r < header_count;
        const RowBox* in_use = nullptr;
        std::vector<NoteBox> notes;
        RowState state;
        bool first_part = true;
        // Remembered because placing the row clears column_top.
        const bool started_at_top = column_top;
        for (;;) {
            // Nothing of the row is placed yet, so after a move it is taken afresh from the layout
            // for the page now being filled.
            if (first_part) {
                in_use = &row_here(r);
                notes = row_notes(*in_use);
                state = RowState::fresh(*in_use);
            } else if (const RowBox& here = row_here(r); &here != in_use && same_shape(here, *in_use)) {
                // `state` marks a position within the slices, so a row already begun changes
                // layout only where both are cut alike; otherwise it goes on in the old one.
                in_use = &here;
            }
            const RowBox& row = *in_use;
            // All notes of a row go with its first part, so that part must leave room for them,
            // and for the separator if the page has none yet.
            std::int64_t reserve = 0;
            if (first_part && !notes.empty()) {
                for (const NoteBox& n : notes) reserve += n.height.emu;
                if (flow.notes.empty()) reserve += flow.note_separator.emu;
            }
            const std::int64_t available = available_bottom(flow) - reserve - flow.y.emu;
            const Length first_height = L(reserve + row_next_height(row, nullptr).emu);
            std::vector<PageItem> items;
            Length height;
            bool whole = false;
            if (first_part) {
                // Moves at most once: column_top is then true, and the next round places or cuts
                // the row.
                if ((row.cant_split || row.exact) && row.height.emu > available && !column_top) {
                    next_column(is_header, first_height);
                    column_top = true;
                    continue;
                }
                // An exact row is never cut, even when it overflows. A row with nothing left to
                // show also goes whole at a column top, so its height still counts.
                if (row.height.emu <= available || row.exact || (column_top && state.finished(row))) {
                    items = row_items(row);
                    height = row.height;
                    whole = true;
                }
            }
            if (!whole) {
                RowPart part = take_part(row, state, L(available), column_top);
                if (!part.placed && column_top) {
                    // Not even an empty column holds its next piece: the rest
                    // goes here whole, clipped at the foot, or the table would
                    // move from column to column for ever.
                    part = take_part(row, state, L(std::numeric_limits<std::int64_t>::max() / 4), true);
                    if (!part.placed) break;  // nothing of it is left to show
                }
                if (!part.placed) {
                    next_column(is_header, first_part ? first_height : row_next_height(row, &state));
                    column_top = true;
                    continue;
                }
                items = std::move(part.items);
                height = part.height;
            }
            emit_row_part(flow, std::move(items), height, offset);
            column_top = false;
            if (first_part) {
                // Later parts need no reserve of their own, since available_bottom now takes these
                // notes into account.
                for (NoteBox& n : notes) {
                    flow.notes_height = L(flow.notes_height.emu + n.height.emu);
                    flow.notes.push_back({std::move(n.items), n.height});
                }
            }
            first_part = false;
            if (whole || state.finished(row)) break;
            next_column(is_header, row_next_height(row, &state));
            column_top = true;
        }
        // After a header row that began at the top, the next row still counts as at the top, as
        // nothing but headers stands above it.
        column_top = is_header && started_at_top;
    }
}

}  // namespace

// Copies the notes and leaves the row untouched, since it may belong to the table cache. Each
// slice's own notes come before those of the row nested in it.
std::vector<NoteBox> row_notes(const RowBox& row) {
    std::vector<NoteBox> out;
    for (const CellBox& cell : row.cells) {
        for (const CellSlice& slice : cell.slices) {
            out.insert(out.end(), slice.notes.begin(), slice.notes.end());
            if (const auto* nested = std::get_if<NestedRow>(&slice.content)) {
                std::vector<NoteBox> inner = row_notes(nested->row);
                out.insert(out.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
            }
        }
    }
    return out;
}

void place_blocks(const Ctx& ctx, Flow& flow, const std::vector<tavrinel_text_model::Block>& blocks) {
    place_blocks_from(ctx, flow, blocks, 0, {});
}

// Returns false as soon as `before` refuses a block, with that block not placed. The hook sees the
// first block of a frame group but not the others, which are placed together with it.
bool place_blocks_from(const Ctx& ctx, Flow& flow, const std::vector<tavrinel_text_model::Block>& blocks,
                       std::size_t from, const BlockHook& before) {
    for (std::size_t i = from; i < blocks.size();) {
        if (before && !before(i)) return false;
        if (const auto* table = blocks[i].table()) {
            place_table(ctx, flow, *table);
            ++i;
            continue;
        }
        const Paragraph& p = *blocks[i].paragraph();
        const ResolvedPara rp = ctx.resolve_para_with(p.style, nullptr, p);
        if (rp.frame) {
            // The group may take in several blocks; the index returned is where placing goes on.
            i = place_frame_group(ctx, flow, blocks, i, *rp.frame);
            continue;
        }
        place_paragraph(ctx, flow, blocks, i, p, rp);
        ++i;
    }
    return true;
}

}  // namespace tavrinel_layout::document
