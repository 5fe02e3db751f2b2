#include "tavrinel-edit/commands/range_delete.h"

#include <algorithm>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/commands/review.h"
#include "tavrinel-edit/core/markers.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {

namespace {

using PE = path::PathError;
using I = tm::Inline;

tm::Block empty_paragraph() {
    return tm::Block(tm::Paragraph{});
}

Result<const std::vector<tm::Block>*> blocks_of(const Tx& tx, const path::ContainerPath& c) {
    return path::blocks(tx.doc, c);
}

bool directly_in(const path::Pos& pos, const path::ContainerPath& c) {
    return pos.para.container == c;
}

// The block of `c` that holds the position: its paragraph, or the table its
// path enters at that depth.
std::uint64_t block_in(const path::Pos& pos, const path::ContainerPath& c) {
    if (directly_in(pos, c)) return pos.para.index;
    return pos.para.container.cells[c.cells.size()].block;
}

// Whether the position is the very first place of the table it enters at
// `depth`: first row and cell at every level, inner tables first in their
// cells, offset 0 of the innermost cell's first paragraph.
bool at_very_start(const path::Pos& pos, std::size_t depth) {
    const auto& steps = pos.para.container.cells;
    for (std::size_t k = depth; k < steps.size(); ++k) {
        if (steps[k].row != 0 || steps[k].cell != 0) return false;
        if (k > depth && steps[k].block != 0) return false;
    }
    return pos.para.index == 0 && pos.offset == 0;
}

// The mirror: last row and its last cell at every level, inner tables last
// in their cells, the end of the innermost cell's last paragraph.
bool at_very_end(const Tx& tx, const path::Pos& pos, const path::ContainerPath& c) {
    const auto& steps = pos.para.container.cells;
    path::ContainerPath here = c;
    for (std::size_t k = c.cells.size(); k < steps.size(); ++k) {
        auto list = blocks_of(tx, here);
        if (!list) return false;
        if (k > c.cells.size() && steps[k].block + 1 != (*list)->size()) return false;
        const auto* table = (**list)[steps[k].block].table();
        if (!table || table->rows.empty() || steps[k].row + 1 != table->rows.size()) return false;
        if (steps[k].cell + 1 != table->rows.back().cells.size()) return false;
        here = here.cell(steps[k].block, steps[k].row, steps[k].cell);
    }
    auto list = blocks_of(tx, here);
    if (!list || pos.para.index + 1 != (*list)->size()) return false;
    auto len = tx.len(pos.para);
    return len && pos.offset == *len;
}

Result<void> remove_blocks(Tx& tx, const path::ContainerPath& c, std::uint64_t from, std::uint64_t to) {
    if (to <= from) return {};
    return tx.apply(op::Op::RemoveBlocks{c, from, to - from});
}

// Cut to the paragraph's end.
Result<void> cut_to_end(Tx& tx, const path::ParaPath& para, std::uint64_t from) {
    TAVRINEL_LET(len, tx.len(para));
    return cut_units(tx, para, from, len);
}

// Leaves the cell holding one paragraph, its first or last paragraph kept.
Result<void> empty_cell(Tx& tx, const path::ContainerPath& cell) {
    TAVRINEL_LET(list, blocks_of(tx, cell));
    const std::uint64_t w = list->size();
    if (w == 0) return std::unexpected(PE{PE::Kind::NoBlock});
    const auto* only = (*list)[0].paragraph();
    if (w == 1 && only && units::para_len(*only) == 0) return {};
    Edge from = (*list)[0].table() ? Edge::whole(0) : Edge::at(0, 0);
    Edge to = Edge::whole(w - 1);
    if (const auto* last = (*list)[w - 1].paragraph()) to = Edge::at(w - 1, units::para_len(*last));
    TAVRINEL_TRY(delete_in(tx, cell, from, to));
    return {};
}

// From this many blocks between the first and the last paragraph of a list
// on, a deletion from the one to the other does not take the blocks out one
// range at a time: the paragraph it leaves is built aside and swapped in for
// the whole list, which then moves into the undo record at once (and back
// on undo). Select all, then delete, so costs the same on any document.
constexpr std::uint64_t REBUILD_FROM = 64;

// From `from` in the first paragraph of `c` to `to` in its last one (its
// end when none), when the list is that long and starts and ends with a
// paragraph: the first paragraph cut, joined with what remains of the last,
// built on copies of the two with the edits the block-by-block way makes.
// False when the list does not qualify and nothing was done.
Result<bool> delete_whole_list(Tx& tx, const path::ContainerPath& c, std::uint64_t from,
                               std::optional<std::uint64_t> to) {
    TAVRINEL_LET(list, blocks_of(tx, c));
    const std::uint64_t n = list->size();
    if (n < REBUILD_FROM + 2 || !(*list)[0].paragraph() || !(*list)[n - 1].paragraph()) return false;
    tm::Document aside;
    aside.sections.emplace_back();
    aside.sections[0].blocks.push_back((*list)[0]);
    aside.sections[0].blocks.push_back((*list)[n - 1]);
    Tx scratch(aside);
    const path::ContainerPath here{path::Body{0}, {}};
    TAVRINEL_TRY(cut_to_end(scratch, here.para(0), from));
    if (to)
        TAVRINEL_TRY(cut_units(scratch, here.para(1), 0, *to));
    else
        TAVRINEL_TRY(cut_to_end(scratch, here.para(1), 0));
    TAVRINEL_TRY(scratch.apply(op::Op::JoinPara{here.para(0)}));
    TAVRINEL_TRY(tx.apply(op::Op::RemoveBlocks{c, 0, n}));
    TAVRINEL_TRY(tx.apply(op::Op::InsertBlocks{c, 0, std::move(aside.sections[0].blocks)}));
    return true;
}

// Section bodies e < f: what follows `start` in e and precedes `end` in f
// goes, f's rest joins e, and the sections from e + 1 through f go.
Result<path::Pos> delete_across_sections(Tx& tx, const path::Pos& start, const path::Pos& end) {
    const std::uint64_t e = std::get<path::Body>(start.para.container.root).section;
    const std::uint64_t f = std::get<path::Body>(end.para.container.root).section;
    const path::ContainerPath body_e{path::Body{e}, {}};
    const path::ContainerPath body_f{path::Body{f}, {}};
    bool at_f_start = end.para.container == body_f && end.para.index == 0 && end.offset == 0;
    if (!at_f_start) TAVRINEL_TRY(delete_span(tx, body_f, std::nullopt, end));
    TAVRINEL_LET(caret, delete_span(tx, body_e, start, std::nullopt));
    auto moved = tx.doc.sections[f].blocks;
    const std::uint64_t o = tx.doc.sections[e].blocks.size();
    TAVRINEL_TRY(remove_blocks(tx, body_f, 0, moved.size()));
    bool join = !moved.empty() && moved.front().paragraph() && o > 0 && tx.doc.sections[e].blocks.back().paragraph();
    if (!moved.empty()) TAVRINEL_TRY(tx.apply(op::Op::InsertBlocks{body_e, o, std::move(moved)}));
    if (join) TAVRINEL_TRY(tx.apply(op::Op::JoinPara{body_e.para(o - 1)}));
    TAVRINEL_TRY(tx.apply(op::Op::RemoveSections{e + 1, f - e}));
    return caret;
}

// The top-level block of its story that holds the position.
std::uint64_t top_block(const path::Pos& pos) {
    return pos.para.container.cells.empty() ? pos.para.index : pos.para.container.cells[0].block;
}

// Whether the range from `start` to `end` takes most of a large body, in
// top-level blocks, which the memo is then put aside for (memo::Stash). The
// memo's counts cover the whole document, so other stories never do.
bool takes_most(const Tx& tx, const path::Pos& start, const path::Pos& end) {
    const auto* a = std::get_if<path::Body>(&start.para.container.root);
    const auto* b = std::get_if<path::Body>(&end.para.container.root);
    if (!tx.memo || !a || !b || a->section > b->section || b->section >= tx.doc.sections.size()) return false;
    std::uint64_t taken = 0;
    for (std::uint64_t s = a->section; s < b->section; ++s) taken += tx.doc.sections[s].blocks.size();
    taken = taken + top_block(end) - std::min(taken + top_block(end), top_block(start));
    return tx.memo->is_large_removal(taken, tx.doc);
}

}  // namespace

