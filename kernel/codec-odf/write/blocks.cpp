// Block lists as ODF body: list items with their continuations, frames of
// framed paragraphs, tables with their automatic styles, nested stories.
#include <algorithm>

#include "codec-odf/default_list.h"
#include "codec-odf/write/changes.h"
#include "codec-odf/write/lists.h"
#include "codec-odf/write/writer.h"

namespace codec_odf::write {

using namespace std::string_view_literals;

using tavrinel_text_model::CellVAlign;
using tavrinel_text_model::TableAlign;
using tavrinel_text_model::VMerge;
using tavrinel_text_model::styles::Border;
using tavrinel_text_model::styles::Frame;
using tavrinel_text_model::styles::StyleId;
using tavrinel_text_model::styles::StyleKind;

namespace {

// 108 twips: the left and right margin of a cell no one gave one, as the
// layout and the other word processors draw it; an ODF cell of no padding
// has none.
constexpr std::int64_t DEFAULT_CELL_MARGIN = 68580;

// ODF lists nest at most this deep here; deeper model levels share the last.
constexpr std::uint8_t MAX_LEVEL = 9;

}  // namespace

// `headers` is the stack of open lists, outermost first, one entry per level; true means the level
// stands in a list-header, false in a list-item. Calling this with no level open would read the
// back of an empty vector.
void ListState::close_level(std::string& out) {
    out += headers.back() ? "</text:list-header></text:list>"sv : "</text:list-item></text:list>"sv;
    headers.pop_back();
}

// Writes the nested list inside the item or header still open one level up, so the outer level
// must not be closed first.
void ListState::open_level(std::string& out, bool header) {
    out += header ? "<text:list><text:list-header>"sv : "<text:list><text:list-item>"sv;
    headers.push_back(header);
}

// A header is followed by an item at most once per list: from here on the level counts as an item,
// and the next call closes it as one.
void ListState::next_item(std::string& out) {
    out += headers.back() ? "</text:list-header><text:list-item>"sv : "</text:list-item><text:list-item>"sv;
    headers.back() = false;
}

// Does nothing to `out` when no level is open. `num` keeps its old value, which is harmless
// because list_step() compares it only while `open` is true.
void ListState::close(std::string& out) {
    while (!headers.empty()) close_level(out);
    open = false;
}

// Looks up a small ring of earlier answers, keyed by table style, paragraph style and direct
// properties, before resolving the styles. The reference returned points into that ring, so a
// later call for a paragraph with another key may overwrite what it refers to; copy what has to
// last longer.
const Writer::ParaFacts& Writer::facts(const Paragraph& p) const {
    StyleId context = table_context();
    StyleId style = p.style ? StyleId(*p.style) : std::nullopt;
    // The last one first: a paragraph asks several times in a row.
    for (std::size_t k = 0; k < facts_memo_.size(); ++k) {
        // Starts at the last slot used and wraps round: with four slots and the last at 2, the
        // order is 2, 3, 0, 1.
        const auto& memo = facts_memo_[(facts_memo_last_ + k) % facts_memo_.size()];
        if (memo && same_key(memo->table, context) && same_key(memo->para, style) && memo->direct == p.props) {
            facts_memo_last_ = (facts_memo_last_ + k) % facts_memo_.size();
            return *memo;
        }
    }
    ParaFacts f;
    f.table = key_of(context);
    f.para = p.style;
    f.direct = p.props;
    // The outline level is resolved without the table's style, whereas the numbering below is
    // cascaded with it.
    f.outline_level = resolve(std::nullopt, style, p.props).outline_level;
    // Direct numbering is the cascade's last word.
    std::optional<tavrinel_text_model::styles::NumRef> n = p.props.numbering;
    if (!n) n = cascade(context, style, nullptr, p.props).props.numbering;
    // A numbering id the document does not define leaves `numbered` empty, so the paragraph is
    // written as no list item at all.
    if (n && doc.numbering.nums.contains(n->num_id)) {
        f.numbered = std::make_pair(n->num_id, n->level);
        f.unnumbered = n->unnumbered;
    }
    // A numbered heading belongs to the outline only if its instance rests on the same base as the
    // document's outline. list_step() then keeps it out of the body's lists.
    if (f.numbered && f.outline_level) {
        auto base = doc.numbering.outline_base(f.numbered->first);
        auto outline = outline_id(doc);
        if (base.valid && outline && base.base == *outline) f.outline = f.numbered;
    }
    // The slot about to be filled becomes the first one tried next time, while `facts_memo_next_`
    // moves on, so the slot filled longest ago is the next to be replaced.
    facts_memo_last_ = facts_memo_next_;
    auto& slot = facts_memo_[facts_memo_next_];
    facts_memo_next_ = (facts_memo_next_ + 1) % facts_memo_.size();
    slot = std::move(f);
    return *slot;
}

std::optional<std::pair<std::uint32_t, std::uint8_t>> Writer::numbering_of(const Paragraph& p) const {
    return facts(p).numbered;
}

std::optional<std::pair<std::uint32_t, std::uint8_t>> Writer::outline_of(const Paragraph& p) const {
    return facts(p).outline;
}

// Expects at least one paragraph, all with an equal frame, since only the first one's frame is
// read. The finished frame goes to `pending_frames`, not to the output, because it has to be
// anchored in a paragraph that blocks() writes later.
void Writer::frame_group(const std::vector<const Paragraph*>& group) {
    const Frame& f = *group.front()->props.frame;
    tavrinel_text_model::Anchor anchor;
    anchor.rel_x = f.rel_x;
    anchor.rel_y = f.rel_y;
    anchor.x = f.x;
    anchor.y = f.y;
    anchor.align_x = f.align_x;
    anchor.align_y = f.align_y;
    anchor.wrap = f.wrap;
    anchor.dist_top = f.v_space;
    anchor.dist_bottom = f.v_space;
    Placement place = anchor_attrs(anchor);
    std::string style = place.style_attrs;
    attr(style, "fo:margin-left", pt(f.h_space));
    attr(style, "fo:margin-right", pt(f.h_space));
    style += R"( style:number-wrapped-paragraphs="no-limit" draw:fill="none" fo:background-color="transparent")"
             R"( draw:stroke="none" fo:border="none" fo:padding="0pt")";
    std::string name =
        autos.get("graphic", "fr", R"( style:parent-style-name="Frame")", "<style:graphic-properties" + style + "/>");
    // The copies lose their frame property. With it, blocks() would gather them into a group again
    // and call this method without end.
    std::vector<Block> copies;
    for (const Paragraph* p : group) {
        Paragraph copy = *p;
        copy.props.frame.reset();
        copies.emplace_back(std::move(copy));
    }
    std::string text;
    story_blocks(text, copies);
    std::string n = std::to_string(++frame_counter);
    std::string frame_size, box_size;
    // A given width is fixed on the frame itself; without one the text box gets only a tiny
    // minimum and can grow with its text.
    if (f.width) {
        attr(frame_size, "svg:width", extent(*f.width));
    } else {
        attr(box_size, "fo:min-width", "0.5pt");
    }
    // Only an exact height is fixed on the frame. Any other height becomes the box's minimum, and
    // a missing one a minimum of zero, so that long text is not cut off.
    if (f.height && f.height->kind == tavrinel_text_model::styles::FrameHeight::Kind::Exact) {
        attr(frame_size, "svg:height", extent(f.height->value));
    } else {
        attr(box_size, "fo:min-height", f.height ? pt(f.height->value) : "0pt");
    }
    pending_frames.append("<draw:frame draw:style-name=\""sv).append(name).append("\" draw:name=\"Рамка "sv).append(n);
    pending_frames.append("\""sv).append(place.element_attrs).append(frame_size);
    attr(pending_frames, "draw:z-index", n);
    pending_frames.append("><draw:text-box"sv).append(box_size).append(">"sv).append(text);
    pending_frames.append("</draw:text-box></draw:frame>"sv);
}

namespace {

// How `p` ends inside a deletion that goes on in `next`, if `next` can become
// part of `p` (no frame or break of its own before; a list item's copy is
// written in its list inside the deletion): `closed`, the
// deletion's end mark closing `p` and its start mark opening `next`; `open`,
// the deletion opened in `p` left without an end mark, which carries it on
// into `next`.
enum class Join : std::uint8_t { none, closed, open };

// Decides from the marks at the touching ends of the two paragraphs. If `p` is start 7, text, end
// 7 and `next` begins with start 7, the answer is `closed`; if `p` is start 7, text and `next`
// does not begin with start 7, it is `open`.
Join deletion_joins(const tavrinel_text_model::Paragraph& p, const tavrinel_text_model::Paragraph& next) {
    using tavrinel_text_model::Inline;
    using tavrinel_text_model::RevisionKind;
    if (p.inlines.empty()) return Join::none;
    if (next.props.frame || next.props.page_break_before.value_or(false)) return Join::none;
    const auto* end = p.inlines.back().as<Inline::RevisionEnd>();
    const auto* start = next.inlines.empty() ? nullptr : next.inlines.front().as<Inline::RevisionStart>();
    if (end && end->kind == RevisionKind::Delete) {
        // Kind and id must both match; two deletions that merely touch at the paragraph end stay
        // two regions.
        if (!start || start->revision.kind != end->kind || start->revision.id != end->id) return Join::none;
        // The deletion's start lies in `p`: an end without one is not a region.
        for (const Inline& in : p.inlines) {
            const auto* open = in.as<Inline::RevisionStart>();
            if (open && open->revision.kind == end->kind && open->revision.id == end->id) return Join::closed;
        }
        return Join::none;
    }
    // The last mark of `p` opens a deletion that nothing in `p` ends.
    for (auto at = p.inlines.rbegin(); at != p.inlines.rend(); ++at) {
        // Going backwards, the first revision mark met decides: any end mark here, of whatever
        // kind, rules out a deletion left open at the end of `p`.
        if (at->as<Inline::RevisionEnd>()) return Join::none;
        const auto* open = at->as<Inline::RevisionStart>();
        if (!open) continue;
        if (open->revision.kind != RevisionKind::Delete) return Join::none;
        // When `next` starts the same deletion anew, carrying it over as well would open that id
        // twice.
        if (start && start->revision.id == open->revision.id) return Join::none;
        return Join::open;
    }
    return Join::none;
}

}  // namespace

// Moves the list markup from where the previous paragraph left it to where `p` belongs, and leaves
// the item or header open for the paragraph's own text. Call it once before each paragraph, with
// the same `state` through one block list. A deleted copy neither continues an earlier list nor
// becomes one that later lists continue.
void Writer::list_step(std::string& out, ListState& state, const Paragraph& p, bool deleted_copy) {
    const ParaFacts& found = facts(p);
    const auto numbered = found.numbered;
    if (numbered && !found.outline) {
        // Levels count from zero and depths from one: level 0 wants depth 1, while level 12 is cut
        // to 9 and wants depth 10.
        std::size_t wanted = std::size_t{std::min(numbered->second, MAX_LEVEL)} + 1;
        // An instance counting on with another is an item of that list in
        // its own style: text:style-override on the item it opens.
        const auto with = doc.numbering.nums.at(numbered->first).counts_with;
        // The partner is used only if the document defines it; otherwise the instance stands as a
        // list of its own.
        const std::uint32_t list = with && doc.numbering.nums.contains(*with) ? *with : numbered->first;
        // Rewrites the tail of `out`, so it works only directly after an item was opened and
        // before anything else is appended. If instance 5 counts on with 2, the list keeps style
        // L2 and the new item gets the override L5. When the output ends in anything else, such as
        // a header, it changes nothing.
        const auto mark_override = [&] {
            constexpr std::string_view ITEM = "<text:list-item>";
            if (list == numbered->first || found.unnumbered || !out.ends_with(ITEM)) return;
            out.pop_back();
            out.append(" text:style-override=\"L"sv).append(std::to_string(numbered->first)).append("\">"sv);
        };
        // Lists are compared after `counts_with` is applied, so switching between two instances
        // that count together keeps the list open.
        if (state.open && state.num != list) state.close(out);
        // An unnumbered paragraph goes on in the item open at its level,
        // or opens that level with a header.
        const bool unnumbered = found.unnumbered;
        // From depth 3 to a wanted depth of 1, two levels are closed and a new item follows. From
        // depth 1 to 3, one level is opened with an item that holds nothing but the next list,
        // then the level of the paragraph itself.
        if (state.open) {
            while (state.depth() > wanted) state.close_level(out);
            if (state.depth() == wanted) {
                // An unnumbered paragraph writes nothing here and so becomes a further paragraph
                // of the item already open, without a label.
                if (!unnumbered) state.next_item(out);
            } else {
                while (state.depth() + 1 < wanted) state.open_level(out, false);
                state.open_level(out, unnumbered);
            }
            mark_override();
        } else {
            // The styles writer's lists are read beside the body's: its
            // ids carry its prefix, as its change ids do.
            std::string id = "list" + autos.prefix + std::to_string(++list_counter);
            std::optional<std::string> earlier;
            // The earlier id has to be taken before the new one replaces it below. Moving it out
            // is fine because both steps hang on the same `deleted_copy` condition, so the emptied
            // entry is overwritten at once.
            if (auto found = continued_lists.find(list); found != continued_lists.end() && !deleted_copy) {
                earlier = std::move(found->second);
            }
            if (!deleted_copy) continued_lists[list] = id;
            out.append("<text:list xml:id=\""sv).append(id).append("\""sv);
            if (!is_default_list(doc.numbering, list))
                out.append(" text:style-name=\"L"sv).append(std::to_string(list)).append("\""sv);
            if (earlier) attr(out, "text:continue-list", *earlier);
            // Only the level the paragraph stands on may be a header. If it wants a deeper one,
            // the outermost level gets an item and the header is opened further in.
            const bool header = unnumbered && wanted == 1;
            out += header ? "><text:list-header>"sv : "><text:list-item>"sv;
            // The outermost list is written by hand because it carries attributes, so its stack
            // entry has to be set by hand too, in step with the tag just written.
            state.headers.assign(1, header);
            while (state.depth() + 1 < wanted) state.open_level(out, false);
            if (state.depth() < wanted) state.open_level(out, unnumbered);
            mark_override();
            state.open = true;
            state.num = list;
        }
    } else {
        state.close(out);
    }
}

// The master page goes to the first paragraph or table written, and the page number to the first
// paragraph. Each is handed over once and then cleared.
void Writer::blocks(std::string& out, const std::vector<Block>& list, std::optional<std::string> master_page,
                    std::optional<std::uint32_t> page_number) {
    ListState state;
    for (std::size_t i = 0; i < list.size();) {
        const Block& block = list[i];
        if (const Table* t = block.table()) {
            state.close(out);
            // Frames still waiting get an empty paragraph ahead of the table; otherwise they would
            // be held back until a paragraph after it.
            if (!pending_frames.empty()) {
                paragraph(out, Paragraph{}, std::move(master_page), page_number);
                master_page.reset();
                page_number.reset();
            }
            // The table takes `master_page` by reference and clears it once its own style carries
            // it, so the paragraph after the table does not get it again.
            table(out, *t, master_page);
            ++i;
            continue;
        }
        const Paragraph& p = *block.paragraph();
        // Drop caps and paragraphs inside a table cell, where `table_styles` is not empty, are
        // written as ordinary paragraphs. A frame group does not close the open list, so the list
        // can go on after it.
        if (p.props.frame && !p.props.frame->drop_cap && table_styles.empty()) {
            std::vector<const Paragraph*> group = {&p};
            // Neighbours with an equal frame share one box. The loop stops at the first block that
            // does not belong, so `i` already stands on the next block to write.
            for (++i; i < list.size(); ++i) {
                const Paragraph* next = list[i].paragraph();
                if (!next || !next->props.frame || !(*next->props.frame == *p.props.frame)) break;
                group.push_back(next);
            }
            frame_group(group);
            continue;
        }
        list_step(out, state, p, false);
        // A deletion that runs over this paragraph's end into the next one,
        // which opens with it, joins the two: ODF keeps a deleted paragraph
        // end as one region whose deletion holds both parts.
        std::optional<Paragraph> joined;
        while (i + 1 < list.size() && list[i + 1].paragraph()) {
            const Paragraph& n = *list[i + 1].paragraph();
            // Tests the text joined so far, not just `p`, so one deletion can run over three or
            // more paragraphs.
            const Join join = deletion_joins(joined ? *joined : p, n);
            if (join == Join::none) break;
            if (!joined) joined = p;
            const bool closed = join == Join::closed;
            // Dropping the end mark here and the start mark below makes one region of two. Start
            // 7, a, end 7 and start 7, b, end 7 become start 7, a, b, end 7, with the join
            // recorded at index 2.
            if (closed) joined->inlines.pop_back();
            // The size has to be read after the end mark is dropped and before the next
            // paragraph's inlines go in, as it marks where the old paragraph end lay. The stored
            // pointer leads into `list`.
            deleted_joins.emplace_back(joined->inlines.size(), &n);
            joined->inlines.insert(joined->inlines.end(), n.inlines.begin() + (closed ? 1 : 0), n.inlines.end());
            ++i;
        }
        // A paragraph a frame group takes is not written next here.
        const Paragraph* following = i + 1 < list.size() ? list[i + 1].paragraph() : nullptr;
        if (following && following->props.frame && !following->props.frame->drop_cap && table_styles.empty())
            following = nullptr;
        next_paragraph = following;
        paragraph(out, joined ? *joined : p, std::move(master_page), page_number);
        // An optional that was moved from still holds a value, so without the reset the next
        // paragraph would be given a master page as well.
        master_page.reset();
        page_number.reset();
        ++i;
    }
    state.close(out);
    // Frames with no paragraph after them still need one to stand in, and so does a master page
    // when the list is empty.
    if (!pending_frames.empty() || (list.empty() && master_page)) {
        paragraph(out, Paragraph{}, std::move(master_page), page_number);
    }
}

// Works out the column count, style layers and cell positions first, then writes the rows from
// them. `n` is the column count but at least 1, for the places that must have a cell.
void Writer::table(std::string& out, const Table& t, std::optional<std::string>& master_page) {
    const auto& sheet = doc.styles;
    std::size_t columns = t.grid.size();
    for (const auto& row : t.rows) {
        std::size_t sum = std::size_t{row.grid_before} + row.grid_after;
        // A span of 0 counts as 1. With a grid of three columns, a row that skips one and has
        // cells of span 2 and 2 raises the count to 5.
        for (const auto& cell : row.cells) sum += std::max<std::size_t>(cell.span, 1);
        columns = std::max(columns, sum);
    }
    const std::size_t n = std::max<std::size_t>(columns, 1);

    std::string props;
    if (t.grid.empty()) {
        attr(props, "style:rel-width", "100%");
    } else {
        std::int64_t width = 0;
        for (const Length& w : t.grid) width += w.emu;
        // At least one point, so that a grid of zero widths does not give a table without width.
        attr(props, "style:width", pt(std::max<std::int64_t>(width, Length::emu_per_point)));
    }
    std::string_view align = t.align == TableAlign::Center ? "center" : t.align == TableAlign::Right ? "right" : "left";
    if (t.align == TableAlign::Left && t.indent) align = "margins";
    attr(props, "table:align", align);
    if (t.indent) attr(props, "fo:margin-left", pt(*t.indent));
    if (t.bidi_visual) attr(props, "style:writing-mode", *t.bidi_visual ? "rl-tb" : "lr-tb");
    std::string style_attrs;
    if (master_page) {
        attr(style_attrs, "style:master-page-name", *master_page);
        master_page.reset();
    }
    std::string table_style = autos.get("table", "Ta", style_attrs, "<style:table-properties" + props + "/>");
    out.append("<table:table table:style-name=\""sv).append(table_style).append("\">"sv);
    // Rows can be wider than the grid; columns past its end have no width of their own and take an
    // equal relative share.
    for (std::size_t c = 0; c < columns; ++c) {
        std::string width = c < t.grid.size() ? " style:column-width=\"" + pt(t.grid[c]) + "\""
                                              : std::string(" style:rel-column-width=\"1*\"");
        std::string name = autos.get("table-column", "Tc", "", "<style:table-column-properties" + width + "/>");
        out.append("<table:table-column table:style-name=\""sv).append(name).append("\"/>"sv);
    }

    std::optional<std::string> effective = t.style;
    if (!effective) {
        for (const auto& [id, s] : sheet.styles) {
            if (s.kind == StyleKind::Table && s.is_default) {
                effective = id;
                break;
            }
        }
    }
    // Pushed even when there is no style: blocks() takes a stack that is not empty as the sign of
    // being inside a table. It is popped after the last row.
    table_styles.push_back(effective);

    tavrinel_text_model::styles::TableBorders borders;
    tavrinel_text_model::styles::CellMargins margins;
    // The outer optional says whether a side is set at all, the inner one whether there is a line.
    // A side set to no line therefore replaces an earlier line, while an unset side leaves it.
    auto overlay_borders = [&](const tavrinel_text_model::styles::TableBorders& b) {
        auto take = [](auto& to, const auto& from) {
            if (from) to = from;
        };
        take(borders.top, b.top);
        take(borders.left, b.left);
        take(borders.bottom, b.bottom);
        take(borders.right, b.right);
        take(borders.inside_h, b.inside_h);
        take(borders.inside_v, b.inside_v);
    };
    if (effective) {
        for (const auto* s : sheet.chain(*effective)) {
            if (s->table_borders) overlay_borders(*s->table_borders);
            if (s->cell_margins) margins.overlay(*s->cell_margins);
        }
    }
    // The table's own borders and margins come after the style chain, so they win over it.
    overlay_borders(*t.borders);
    margins.overlay(t.cell_margins);
    auto line = [](const std::optional<std::optional<Border>>& b) -> std::optional<Border> {
        return b ? *b : std::nullopt;
    };

    // Only the unbroken run of header rows at the top counts; a header mark further down is
    // ignored.
    std::size_t header_rows = 0;
    while (header_rows < t.rows.size() && t.rows[header_rows].header.value_or(false)) ++header_rows;
    auto empty_cells = [&](std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) out += "<table:table-cell/>"sv;
    };
    if (t.rows.empty()) {
        out += "<table:table-row>"sv;
        empty_cells(n);
        out += "</table:table-row>"sv;
    }
    // Found for all rows beforehand, because a vertical merge has to look at the cell positions of
    // the rows below.
    std::vector<std::vector<std::uint64_t>> starts;
    for (const auto& row : t.rows) starts.push_back(tavrinel_text_model::cell_columns(row));
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const auto& row = t.rows[r];
        if (r == 0 && header_rows > 0) out += "<table:table-header-rows>"sv;
        std::string row_props;
        if (row.height)
            attr(row_props, row.height->exact ? "style:row-height" : "style:min-row-height", pt(row.height->value));
        // The row's own setting wins even when it is false; the table style is asked only if the
        // row says nothing.
        if (row.cant_split) {
            attr(row_props, "fo:keep-together", *row.cant_split ? "always" : "auto");
        } else if (sheet.row_cant_split(t.style ? StyleId(*t.style) : std::nullopt, std::nullopt)) {
            attr(row_props, "fo:keep-together", "always");
        }
        if (row_props.empty()) {
            out += "<table:table-row>"sv;
        } else {
            std::string name = autos.get("table-row", "Tr", "", "<style:table-row-properties" + row_props + "/>");
            out.append("<table:table-row table:style-name=\""sv).append(name).append("\">"sv);
        }
        std::uint64_t column = 0;
        for (std::size_t k = 0; k < row.cells.size(); ++k) {
            const auto& cell = row.cells[k];
            const std::uint64_t start = starts[r][k];
            const std::uint64_t span = std::max<std::uint16_t>(cell.span, 1);
            // `column` is the first grid column not yet written. A first cell that starts at 2 is
            // preceded by two empty cells, which keeps it under its own column.
            if (start > column) empty_cells(start - column);
            column = start + span;
            // A cell merged into the one above yields only covered cells, one for each column it
            // spans; its blocks are not written.
            if (cell.vmerge == VMerge::Continue) {
                for (std::uint64_t s = 0; s < span; ++s) out += "<table:covered-table-cell/>"sv;
                continue;
            }
            std::size_t rows_spanned = 1;
            if (cell.vmerge == VMerge::Restart) {
                // Counts the rows below that have a continuing cell at the same start column and
                // stops at the first without one. A restart in row 0 continued in rows 1 and 2
                // gives 3. The widths of the cells are not compared.
                for (std::size_t below = r + 1; below < t.rows.size(); ++below) {
                    const auto& next = t.rows[below];
                    bool continues = false;
                    for (std::size_t j = 0; j < next.cells.size(); ++j) {
                        if (starts[below][j] == start && next.cells[j].vmerge == VMerge::Continue) continues = true;
                    }
                    if (!continues) break;
                    ++rows_spanned;
                }
            }
            auto side = [&](const std::optional<std::optional<Border>>& own,
                            const std::optional<std::optional<Border>>& table_value) {
                return border(own ? *own : line(table_value));
            };
            // The cell's own border wins, even when it says no line. Otherwise cells at the
            // table's edge take the outer border and the others the inside one.
            std::string top = side(cell.borders.top, r == 0 ? borders.top : borders.inside_h);
            // The edge is judged where the merged cell ends: in a table of three rows, a cell
            // starting in row 1 and spanning 2 takes the table's bottom border.
            std::string bottom =
                side(cell.borders.bottom, r + rows_spanned >= t.rows.size() ? borders.bottom : borders.inside_h);
            std::string left = side(cell.borders.left, start == 0 ? borders.left : borders.inside_v);
            std::string right = side(cell.borders.right, start + span >= n ? borders.right : borders.inside_v);
            Length pad_top = cell.margins.top.value_or(margins.top.value_or(Length{}));
            Length pad_bottom = cell.margins.bottom.value_or(margins.bottom.value_or(Length{}));
            Length pad_left = cell.margins.left.value_or(margins.left.value_or(Length{DEFAULT_CELL_MARGIN}));
            Length pad_right = cell.margins.right.value_or(margins.right.value_or(Length{DEFAULT_CELL_MARGIN}));
            // In a right-to-left table the first column is drawn on the right, so the sides trade
            // places. This comes after the borders are picked, since that choice goes by logical
            // column.
            if (t.bidi_visual.value_or(false)) {
                std::swap(left, right);
                std::swap(pad_left, pad_right);
            }
            std::string cell_props;
            attr(cell_props, "fo:border-top", top);
            attr(cell_props, "fo:border-bottom", bottom);
            attr(cell_props, "fo:border-left", left);
            attr(cell_props, "fo:border-right", right);
            attr(cell_props, "fo:padding-top", pt(pad_top));
            attr(cell_props, "fo:padding-bottom", pt(pad_bottom));
            attr(cell_props, "fo:padding-left", pt(pad_left));
            attr(cell_props, "fo:padding-right", pt(pad_right));
            if (cell.fill) attr(cell_props, "fo:background-color", color(*cell.fill));
            if (cell.valign == CellVAlign::Center) attr(cell_props, "style:vertical-align", "middle");
            if (cell.valign == CellVAlign::Bottom) attr(cell_props, "style:vertical-align", "bottom");
            std::string name = autos.get("table-cell", "Td", "", "<style:table-cell-properties" + cell_props + "/>");
            out.append("<table:table-cell table:style-name=\""sv)
                .append(name)
                .append("\" office:value-type=\"string\""sv);
            if (span > 1) attr(out, "table:number-columns-spanned", std::to_string(span));
            if (rows_spanned > 1) attr(out, "table:number-rows-spanned", std::to_string(rows_spanned));
            out += ">"sv;
            // The cell keeps the surrounding `continued_lists`, so a list in it can continue one
            // begun before the table.
            blocks(out, cell.blocks, std::nullopt, std::nullopt);
            out += "</table:table-cell>"sv;
            // Every column hidden by a span needs its covered cell, or the cells after it would
            // move to the left.
            for (std::uint64_t s = 1; s < span; ++s) out += "<table:covered-table-cell/>"sv;
        }
        if (column < columns) empty_cells(columns - column);
        // When neither the grid nor a row supplies a column, the row still gets one empty cell.
        if (row.cells.empty() && column == 0 && columns == 0) empty_cells(n);
        out += "</table:table-row>"sv;
        if (header_rows > 0 && r + 1 == header_rows) out += "</table:table-header-rows>"sv;
    }
    table_styles.pop_back();
    out += "</table:table>"sv;
}

