/*
 * Tallies comment marks per id and keeps reply lists and the set of unreferenced comments in step
 * with them. A recount walks every section; note instead adds what an edit put in and subtracts
 * what its inverse would put back. Both end in the same count and relate helpers. The edit must
 * already be applied when note runs, because inserted content is read back from the document.
 */
#include "tavrinel-edit/core/comment_index.h"

#include <algorithm>

namespace tavrinel_edit::memo {

namespace {

using O = op::Op;
using I = tm::Inline;

bool in_body(const path::Root& root) {
    return std::holds_alternative<path::Body>(root);
}

// Stops at zero, since an unsigned count would otherwise wrap to a huge value.
void bump(std::uint64_t& n, int delta) {
    n = delta > 0 ? n + 1 : (n > 0 ? n - 1 : 0);
}

}  // namespace

CommentIndex CommentIndex::of(const tm::Document& doc) {
    CommentIndex index;
    index.recount(doc);
    return index;
}

void CommentIndex::recount(const tm::Document& doc) {
    for (auto& [id, m] : marks_) m = CommentMarks{};
    for (const auto& section : doc.sections) count(section.blocks, +1, doc);
    // Ids that were only zeroed and not met again in the walk are dropped here.
    std::erase_if(marks_, [](const auto& entry) { return entry.second.total() == 0; });
    // Must follow the counting, because relate reads the reference counts to fill unreferenced_.
    relate_all(doc);
}

void CommentIndex::count(const std::vector<tm::Inline>& list, int delta, const tm::Document& doc) {
    for (const auto& item : list) {
        // The member pointer selects which of the three counters to change, so one update path
        // below serves all mark kinds.
        std::uint64_t CommentMarks::*field = nullptr;
        std::string_view id;
        if (const auto* s = item.as<I::CommentStart>()) {
            field = &CommentMarks::starts;
            id = s->id;
        } else if (const auto* e = item.as<I::CommentEnd>()) {
            field = &CommentMarks::ends;
            id = e->id;
        } else if (const auto* r = item.as<I::CommentRef>()) {
            field = &CommentMarks::refs;
            id = r->id;
        } else {
            continue;
        }
        auto it = marks_.find(id);
        if (it == marks_.end()) {
            // Subtracting a mark for an id that has no entry must not create one.
            if (delta < 0) continue;
            it = marks_.emplace(std::string(id), CommentMarks{}).first;
        }
        // Only a crossing between zero and one reference touches unreferenced_. Going from 2 to 1
        // changes nothing there; going from 1 to 0 adds the id, provided the document still has
        // that comment.
        bool was_referenced = it->second.refs > 0;
        bump(it->second.*field, delta);
        bool referenced = it->second.refs > 0;
        if (referenced && !was_referenced) {
            if (auto u = unreferenced_.find(id); u != unreferenced_.end()) unreferenced_.erase(u);
        } else if (was_referenced && !referenced && doc.comments.contains(id)) {
            unreferenced_.emplace(id);
        }
        // Entries without marks are erased, so an index kept by edits can compare equal to one
        // counted afresh.
        if (it->second.total() == 0) marks_.erase(it);
    }
}

void CommentIndex::count(std::span<const tm::Block> list, int delta, const tm::Document& doc) {
    for (const auto& block : list) {
        if (const auto* p = block.paragraph()) {
            count(p->inlines, delta, doc);
            continue;
        }
        // A block that is not a paragraph is taken to be a table; cells recurse, so nested tables
        // are counted too.
        for (const auto& row : block.table()->rows)
            for (const auto& cell : row.cells) count(cell.blocks, delta, doc);
    }
}

// Adds or removes one comment's place in unreferenced_ and in its parent's reply list. The mark
// counts are left alone.
void CommentIndex::relate(const std::string& id, const tm::Comment* comment, bool add) {
    if (!add) unreferenced_.erase(id);
    if (add && marks(id).refs == 0) unreferenced_.insert(id);
    if (!comment || !comment->parent) return;
    // Indexing creates the list if the parent has none; the last line erases it again if it stays
    // or becomes empty.
    auto& list = replies_[*comment->parent];
    // The binary search relies on the list being sorted and also keeps an id from being listed
    // twice.
    auto at = std::lower_bound(list.begin(), list.end(), id);
    if (add && (at == list.end() || *at != id)) list.insert(at, id);
    if (!add && at != list.end() && *at == id) list.erase(at);
    if (list.empty()) replies_.erase(*comment->parent);
}

void CommentIndex::relate_all(const tm::Document& doc) {
    replies_.clear();
    unreferenced_.clear();
    for (const auto& [id, c] : doc.comments) relate(id, &c, true);
}

void CommentIndex::note(const op::Op& applied, const op::Op& inverse, const tm::Document& doc) {
    if (const auto* r = applied.as<O::ReplaceInlines>()) {
        if (!in_body(r->para.container.root)) return;
        // Adding before subtracting keeps a reference present on both sides from touching zero:
        // its count goes 1, 2, 1.
        count(r->inlines, +1, doc);
        if (const auto* back = inverse.as<O::ReplaceInlines>()) count(back->inlines, -1, doc);
    } else if (const auto* ins = applied.as<O::InsertBlocks>()) {
        // The inverse tells which blocks of the document are the inserted ones.
        if (in_body(ins->container.root)) count(op::inserted_blocks(inverse, doc), +1, doc);
    } else if (const auto* back = inverse.as<O::InsertBlocks>()) {
        if (in_body(back->container.root)) count(back->blocks, -1, doc);
    } else if (const auto* rows = applied.as<O::InsertRows>()) {
        if (!in_body(rows->container.root)) return;
        for (const auto& row : op::inserted_rows(inverse, doc))
            for (const auto& cell : row.cells) count(cell.blocks, +1, doc);
    } else if (const auto* gone = inverse.as<O::InsertRows>()) {
        if (!in_body(gone->container.root)) return;
        for (const auto& row : gone->rows)
            for (const auto& cell : row.cells) count(cell.blocks, -1, doc);
    } else if (applied.as<O::InsertSections>()) {
        for (const auto& section : op::inserted_sections(inverse, doc)) count(section.blocks, +1, doc);
    } else if (const auto* s = inverse.as<O::InsertSections>()) {
        for (const auto& section : s->sections) count(section.blocks, -1, doc);
    } else if (applied.as<O::SetComments>()) {
        relate_all(doc);
    } else if (const auto* c = applied.as<O::SetComment>()) {
        // The old parent comes from the inverse. When a reply moves from parent A to B, it leaves
        // A's list here and joins B's below; a deleted comment is not found in the document and is
        // only removed.
        if (const auto* old = inverse.as<O::SetComment>())
            relate(old->id, old->comment ? &*old->comment : nullptr, false);
        // Read from the document: applied as an rvalue, the edit holds nothing.
        if (auto it = doc.comments.find(c->id); it != doc.comments.end()) relate(it->first, &it->second, true);
    }
}

CommentMarks CommentIndex::marks(std::string_view id) const {
    auto it = marks_.find(id);
    return it == marks_.end() ? CommentMarks{} : it->second;
}

// The span views the stored list, so it must not be kept across a change to the index.
std::span<const std::string> CommentIndex::replies(std::string_view id) const {
    auto it = replies_.find(id);
    if (it == replies_.end()) return {};
    return it->second;
}

}  // namespace tavrinel_edit::memo
