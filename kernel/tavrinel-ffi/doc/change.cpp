#include "tavrinel-ffi/doc/change.h"

#include <algorithm>
#include <variant>

namespace tavrinel_ffi::doc {

namespace tm = tavrinel_text_model;
namespace path = tavrinel_edit::path;
using tavrinel_edit::op::Op;

namespace {

// Blocks [a, b) of a section's body became [a, c).
struct Local {
    std::size_t section = 0, a = 0, b = 0, c = 0;
};
// Every block of a section may lay out anew (its page set-up or stories changed).
struct WholeSection {
    std::size_t section = 0;
};
struct WholePass {};
using Effect = std::variant<Local, WholeSection, WholePass>;

// An edit of blocks [a, b) -> [a, c) of a container: a body's own blocks,
// the top-level table holding a cell, the section of a header or footer.
Effect at(const path::ContainerPath& container, std::size_t a, std::size_t b, std::size_t c) {
    if (const auto* body = std::get_if<path::Body>(&container.root)) {
        if (container.cells.empty()) return Local{body->section, a, b, c};
        const std::size_t table = container.cells.front().block;
        return Local{body->section, table, table + 1, table + 1};
    }
    if (const auto* h = std::get_if<path::Header>(&container.root)) return WholeSection{h->section};
    if (const auto* f = std::get_if<path::Footer>(&container.root)) return WholeSection{f->section};
    return WholePass{};
}

std::size_t inserted_count(std::size_t carried, const Op* inverse) {
    const auto* removal = inverse ? inverse->as<Op::RemoveBlocks>() : nullptr;
    return std::max<std::size_t>(carried, removal ? removal->count : 0);
}

// What applying `op` did to the blocks; `inverse` gives counts an edit no longer carries.
Effect effect_of(const Op& op, const Op* inverse) {
    if (const auto* e = op.as<Op::ReplaceInlines>())
        return at(e->para.container, e->para.index, e->para.index + 1, e->para.index + 1);
    if (const auto* e = op.as<Op::SetParaHead>())
        return at(e->para.container, e->para.index, e->para.index + 1, e->para.index + 1);
    if (const auto* e = op.as<Op::SplitPara>())
        return at(e->para.container, e->para.index, e->para.index + 1, e->para.index + 2);
    if (const auto* e = op.as<Op::JoinPara>())
        return at(e->para.container, e->para.index, e->para.index + 2, e->para.index + 1);
    if (const auto* e = op.as<Op::InsertBlocks>())
        return at(e->container, e->index, e->index, e->index + inserted_count(e->blocks.size(), inverse));
    if (const auto* e = op.as<Op::RemoveBlocks>()) return at(e->container, e->start, e->start + e->count, e->start);
    if (const auto* e = op.as<Op::SetRowPagination>()) return at(e->container, e->block, e->block + 1, e->block + 1);
    if (const auto* e = op.as<Op::InsertRows>()) return at(e->container, e->block, e->block + 1, e->block + 1);
    if (const auto* e = op.as<Op::RemoveRows>()) return at(e->container, e->block, e->block + 1, e->block + 1);
    if (const auto* e = op.as<Op::SetSectionProps>()) return WholeSection{e->section};
    if (const auto* e = op.as<Op::SetHeaderFooter>()) return WholeSection{e->section};
    // Styles, numbering, settings, media, notes, comments, properties, sections added or taken away.
    return WholePass{};
}

// What applying the edit undone by `inverse` did: the inverse's own effect turned around.
Effect reversed(Effect e) {
    if (auto* local = std::get_if<Local>(&e)) std::swap(local->b, local->c);
    return e;
}

bool changes_structure(const Op& op) {
    return op.as<Op::SplitPara>() || op.as<Op::JoinPara>() || op.as<Op::InsertBlocks>() || op.as<Op::RemoveBlocks>() ||
           op.as<Op::InsertRows>() || op.as<Op::RemoveRows>() || op.as<Op::SetHeaderFooter>() ||
           op.as<Op::SetFootnote>() || op.as<Op::InsertSections>() || op.as<Op::RemoveSections>();
}

// The flat range the edits so far replaced, [lo, hi) in today's numbering,
// and how many blocks more there are now.
struct Range {
    bool any = false;
    std::size_t lo = 0, hi = 0;
    std::ptrdiff_t grown = 0;

    void add(std::size_t a, std::size_t b, std::size_t c) {
        if (!any) {
            any = true, lo = a, hi = c;
        } else {
            hi = hi >= b ? hi - b + c : c;
            lo = std::min(lo, a);
        }
        grown += static_cast<std::ptrdiff_t>(c) - static_cast<std::ptrdiff_t>(b);
    }
};

}  // namespace

std::vector<std::size_t> section_sizes(const tm::Document& doc) {
    std::vector<std::size_t> out;
    out.reserve(doc.sections.size());
    for (const tm::Section& s : doc.sections) out.push_back(s.blocks.size());
    return out;
}

Change change_of(std::span<const Applied> edits, const std::vector<std::size_t>& before, const tm::Document& doc) {
    Change change;
    change.structure = change.media = false;
    std::vector<std::size_t> sizes = before;
    Range range, keyed;
    KeyEdit keys;
    // Whether the opening of the section the body starts with changed.
    bool opening = false, whole = false, keys_follow = true;
    for (const Applied& edit : edits) {
        const bool structural = changes_structure(*edit.op);
        change.structure = change.structure || structural;
        change.media = change.media || edit.op->as<Op::SetMedia>();
        if (whole && !keys_follow) continue;
        Effect effect = effect_of(*edit.op, edit.inverse);
        if (edit.is_inverse) effect = reversed(effect);
        bool chrome = false;
        if (const auto* s = std::get_if<WholeSection>(&effect)) {
            if (s->section >= sizes.size()) {
                whole = true, keys_follow = keys_follow && !structural;
                continue;
            }
            // Its headers and footers, or its page set-up: body keys stay.
            chrome = true;
            if (structural) keys.chrome.push_back(s->section);
            effect = Local{s->section, 0, sizes[s->section], sizes[s->section]};
        }
        const auto* local = std::get_if<Local>(&effect);
        if (!local || local->section >= sizes.size() || local->b > sizes[local->section]) {
            whole = true, keys_follow = keys_follow && !structural;
            continue;
        }
        std::size_t offset = 0;
        for (std::size_t s = 0; s < local->section; ++s) offset += sizes[s];
        opening = opening || (chrome && offset == 0);
        range.add(offset + local->a, offset + local->b, offset + local->c);
        if (structural && !chrome) {
            keyed.add(offset + local->a, offset + local->b, offset + local->c);
            if (local->c != local->b)
                keys.shifts.push_back({local->section, local->b,
                                       static_cast<std::ptrdiff_t>(local->c) - static_cast<std::ptrdiff_t>(local->b)});
        }
        sizes[local->section] = sizes[local->section] - local->b + local->c;
    }
    // The sizes the edits account for must be the document's, or they were misread.
    if (sizes != section_sizes(doc)) whole = true, keys_follow = false;
    if (change.structure && keys_follow) {
        keys.first = keyed.lo, keys.end = keyed.any ? keyed.hi : keyed.lo;
        change.keys = std::move(keys);
    }
    if (whole || !range.any) return change;
    const auto before_end = static_cast<std::ptrdiff_t>(range.hi) - range.grown;
    if (before_end < static_cast<std::ptrdiff_t>(range.lo)) return change;
    change.blocks = {range.lo, static_cast<std::size_t>(before_end), range.hi, range.lo == 0 && !opening};
    return change;
}

}  // namespace tavrinel_ffi::doc