Result<void> cut_units(Tx& tx, const path::ParaPath& para, std::uint64_t a, std::uint64_t b) {
    if (b <= a) return {};
    TAVRINEL_LET(p, path::paragraph(tx.doc, para));
    auto kept = markers::markers_in(p->inlines, a, b - a);
    if (kept.size() == b - a) return {};
    return tx.replace(para, a, b - a, std::move(kept));
}

Result<path::Pos> delete_range(Tx& tx, const path::Pos& start, const path::Pos& end) {
    if (start == end) return start;
    TAVRINEL_TRY(mark_dirty(tx, start));
    const std::size_t recorded = tx.inverse.size();
    if (takes_most(tx, start, end)) tx.put_memo_aside();
    const path::Root& a = start.para.container.root;
    const path::Root& b = end.para.container.root;
    path::Pos caret;
    if (a == b) {
        const auto& sa = start.para.container.cells;
        const auto& sb = end.para.container.cells;
        std::size_t common = 0;
        while (common < sa.size() && common < sb.size() && sa[common] == sb[common]) ++common;
        path::ContainerPath c{a, {sa.begin(), sa.begin() + static_cast<std::ptrdiff_t>(common)}};
        auto got =
            directly_in(start, c) && directly_in(end, c)
                ? delete_in(tx, c, Edge::at(start.para.index, start.offset), Edge::at(end.para.index, end.offset))
                : delete_span(tx, c, start, end);
        if (!got) return got;
        caret = *got;
    } else if (std::holds_alternative<path::Body>(a) && std::holds_alternative<path::Body>(b)) {
        TAVRINEL_LET(got, delete_across_sections(tx, start, end));
        caret = got;
    } else {
        return refuse(EditError::Kind::SpansParts);
    }
    return fix_markers(tx, recorded, caret);
}

