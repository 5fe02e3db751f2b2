#pragma once
// The calling thread's last-error slot: the one place a failing interface
// call leaves its message.

#include <string>
#include <string_view>

namespace tavrinel_ffi::render {

// Interface statuses.
inline constexpr int OK = 0;
inline constexpr int IO_FAILED = -1;
inline constexpr int REFUSED = -2;
inline constexpr int BAD_ARGUMENT = -3;
inline constexpr int PANIC = -5;
inline constexpr int CONFLICT = -7;
inline constexpr int CANCELLED = -8;

// NULs become spaces, so the message survives as a C text whole.
void fail(std::string message);
void fail(std::string_view message);
inline void fail(const char* message) {
    fail(std::string_view(message));
}

// The slot's text; "" until the first failure on this thread.
const char* last_error();

}  // namespace tavrinel_ffi::render
