#pragma once
// Installed fonts as a last resort for characters no bundled face covers:
// the folders, the candidate files in preference order, the keywords that
// pick a file for a script, and reading one file without ever blocking.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tavrinel_ui::text {

// Subfolders below a font folder that are still searched.
inline constexpr unsigned max_font_dir_depth = 4;

// Each "$XDG_DATA_DIRS" entry and "$XDG_DATA_HOME" joined with "fonts", then
// "$HOME/.fonts"; relative entries are ignored.
std::vector<std::filesystem::path> system_font_dirs();

// Appends the .ttf, .otf and .ttc files under the folder, links followed.
void collect_font_files(const std::filesystem::path& dir, unsigned depth, std::vector<std::filesystem::path>& out);
// The same, searching a folder met before (same device and inode) only once.
void collect_font_files(const std::filesystem::path& dir, unsigned depth, std::vector<std::filesystem::path>& out,
                        std::set<std::pair<std::uint64_t, std::uint64_t>>& seen);

// Stable sort by (keyword priority, styled, lower-cased name).
void sort_by_preference(std::vector<std::filesystem::path>& files);

// The keywords for the character's script, most wanted first; empty when the
// character belongs to none of the listed scripts.
std::span<const std::string_view> script_keywords(char32_t c);

// The file's bytes when it is a regular file of at most `limit` bytes.
// Opened without blocking, so a FIFO or device named like a font costs nothing.
std::optional<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path, std::uint64_t limit);

std::string lower_file_name(const std::filesystem::path& path);

}  // namespace tavrinel_ui::text