Result<path::Pos> delete_span(Tx& tx, const path::ContainerPath& c, const std::optional<path::Pos>& start,
                              const std::optional<path::Pos>& end) {
    TAVRINEL_LET(list, blocks_of(tx, c));
    if (list->empty()) return std::unexpected(PE{PE::Kind::NoBlock});
    const std::uint64_t fb = start ? block_in(*start, c) : 0;
    const std::uint64_t lb = end ? block_in(*end, c) : list->size() - 1;
    if (fb >= list->size() || lb >= list->size()) return std::unexpected(PE{PE::Kind::NoBlock});
    const bool first_table = (*list)[fb].table() != nullptr;
    const bool last_table = (*list)[lb].table() != nullptr;

    if (fb == lb) {
        if (first_table) {
            TAVRINEL_LET(at, clear_cells(tx, c, fb, start, end));
            if (at) return *at;
            return first_pos(tx.doc, c);
        }
        const auto para = c.para(fb);
        std::uint64_t from = start ? start->offset : 0;
        if (end)
            TAVRINEL_TRY(cut_units(tx, para, from, end->offset));
        else
            TAVRINEL_TRY(cut_to_end(tx, para, from));
        if (start) return *start;
        return first_pos(tx.doc, c);
    }

    const std::size_t depth = c.cells.size();
    const bool whole_first = !start || (!directly_in(*start, c) && at_very_start(*start, depth));
    const bool whole_last = !end || (!directly_in(*end, c) && at_very_end(tx, *end, c));

    if (!first_table && !last_table && fb == 0 && lb + 1 == list->size()) {
        TAVRINEL_LET(rebuilt, delete_whole_list(tx, c, start ? start->offset : 0,
                                                end ? std::optional(end->offset) : std::nullopt));
        if (rebuilt) return start ? *start : c.para(0).at(0);
    }
    std::optional<path::Pos> caret;
    std::uint64_t remove_from = fb + 1;
    if (first_table && whole_first) {
        remove_from = fb;
    } else if (first_table) {
        TAVRINEL_LET(at, clear_cells(tx, c, fb, start, std::nullopt));
        caret = at;
    } else {
        TAVRINEL_TRY(cut_to_end(tx, c.para(fb), start ? start->offset : 0));
        caret = start ? *start : c.para(fb).at(0);
    }
    std::uint64_t remove_to = lb;
    if (last_table && whole_last) {
        remove_to = lb + 1;
    } else if (last_table) {
        TAVRINEL_TRY(clear_cells(tx, c, lb, std::nullopt, end));
    } else if (end) {
        TAVRINEL_TRY(cut_units(tx, c.para(lb), 0, end->offset));
    } else {
        TAVRINEL_TRY(cut_to_end(tx, c.para(lb), 0));
    }
    TAVRINEL_TRY(remove_blocks(tx, c, remove_from, remove_to));
    if (!first_table && !last_table) TAVRINEL_TRY(tx.apply(op::Op::JoinPara{c.para(fb)}));
    if (caret) return *caret;

    TAVRINEL_LET(now, blocks_of(tx, c));
    if (fb < now->size() && (*now)[fb].table()) return first_pos(tx.doc, c.cell(fb, 0, 0));
    if (fb >= now->size()) TAVRINEL_TRY(tx.apply(op::Op::InsertBlocks{c, fb, {empty_paragraph()}}));
    return c.para(fb).at(0);
}

