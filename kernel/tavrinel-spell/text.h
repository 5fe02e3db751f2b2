#pragma once
// Character-level helpers shared by the spelling modules: the engine works on
// lists of characters (UTF-32), because every rule counts characters.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_spell::text {

std::u32string chars(std::string_view utf8);
void assign_chars(std::u32string& out, std::string_view utf8);
std::string utf8(std::u32string_view chars);

// Lines end at "\n"; a "\r" right before it goes with it; a non-empty tail
// after the last "\n" is the last line.
std::vector<std::string_view> lines(std::string_view text);

// Maximal runs of characters that are not Unicode white space.
std::vector<std::u32string_view> tokens(std::u32string_view line);

std::u32string_view trim(std::u32string_view s);

// Full mappings; lower-casing applies the final-sigma rule.
std::u32string lower(std::u32string_view s);
std::u32string upper(std::u32string_view s);
// First character upper-cased, the rest lower-cased, each on its own.
std::u32string title(std::u32string_view s);

bool has_uppercase(std::u32string_view s);

}  // namespace tavrinel_spell::text
