#include "tavrinel-ffi/runtime/cancel.h"

extern "C" TavrinelCancelToken* tavrinel_cancel_new(void) noexcept {
    return new TavrinelCancelToken();
}

extern "C" void tavrinel_cancel_request(TavrinelCancelToken* token) noexcept {
    if (token != nullptr) token->request();
}

extern "C" void tavrinel_cancel_free(TavrinelCancelToken* token) noexcept {
    delete token;
}
