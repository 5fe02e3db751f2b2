// Repair of range markers that cannot be paired (fields, links, bookmarks,
// comments, tracked changes): such markers are removed, nothing else is.
#pragma once

#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-text-model/content.h"

namespace tavrinel_text_model::markers {

using Names = std::set<std::string, std::less<>>;

// Appends the inline list of every paragraph of the story in reading order
// (table cells entered, shapes not).
void paragraphs(std::vector<Block>& blocks, std::vector<std::vector<Inline>*>& out);

// Calls `visit` on the text box of every shape in the blocks, nested text
// boxes before the one that holds them.
void shape_stories(std::vector<Block>& blocks, const std::function<void(std::vector<Block>&)>& visit);

// Repairs one story. `used_bookmarks` carries the names of completed
// bookmarks from story to story.
void repair_story(std::vector<Block>& blocks, const Names& known_comments, Names& used_bookmarks);

// Repairs several block lists as one story, in order, so that ranges may run
// from one list into the next (the bodies of consecutive sections).
void repair_joined_story(std::span<std::vector<Block>* const> lists, const Names& known_comments,
                         Names& used_bookmarks);

}  // namespace tavrinel_text_model::markers
