#include "tavrinel-ffi/runtime/render.h"

#include <algorithm>
#include <cstdlib>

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

}  // namespace tavrinel_ffi::render

extern "C" const char* tavrinel_last_error(void) noexcept {
    return tavrinel_ffi::render::last_error();
}
