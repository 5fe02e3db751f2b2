/*
 * Maps the address of each paragraph object to its path and keeps that map usable over edits
 * without walking the whole document again. A rebuild walks every root; a refresh walks only the
 * touched blocks and logs the block shifts under a new epoch. A look-up applies to the stored path
 * the shifts newer than its entry, then checks that the result leads to the same object. Refreshes
 * must follow the edits one by one and in order, because each shift counts from the positions the
 * earlier ones left.
 */
#include "tavrinel-ffi/doc/keys.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <variant>

namespace tavrinel_ffi::edit {

namespace tm = tavrinel_text_model;

namespace {

void add_slots(std::vector<path::Root>& out, const tm::HeaderFooterSet& set, std::uint64_t section, bool footer) {
    const std::pair<const std::optional<std::vector<tm::Block>>*, path::HeaderFooterSlot> slots[] = {
        {&set.default_page, path::HeaderFooterSlot::Default},
        {&set.first_page, path::HeaderFooterSlot::First},
        {&set.even_page, path::HeaderFooterSlot::Even},
    };
    for (const auto& [blocks, slot] : slots) {
        // Presence decides, not content: a slot that holds an empty block list still gets a root.
        if (!blocks->has_value()) continue;
        if (footer)
            out.push_back(path::Footer{section, slot});
        else
            out.push_back(path::Header{section, slot});
    }
}

}  // namespace

std::vector<path::Root> roots_of(const tm::Document& doc) {
    std::vector<path::Root> out;
    for (std::uint64_t s = 0; s < doc.sections.size(); ++s) {
        out.push_back(path::Body{s});
        add_slots(out, doc.sections[s].headers, s, false);
        add_slots(out, doc.sections[s].footers, s, true);
    }
    for (const auto& [id, blocks] : doc.footnotes) out.push_back(path::Footnote{id});
    for (const auto& [id, blocks] : doc.endnotes) out.push_back(path::Endnote{id});
    return out;
}

// The range [from, to) limits only this list; cells are always walked whole. `to` is clamped, so
// SIZE_MAX means up to the end.
void ParaKeys::walk(const std::vector<tm::Block>& blocks, const path::ContainerPath& here, std::size_t from,
                    std::size_t to) {
    for (std::uint64_t i = from; i < std::min(to, blocks.size()); ++i) {
        if (const tm::Paragraph* p = blocks[i].paragraph()) {
            // Overwrites on purpose: a known address may have a new path, or a new paragraph may
            // sit where a freed one was.
            paths_.insert_or_assign(identity(*p), Entry{here.para(i), epoch_});
            continue;
        }
        const tm::Table& table = *blocks[i].table();
        for (std::uint64_t r = 0; r < table.rows.size(); ++r)
            for (std::uint64_t c = 0; c < table.rows[r].cells.size(); ++c)
                walk(table.rows[r].cells[c].blocks, here.cell(i, r, c), 0, SIZE_MAX);
    }
}

void ParaKeys::rebuild(const tm::Document& doc) {
    paths_.clear();
    shifts_.clear();
    epoch_ = 0;
    std::size_t blocks = 0;
    for (const tm::Section& s : doc.sections) blocks += s.blocks.size();
    // Only top-level body blocks are counted, so 400 of them reserve 500 entries; cells, headers
    // and notes share the extra quarter, and the map grows past it if needed.
    paths_.reserve(blocks + blocks / 4);
    for (const path::Root& root : roots_of(doc))
        if (auto list = path::root_blocks(doc, root)) walk(**list, path::ContainerPath{root, {}}, 0, SIZE_MAX);
}

void ParaKeys::refresh(const tm::Document& doc, const std::vector<BlockShift>& shifts, std::size_t first,
                       std::size_t end, const std::vector<std::size_t>& chrome) {
    // A key looks through every shift made after it; past this many, making
    // the keys anew costs less than the look-ups would.
    constexpr std::size_t MAX_SHIFTS = 256;
    if (shifts_.size() + shifts.size() > MAX_SHIFTS) return rebuild(doc);
    // Advanced before the walks below, so the entries they write carry the epoch of these shifts
    // and are not moved by them a second time.
    ++epoch_;
    for (const BlockShift& shift : shifts)
        if (shift.delta != 0) shifts_.push_back({shift, epoch_});
    // `flat` counts the blocks of the sections before `s`. With sections of 10 and 5 blocks, [8,
    // 12) walks blocks 8–9 of the first and 0–1 of the second.
    std::size_t flat = 0;
    for (std::uint64_t s = 0; s < doc.sections.size() && flat < end; ++s) {
        const auto& blocks = doc.sections[s].blocks;
        const std::size_t lo = std::max(first, flat), hi = std::min(end, flat + blocks.size());
        if (lo < hi) walk(blocks, path::ContainerPath{path::Body{s}, {}}, lo - flat, hi - flat);
        flat += blocks.size();
    }
    // Shifts move body paths only, so changed headers and footers have to be walked again whole.
    for (const std::size_t s : chrome) {
        if (s >= doc.sections.size()) continue;
        std::vector<path::Root> roots;
        add_slots(roots, doc.sections[s].headers, s, false);
        add_slots(roots, doc.sections[s].footers, s, true);
        for (const path::Root& root : roots)
            if (auto list = path::root_blocks(doc, root)) walk(**list, path::ContainerPath{root, {}}, 0, SIZE_MAX);
    }
}

std::optional<path::ParaPath> ParaKeys::find(const tm::Document& doc, std::uintptr_t paragraph) const {
    auto it = paths_.find(paragraph);
    if (it == paths_.end()) return std::nullopt;
    path::ParaPath found = it->second.path;
    if (const auto* body = std::get_if<path::Body>(&found.container.root); body && it->second.epoch < epoch_) {
        // Epochs only grow along `shifts_`, which lets a binary search find the first shift newer
        // than the entry.
        auto later = std::upper_bound(shifts_.begin(), shifts_.end(), it->second.epoch,
                                      [](std::uint32_t epoch, const Shift& s) { return epoch < s.epoch; });
        // A shift moves top-level blocks, so for a paragraph in a table the outermost cell's block
        // index changes, not its index within the cell.
        std::uint64_t& block = found.container.cells.empty() ? found.index : found.container.cells.front().block;
        // Order matters, as `from` is compared with the block already moved: block 5 with +1 from
        // 2, then -2 from 6, goes to 6 and then 4.
        for (; later != shifts_.end(); ++later)
            if (later->shift.section == body->section && block >= later->shift.from)
                block = static_cast<std::uint64_t>(static_cast<std::int64_t>(block) + later->shift.delta);
    }
    auto para = path::paragraph(doc, found);
    if (!para || identity(**para) != paragraph) return std::nullopt;
    return found;
}

std::int32_t story_kind(const path::Root& root) {
    // By the root's alternative: body, header, footer, footnote, endnote.
    static constexpr std::int32_t KINDS[] = {1, 2, 3, 4, 4};
    // A root alternative added without its kind stops the build here instead of reading past the
    // table.
    static_assert(std::size(KINDS) == std::variant_size_v<path::Root>);
    return KINDS[root.index()];
}

}  // namespace tavrinel_ffi::edit