Result<path::Pos> delete_in(Tx& tx, const path::ContainerPath& c, Edge from, Edge to) {
    using K = Edge::Kind;
    const std::uint64_t b = from.block;
    const std::uint64_t e = to.block;
    if (from.kind == K::Whole && to.kind == K::Whole) {
        TAVRINEL_TRY(remove_blocks(tx, c, b, e + 1));
        TAVRINEL_LET(now, blocks_of(tx, c));
        if (b >= now->size() || (*now)[b].table())
            TAVRINEL_TRY(tx.apply(op::Op::InsertBlocks{c, b, {empty_paragraph()}}));
        return c.para(b).at(0);
    }
    if (from.kind == K::Whole) {
        TAVRINEL_TRY(remove_blocks(tx, c, b, e));
        TAVRINEL_TRY(cut_units(tx, c.para(b), 0, to.offset));
        return c.para(b).at(0);
    }
    if (to.kind == K::Whole) {
        TAVRINEL_TRY(cut_to_end(tx, c.para(b), from.offset));
        TAVRINEL_TRY(remove_blocks(tx, c, b + 1, e + 1));
        return c.para(b).at(from.offset);
    }
    if (b == e) {
        TAVRINEL_TRY(cut_units(tx, c.para(b), from.offset, to.offset));
        return c.para(b).at(from.offset);
    }
    if (b == 0) {
        TAVRINEL_LET(list, blocks_of(tx, c));
        if (e + 1 == list->size()) {
            TAVRINEL_LET(rebuilt, delete_whole_list(tx, c, from.offset, to.offset));
            if (rebuilt) return c.para(0).at(from.offset);
        }
    }
    TAVRINEL_TRY(cut_to_end(tx, c.para(b), from.offset));
    TAVRINEL_TRY(remove_blocks(tx, c, b + 1, e));
    TAVRINEL_TRY(cut_units(tx, c.para(b + 1), 0, to.offset));
    TAVRINEL_TRY(tx.apply(op::Op::JoinPara{c.para(b)}));
    return c.para(b).at(from.offset);
}

