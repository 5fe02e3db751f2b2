// The rules of tracked changes that typing and deleting follow while an
// author is set: deleted content is wrapped in deletion markers, except
// inside the author's own insertion, where deleting really deletes; typing
// at the end of one's own insertion extends it; new changes are numbered
// after the largest numeric id in the document; accepting or rejecting
// rewrites the paragraphs that hold the chosen changes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-edit/commands/caret.h"
#include "tavrinel-edit/core/path.h"
#include "tavrinel-edit/core/tx.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::editor::review {

namespace tm = tavrinel_text_model;
using Inlines = std::vector<tm::Inline>;

// The id the next new change takes: one past the largest in any story, so
// that no two changes of the document share an id. With the transaction's
// memo the ids are counted once per editor, not per keystroke.
std::uint64_t next_revision_id(const tm::Document& doc);
std::uint64_t next_revision_id(Tx& tx);

// The item starting exactly at `offset`, or none (inside a run, past the end).
const tm::Inline* inline_at(const Inlines& items, std::uint64_t offset);
// Whether units [from, to) lie inside one insertion by `author`.
bool inside_own_insert(const Inlines& items, std::uint64_t from, std::uint64_t to, std::string_view author);
// Whether an insertion by `author` ends exactly at `offset`.
bool own_insert_end(const Inlines& items, std::uint64_t offset, std::string_view author);

// Where a span's deletion left the caret, and whether the span was wrapped
// in a deletion change (false: deleted for real inside one's own insertion,
// or nothing selected there).
struct Marked {
    path::Pos pos;
    bool wrapped = false;
};

// One span (path, from, to) marked deleted; `next_id` is taken and raised
// when a change is made.
Result<Marked> mark_span(Tx& tx, const SelectedPara& span, const tm::Revision& templ, std::uint64_t& next_id,
                         std::string_view author);
// The spans marked deleted from the last to the first, so earlier offsets
// hold; gives the position of the last span (the first handled), or none.
Result<std::optional<path::Pos>> mark_deleted(Tx& tx, std::vector<SelectedPara> spans, const tm::Revision& templ,
                                              std::uint64_t& next_id, std::string_view author);

// One tracked change of a section body as the review pane lists it.
struct RevisionSpan {
    path::ParaPath para;
    std::string id;
    std::string author;
    std::optional<std::string> date;
    std::string text;         // the text inside, nested changes included
    std::uint64_t start = 0;  // offset of the start marker
    std::uint64_t end = 0;    // one past the end marker
    tm::RevisionKind kind = tm::RevisionKind::Insert;
    bool operator==(const RevisionSpan&) const = default;
};

// The changes of one paragraph in the order their end markers come, an inner
// change before the one around it; changes left open are not listed.
void list_changes(const path::ParaPath& para, const Inlines& items, std::vector<RevisionSpan>& out);

// The paragraph with the changes whose start markers stand at the `chosen`
// offsets accepted or rejected: markers of other kinds stay, content goes
// when a chosen change around it removes it under that verdict. Changes are
// chosen by place, not by id, since ids repeat in imported documents.
Inlines resolve(const Inlines& items, bool accept, const std::vector<std::uint64_t>& chosen);

// Gives the copied stories' changes fresh ids from `next_id` on, so that a
// copy never shares an id with its original.
void renumber(std::vector<tm::Block>& list, std::uint64_t& next_id);

}  // namespace tavrinel_edit::editor::review
