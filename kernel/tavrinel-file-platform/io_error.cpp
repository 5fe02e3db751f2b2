/*
 * Builds the IoError values of the file layer. os_error starts from an errno and keeps the number
 * beside the kind, so callers can still tell apart codes that share one; io_error takes a kind and
 * text chosen by the caller.
 */
#include "tavrinel-file-platform/io_error.h"

#include <cerrno>
#include <cstring>

namespace tavrinel_file_platform {

namespace {

IoKind kind_of(int errnum) {
    switch (errnum) {
        case ENOENT:
            return IoKind::NotFound;
        case EACCES:
        case EPERM:
            return IoKind::PermissionDenied;
        case EEXIST:
            return IoKind::AlreadyExists;
        // On Linux EWOULDBLOCK is the same number, so a busy flock lands here too.
        case EAGAIN:
            return IoKind::WouldBlock;
        case EINVAL:
            return IoKind::InvalidInput;
        case ENOTSUP:
            return IoKind::Unsupported;
        // Codes such as ENOSPC and ELOOP end up here and stay recognizable only by os_code.
        default:
            return IoKind::Other;
    }
}

}  // namespace

IoError os_error(int errnum) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* message = strerror_r(errnum, buffer, sizeof buffer);
    return IoError{kind_of(errnum), std::string(message) + " (os error " + std::to_string(errnum) + ")", errnum};
}

IoError io_error(IoKind kind, std::string text) {
    return IoError{kind, std::move(text), 0};
}

}  // namespace tavrinel_file_platform
