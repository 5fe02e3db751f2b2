#include "tavrinel-edit/memo.h"

#include <algorithm>

namespace tavrinel_edit::memo {

namespace {

using O = op::Op;

path::Root story_of(const path::Root& root) {
  if (std::holds_alternative<path::Body>(root)) return path::Body{0};
  return root;
}

// Edits that leave every paragraph's inlines and every story's block lists
// as they were.
bool leaves_content(const O& e) {
  return e.as<O::SetProperties>() || e.as<O::SetPropertiesWithParts>() || e.as<O::SetNum>() ||
         e.as<O::SetAbstractNum>() || e.as<O::SetSectionProps>() || e.as<O::SetMedia>() || e.as<O::SetSettings>() ||
         e.as<O::SetRowPagination>() || e.as<O::SetParaHead>() || e.as<O::SetComment>();
}

// Whether a story whose markers were all paired still has them paired after
// the edit. Comments only count for references an edit removed, and such an
// edit changes the marker sequence, so the comment map does not matter here.
bool keeps_pairs(const O& e, const O& inverse, const tm::Document& doc) {
  if (leaves_content(e)) return true;
  if (const auto* r = e.as<O::ReplaceInlines>()) {
    const auto* back = inverse.as<O::ReplaceInlines>();
    return back && markers::same_markers(r->inlines, back->inlines);
  }
  // Paired ranges inside two paragraphs stay paired in the joined one.
  if (e.as<O::JoinPara>()) return true;
  // A split closes no range when nothing opens or closes before it.
  if (const auto* s = e.as<O::SplitPara>()) {
    auto first = path::paragraph(doc, s->para);
    return first && !markers::holds_paragraph_ranges((*first)->inlines);
  }
  if (const auto* b = e.as<O::InsertBlocks>()) return !markers::holds_markers(b->blocks);
  if (e.as<O::RemoveBlocks>()) {
    const auto* back = inverse.as<O::InsertBlocks>();
    return back && !markers::holds_markers(back->blocks);
  }
  // Sections, headers, footers and notes: story roots themselves change.
  return false;
}

}  // namespace

bool MarkerMemo::is_balanced(const path::Root& root) const {
  return std::find(balanced.begin(), balanced.end(), story_of(root)) != balanced.end();
}

void MarkerMemo::learn_balanced(const path::Root& root) {
  if (!is_balanced(root)) balanced.push_back(story_of(root));
}

void MarkerMemo::note(const op::Op& applied, const op::Op& inverse, const tm::Document& doc) {
  if (!balanced.empty() && !keeps_pairs(applied, inverse, doc)) balanced.clear();
  if (field_above && !leaves_content(applied)) {
    // Only the paragraph after the walk may change: the walk never read it.
    const auto* r = applied.as<O::ReplaceInlines>();
    if (!r || r->para != field_above->para) field_above.reset();
  }
}

void MarkerMemo::forget() {
  balanced.clear();
  field_above.reset();
}

}  // namespace tavrinel_edit::memo
