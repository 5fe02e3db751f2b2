/*
 * Lets C callers make, trip and free a cancel token and read its progress, with a null token
 * accepted wherever one is passed.
 */
#include "tavrinel-ffi/runtime/cancel.h"

#include <algorithm>

extern "C" TavrinelCancelToken* tavrinel_cancel_new(void) noexcept {
    return new TavrinelCancelToken();
}

extern "C" void tavrinel_cancel_request(TavrinelCancelToken* token) noexcept {
    if (token != nullptr) token->request();
}

extern "C" void tavrinel_cancel_free(TavrinelCancelToken* token) noexcept {
    delete token;
}

extern "C" void tavrinel_cancel_progress(const TavrinelCancelToken* token, uint64_t* done, uint64_t* total) noexcept {
    std::uint64_t d = 0, t = 0;
    if (token != nullptr) {
        d = token->progress->done.load(std::memory_order_relaxed);
        t = token->progress->total.load(std::memory_order_relaxed);
    }
    // The two counters are loaded separately and may be from different moments, so done is capped:
    // 7 of 5 reads as 5.
    if (done != nullptr) *done = std::min(d, t);
    if (total != nullptr) *total = t;
}
