/*
 * Holds one error message per thread and copies result texts into buffers the caller owns. A
 * failing call stores its message through `fail`; `last_error` then returns a pointer into the
 * slot itself, so the next `fail` on the same thread invalidates it. `write_text` reports its own
 * refusals the same way.
 */
#include "tavrinel-ffi/runtime/render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_ffi::render {

namespace {

struct Slot {
    std::string text;
    bool busy = false;  // recording and reading never nest; if they do, that is a fault
};

thread_local Slot LAST_ERROR;

class Guard {
  public:
    Guard() {
        if (LAST_ERROR.busy) std::abort();
        LAST_ERROR.busy = true;
    }
    ~Guard() { LAST_ERROR.busy = false; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

}  // namespace

void fail(std::string message) {
    std::replace(message.begin(), message.end(), '\0', ' ');
    Guard guard;
    LAST_ERROR.text = std::move(message);
}

void fail(std::string_view message) {
    fail(std::string(message));
}

const char* last_error() {
    Guard guard;
    return LAST_ERROR.text.c_str();
}

bool text_buffer_ok(const char* dst, std::size_t capacity, const std::size_t* length) {
    return length != nullptr && (dst != nullptr || capacity == 0);
}

int write_text(std::string_view text, char* dst, std::size_t capacity, std::size_t* length) {
    if (!text_buffer_ok(dst, capacity, length)) {
        fail(NULL_POINTER_TEXT);
        return BAD_ARGUMENT;
    }
    *length = text.size();
    // With 5 bytes of text and a capacity of 3, the caller gets length 5, no bytes and
    // BAD_ARGUMENT, and can retry with a larger buffer.
    if (capacity < text.size()) {
        fail("буфер " + std::to_string(capacity) + " байт, нужно " + std::to_string(text.size()) +
             " / buffer too small");
        return BAD_ARGUMENT;
    }
    // An empty text may come with a null `dst`, which memcpy must not receive.
    if (!text.empty()) std::memcpy(dst, text.data(), text.size());
    return OK;
}

}  // namespace tavrinel_ffi::render

extern "C" const char* tavrinel_last_error(void) noexcept {
    return tavrinel_ffi::render::last_error();
}
