/*
 * Finds neighbouring and outermost paragraphs by searching outwards from a place instead of
 * listing the story. Two mirrored recursive searches, one forward and one backward, go down into
 * table cells and build the path as they go. next_paragraph runs one of them in the paragraph's
 * own list, then climbs table by table to the root, and for the body carries on into the
 * neighbouring sections. Cells, tables and sections without a paragraph are skipped.
 */
#include "tavrinel-edit/core/reading_order.h"

#include <algorithm>

namespace tavrinel_edit::reading_order {

namespace {

using Blocks = std::vector<tm::Block>;

// The first (last) paragraph at or after (before) block `from` of a list,
// cells entered row by row; `from` past the end starts at the end.
std::optional<path::ParaPath> first_in(const Blocks& list, const path::ContainerPath& here, std::uint64_t from) {
    for (std::uint64_t i = from; i < list.size(); ++i) {
        if (list[i].paragraph()) return here.para(i);
        const auto& rows = list[i].table()->rows;
        for (std::uint64_t r = 0; r < rows.size(); ++r)
            for (std::uint64_t c = 0; c < rows[r].cells.size(); ++c)
                if (auto found = first_in(rows[r].cells[c].blocks, here.cell(i, r, c), 0)) return found;
    }
    return std::nullopt;
}

// `end` is exclusive, so passing a paragraph's own index searches strictly before it, and
// UINT64_MAX, cut to the list's size, means the whole list.
std::optional<path::ParaPath> last_in(const Blocks& list, const path::ContainerPath& here, std::uint64_t end) {
    // The test comes before the decrement, so the unsigned index runs from the last block down to
    // 0 without wrapping; an empty list never enters the loop.
    for (std::uint64_t i = std::min<std::uint64_t>(end, list.size()); i-- > 0;) {
        if (list[i].paragraph()) return here.para(i);
        const auto& rows = list[i].table()->rows;
        for (std::uint64_t r = rows.size(); r-- > 0;)
            for (std::uint64_t c = rows[r].cells.size(); c-- > 0;)
                if (auto found = last_in(rows[r].cells[c].blocks, here.cell(i, r, c), UINT64_MAX)) return found;
    }
    return std::nullopt;
}

// The cells of a table after (before) one cell, row by row, searched for a
// paragraph.
std::optional<path::ParaPath> in_cells_beyond(const tm::Table& table, const path::ContainerPath& parent,
                                              const path::CellStep& step, bool forward) {
    const auto& rows = table.rows;
    if (forward) {
        // Only the starting row begins after the given cell; later rows begin at cell 0.
        for (std::uint64_t r = step.row; r < rows.size(); ++r)
            for (std::uint64_t c = r == step.row ? step.cell + 1 : 0; c < rows[r].cells.size(); ++c)
                if (auto f = first_in(rows[r].cells[c].blocks, parent.cell(step.block, r, c), 0)) return f;
        return std::nullopt;
    }
    // Mirrors the forward case: the starting row stops short of the given cell and earlier rows
    // are taken whole. From row 1, cell 0 of a table two by two, row 1 offers nothing, then row 0
    // gives cell 1 and cell 0.
    for (std::uint64_t r = std::min<std::uint64_t>(step.row + 1, rows.size()); r-- > 0;)
        for (std::uint64_t c = r == step.row ? std::min<std::uint64_t>(step.cell, rows[r].cells.size())
                                             : rows[r].cells.size();
             c-- > 0;)
            if (auto f = last_in(rows[r].cells[c].blocks, parent.cell(step.block, r, c), UINT64_MAX)) return f;
    return std::nullopt;
}

// A root that does not resolve gives none, just like one that holds no paragraph.
std::optional<path::ParaPath> from_root(const tm::Document& doc, const path::Root& root, bool first) {
    auto list = path::root_blocks(doc, root);
    if (!list) return std::nullopt;
    path::ContainerPath here{root, {}};
    return first ? first_in(**list, here, 0) : last_in(**list, here, UINT64_MAX);
}

}  // namespace

// Two body roots match whatever their sections. Headers and footers must agree in both section and
// slot, and notes in id.
bool same_story(const path::Root& a, const path::Root& b) {
    if (std::holds_alternative<path::Body>(a) && std::holds_alternative<path::Body>(b)) return true;
    return a == b;
}

std::optional<path::ParaPath> first_paragraph_of(const tm::Document& doc, const path::Root& root) {
    return from_root(doc, root, true);
}

std::optional<path::ParaPath> last_paragraph_of(const tm::Document& doc, const path::Root& root) {
    return from_root(doc, root, false);
}

// The section in a body root is ignored: the search starts at section 0 and takes the first
// section that has a paragraph.
std::optional<path::ParaPath> story_first(const tm::Document& doc, const path::Root& root) {
    if (!std::holds_alternative<path::Body>(root)) return first_paragraph_of(doc, root);
    for (std::uint64_t s = 0; s < doc.sections.size(); ++s)
        if (auto p = first_paragraph_of(doc, path::Body{s})) return p;
    return std::nullopt;
}

std::optional<path::ParaPath> story_last(const tm::Document& doc, const path::Root& root) {
    if (!std::holds_alternative<path::Body>(root)) return last_paragraph_of(doc, root);
    for (std::uint64_t s = doc.sections.size(); s-- > 0;)
        if (auto p = last_paragraph_of(doc, path::Body{s})) return p;
    return std::nullopt;
}

std::optional<path::ParaPath> next_paragraph(const tm::Document& doc, const path::ParaPath& para, bool forward) {
    // Checking the path up front also shows that each cell step goes through a real table, which
    // the unchecked table() call in the loop depends on.
    if (!path::paragraph(doc, para)) return std::nullopt;
    path::ContainerPath here = para.container;
    std::uint64_t index = para.index;
    // Each round searches the rest of the current list, then the remaining cells of the table
    // around it, then moves out one level. From the last cell of a table at block 1, both searches
    // find nothing; the next round has index 1 in the outer list and starts at block 2.
    for (;;) {
        auto list = path::blocks(doc, here);
        if (!list) return std::nullopt;
        // The start is index + 1 forwards, while backwards the index itself is the exclusive end,
        // so neither way returns the current paragraph or enters the table just left.
        auto found = forward ? first_in(**list, here, index + 1) : last_in(**list, here, index);
        if (found) return found;
        auto up = here.parent();
        if (!up) break;
        auto [parent, step] = std::move(*up);
        auto outer = path::blocks(doc, parent);
        if (!outer) return std::nullopt;
        if (auto f = in_cells_beyond(*(**outer)[step.block].table(), parent, step, forward)) return f;
        here = std::move(parent);
        index = step.block;
    }
    // Climbing never changes the root, so this is still the root of `para`. Stories other than the
    // body end here.
    const auto* body = std::get_if<path::Body>(&here.root);
    if (!body) return std::nullopt;
    if (forward) {
        for (std::uint64_t s = body->section + 1; s < doc.sections.size(); ++s)
            if (auto p = first_paragraph_of(doc, path::Body{s})) return p;
    } else {
        for (std::uint64_t s = body->section; s-- > 0;)
            if (auto p = last_paragraph_of(doc, path::Body{s})) return p;
    }
    return std::nullopt;
}

}  // namespace tavrinel_edit::reading_order
