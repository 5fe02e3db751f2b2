// What the editor's marker scans found out about its document, kept while
// the edits it applies provably leave it true, so that a keystroke costs the
// edited paragraph rather than a scan of the whole story. The editor shows
// every edit it applies to `note`; whatever an edit could have changed is
// forgotten, and the next repair or dirty-field lookup scans in full.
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
  bool operator==(const MarkerMemo&) const = default;
};

}  // namespace tavrinel_edit::memo
