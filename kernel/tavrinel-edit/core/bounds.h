// Caret stops and word limits on a paragraph's unit characters. Marker units
// (U+F8FF) cling to their neighbours so the caret never stops between a
// marker and its text.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tavrinel_edit::bounds {

enum class CharClass : std::uint8_t { Word = 0, Space = 1, Other = 2, Object = 3 };

std::vector<std::uint64_t> grapheme_bounds(std::span<const char32_t> chars);
std::vector<CharClass> classes(std::span<const char32_t> chars);
std::pair<std::uint64_t, std::uint64_t> word_at(std::span<const char32_t> chars, std::uint64_t at);
std::uint64_t next_word(std::span<const char32_t> chars, std::uint64_t at);
std::uint64_t prev_word(std::span<const char32_t> chars, std::uint64_t at);

}  // namespace tavrinel_edit::bounds
