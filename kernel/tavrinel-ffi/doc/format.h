#pragma once
// Character formatting through the interface, and the one way the interface
// records a step it builds from the editor's transaction primitives itself
// (removing a character property, replacing tab stops).

#include <functional>

#include "tavrinel-edit/core/history.h"
#include "tavrinel-edit/core/tx.h"
#include "tavrinel-ffi/doc/handle.h"

namespace tavrinel_ffi::doc {

// Runs `edits` in one transaction over the editor's document. An editor error
// rolls it back and is -3 with its text (by kind name with `by_kind`); with at
// least one edit the selection is put back, the edits become one step of
// `kind` that never merges, and the revision moves on; then the step is laid
// out. With no edit nothing is recorded or laid out anew.
int built_step(TavrinelDoc& doc, tavrinel_edit::history::StepKind kind, bool by_kind,
               const std::function<tavrinel_edit::Result<void>(tavrinel_edit::editor::Tx&)>& edits);

}  // namespace tavrinel_ffi::doc
