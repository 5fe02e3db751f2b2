// Paragraphs in reading order: a story's first and last paragraph and the
// neighbours of one, found from the paragraph itself (a keystroke never
// lists the story).
#pragma once

#include <cstdint>
#include <optional>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::reading_order {

namespace tm = tavrinel_text_model;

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

}  // namespace tavrinel_edit::reading_order
