/*
 * Holds a recovery snapshot by a raw kernel handle with a single owner, passes that ownership on
 * by move, and has the kernel write the snapshot to a path.
 */
#include "tavrinel-write/bridge/snapshot.h"

#include <utility>

#include "tavrinel-base/try.h"
#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_write::kernel {

// The source is left null, so its destructor does not free the handle a second time.
RecoverySnapshot::RecoverySnapshot(RecoverySnapshot&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

RecoverySnapshot& RecoverySnapshot::operator=(RecoverySnapshot&& other) noexcept {
    // Without this test a self-move would free the handle and then store the freed pointer back.
    if (this != &other) {
        if (handle_) tavrinel_recovery_snapshot_free(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

RecoverySnapshot::~RecoverySnapshot() {
    if (handle_) tavrinel_recovery_snapshot_free(handle_);
}

Result<void> RecoverySnapshot::write(const std::filesystem::path& path,
                                     const std::optional<std::string>& password) const {
    TAVRINEL_LET(text, path_text(path));
    // The kernel gets a string pointer even when there is no password, never null; the local keeps
    // its bytes alive through the call.
    TAVRINEL_LET(secret, cstr(password.value_or("")));
    if (call(tavrinel_recovery_snapshot_write, handle_, text.c_str(), secret.c_str()) != 0)
        return std::unexpected(kernel_error());
    return {};
}

}  // namespace tavrinel_write::kernel
