/*
 * Finds the font files installed on the system and reads them whole or in ranges. The folder list
 * comes from environment variables, collect_font_files walks each folder and gathers paths by
 * extension alone, and the decision whether a path is a readable regular file is left to the
 * moment it is opened. Both read_font_file and FontFileReader go through the same open and read
 * helpers, and they report failure as an empty optional, not as an exception or a short result.
 */
#include "tavrinel-fontpack/system_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "tavrinel-base/ascii.h"

namespace tavrinel_fontpack {

namespace fs = std::filesystem;

namespace {

// The empty test has to come first, since front() on an empty view is undefined; a list such as
// "/a::/b" does produce an empty entry.
void push_absolute(std::vector<fs::path>& out, std::string_view entry) {
    if (entry.empty() || entry.front() != '/') return;
    out.push_back(fs::path(entry) / "fonts");
}

bool has_font_extension(const fs::path& path) {
    const std::string ext = tavrinel_base::ascii::to_lower(path.extension().string());
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Opened without blocking; nothing unless it is a regular file.
int open_regular(const fs::path& path, std::uint64_t& size) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait for one. The checks below
    // use the open handle, not the path, so they describe the very file that is read later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

bool read_at(int fd, std::uint8_t* into, std::size_t size, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        // pread takes an explicit offset and leaves the handle's position alone, so reads through
        // one FontFileReader can come in any order.
        const ssize_t n = ::pread(fd, into + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before size bytes arrived, which counts as failure just like
        // an error.
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string lower_file_name(const fs::path& path) {
    return tavrinel_base::ascii::to_lower(path.filename().string());
}

std::vector<fs::path> system_font_dirs() {
    std::vector<fs::path> out;
    const char* data_dirs = std::getenv("XDG_DATA_DIRS");
    // An unset and an empty variable both give the default, which yields /usr/local/share/fonts
    // and then /usr/share/fonts.
    std::string_view dirs = data_dirs && *data_dirs ? data_dirs : "/usr/local/share:/usr/share";
    while (true) {
        const auto colon = dirs.find(':');
        push_absolute(out, dirs.substr(0, colon));
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    const char* home = std::getenv("HOME");
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && *data_home)
        push_absolute(out, data_home);
    else if (home && *home)
        push_absolute(out, std::string(home) + "/.local/share");
    if (home && *home && home[0] == '/') out.push_back(fs::path(home) / ".fonts");
    return out;
}

void collect_font_files(const fs::path& dir, unsigned depth, std::vector<fs::path>& out) {
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    collect_font_files(dir, depth, out, seen);
}

void collect_font_files(const fs::path& dir, unsigned depth, std::vector<fs::path>& out,
                        std::set<std::pair<std::uint64_t, std::uint64_t>>& seen, std::vector<fs::path>* folders) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // Recorded before descending, so a link that leads back to a parent folder ends here instead
    // of recursing.
    if (!seen.insert({st.st_dev, st.st_ino}).second) return;
    if (folders) folders->push_back(dir);
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const fs::path& path = it->path();
        struct stat entry {};
        const bool known = ::stat(path.c_str(), &entry) == 0;
        if (known && S_ISDIR(entry.st_mode)) {
            // Started at depth 0, folders at depth 4 still have their files listed, but their
            // subfolders are not entered.
            if (depth < MAX_FONT_DIR_DEPTH) collect_font_files(path, depth + 1, out, seen, folders);
            continue;
        }
        if (has_font_extension(path)) out.push_back(path);
    }
}

std::optional<std::vector<std::uint8_t>> read_font_file(const fs::path& path, std::uint64_t limit) {
    std::uint64_t size = 0;
    const int fd = open_regular(path, size);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> result;
    if (size <= limit) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        // A file that shrinks while it is read is skipped, not parsed short.
        if (read_at(fd, bytes.data(), bytes.size(), 0)) result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

FontFileReader::FontFileReader(const fs::path& path) {
    // In the body: the length's own initialiser would run after the handle's.
    fd_ = open_regular(path, length_);
}

FontFileReader::~FontFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::vector<std::uint8_t>> FontFileReader::read(std::uint64_t offset, std::uint32_t size) const {
    // Written as a subtraction because offset + size could wrap around. With a length of 100,
    // offset 90 and size 20 fail because 20 exceeds the 10 bytes left.
    if (fd_ < 0 || offset > length_ || size > length_ - offset) return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    if (!read_at(fd_, bytes.data(), bytes.size(), offset)) return std::nullopt;
    return bytes;
}

}  // namespace tavrinel_fontpack
