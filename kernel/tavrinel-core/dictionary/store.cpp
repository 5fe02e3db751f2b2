#include "tavrinel-core/dictionary_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "tavrinel-core/trim.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_core::dictionary_store {

namespace fs = std::filesystem;

namespace {

Error os_error(int errnum) {
    return Error{ErrorKind::Io, std::strerror(errnum), errnum};
}

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

std::int64_t ns(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FileStamp file_stamp(const struct stat& st) {
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

// The entry itself, never what a link points at. Absent gives nothing.
std::expected<std::optional<struct stat>, Error> entry(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::optional<struct stat>{};
        return std::unexpected(os_error(errno));
    }
    return std::optional<struct stat>{st};
}

// A plain folder's stamp; absent gives nothing; a link or a file is refused.
std::expected<std::optional<FolderStamp>, Error> folder_stamp(const fs::path& folder) {
    auto st = entry(folder);
    if (!st) return std::unexpected(st.error());
    if (!*st) return std::optional<FolderStamp>{};
    if (!S_ISDIR((*st)->st_mode)) return std::unexpected(invalid());
    return std::optional<FolderStamp>{
        FolderStamp{static_cast<std::uint64_t>((*st)->st_dev), static_cast<std::uint64_t>((*st)->st_ino)}};
}

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool flush_file(const fs::path& path) {
    Fd f(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (f.fd < 0) return false;
    return ::fsync(f.fd) == 0;
}

void flush_folder(const fs::path& folder) {
    Fd f(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (f.fd >= 0) ::fsync(f.fd);
}

std::atomic<std::uint64_t> payload_counter{0};

}  // namespace

Error invalid() {
    return Error{ErrorKind::InvalidData, std::string(INVALID_TEXT), 0};
}

Error conflict() {
    return Error{ErrorKind::Conflict, std::string(CONFLICT_TEXT), 0};
}

std::expected<void, Error> validate_word(std::string_view word) {
    if (word.empty() || word.size() > MAX_WORD_BYTES || !tavrinel_unicode::utf::valid_utf8(word))
        return std::unexpected(invalid());
    if (trim::trim_white_space(word).size() != word.size()) return std::unexpected(invalid());
    for (std::size_t pos = 0; pos < word.size();)
        if (is_control(tavrinel_unicode::utf::next_utf8(word, pos))) return std::unexpected(invalid());
    return {};
}

std::expected<std::vector<std::string>, Error> parse(std::string_view bytes) {
    if (bytes.size() > MAX_FILE_BYTES || !tavrinel_unicode::utf::valid_utf8(bytes)) return std::unexpected(invalid());
    std::vector<std::string> words;
    std::unordered_set<std::string_view> seen;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (end < bytes.size() && line.ends_with('\r')) line.remove_suffix(1);
        start = end + 1;
        line = trim::trim_white_space(line);
        if (line.empty()) continue;
        if (auto ok = validate_word(line); !ok) return std::unexpected(ok.error());
        if (seen.contains(line)) continue;
        if (words.size() >= MAX_WORDS) return std::unexpected(invalid());
        seen.insert(line);
        words.emplace_back(line);
    }
    return words;
}

std::expected<Custom, Error> read_custom(const fs::path& folder) {
    auto before = folder_stamp(folder);
    if (!before) return std::unexpected(before.error());
    Custom out;
    out.source.folder = *before;
    const fs::path path = folder / CUSTOM_FILE;
    auto st = entry(path);
    if (!st) return std::unexpected(st.error());
    if (*st) {
        // A FIFO or a device would block or never end; a link is not followed.
        if (!S_ISREG((*st)->st_mode)) return std::unexpected(invalid());
        if (static_cast<std::uint64_t>((*st)->st_size) > MAX_FILE_BYTES) return std::unexpected(invalid());
        Fd f(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (f.fd < 0) {
            if (errno == ENOENT) return std::unexpected(conflict());
            if (errno == ELOOP) return std::unexpected(invalid());
            return std::unexpected(os_error(errno));
        }
        struct stat opened {};
        if (::fstat(f.fd, &opened) != 0) return std::unexpected(os_error(errno));
        if (!S_ISREG(opened.st_mode)) return std::unexpected(invalid());
        if (file_stamp(opened) != file_stamp(**st)) return std::unexpected(conflict());
        std::string bytes(READ_BYTES, '\0');
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(f.fd, bytes.data() + got, bytes.size() - got);
            if (n < 0) {
                if (errno == EINTR) continue;
                return std::unexpected(os_error(errno));
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        auto again = entry(path);
        if (!again) return std::unexpected(again.error());
        struct stat still {};
        if (::fstat(f.fd, &still) != 0) return std::unexpected(os_error(errno));
        if (!*again || file_stamp(still) != file_stamp(opened) || file_stamp(**again) != file_stamp(still))
            return std::unexpected(conflict());
        out.source.file = file_stamp(still);
        out.source.bytes = std::move(bytes);
    }
    auto after = folder_stamp(folder);
    if (!after) return std::unexpected(after.error());
    if (*after != *before) return std::unexpected(conflict());
    if (out.source.file && !out.source.folder) return std::unexpected(invalid());
    const std::uint64_t size = out.source.file ? out.source.file->size : 0;
    if (out.source.bytes.size() != size) return std::unexpected(invalid());
    auto words = parse(out.source.bytes);
    if (!words) return std::unexpected(words.error());
    out.words = std::move(*words);
    return out;
}

std::expected<void, Error> ensure(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // An existing link or file in the way shows in the check below.
    if (ec && ec != std::errc::file_exists && ec != std::errc::not_a_directory)
        return std::unexpected(Error{ErrorKind::Io, ec.message(), ec.value()});
    auto stamp = folder_stamp(folder);
    if (!stamp) return std::unexpected(stamp.error());
    if (!*stamp) return std::unexpected(conflict());
    return {};
}

Lock::~Lock() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<Lock, Error> lock(const fs::path& folder) {
    auto stamp = folder_stamp(folder);
    if (!stamp) return std::unexpected(stamp.error());
    if (!*stamp) return std::unexpected(conflict());
    const fs::path path = folder / LOCK_FILE;
    auto st = entry(path);
    if (!st) return std::unexpected(st.error());
    if (*st && !S_ISREG((*st)->st_mode)) return std::unexpected(invalid());
    Fd f(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (f.fd < 0) {
        if (errno == ELOOP) return std::unexpected(invalid());
        return std::unexpected(os_error(errno));
    }
    struct stat opened {};
    if (::fstat(f.fd, &opened) != 0) return std::unexpected(os_error(errno));
    if (!S_ISREG(opened.st_mode)) return std::unexpected(invalid());
    // Each open is its own lock, so a second one in this process is refused too.
    if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) return std::unexpected(os_error(errno));
    auto now = entry(path);
    if (!now) return std::unexpected(now.error());
    if (!*now || (*now)->st_dev != opened.st_dev || (*now)->st_ino != opened.st_ino) return std::unexpected(conflict());
    return Lock(f.release());
}

std::expected<Commit, Error> add_locked(const fs::path& folder, const Lock& held, const FolderStamp& expected,
                                        std::string_view word) {
    auto current = read_custom(folder);
    if (!current) return std::unexpected(current.error());
    if (!current->source.folder || *current->source.folder != expected) return std::unexpected(conflict());
    std::vector<std::string> words = current->words;
    if (std::find(words.begin(), words.end(), word) == words.end()) words.emplace_back(word);
    return commit(folder, held, *current, words);
}

std::expected<Commit, Error> commit(const fs::path& folder, const Lock&, const Custom& base,
                                    const std::vector<std::string>& words) {
    if (words.size() > MAX_WORDS) return std::unexpected(invalid());
    std::unordered_set<std::string_view> seen;
    std::size_t total = 0;
    for (const auto& w : words) {
        if (auto ok = validate_word(w); !ok) return std::unexpected(ok.error());
        if (!seen.insert(w).second) return std::unexpected(invalid());
        total += w.size() + 1;
        if (total > MAX_FILE_BYTES) return std::unexpected(invalid());
    }
    const fs::path target = folder / CUSTOM_FILE;
    if (words == base.words) return Commit{base, base.source.file ? flush_file(target) : true};
    std::string content;
    content.reserve(total);
    for (const auto& w : words) {
        content += w;
        content += '\n';
    }
    if (auto back = parse(content); !back) return std::unexpected(back.error());
    if (words.empty()) {
        auto now = read_custom(folder);
        if (!now) return std::unexpected(now.error());
        if (now->source != base.source) return std::unexpected(conflict());
        if (base.source.file && ::unlink(target.c_str()) != 0) return std::unexpected(os_error(errno));
        flush_folder(folder);
    } else {
        const fs::path payload = folder / (std::string(PAYLOAD_PREFIX) + std::to_string(::getpid()) + "-" +
                                           std::to_string(payload_counter.fetch_add(1)) + ".tmp");
        Fd f(::open(payload.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (f.fd < 0) return std::unexpected(os_error(errno));
        struct stat made {};
        ::fstat(f.fd, &made);
        // Removes the payload on every failure, and only while it is still ours.
        struct Guard {
            const fs::path& path;
            struct stat made;
            bool armed = true;
            ~Guard() {
                struct stat now {};
                if (armed && ::lstat(path.c_str(), &now) == 0 && now.st_ino == made.st_ino && now.st_dev == made.st_dev)
                    ::unlink(path.c_str());
            }
        } guard{payload, made};
        for (std::size_t done = 0; done < content.size();) {
            const ssize_t n = ::write(f.fd, content.data() + done, content.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return std::unexpected(os_error(errno));
            }
            done += static_cast<std::size_t>(n);
        }
        if (::fsync(f.fd) != 0) return std::unexpected(os_error(errno));
        ::close(f.release());
        auto now = read_custom(folder);
        if (!now) return std::unexpected(now.error());
        if (now->source != base.source) return std::unexpected(conflict());
        if (::rename(payload.c_str(), target.c_str()) != 0) return std::unexpected(os_error(errno));
        guard.armed = false;
        flush_folder(folder);
    }
    const bool durable = words.empty() ? true : flush_file(target);
    auto back = read_custom(folder);
    if (!back) return std::unexpected(back.error());
    if (back->words != words) return std::unexpected(conflict());
    return Commit{std::move(*back), durable};
}

}  // namespace tavrinel_core::dictionary_store
