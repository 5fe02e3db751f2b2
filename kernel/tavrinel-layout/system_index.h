#pragma once
// The index of the installed fonts by their faces' names, and its copy in the
// user's cache: kept with the stamps of every folder searched and every file
// named, so a start whose folders have not changed reads one file instead of
// the names of every installed face. A stamp that differs, a folder list of
// its own or a copy that does not read means the folders are indexed again.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrinel_layout::font {

struct SystemEntry {
    std::string family;  // lower case
    std::uint64_t file = 0;
    std::uint32_t index = 0;
    bool bold = false, italic = false;
};

// What tells a folder or file changed: a file added, removed or renamed
// changes its folder's times, one written in place its own.
struct PathStamp {
    std::filesystem::path path;
    bool present = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;

    static PathStamp of(const std::filesystem::path& path);
    bool operator==(const PathStamp&) const = default;
};

struct SystemIndex {
    // The files past this many are not indexed.
    static constexpr std::size_t MAX_FILES = 16384;
    // A kept copy larger than this is not read: a few hundred kilobytes
    // with every script installed.
    static constexpr std::uint64_t MAX_KEPT_BYTES = 32ull << 20;

    std::vector<std::filesystem::path> dirs, files;
    std::vector<PathStamp> folders, file_stamps;
    std::vector<SystemEntry> entries;

    // The folders searched and each file's faces read by name.
    static SystemIndex build(const std::vector<std::filesystem::path>& dirs);
    // The copy kept at `kept` when it is of these folders and no stamp
    // changed; else the folders indexed again and the copy replaced
    // (best effort: a folder that cannot be written keeps none).
    static SystemIndex kept_or_built(const std::vector<std::filesystem::path>& dirs, const std::filesystem::path& kept,
                                     bool* was_kept = nullptr);

    std::vector<std::uint8_t> encode() const;
    static std::optional<SystemIndex> decode(const std::vector<std::uint8_t>& bytes);
    // Every folder and file still as stamped.
    bool current() const;
    // Whether `file` lies in one of `dirs`, by its path's own parts: a kept
    // copy naming a file elsewhere is not read.
    static bool within(const std::vector<std::filesystem::path>& dirs, const std::filesystem::path& file);
};

// "$XDG_CACHE_HOME", else "$HOME/.cache", with "Quobrix/installed-fonts";
// nothing without either.
std::optional<std::filesystem::path> kept_index_path();

}  // namespace tavrinel_layout::font
