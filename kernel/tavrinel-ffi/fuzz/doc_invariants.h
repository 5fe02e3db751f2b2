// What every call of the text interface must leave, checked by the fuzz
// targets that script calls on one handle: the handle still holds pages, its
// layout is of the editor's revision, and every paragraph of every story has
// the key of its own path.
#pragma once

#include <cstdlib>

#include "tavrinel-ffi/doc/handle.h"

namespace doc_fuzz {

inline void check_invariants(const TavrinelDoc& d) {
    if (d.pages().empty() || d.laid_out_revision != d.editor.revision) std::abort();
    if (d.layout.lines.size() != d.pages().size()) std::abort();
    namespace path = tavrinel_edit::path;
    for (const path::Root& root : tavrinel_ffi::edit::roots_of(d.editor.doc))
        for (const path::ParaPath& p : path::paragraphs_of(d.editor.doc, root)) {
            auto para = path::paragraph(d.editor.doc, p);
            const auto key =
                para ? d.layout.keys.find(d.editor.doc, tavrinel_ffi::edit::identity(**para)) : std::nullopt;
            if (!key || !(*key == p)) std::abort();
        }
}

}  // namespace doc_fuzz
