// Where the caret can go: paragraphs in reading order found from their
// neighbours (a keystroke never lists the story), and the selected
// paragraphs that formatting and range commands work on.
#pragma once

#include <cstdint>
#include <optional>

#include "tavrinel-edit/core/path.h"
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

// The body is one story over all sections; every other root is its own.
bool same_story(const path::Root& a, const path::Root& b);

// The paragraph after (before) `para` in reading order within its story,
// table cells entered row by row; none past the story's end, or when the
// path names no paragraph.
std::optional<path::ParaPath> next_paragraph(const tm::Document& doc, const path::ParaPath& para, bool forward);

// The first (last) paragraph of a root's own blocks, table cells entered.
std::optional<path::ParaPath> first_paragraph_of(const tm::Document& doc, const path::Root& root);
std::optional<path::ParaPath> last_paragraph_of(const tm::Document& doc, const path::Root& root);

// The first (last) paragraph of the whole story the root belongs to.
std::optional<path::ParaPath> story_first(const tm::Document& doc, const path::Root& root);
std::optional<path::ParaPath> story_last(const tm::Document& doc, const path::Root& root);

}  // namespace tavrinel_edit::editor