Result<std::optional<path::Pos>> clear_cells(Tx& tx, const path::ContainerPath& c, std::uint64_t table,
                                             const std::optional<path::Pos>& start,
                                             const std::optional<path::Pos>& end) {
    TAVRINEL_LET(list, blocks_of(tx, c));
    if (table >= list->size() || !(*list)[table].table()) return std::unexpected(PE{PE::Kind::NoCell});
    std::vector<std::uint64_t> widths;
    for (const auto& row : (*list)[table].table()->rows) widths.push_back(row.cells.size());
    using Cell = std::pair<std::uint64_t, std::uint64_t>;
    std::optional<Cell> last_cell;
    for (std::uint64_t r = widths.size(); r-- > 0 && !last_cell;)
        if (widths[r] > 0) last_cell = Cell{r, widths[r] - 1};
    if (!last_cell) return std::optional<path::Pos>();
    const std::size_t depth = c.cells.size();
    auto cell_of = [&](const path::Pos& p) {
        const auto& step = p.para.container.cells[depth];
        return Cell{step.row, step.cell};
    };
    const Cell first = start ? cell_of(*start) : Cell{0, 0};
    const Cell last = end ? cell_of(*end) : *last_cell;
    std::optional<path::Pos> caret;
    for (std::uint64_t r = 0; r < widths.size(); ++r)
        for (std::uint64_t k = 0; k < widths[r]; ++k) {
            const Cell here{r, k};
            if (here < first || here > last) continue;
            const auto cell = c.cell(table, r, k);
            bool is_start = start && here == first;
            bool is_end = end && here == last;
            if (is_start || is_end) {
                TAVRINEL_LET(at, delete_span(tx, cell, is_start ? start : std::nullopt, is_end ? end : std::nullopt));
                if (is_start) caret = at;
            } else {
                TAVRINEL_TRY(empty_cell(tx, cell));
            }
        }
    return caret;
}

namespace {

// A list instance that restarts its outline list at `level`: the instance
// the new paragraph of a split takes instead, so the list goes on.
Result<std::optional<std::uint32_t>> continuing_instance(Tx& tx, const tm::styles::NumRef& ref) {
    const auto& nums = tx.doc.numbering.nums;
    auto q = nums.find(ref.num_id);
    if (q == nums.end() || !q->second.outline || q->second.outline->base == 0) return std::nullopt;
    const std::uint32_t base = q->second.outline->base;
    auto s = nums.find(base);
    if (s == nums.end() || !s->second.outline || s->second.outline->base != base) return std::nullopt;
    if (s->second.abstract_id != q->second.abstract_id) return std::nullopt;
    if (!q->second.outline->restart_each || !q->second.start_overrides.contains(ref.level)) return std::nullopt;
    tm::numbering::Num copy = q->second;
    copy.start_overrides.clear();
    copy.outline = tm::numbering::OutlineLink{base, false};
    for (const auto& [id, num] : nums)
        if (num == copy) return id;
    std::uint32_t id = nums.empty() ? 1 : nums.rbegin()->first + 1;
    if (!nums.empty() && nums.rbegin()->first == UINT32_MAX) {
        id = 0;
        for (std::uint32_t k = 1; k != 0 && id == 0; ++k)
            if (!nums.contains(k)) id = k;
        if (id == 0) return refuse(EditError::Kind::NumberingIdsExhausted);
    }
    TAVRINEL_TRY(tx.apply(op::Op::SetNum{id, std::move(copy)}));
    return id;
}

// The hyperlink and tracked changes open at `offset`, in the order opened.
std::vector<I> open_ranges(const tm::Paragraph& para, std::uint64_t offset) {
    std::vector<I> open;
    std::uint64_t at = 0;
    auto last_of = [&](auto pred) {
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (pred(*it)) return std::optional(std::prev(it.base()));
        return std::optional<std::vector<I>::iterator>();
    };
    for (const auto& item : para.inlines) {
        if (at >= offset) break;
        if (item.as<I::LinkStart>() || item.as<I::RevisionStart>()) {
            // A second link start replaces the first, as the repair scan reads it.
            if (item.as<I::LinkStart>())
                if (auto it = last_of([](const I& i) { return i.as<I::LinkStart>() != nullptr; })) open.erase(*it);
            open.push_back(item);
        } else if (item.as<I::LinkEnd>()) {
            if (auto it = last_of([](const I& i) { return i.as<I::LinkStart>() != nullptr; })) open.erase(*it);
        } else if (item.as<I::RevisionEnd>()) {
            if (auto it = last_of([](const I& i) { return i.as<I::RevisionStart>() != nullptr; })) open.erase(*it);
        }
        at += units::inline_units(item);
    }
    return open;
}

// The end markers in a split-off paragraph that close the changes reopened
// at its start take the reopened changes' new ids.
Result<void> rename_reopened_ends(Tx& tx, const path::ParaPath& para, const std::vector<I>& opened) {
    std::vector<std::optional<std::string>> stack;  // the new id of a reopened change
    for (const auto& item : opened)
        if (const auto* r = item.as<I::RevisionStart>()) stack.emplace_back(r->revision.id);
    TAVRINEL_LET(p, path::paragraph(tx.doc, para));
    std::vector<std::pair<std::uint64_t, I>> renamed;
    std::uint64_t at = 0;
    for (const auto& item : p->inlines) {
        if (stack.empty()) break;
        if (item.as<I::RevisionStart>()) {
            stack.emplace_back();
        } else if (const auto* e = item.as<I::RevisionEnd>()) {
            if (auto id = std::move(stack.back())) renamed.emplace_back(at, I::RevisionEnd{e->kind, std::move(*id)});
            stack.pop_back();
        }
        at += units::inline_units(item);
    }
    for (auto& [offset, end] : renamed) TAVRINEL_TRY(tx.replace(para, offset, 1, {std::move(end)}));
    return {};
}

I closing(const I& opener) {
    if (const auto* r = opener.as<I::RevisionStart>()) return I::RevisionEnd{r->revision.kind, r->revision.id};
    return I::LinkEnd{};
}

}  // namespace

