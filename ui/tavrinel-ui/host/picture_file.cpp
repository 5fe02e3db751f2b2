#include "tavrinel-ui/host/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_ui::host {

namespace {

constexpr int NAME_ATTEMPTS = 64;

std::string failure(const std::filesystem::path& path, const std::string& text) {
    return shown_path(path) + ": " + text;
}

std::string system_text(int err) {
    return std::strerror(err);
}

// Refused before anything is written: only a plain file may be replaced.
std::expected<void, std::string> replaceable(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return std::unexpected(failure(path, system_text(errno)));
    }
    if (!S_ISREG(st.st_mode)) return std::unexpected(failure(path, NOT_PLAIN_FILE_TEXT));
    return {};
}

bool write_all(int fd, std::span<const std::uint8_t> bytes, int& err) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string shown_path(const std::filesystem::path& path) {
    const std::string_view raw = path.native();
    std::string out;
    for (std::size_t i = 0; i < raw.size();)
        tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(raw, i));
    return out;
}

std::expected<void, std::string> write_picture(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    if (path.empty() || !path.has_filename()) return std::unexpected(failure(path, system_text(EISDIR)));
    if (auto ok = replaceable(path); !ok) return ok;
    const std::filesystem::path dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::random_device seed;
    std::mt19937_64 pick((static_cast<std::uint64_t>(seed()) << 32) ^ seed() ^ static_cast<std::uint64_t>(::getpid()));
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < NAME_ATTEMPTS && fd < 0; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof name, ".picture-%016llx.tmp", static_cast<unsigned long long>(pick()));
        temp = dir / name;
        // A new name, never through a link: nothing else is touched.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return std::unexpected(failure(path, system_text(errno)));
    }
    if (fd < 0) return std::unexpected(failure(path, system_text(EEXIST)));
    int err = 0;
    bool ok = write_all(fd, bytes, err);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    // Checked again just before the rename: another program may have put
    // something there meanwhile.
    if (ok) {
        if (auto still = replaceable(path); !still) {
            ::unlink(temp.c_str());
            return still;
        }
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            err = errno;
            ok = false;
        }
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return std::unexpected(failure(path, system_text(err)));
    }
    return {};
}

}  // namespace tavrinel_ui::host
