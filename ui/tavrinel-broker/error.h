#pragma once
// The broker's error: a kind the server and the client branch on, and the text
// a reply or a log line carries.

#include <cstdint>
#include <string>

namespace tavrinel_broker {

enum class ErrorKind : std::uint8_t {
    InvalidData,
    InvalidInput,
    UnexpectedEof,
    AddressInUse,
    BrokenPipe,
    AlreadyExists,
    NotFound,
    PermissionDenied,
    Interrupted,
    Other,
};

struct Error {
    ErrorKind kind = ErrorKind::Other;
    std::string text;
    int os_code = 0;  // the system's error number when a system call failed, else 0

    bool operator==(const Error&) const = default;
};

inline Error error(ErrorKind kind, std::string text) {
    return Error{kind, std::move(text), 0};
}

// A failed system call: its errno as a kind, the text being `what`, ": " and
// the system's message.
Error os_error(const char* what, int errnum);

}  // namespace tavrinel_broker
