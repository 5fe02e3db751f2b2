#pragma once
// The installed fonts of the system: the folders they are in, the font files
// under them, and reading one file without ever blocking.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavrinel_fontpack {

// Subfolders below a font folder that are still searched.
inline constexpr unsigned MAX_FONT_DIR_DEPTH = 4;

// Each "$XDG_DATA_DIRS" entry and "$XDG_DATA_HOME" joined with "fonts", then
// "$HOME/.fonts"; relative entries are ignored.
std::vector<std::filesystem::path> system_font_dirs();

// Appends the .ttf, .otf and .ttc files under the folder, links followed.
void collect_font_files(const std::filesystem::path& dir, unsigned depth, std::vector<std::filesystem::path>& out);
// The same, searching a folder met before (same device and inode) only once;
// with `folders`, each folder searched is appended to it.
void collect_font_files(const std::filesystem::path& dir, unsigned depth, std::vector<std::filesystem::path>& out,
                        std::set<std::pair<std::uint64_t, std::uint64_t>>& seen,
                        std::vector<std::filesystem::path>* folders = nullptr);

// The file's bytes when it is a regular file of at most `limit` bytes.
// Opened without blocking, so a FIFO or device named like a font costs nothing.
std::optional<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path, std::uint64_t limit);

// One font file opened once for any number of reads: the names of every
// face of a collection come from one handle.
class FontFileReader {
  public:
    explicit FontFileReader(const std::filesystem::path& path);
    ~FontFileReader();
    FontFileReader(const FontFileReader&) = delete;
    FontFileReader& operator=(const FontFileReader&) = delete;

    // Bytes [offset, offset + size): nothing unless the file is a regular
    // one and all of them are there.
    std::optional<std::vector<std::uint8_t>> read(std::uint64_t offset, std::uint32_t size) const;

  private:
    int fd_ = -1;
    std::uint64_t length_ = 0;
};

std::string lower_file_name(const std::filesystem::path& path);

}  // namespace tavrinel_fontpack
