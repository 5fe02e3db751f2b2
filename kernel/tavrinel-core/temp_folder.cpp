/*
 * Provides a folder that only the effective user can enter, and creates new files in it.
 * private_folder chooses and if need be makes the folder, and its path is what the creating
 * functions take. They do not rely on that earlier check: create_named opens and checks the folder
 * again, then creates the file relative to the open descriptor. write_unique builds on
 * create_unique, which builds on create_named.
 */
#include "tavrinel-core/temp_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tavrinel-base/try.h"
#include "tavrinel-core/id.h"
#include "tavrinel-file-platform/file_platform.h"

namespace tavrinel_core::temp_folder {

namespace {

namespace fp = tavrinel_file_platform;
using fp::IoKind;

std::unexpected<IoError> refuse(const std::string& path) {
    return std::unexpected(fp::io_error(IoKind::PermissionDenied, NOT_PRIVATE_TEXT + path));
}

bool is_private(const struct stat& st) {
    // Only the bits of group and others are tested: 0700 and 0500 pass, 0710 does not.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The folder opened without following a link at its last step, so that
// what is checked is what is then used.
std::expected<File, IoError> open_private(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A link at the last step can give either code, and a plain file gives ENOTDIR; all of
        // these count as not private.
        if (errno == ELOOP || errno == ENOTDIR) return refuse(path);
        return std::unexpected(fp::os_error(errno));
    }
    File folder(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::unexpected(fp::os_error(errno));
    if (!is_private(st)) return refuse(path);
    return folder;
}

bool usable_runtime_dir(const char* dir) {
    // An unset variable arrives as null; an empty or relative path is refused too. The mode below
    // must be exactly 0700, which is stricter than is_private.
    if (dir == nullptr || *dir != '/') return false;
    struct stat st {};
    return ::lstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

std::string join(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

bool valid_name(std::string_view name) {
    // The name must be a single path component. A zero byte would cut it short once it is passed
    // on as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

std::expected<std::string, IoError> private_folder_in(const char* runtime_dir, const std::string& fallback_parent) {
    // For user 1000 without a usable runtime folder this gives "/tmp/quobrix-1000".
    const std::string path = usable_runtime_dir(runtime_dir)
                                 ? join(runtime_dir, RUNTIME_NAME)
                                 : join(fallback_parent, FALLBACK_PREFIX + std::to_string(::geteuid()));
    bool made = false;
    // Creating first and looking afterwards leaves no gap between a test and the creation. EEXIST
    // may be the folder of an earlier run, which open_private judges below.
    if (::mkdir(path.c_str(), 0700) == 0)
        made = true;
    else if (errno != EEXIST)
        return std::unexpected(fp::os_error(errno));
    if (made) {
        // A umask may have taken bits the owner needs; none are ever added for others.
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ::fchmod(fd, 0700);
            ::close(fd);
        }
    }
    TAVRINEL_TRY(open_private(path));
    return path;
}

std::expected<std::string, IoError> private_folder() {
    return private_folder_in(std::getenv("XDG_RUNTIME_DIR"), FALLBACK_PARENT);
}

std::expected<PrivateFile, IoError> create_named(const std::string& folder, std::string_view name) {
    if (!valid_name(name))
        return std::unexpected(fp::io_error(IoKind::InvalidInput, BAD_NAME_TEXT + std::string(name)));
    TAVRINEL_LET(dir, open_private(folder));
    const std::string file_name(name);
    // Relative to the checked descriptor, so renaming or replacing the folder's path meanwhile
    // cannot redirect the file.
    const int fd = ::openat(dir.fd(), file_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(fp::os_error(errno));
    return PrivateFile{File(fd), join(folder, name)};
}

std::expected<PrivateFile, IoError> create_unique(const std::string& folder, std::string_view prefix,
                                                  std::string_view suffix) {
    for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
        std::string name(prefix);
        name += id::Uuid::v7().to_string();
        name += suffix;
        auto file = create_named(folder, name);
        // Only a taken name is worth another identifier; any other failure is returned at once.
        if (file || file.error().kind != IoKind::AlreadyExists) return file;
    }
    return std::unexpected(fp::io_error(IoKind::AlreadyExists, NO_NAME_TEXT));
}

std::expected<std::string, IoError> write_unique(const std::string& folder, std::string_view prefix,
                                                 std::string_view suffix, std::string_view bytes) {
    TAVRINEL_LET(made, create_unique(folder, prefix, suffix));
    auto written = fp::write_all(made.file, bytes);
    // The flush reports write errors that the system held back, so it counts as part of the write
    // and its failure also removes the file.
    if (written) written = fp::flush(made.file);
    if (!written) {
        ::unlink(made.path.c_str());
        return std::unexpected(written.error());
    }
    return made.path;
}

}  // namespace tavrinel_core::temp_folder
