#include "tavrinel-vizaza/app/import/source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "tavrinel-file-platform/file.h"
#include "tavrinel-vizaza/app/steps.h"

namespace tavrinel_vizaza::app::import {

namespace {

std::string system_text(int error) {
    return std::system_category().message(error);
}

bool cancelled(const Cancel* cancel) {
    return cancel != nullptr && cancel->requested();
}

}  // namespace

std::expected<std::string, std::string> read_source(const std::string& path, const Cancel* cancel) {
    // lstat, not stat: a link is refused here instead of failing later on
    // O_NOFOLLOW with a system message.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(path + ": " + system_text(errno));
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::string(ONLY_REGULAR_TEXT));
    if (static_cast<std::uint64_t>(st.st_size) > MAX_SOURCE_BYTES)
        return std::unexpected(std::string(SOURCE_LIMIT_TEXT));
    if (cancelled(cancel)) return std::unexpected(std::string(IMPORT_CANCELLED_TEXT));

    // Without O_NONBLOCK a FIFO put in the file's place would block open().
    const tavrinel_file_platform::File fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd() < 0) return std::unexpected(system_text(errno));
    if (::fstat(fd.fd(), &st) != 0) return std::unexpected(system_text(errno));
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::string(NOT_REGULAR_SOURCE_TEXT));
    if (static_cast<std::uint64_t>(st.st_size) > MAX_SOURCE_BYTES)
        return std::unexpected(std::string(SOURCE_LIMIT_TEXT));

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    for (;;) {
        if (cancelled(cancel)) return std::unexpected(std::string(IMPORT_CANCELLED_TEXT));
        const std::size_t have = bytes.size();
        bytes.resize(have + READ_PIECE_BYTES);
        const ssize_t got = ::read(fd.fd(), bytes.data() + have, READ_PIECE_BYTES);
        if (got < 0) {
            bytes.resize(have);
            if (errno == EINTR) continue;
            return std::unexpected(system_text(errno));
        }
        bytes.resize(have + static_cast<std::size_t>(got));
        if (got == 0) break;
        // The file grew after fstat.
        if (bytes.size() > MAX_SOURCE_BYTES) return std::unexpected(std::string(SOURCE_LIMIT_TEXT));
    }
    return bytes;
}

}  // namespace tavrinel_vizaza::app::import
