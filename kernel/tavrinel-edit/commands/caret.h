// Where the caret can go, and the selected paragraphs that formatting and
// range commands work on; the caret walks paragraphs in reading order.
#pragma once

#include <cstdint>
#include <optional>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-edit/core/reading_order.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::editor {

namespace tm = tavrinel_text_model;

// One paragraph the selection touches: units [from, to), and whether the
// selection runs on past its end, so that its paragraph mark is selected.
struct SelectedPara {
    path::ParaPath para;
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    bool mark = false;
    bool operator==(const SelectedPara&) const = default;
};

using reading_order::first_paragraph_of;
using reading_order::last_paragraph_of;
using reading_order::next_paragraph;
using reading_order::same_story;
using reading_order::story_first;
using reading_order::story_last;

}  // namespace tavrinel_edit::editor
