#pragma once
// A detached copy of a document with its saved-file session, taken under the
// document's lock on the window thread and written as a native recovery
// package on another thread, without that lock.

#include <filesystem>
#include <optional>
#include <string>

#include "tavrinel-write/bridge/bridge.h"

struct TavrinelRecoverySnapshot;

namespace tavrinel_write::kernel {

class RecoverySnapshot {
  public:
    RecoverySnapshot(const RecoverySnapshot&) = delete;
    RecoverySnapshot& operator=(const RecoverySnapshot&) = delete;
    RecoverySnapshot(RecoverySnapshot&& other) noexcept;
    RecoverySnapshot& operator=(RecoverySnapshot&& other) noexcept;
    // Frees the copy, written or not.
    ~RecoverySnapshot();

    // One file at `path`: encrypted with a non-empty password, plain with
    // none or "". The snapshot stays and may be written again.
    Result<void> write(const std::filesystem::path& path, const std::optional<std::string>& password) const;

  private:
    friend class KernelDoc;
    explicit RecoverySnapshot(TavrinelRecoverySnapshot* handle) : handle_(handle) {}
    TavrinelRecoverySnapshot* handle_ = nullptr;
};

}  // namespace tavrinel_write::kernel
