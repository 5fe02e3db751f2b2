#pragma once
// Cancel tokens: a caller's handle on one shared flag that only ever goes
// from clear to set. An operation keeps a reference of its own, so the
// caller may free the token while the operation still looks at the flag.

#include <atomic>
#include <memory>

#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_ffi::cancel {

using Flag = std::shared_ptr<const std::atomic<bool>>;

inline constexpr char CANCELLED_TEXT[] = "Операция отменена / operation cancelled";
inline constexpr char NULL_TOKEN_TEXT[] = "книга/token NULL / null book/token";

}  // namespace tavrinel_ffi::cancel

struct TavrinelCancelToken {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);

    bool is_cancelled() const { return flag->load(std::memory_order_acquire); }
    void request() { flag->store(true, std::memory_order_release); }
    // The operation's own reference.
    tavrinel_ffi::cancel::Flag share() const { return flag; }
};
