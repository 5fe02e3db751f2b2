#include "tavrinel-ffi/files/stale_temps.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "tavrinel-base/ascii.h"
#include "tavrinel-core/atomic_file.h"

namespace tavrinel_ffi::stale_temps {

namespace {

namespace af = tavrinel_core::atomic_file;

bool is_uuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

bool process_gone(std::uint32_t pid) {
    if (pid == 0 || pid > 0x7fffffff) return true;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::optional<std::uint32_t> writer_of(std::string_view name) {
    std::string_view prefix = af::TEMP_PREFIX;
    std::string_view suffix = af::TEMP_SUFFIX;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    name.remove_suffix(suffix.size());
    std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || !is_uuid(name.substr(dash + 1))) return std::nullopt;
    auto pid = tavrinel_base::ascii::parse_unsigned<std::uint32_t>(name.substr(0, dash));
    if (!pid) return std::nullopt;
    return *pid;
}

namespace {

// `own`: this process's files too, whatever their age.
std::size_t remove_in(const Path& folder, bool own) {
    int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (dir_fd < 0) return 0;
    DIR* dir = ::fdopendir(dir_fd);
    if (dir == nullptr) {
        ::close(dir_fd);
        return 0;
    }
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto self = static_cast<std::uint32_t>(::getpid());
    std::size_t removed = 0;
    while (struct dirent* item = ::readdir(dir)) {
        std::string name = item->d_name;
        auto pid = writer_of(name);
        if (!pid) continue;
        struct stat st {};
        if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        const bool left_by_us = own && *pid == self && !af::LiveTemp::held(name);
        if (!left_by_us && (st.st_mtim.tv_sec > now.tv_sec - STALE_AGE.count() || !process_gone(*pid))) continue;
        if (::unlinkat(dir_fd, name.c_str(), 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace

std::size_t remove(const Path& folder) {
    return remove_in(folder, false);
}

std::size_t remove_before_save(const Path& folder) {
    return remove_in(folder, true);
}

}  // namespace tavrinel_ffi::stale_temps
