// One command's transaction: every edit goes through it and is kept with its
// inverse, so a command that fails part-way puts the document back, and one
// that succeeds becomes one undo step.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tavrinel-edit/core/history.h"
#include "tavrinel-edit/core/memo.h"
#include "tavrinel-edit/core/op.h"
#include "tavrinel-edit/core/path.h"

namespace tavrinel_edit::editor {

namespace tm = tavrinel_text_model;

struct Tx {
    std::vector<op::Op> ops;           // applied so far, in order
    std::vector<op::Op> inverse;       // inverse[i] undoes ops[i]
    tm::Document& doc;                 // held exclusively for the transaction's life
    memo::MarkerMemo* memo;            // the editor's, told of every edit; none: repairs always scan
    std::optional<memo::Stash> stash;  // the memo of before the first large edit, if there was one

    explicit Tx(tm::Document& d, memo::MarkerMemo* m = nullptr) : doc(d), memo(m) {}
    Tx(const Tx&) = delete;
    Tx& operator=(const Tx&) = delete;

    // Keeps the edit and its inverse; a refused edit leaves both lists alone.
    // Before the first large edit the memo is put aside (see memo::Stash).
    Result<void> apply(op::Op op);
    // Puts the memo aside now, before a deletion that will take most of its
    // story in several edits none of which is large alone.
    void put_memo_aside();
    // A ReplaceInlines edit; an empty range with nothing to insert applies nothing.
    Result<void> replace(const path::ParaPath& para, std::uint64_t start, std::uint64_t len,
                         std::vector<tm::Inline> inlines);
    Result<std::uint64_t> len(const path::ParaPath& para) const;
    // Applies the inverses newest first and empties both lists. An inverse that
    // fails is passed over; the result tells whether every one applied, so the
    // caller knows when the document may not be back where it was. The memo
    // put aside comes back in place of noting the large edit's way back.
    bool rollback();
};

// The bodies Delete and Backspace run at a paragraph's edge; the commands
// check that the neighbouring block of the same container is a paragraph.
// Delete at the end of the caret's paragraph: the next paragraph's content
// joins it and the caret stays put.
Result<history::Selection> join_next(Tx& tx, const path::Pos& caret);
// Backspace at the start of the paragraph after `previous`: that paragraph
// joins `previous` and the caret lands at the joint.
Result<history::Selection> join_previous(Tx& tx, const path::ParaPath& previous);

}  // namespace tavrinel_edit::editor
