#pragma once
// The start centre's error: a kind callers branch on and the text shown.

#include <cstdint>
#include <string>
#include <utility>

namespace tavrinel_hub {

enum class ErrorKind : std::uint8_t {
    InvalidData,  // bytes that break a frame's or a path's rules
    Limit,        // over one of the named limits
    Io,           // the system refused; `os_code` is its errno
    Other,
};

struct Error {
    ErrorKind kind = ErrorKind::Other;
    std::string text;
    int os_code = 0;
    bool operator==(const Error&) const = default;
};

inline Error error(ErrorKind kind, std::string text) {
    return Error{kind, std::move(text), 0};
}

}  // namespace tavrinel_hub
