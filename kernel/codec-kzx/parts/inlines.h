// What stands inside a paragraph: runs, symbols, tabs, breaks, note and
// comment marks, bookmarks, and the link and tracked-change elements that
// enclose the inlines of their range.
#pragma once

#include "codec-kzx/parts/content.h"
#include "tavrinel-text-model/content.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace codec_kzx::content {

using tavrinel_text_model::Inline;
using tavrinel_text_model::styles::CharProps;

void put_inlines(Element& paragraph, const std::vector<Inline>& inlines, const NameMap& names);
void read_inlines(const Element& element, std::vector<Inline>& out);
void read_run(const Element& run, std::vector<Inline>& out);
void push_text_inline(std::vector<Inline>& out, std::size_t floor, std::string_view text, const CharProps& props);

// "b" and the decimal id, else the FNV-1a hash of the text.
std::uint32_t bookmark_id(std::string_view value);

}  // namespace codec_kzx::content
