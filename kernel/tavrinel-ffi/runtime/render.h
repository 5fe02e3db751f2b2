#pragma once
// The calling thread's last-error slot: the one place a failing interface
// call leaves its message.

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace tavrinel_ffi::render {

// Interface statuses.
inline constexpr int OK = 0;
inline constexpr int IO_FAILED = -1;
inline constexpr int REFUSED = -2;
inline constexpr int BAD_ARGUMENT = -3;
inline constexpr int OUT_OF_RANGE = -4;
inline constexpr int PANIC = -5;
inline constexpr int PASSWORD = -6;
inline constexpr int CONFLICT = -7;
inline constexpr int CANCELLED = -8;

inline constexpr char NULL_POINTER_TEXT[] = "указатель NULL / null pointer";

// The output-text rule every interface shares: the full length is always
// written; the bytes only when they fit, with no NUL after them.
int write_text(std::string_view text, char* dst, std::size_t capacity, std::size_t* length);
// The pointer half of it, for functions that check their buffer before the handle.
bool text_buffer_ok(const char* dst, std::size_t capacity, const std::size_t* length);

// NULs become spaces, so the message survives as a C text whole.
void fail(std::string message);
void fail(std::string_view message);
inline void fail(const char* message) {
    fail(std::string_view(message));
}

// The slot's text; "" until the first failure on this thread.
const char* last_error();

inline constexpr char PANIC_TEXT[] = "внутренняя ошибка ядра / kernel panic";

// A broken invariant inside the kernel (checked access on an index a document
// or a caller gave), never an ordinary input error: `guarded` turns it, like
// any other exception, into PANIC.
struct Panic : std::exception {
    const char* what() const noexcept override { return "kernel panic"; }
};

// Runs the body of an interface function that answers a value; an exception
// it lets out is recorded as the kernel panic and gives `none`, its payload
// dropped. Running out of memory is not caught: it ends the process, as the
// interface promises.
template <class T, class Body>
T guarded_value(T none, Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        fail(PANIC_TEXT);
        return none;
    }
}

// The same for a function that answers a status: a panic gives PANIC.
template <class Body>
int guarded(Body&& body) {
    return guarded_value(PANIC, std::forward<Body>(body));
}

}  // namespace tavrinel_ffi::render
