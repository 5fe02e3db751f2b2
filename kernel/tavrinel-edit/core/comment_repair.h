// The repair of a deletion that took comment references in a body known to
// be sound just before: the comments left without a reference go, with their
// replies, anchors and reference marks. The counts say how many marks to
// remove, so the search for them stops as soon as it has found them all,
// usually within a few paragraphs of the edit.
#pragma once

#include <optional>
#include <vector>

#include "tavrinel-edit/core/comment_index.h"
#include "tavrinel-edit/core/markers.h"
#include "tavrinel-edit/core/op.h"
#include "tavrinel-edit/core/path.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::markers {

// The edits the full repair scan would give for the body, in its order:
// mark removals from the last position back, then the comment deletions.
// None when the marks counted cannot all be found (the counts are then out
// of step and the caller scans in full). `near` is a body paragraph.
std::optional<std::vector<op::Op>> doomed_comment_fixes(const tm::Document& doc, const memo::CommentIndex& index,
                                                        const CommentIds& removed_refs, const path::ParaPath& near);

}  // namespace tavrinel_edit::markers
