// The file dialog's only file-system code, for POSIX systems: the folder
// listing, the metadata reads and the sidebar places.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-unicode/casing.h"

namespace tavrinel_ui::filedialog {

namespace {

// Enough for any user-dirs.dirs a desktop writes; random bytes beyond it
// would only slow the frame that reads the places.
constexpr std::size_t max_user_dirs_bytes = 64 * 1024;

std::string reason_for(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "нет доступа / permission denied";
        case ENOENT:
            return "нет такой папки / no such folder";
        case ENOTDIR:
            return "это не папка / not a folder";
        default:
            return std::strerror(error);
    }
}

std::optional<std::uint64_t> seconds_of(const struct stat& st) {
    if (st.st_mtim.tv_sec < 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_mtim.tv_sec);
}

Entry entry_of(const struct stat& st, std::string name, Path path) {
    return {seconds_of(st), std::move(name), std::move(path),
            st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0, S_ISDIR(st.st_mode)};
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

struct Keyed {
    std::string key;  // lower-cased name
    Entry entry;
};

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    return std::string(v);
}

std::optional<Path> home_folder() {
    if (auto h = env("HOME")) return Path(*h);
    if (auto h = env("USERPROFILE")) return Path(*h);
    return std::nullopt;
}

// At most `limit` bytes of a regular file, opened so that a FIFO put in
// its place cannot block.
std::string read_small_file(const Path& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {};
    std::string out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        out.resize(limit);
        std::size_t got = 0;
        while (got < limit) {
            const ssize_t n = ::read(fd, out.data() + got, limit - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        out.resize(got);
    }
    ::close(fd);
    return out;
}

// The value of KEY="…" in user-dirs.dirs, with "$HOME" expanded at the
// start only; a value that is not then absolute is ignored.
std::optional<Path> user_dir(std::string_view file, std::string_view key, const Path& home) {
    std::optional<Path> found;
    while (!file.empty()) {
        const auto nl = file.find('\n');
        std::string_view line = file.substr(0, nl);
        file.remove_prefix(nl == std::string_view::npos ? file.size() : nl + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != '=') continue;
        std::string_view value = line.substr(key.size() + 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.remove_suffix(1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        std::string path;
        if (value.starts_with("$HOME")) {
            path = home.native();
            path += value.substr(5);
        } else {
            path = value;
        }
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) continue;
        found = Path(std::move(path));  // the last line naming the key wins, as the shell reading it would
    }
    return found;
}

}  // namespace

std::expected<Listing, std::string> read_dir(const Path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::unexpected(path_text(folder) + ": " + reason_for(errno));
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(path_text(folder) + ": " + reason_for(error));
    }
    std::vector<Keyed> items;
    Listing out;
    while (const dirent* d = ::readdir(dir.get())) {
        const std::string_view raw = d->d_name;
        if (raw.empty() || raw.front() == '.') continue;
        if (items.size() == max_entries) {
            out.truncated = true;
            break;
        }
        struct stat st {};
        if (::fstatat(::dirfd(dir.get()), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        std::string name = lossy_utf8(raw);
        std::string key = tavrinel_unicode::casing::to_lower_utf8(name);
        items.push_back({std::move(key), entry_of(st, std::move(name), folder / std::string(raw))});
    }
    std::ranges::stable_sort(items, [](const Keyed& a, const Keyed& b) {
        if (a.entry.is_dir != b.entry.is_dir) return a.entry.is_dir;
        return a.key < b.key;  // std::string compares bytes as unsigned
    });
    out.entries.reserve(items.size());
    for (Keyed& k : items) out.entries.push_back(std::move(k.entry));
    return out;
}

std::optional<Entry> metadata(const Path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    std::string_view s = path.native();
    while (s.size() > 1 && s.back() == '/') s.remove_suffix(1);
    const auto slash = s.rfind('/');
    return entry_of(st, lossy_utf8(slash == std::string_view::npos ? s : s.substr(slash + 1)), path);
}

bool exists_no_follow(const Path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool is_folder(const Path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<Place> places() {
    const std::optional<Path> home = home_folder();
    std::optional<Path> documents, desktop, downloads;
    if (home) {
        Path config = *home / ".config";
        if (auto c = env("XDG_CONFIG_HOME"); c && c->front() == '/') config = *c;
        const std::string dirs = read_small_file(config / "user-dirs.dirs", max_user_dirs_bytes);
        auto pick = [&](std::string_view key, const char* fallback) -> std::optional<Path> {
            if (auto named = user_dir(dirs, key, *home); named && is_folder(*named)) return named;
            Path p = *home / fallback;
            return is_folder(p) ? std::optional(std::move(p)) : std::nullopt;
        };
        documents = pick("XDG_DOCUMENTS_DIR", "Documents");
        desktop = pick("XDG_DESKTOP_DIR", "Desktop");
        downloads = pick("XDG_DOWNLOAD_DIR", "Downloads");
    }
    return {
        {"Недавние", "open", std::nullopt},   {"Домашняя папка", "user", home},
        {"Документы", "page-new", documents}, {"Рабочий стол", "view-print", desktop},
        {"Загрузки", "download", downloads},  {"Этот компьютер", "settings", Path("/")},
    };
}

}  // namespace tavrinel_ui::filedialog
