#pragma once
// Installed fonts as a last resort for characters no bundled face covers:
// the candidate files in preference order and the keywords that pick a file
// for a script, over the folders and files the font pack finds.
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "tavrinel-fontpack/system_files.h"

namespace tavrinel_ui::text {

using tavrinel_fontpack::collect_font_files;
using tavrinel_fontpack::lower_file_name;
using tavrinel_fontpack::read_font_file;
using tavrinel_fontpack::system_font_dirs;

// Subfolders below a font folder that are still searched.
inline constexpr unsigned max_font_dir_depth = tavrinel_fontpack::MAX_FONT_DIR_DEPTH;

// Stable sort by (keyword priority, styled, lower-cased name).
void sort_by_preference(std::vector<std::filesystem::path>& files);

// The keywords for the character's script, most wanted first; empty when the
// character belongs to none of the listed scripts.
std::span<const std::string_view> script_keywords(char32_t c);

}  // namespace tavrinel_ui::text
