/*
 * Keeps a count of uses for each numeric revision id, so that a fresh id can be given out without
 * scanning the document. The counts are built once from all stories and then kept current by
 * note(), which takes each applied edit together with its inverse: content put in counts up,
 * content taken out counts down.
 */
#include "tavrinel-edit/core/revision_ids.h"

namespace tavrinel_edit::editor::review {

namespace {

using O = op::Op;

// Calls f on the body and on each header and footer list present, up to seven times in all, so f
// is not forwarded.
template <class F>
void each_section_story(const tm::Section& s, F&& f) {
    f(s.blocks);
    for (const auto* set : {&s.headers, &s.footers})
        for (const auto* list : {&set->default_page, &set->first_page, &set->even_page})
            if (*list) f(**list);
}

}  // namespace

// Accepts decimal digits with at most one leading plus; an empty id, a lone "+" or any other
// character gives none. Leading zeros vanish, so "007" and "7" are the same number.
std::optional<std::uint64_t> numeric_id(std::string_view id) {
    if (!id.empty() && id[0] == '+') id.remove_prefix(1);
    if (id.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : id) {
        if (c < '0' || c > '9') return std::nullopt;
        auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so v * 10 + d cannot wrap. With v at 1844674407370955161, a
        // digit 5 still fits and gives UINT64_MAX, while 6 is refused.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

RevisionIds RevisionIds::of(const tm::Document& doc) {
    RevisionIds ids;
    for_each_story(doc, [&](const std::vector<tm::Block>& list) { ids.count(list, +1); });
    return ids;
}

// Ids that are not numbers are left out of the count.
void RevisionIds::add(const tm::Revision& r, int delta) {
    auto n = numeric_id(r.id);
    if (!n) return;
    auto& uses = uses_[*n];
    if (delta > 0) {
        ++uses;
    } else if (uses <= 1) {
        // An id leaves the map with its last use, since next() reads the keys alone. This also
        // drops the zero entry that the lookup above creates when an uncounted id is removed.
        uses_.erase(*n);
    } else {
        --uses;
    }
}

// Call it right after the edit is applied, before another one: inserted content is read from the
// document through the inverse, whose indexes fit only that state. A removal shows up as an
// inverse that inserts, and that inverse holds what was taken out. Kinds of edit not named here
// leave the counts alone.
void RevisionIds::note(const op::Op& applied, const op::Op& inverse, const tm::Document& doc) {
    if (const auto* r = applied.as<O::ReplaceInlines>()) {
        count(r->inlines, +1);
        if (const auto* back = inverse.as<O::ReplaceInlines>()) count(back->inlines, -1);
    } else if (applied.as<O::InsertBlocks>()) {
        count(op::inserted_blocks(inverse, doc), +1);
    } else if (const auto* back = inverse.as<O::InsertBlocks>()) {
        count(back->blocks, -1);
    } else if (applied.as<O::InsertRows>()) {
        for (const auto& row : op::inserted_rows(inverse, doc))
            for (const auto& cell : row.cells) count(cell.blocks, +1);
    } else if (const auto* back = inverse.as<O::InsertRows>()) {
        for (const auto& row : back->rows)
            for (const auto& cell : row.cells) count(cell.blocks, -1);
    } else if (applied.as<O::InsertSections>()) {
        for (const auto& section : op::inserted_sections(inverse, doc))
            each_section_story(section, [&](const auto& list) { count(list, +1); });
    } else if (const auto* back = inverse.as<O::InsertSections>()) {
        for (const auto& section : back->sections)
            each_section_story(section, [&](const auto& list) { count(list, -1); });
    } else if (const auto* h = applied.as<O::SetHeaderFooter>()) {
        if (h->blocks) count(*h->blocks, +1);
        if (const auto* old = inverse.as<O::SetHeaderFooter>(); old && old->blocks) count(*old->blocks, -1);
    } else if (const auto* n = applied.as<O::SetFootnote>()) {
        if (n->blocks) count(*n->blocks, +1);
        if (const auto* old = inverse.as<O::SetFootnote>(); old && old->blocks) count(*old->blocks, -1);
    } else if (applied.as<O::SetComments>()) {
        for (const auto& [id, c] : doc.comments) count(c.blocks, +1);
        if (const auto* old = inverse.as<O::SetComments>())
            for (const auto& [id, c] : old->comments) count(c.blocks, -1);
    } else if (const auto* c = applied.as<O::SetComment>()) {
        // Read from the document: applied as an rvalue, the edit holds nothing.
        if (auto it = doc.comments.find(c->id); it != doc.comments.end()) count(it->second.blocks, +1);
        if (const auto* old = inverse.as<O::SetComment>(); old && old->comment) count(old->comment->blocks, -1);
    }
}

// Reserves nothing: until the id is used in the document and counted, a second call returns the
// same one.
std::uint64_t RevisionIds::next() const {
    if (uses_.empty()) return 1;
    auto max = uses_.rbegin()->first;
    if (max != UINT64_MAX) return max + 1;
    // An imported id at the top of the range: the smallest free one instead.
    std::uint64_t want = 1;
    // Keys come in ascending order, so the first gap ends the search: with 1, 2, 5 and UINT64_MAX
    // in use, `want` reaches 3 and stops at 5.
    for (const auto& [id, uses] : uses_) {
        if (id > want) break;
        if (id == want) ++want;
    }
    return want;
}

}  // namespace tavrinel_edit::editor::review
