#include "tavrinel-edit/core/tx.h"

#include "tavrinel-base/try.h"
#include "tavrinel-edit/core/units.h"

namespace tavrinel_edit::editor {

void Tx::put_memo_aside() {
    if (!memo || stash) return;
    // The counts of before a large deletion tell the repair which comments
    // it took, without reading what it took.
    (void)memo->comment_index(doc);
    stash = memo::Stash{ops.size(), memo->put_aside()};
}

Result<void> Tx::apply(op::Op op) {
    const bool aside = memo && !stash && memo->is_large(op, doc);
    if (aside) put_memo_aside();
    auto inv = op.apply(doc);
    if (!inv) {
        if (aside) {
            *memo = std::move(stash->memo);
            stash.reset();
        }
        return std::unexpected(inv.error());
    }
    if (memo) memo->note(op, *inv, doc);
    ops.push_back(std::move(op));
    inverse.push_back(std::move(*inv));
    return {};
}

Result<void> Tx::replace(const path::ParaPath& para, std::uint64_t start, std::uint64_t len,
                         std::vector<tm::Inline> inlines) {
    if (len == 0 && inlines.empty()) return {};
    return apply(op::Op::ReplaceInlines{para, start, len, std::move(inlines)});
}

Result<std::uint64_t> Tx::len(const path::ParaPath& para) const {
    TAVRINEL_LET(p, path::paragraph(doc, para));
    return units::para_len(*p);
}

bool Tx::rollback() {
    bool complete = true;
    for (std::size_t i = inverse.size(); i-- > 0;) {
        auto undone = inverse[i].apply(doc);
        complete = undone.has_value() && complete;
        // The memo follows the put-back edits, so a failed command costs no
        // full scan later; it learns afresh only when one could not be put back.
        if (!memo) continue;
        if (!stash || i < stash->at) {
            if (undone) memo->note(inverse[i], *undone, doc);
        } else if (i == stash->at) {
            *memo = std::move(stash->memo);
        }
    }
    if (memo && !complete) memo->learn(doc);
    stash.reset();
    ops.clear();
    inverse.clear();
    return complete;
}

Result<history::Selection> join_next(Tx& tx, const path::Pos& caret) {
    TAVRINEL_TRY(tx.apply(op::Op::JoinPara{caret.para}));
    return history::Selection::caret(caret);
}

Result<history::Selection> join_previous(Tx& tx, const path::ParaPath& previous) {
    TAVRINEL_LET(joint, tx.len(previous));
    TAVRINEL_TRY(tx.apply(op::Op::JoinPara{previous}));
    return history::Selection::caret(previous.at(joint));
}

}  // namespace tavrinel_edit::editor