Result<path::Pos> split_at(Tx& tx, const path::Pos& pos, std::optional<op::ParaHead> head) {
    TAVRINEL_LET(para, path::paragraph(tx.doc, pos.para));
    op::ParaHead h = head ? std::move(*head) : op::ParaHead::of(*para);
    auto style = h.style ? std::optional<std::string_view>(*h.style) : std::nullopt;
    auto effective = tx.doc.styles.cascade_para_in(std::nullopt, style, nullptr, h.props);
    if (effective.numbering && effective.numbering->num_id != 0) {
        TAVRINEL_LET(instance, continuing_instance(tx, *effective.numbering));
        if (instance) h.props.numbering = tm::styles::NumRef{*instance, effective.numbering->level};
    }
    // Links and tracked changes must close in their own paragraph.
    auto opened = open_ranges(*para, pos.offset);
    std::vector<I> closers;
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) closers.push_back(closing(*it));
    // A change goes on in the new paragraph as a change of its own: ids stay
    // unique, so accepting one half never reaches the other by its id.
    std::optional<std::uint64_t> next_id;
    for (auto& item : opened)
        if (auto* r = item.as<I::RevisionStart>()) {
            if (!next_id) next_id = review::next_revision_id(tx);
            r->revision.id = std::to_string((*next_id)++);
        }
    const std::uint64_t at = pos.offset + closers.size();
    TAVRINEL_TRY(tx.replace(pos.para, pos.offset, 0, std::move(closers)));
    TAVRINEL_TRY(tx.apply(op::Op::SplitPara{pos.para, at, std::move(h)}));
    const auto next = pos.para.container.para(pos.para.index + 1);
    if (next_id) TAVRINEL_TRY(rename_reopened_ends(tx, next, opened));
    TAVRINEL_TRY(tx.replace(next, 0, 0, std::move(opened)));
    return next.at(0);
}

}  // namespace tavrinel_edit::editor