// Writes a nested story as if nothing surrounded it: lists, frames, table styles and open
// revisions of the outer text are set aside and put back afterwards. The counters for lists and
// frames run on, so that names stay distinct across stories.
void Writer::story_blocks(std::string& out, const std::vector<Block>& list) {
    auto lists = std::exchange(continued_lists, {});
    auto levels = std::exchange(restarted_levels, {});
    auto frames = std::exchange(pending_frames, {});
    auto tables = std::exchange(table_styles, {});
    auto open = std::exchange(open_revisions, {});
    auto next = std::exchange(next_paragraph, nullptr);
    auto continued = std::exchange(continued_insertions, {});
    blocks(out, list, std::nullopt, std::nullopt);
    next_paragraph = next;
    continued_insertions = std::move(continued);
    continued_lists = std::move(lists);
    restarted_levels = std::move(levels);
    pending_frames = std::move(frames);
    table_styles = std::move(tables);
    open_revisions = std::move(open);
}

void Writer::header_footer(std::string& out, std::string_view kind, std::string_view suffix,
                           const std::vector<Block>& story) {
    std::size_t before = revisions.size();
    std::string text;
    story_blocks(text, story);
    if (text.empty()) text = "<text:p/>";
    // `revisions` only grows while the story is written, so everything past the old size belongs
    // to this header or footer. These regions are copied into its own tracked-changes element,
    // ahead of the text.
    std::vector<std::string> regions(revisions.begin() + static_cast<std::ptrdiff_t>(before), revisions.end());
    out.append("<style:"sv).append(kind).append(suffix).append(">"sv).append(tracked_changes(regions)).append(text);
    out.append("</style:"sv).append(kind).append(suffix).append(">"sv);
}

}  // namespace codec_odf::write
