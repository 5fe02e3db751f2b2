// What the C program cannot make through the header alone: a snapshot (made
// by the document interface in the product), an operation that holds a
// cancel token, and a message with NUL bytes in it.
#include <cstddef>
#include <string>
#include <string_view>

#include "../support.h"
#include "fixtures.h"
#include "tavrinel-ffi/files/recovery_snapshot.h"
#include "tavrinel-ffi/files/saved_file.h"
#include "tavrinel-ffi/runtime/cancel.h"
#include "tavrinel-ffi/runtime/render.h"

struct FixtureOperation {
    tavrinel_base::CancelToken token;
};

extern "C" TavrinelRecoverySnapshot* fixture_snapshot(const char* notice) {
    auto session = tavrinel_ffi::saved_file::SavedFile().session(notice);
    return tavrinel_ffi::recovery_snapshot::make(ffi_test::one_paragraph("Снимок документа"), session.value_or(""));
}

extern "C" FixtureOperation* fixture_operation_start(const TavrinelCancelToken* token) {
    return new FixtureOperation{token->share()};
}

extern "C" int fixture_operation_cancelled(const FixtureOperation* operation) {
    return operation->token.cancelled() ? 1 : 0;
}

extern "C" int fixture_operation_finish(FixtureOperation* operation) {
    bool cancelled = operation->token.cancelled();
    delete operation;
    if (!cancelled) return 0;
    tavrinel_ffi::render::fail(tavrinel_ffi::cancel::CANCELLED_TEXT);
    return tavrinel_ffi::render::CANCELLED;
}

extern "C" void fixture_fail(const char* bytes, size_t size) {
    tavrinel_ffi::render::fail(std::string_view(bytes, size));
}
