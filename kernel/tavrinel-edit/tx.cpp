/*
 * Applies ops to a document one by one and keeps each op's inverse beside it, so that an
 * unfinished group of edits can be undone.
 */
#include "tavrinel-edit/tx.h"

#include "tavrinel-edit/units.h"

namespace tavrinel_edit::editor {

path::Result<void> Tx::apply(op::Op op) {
  auto inv = op.apply(doc);
  if (!inv) return std::unexpected(inv.error());
  ops.push_back(std::move(op));
  inverse.push_back(std::move(*inv));
  return {};
}

path::Result<void> Tx::replace(const path::ParaPath& para, std::uint64_t start, std::uint64_t len,
                               std::vector<tm::Inline> inlines) {
  if (len == 0 && inlines.empty()) return {};
  return apply(op::Op::ReplaceInlines{para, start, len, std::move(inlines)});
}

path::Result<std::uint64_t> Tx::len(const path::ParaPath& para) const {
  auto p = path::paragraph(doc, para);
  if (!p) return std::unexpected(p.error());
  return units::para_len(**p);
}

// Runs the inverses newest first, since each was made for the document as its op left it. One that
// fails turns the result false but doesn't stop the older ones.
bool Tx::rollback() {
  bool complete = true;
  for (auto it = inverse.rbegin(); it != inverse.rend(); ++it) complete = it->apply(doc).has_value() && complete;
  ops.clear();
  inverse.clear();
  return complete;
}

}  // namespace tavrinel_edit::editor
