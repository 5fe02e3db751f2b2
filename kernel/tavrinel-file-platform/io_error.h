#pragma once
// I/O failures of the file layer: a kind callers branch on and a text they show.

#include <cstdint>
#include <string>

namespace tavrinel_file_platform {

enum class IoKind : std::uint8_t {
    NotFound,
    PermissionDenied,
    AlreadyExists,
    WouldBlock,
    InvalidInput,
    InvalidData,
    WriteZero,
    Unsupported,
    // A store's own limit on bytes or files was reached.
    QuotaExceeded,
    Other,
};

struct IoError {
    IoKind kind = IoKind::Other;
    std::string text;
    int os_code = 0;  // the system's error number when a system call failed, else 0

    std::string display() const { return text; }
    bool operator==(const IoError&) const = default;
};

// A failed system call: its errno mapped to a kind, the text being the
// system's message followed by " (os error N)".
IoError os_error(int errnum);
IoError io_error(IoKind kind, std::string text);

}  // namespace tavrinel_file_platform
