/*
 * Builds a ParaHead from a paragraph's style, properties and mark, leaving out its inlines.
 */
#include "tavrinel-edit/op.h"

namespace tavrinel_edit::op {

ParaHead ParaHead::of(const tm::Paragraph& para) { return ParaHead{para.style, para.props, para.mark}; }

path::Result<Op> Op::apply(tm::Document&) const {
  return std::unexpected(path::PathError::invalid("not yet"));
}

}  // namespace tavrinel_edit::op
