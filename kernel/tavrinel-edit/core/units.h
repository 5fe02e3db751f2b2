// Unit arithmetic over a paragraph's inlines: each character of a text run is
// one unit, every other inline is exactly one. Offsets in positions and edits
// are unit offsets, so this is where they meet the stored UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-text-model/content.h"

namespace tavrinel_edit::units {

namespace tm = tavrinel_text_model;
using Inlines = std::vector<tm::Inline>;

// Stands for a marker unit (field, link, bookmark, comment, revision).
inline constexpr char32_t MARKER_CHAR = 0xF8FF;
inline constexpr char32_t OBJECT_CHAR = 0xFFFC;

// Field, link, bookmark, comment-range and revision markers: one unit each,
// never removed by deleting a range.
bool is_marker(const tm::Inline& item);
std::vector<char32_t> unit_chars(const tm::Paragraph& para);
std::uint64_t inline_units(const tm::Inline& item);
std::uint64_t inlines_len(const Inlines& list);
std::uint64_t para_len(const tm::Paragraph& para);
std::string text_of(const Inlines& list, std::uint64_t start, std::uint64_t end);
std::optional<std::pair<std::size_t, std::size_t>> locate(const Inlines& list, std::uint64_t unit);
std::optional<std::uint64_t> unit_of(const Inlines& list, std::size_t index, std::size_t byte);
// The properties text typed at `unit` takes: those of the item before it (a
// note reference passed over), else after it, else the paragraph mark's.
tm::CharProps props_at(const tm::Paragraph& para, std::uint64_t unit);
path::Result<std::size_t> split_at(Inlines& list, std::uint64_t unit);
path::Result<Inlines> take(Inlines& list, std::uint64_t start, std::uint64_t count);
path::Result<void> insert(Inlines& list, std::uint64_t unit, Inlines items);
void normalize(Inlines& list);
Inlines inlines_from_text(std::string_view text, const tm::CharProps& props);

}  // namespace tavrinel_edit::units
