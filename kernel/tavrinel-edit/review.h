// The rules of tracked changes that typing and deleting follow while an
// author is set: deleted content is wrapped in deletion markers, except
// inside the author's own insertion, where deleting really deletes; typing
// at the end of one's own insertion extends it; new changes are numbered
// after the largest numeric id in the section bodies.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-edit/caret.h"
#include "tavrinel-edit/path.h"
#include "tavrinel-edit/tx.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::editor::review {

namespace tm = tavrinel_text_model;
using Inlines = std::vector<tm::Inline>;

// Raises `max` to every numeric revision id of the blocks, cells entered.
void visit_revisions(const std::vector<tm::Block>& list, std::uint64_t& max);
// The id the next new change takes: one past the largest in the bodies.
std::uint64_t next_revision_id(const tm::Document& doc);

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
path::Result<Marked> mark_span(Tx& tx, const SelectedPara& span, const tm::Revision& templ, std::uint64_t& next_id,
                               std::string_view author);
// The spans marked deleted from the last to the first, so earlier offsets
// hold; gives the position of the last span (the first handled), or none.
path::Result<std::optional<path::Pos>> mark_deleted(Tx& tx, std::vector<SelectedPara> spans,
                                                    const tm::Revision& templ, std::uint64_t& next_id,
                                                    std::string_view author);

}  // namespace tavrinel_edit::editor::review
