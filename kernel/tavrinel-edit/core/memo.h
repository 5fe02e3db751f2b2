// What the editor's marker scans found out about its document, kept while
// the edits it applies provably leave it true, so that a keystroke costs the
// edited paragraph rather than a scan of the whole story. The editor shows
// every edit it applies to `note`; whatever an edit could have changed is
// forgotten, and the next repair or dirty-field lookup scans in full.
//
// A large removal (select all, then delete) would cost a read of everything
// it takes. Instead the memo is put aside with the step (`Stash`) and the
// counts are made afresh from what is left when next needed; undoing the
// step puts the memo of before it back, without reading what comes back.
// `note` itself reads whatever an edit moved, so whoever applies a large
// edit puts the memo aside first (Tx::apply does).
#pragma once

#include <optional>
#include <vector>

#include "tavrinel-edit/core/comment_index.h"
#include "tavrinel-edit/core/markers.h"
#include "tavrinel-edit/core/op.h"
#include "tavrinel-edit/core/path.h"
#include "tavrinel-edit/core/revision_ids.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::memo {

namespace tm = tavrinel_text_model;

struct MarkerMemo {
    // Past this many top-level blocks of the body taken out at once, an edit
    // is large: far more than a keystroke moves, and few enough that counting
    // what is left after a large deletion stays cheap.
    static constexpr std::uint64_t LARGE_EDIT = 256;

    // Stories whose repair scan (no reference removed) finds nothing to do;
    // the body, one story over all sections, stands as Body{0}.
    std::vector<path::Root> balanced;
    // The dirty-field walk over the paragraphs before one paragraph.
    std::optional<markers::FieldAbove> field_above;
    // Stories known to keep every field inside one paragraph (the dirty-field
    // lookup then reads only the edited paragraph), and stories known not to.
    std::vector<path::Root> fields_local;
    std::vector<path::Root> fields_spanning;
    // The revision ids of every story, counted once and then kept by the edits.
    std::optional<editor::review::RevisionIds> revision_ids;
    // The comment marks of the body counted per id, made on first need.
    std::optional<CommentIndex> comments;
    std::uint64_t large_edit = LARGE_EDIT;  // lowered by tests to take the large-edit path on small documents
    // Raised by forget(): a memo put aside before it no longer fits.
    std::uint64_t generation = 0;

    bool is_balanced(const path::Root& root) const;
    void learn_balanced(const path::Root& root);
    // Whether the story's fields stay in their paragraphs, scanned once and
    // then kept while the edits show it still holds.
    bool local_fields(const tm::Document& doc, const path::Root& root);
    // The id the next new tracked change takes.
    std::uint64_t next_revision_id(const tm::Document& doc);
    const CommentIndex& comment_index(const tm::Document& doc);
    // After each edit applied to the document, with the inverse it returned.
    void note(const op::Op& applied, const op::Op& inverse, const tm::Document& doc);
    void forget();
    // Forgets, then counts and scans the document afresh: the body's comment
    // marks, fields and soundness, and every story's revision ids. Made when
    // the editor is made and whenever its document changed other than through
    // its edits, so that no keystroke pays for a scan of the whole story.
    void learn(const tm::Document& doc);

    // Whether taking out that many top-level blocks of the body is large:
    // more than `large_edit`, and most of the body's (all sections counted).
    bool is_large_removal(std::uint64_t blocks, const tm::Document& doc) const;
    // Whether applying the edit is such a removal.
    bool is_large(const op::Op& edit, const tm::Document& doc) const;
    // Makes the counts a large edit left unmade, over the little it left.
    void count_afresh(const tm::Document& doc);
    // This memo as it stands, the counts moved out and the rest copied; this
    // one keeps no counts until they are made afresh, and knows no story
    // sound: what the large edit takes is never read.
    MarkerMemo put_aside();

    bool operator==(const MarkerMemo&) const = default;
};

// The memo of just before the first large edit of a step, kept with the
// step. Undoing the step applies the inverses from the last down to that
// edit's without showing them to the memo, then swaps this memo in; the one
// it replaces, which fits the document after the step, is kept here for
// redo, which swaps them back.
struct Stash {
    std::size_t at = 0;  // the large edit's index among the step's edits
    MarkerMemo memo;
};

}  // namespace tavrinel_edit::memo
