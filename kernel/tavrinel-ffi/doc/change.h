#pragma once
// What one editor step changed, in the terms the relayout after it needs: the
// range of top-level body blocks (over all sections) it replaced, whether
// paragraphs came or went, and whether the media table changed. Anything the
// ops do not pin to a range of blocks asks for a whole pass.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-edit/core/op.h"
#include "tavrinel-ffi/doc/keys.h"
#include "tavrinel-layout/pages/pagination.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_ffi::doc {

// How the paragraph keys follow a step whose paragraphs came, went or moved
// only inside section bodies and headers and footers (see ParaKeys::refresh).
struct KeyEdit {
    std::vector<edit::BlockShift> shifts;
    std::size_t first = 0, end = 0;   // top-level blocks to key anew, over all sections
    std::vector<std::size_t> chrome;  // sections whose headers and footers to key anew
};

struct Change {
    // `first` 0 without `opening_kept`: a whole pass.
    tavrinel_layout::document::BlockEdit blocks;
    bool structure = true;  // paragraphs came, went or moved
    bool media = true;
    std::optional<KeyEdit> keys;  // with `structure`: how the keys follow, or none to make them anew

    static Change whole() { return {}; }
    bool whole_pass() const { return blocks.first == 0 && !blocks.opening_kept; }
};

// One edit as it was applied, or, where only its inverse is left (an undo
// applies the inverses and keeps what undoes them), that inverse.
struct Applied {
    const tavrinel_edit::op::Op* op = nullptr;
    const tavrinel_edit::op::Op* inverse = nullptr;  // may be null
    bool is_inverse = false;
};

// `before` holds each section's top-level block count before the first edit;
// `doc` is the document after the last, against which the result is checked.
Change change_of(std::span<const Applied> edits, const std::vector<std::size_t>& before,
                 const tavrinel_text_model::Document& doc);

// Each section's top-level block count.
std::vector<std::size_t> section_sizes(const tavrinel_text_model::Document& doc);

}  // namespace tavrinel_ffi::doc
