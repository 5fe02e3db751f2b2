/*
 * Turns the errno of a failed system call into the broker's Error. os_error takes the kind from
 * kind_of, and an errno without a case there becomes Other, so its number survives only in os_code
 * and its meaning in the text.
 */
#include "tavrinel-broker/error.h"

#include <cerrno>
#include <cstring>

namespace tavrinel_broker {

namespace {

ErrorKind kind_of(int errnum) {
    switch (errnum) {
        case ENOENT:
            return ErrorKind::NotFound;
        case EACCES:
        case EPERM:
            return ErrorKind::PermissionDenied;
        case EEXIST:
            return ErrorKind::AlreadyExists;
        case EADDRINUSE:
            return ErrorKind::AddressInUse;
        case EPIPE:
        case ECONNRESET:
            return ErrorKind::BrokenPipe;
        case EINTR:
            return ErrorKind::Interrupted;
        case EINVAL:
        case ENAMETOOLONG:
            return ErrorKind::InvalidInput;
        default:
            return ErrorKind::Other;
    }
}

}  // namespace

// The caller hands over errno by value, so strerror_r cannot disturb the number kept in os_code.
Error os_error(const char* what, int errnum) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may not be in the buffer.
    const char* message = strerror_r(errnum, buffer, sizeof buffer);
    return Error{kind_of(errnum), std::string(what) + ": " + message, errnum};
}

}  // namespace tavrinel_broker
