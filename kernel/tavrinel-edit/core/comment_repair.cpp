/*
 * Plans the edits that remove comments left without a reference, together with their replies, but
 * applies none of them. The index supplies reply lists and the number of marks to look for, and
 * the document supplies their positions. Both must already reflect the deletion, since a comment
 * is doomed only if its current reference count is zero.
 */
#include "tavrinel-edit/core/comment_repair.h"

#include <set>

#include "tavrinel-edit/core/reading_order.h"
#include "tavrinel-edit/core/units.h"

namespace tavrinel_edit::markers {

namespace {

using I = tm::Inline;

const std::string* comment_id(const I& item) {
    if (const auto* s = item.as<I::CommentStart>()) return &s->id;
    if (const auto* e = item.as<I::CommentEnd>()) return &e->id;
    if (const auto* r = item.as<I::CommentRef>()) return &r->id;
    return nullptr;
}

}  // namespace

std::optional<std::vector<op::Op>> doomed_comment_fixes(const tm::Document& doc, const memo::CommentIndex& index,
                                                        const CommentIds& removed_refs, const path::ParaPath& near) {
    CommentIds doomed;
    for (const auto& id : removed_refs)
        if (index.marks(id).refs == 0) doomed.insert(id);
    if (doomed.empty()) return std::vector<op::Op>{};
    // Replies of a comment that goes go with it, and theirs with them.
    std::vector<std::string> work(doomed.begin(), doomed.end());
    while (!work.empty()) {
        auto id = std::move(work.back());
        work.pop_back();
        // An id is queued only when newly inserted, so the loop ends even if parents form a cycle.
        for (const auto& reply : index.replies(id))
            if (doomed.insert(reply).second) work.push_back(reply);
    }
    std::uint64_t wanted = 0;
    for (const auto& id : doomed) wanted += index.marks(id).total();

    // The set orders the positions and ignores repeats, so its size can be compared with wanted.
    std::set<path::Pos> found;
    auto visit = [&](const path::ParaPath& at) {
        auto para = path::paragraph(doc, at);
        if (!para) return;
        std::uint64_t offset = 0;
        for (const auto& item : (*para)->inlines) {
            if (const auto* id = comment_id(item); id && doomed.contains(*id)) found.insert(at.at(offset));
            // Offsets are in units, not inline indices, and an inline may span several units.
            offset += units::inline_units(item);
        }
    };
    // Outwards from the edit, one paragraph each way in turn.
    if (wanted > 0) visit(near);
    std::optional<path::ParaPath> back = near, ahead = near;
    // Either direction may run out first; the other then carries on alone.
    while (found.size() < wanted && (back || ahead)) {
        if (back && (back = reading_order::next_paragraph(doc, *back, false))) visit(*back);
        if (found.size() >= wanted) break;
        if (ahead && (ahead = reading_order::next_paragraph(doc, *ahead, true))) visit(*ahead);
    }
    if (found.size() != wanted) return std::nullopt;

    std::vector<op::Op> out;
    out.reserve(found.size() + doomed.size());
    // Going from last to first keeps the remaining offsets valid. With marks at 3 and 7 in one
    // paragraph, removing 3 first would shift the other to 6.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        out.push_back(op::Op{op::Op::ReplaceInlines{it->para, it->offset, 1, {}}});
    auto deletions = comment_deletions(doc, doomed);
    out.insert(out.end(), std::make_move_iterator(deletions.begin()), std::make_move_iterator(deletions.end()));
    return out;
}

}  // namespace tavrinel_edit::markers
