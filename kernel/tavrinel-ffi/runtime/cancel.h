#pragma once
// Cancel tokens: the caller's handle on one shared flag that only ever goes
// from clear to set. An operation keeps a copy of its own, so the caller may
// free the token while the operation still polls the flag.

#include <memory>

#include "tavrinel-base/cancel.h"
#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_ffi::cancel {

inline constexpr char CANCELLED_TEXT[] = "Операция отменена / operation cancelled";
inline constexpr char NULL_TOKEN_TEXT[] = "книга/token NULL / null book/token";

}  // namespace tavrinel_ffi::cancel

struct TavrinelCancelToken {
    tavrinel_base::CancelToken token = tavrinel_base::CancelToken::make();
    // What the work the token was handed to reports of its progress.
    std::shared_ptr<tavrinel_base::Progress> progress = std::make_shared<tavrinel_base::Progress>();

    bool is_cancelled() const { return token.cancelled(); }
    void request() const { token.cancel(); }
    // The operation's own reference, for the loops that poll it.
    tavrinel_base::CancelToken share() const { return token; }
};
