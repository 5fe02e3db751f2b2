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

// Below this many names the order of the metadata reads makes no difference
// worth a sort.
constexpr std::size_t inode_order_from = 10'000;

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
    return {seconds_of(st),      std::move(name),
            std::move(path),     st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0,
            S_ISDIR(st.st_mode), S_ISREG(st.st_mode)};
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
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

// ASCII and the basic Cyrillic block, which make up nearly every name here,
// are lowered in place; anything else goes through the full Unicode mapping.
std::string sort_key(std::string_view name) {
    std::string out(name);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(out[i]);
        if (b0 < 0x80) {
            if (b0 >= 'A' && b0 <= 'Z') out[i] = static_cast<char>(b0 + 32);
            continue;
        }
        if ((b0 != 0xD0 && b0 != 0xD1) || i + 1 >= out.size()) return tavrinel_unicode::casing::to_lower_utf8(name);
        const auto b1 = static_cast<unsigned char>(out[i + 1]);
        if ((b1 & 0xC0) != 0x80) return tavrinel_unicode::casing::to_lower_utf8(name);
        const unsigned c = (b0 & 0x1Fu) << 6 | (b1 & 0x3Fu);  // U+0400 to U+047F
        if (c >= 0x460) return tavrinel_unicode::casing::to_lower_utf8(name);
        const unsigned lower = c < 0x410 ? c + 0x50 : c < 0x430 ? c + 0x20 : c;
        out[i] = static_cast<char>(0xC0 | lower >> 6);
        out[i + 1] = static_cast<char>(0x80 | (lower & 0x3F));
        ++i;
    }
    return out;
}

std::expected<Listing, std::string> read_dir(const Path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::unexpected(path_text(folder) + ": " + reason_for(errno));
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(path_text(folder) + ": " + reason_for(error));
    }
    // Names first, then the metadata in inode order: on a large folder that
    // reads the inode table front to back instead of at random.
    struct Named {
        ino_t inode;
        std::string raw;
    };
    std::vector<Named> names;
    Listing out;
    while (const dirent* d = ::readdir(dir.get())) {
        const std::string_view raw = d->d_name;
        if (raw.empty() || raw.front() == '.') continue;
        if (names.size() == max_entries) {
            out.truncated = true;
            break;
        }
        names.push_back({d->d_ino, std::string(raw)});
    }
    if (names.size() > inode_order_from)
        std::ranges::sort(names, [](const Named& a, const Named& b) { return a.inode < b.inode; });
    std::vector<Entry> items;
    std::vector<std::string> keys;
    items.reserve(names.size());
    keys.reserve(names.size());
    for (Named& n : names) {
        struct stat st {};
        if (::fstatat(::dirfd(dir.get()), n.raw.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        std::string name = lossy_utf8(n.raw);
        keys.push_back(sort_key(name));
        items.push_back(entry_of(st, std::move(name), folder / n.raw));
    }
    // Sorted as small records that point at the keys: moving whole entries
    // through a merge sort costs more than reading the folder.
    struct Order {
        std::string_view key;
        std::uint32_t index;
        bool is_dir;
    };
    std::vector<Order> order;
    order.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        order.push_back({keys[i], static_cast<std::uint32_t>(i), items[i].is_dir});
    std::ranges::stable_sort(order, [](const Order& a, const Order& b) {
        if (a.is_dir != b.is_dir) return a.is_dir;
        return a.key < b.key;  // bytes compared as unsigned
    });
    out.entries.reserve(items.size());
    for (const Order& o : order) out.entries.push_back(std::move(items[o.index]));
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

namespace {

bool writable_folder(const Path& path) {
    return is_folder(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::optional<Path> save_start(std::optional<Path> asked) {
    if (asked && writable_folder(*asked)) return asked;
    const std::vector<Place> sidebar = places();
    for (const std::size_t place : {std::size_t{2}, std::size_t{1}})  // Documents, then home
        if (sidebar[place].path && writable_folder(*sidebar[place].path)) return sidebar[place].path;
    return asked;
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
