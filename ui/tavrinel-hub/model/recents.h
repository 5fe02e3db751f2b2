#pragma once
// The recent-document list as the window uses it; the broker-backed and the
// profile-file lists implement it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/model/recent.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::recents {

class Recents {
  public:
    virtual ~Recents() = default;
    // Queued changes already applied: pinned first, then newest first.
    virtual std::vector<Recent> list() const = 0;
    // Each queues its change; failures surface later through `error`.
    virtual void add(const std::filesystem::path& path) = 0;
    virtual void pin(const std::filesystem::path& path, bool pinned) = 0;
    virtual void remove(const std::filesystem::path& path) = 0;
    // True when the list changed since the previous call.
    virtual bool poll() = 0;
    virtual bool is_busy() const = 0;
    virtual std::optional<std::string> error() const = 0;
    virtual void retry() = 0;
    virtual std::optional<std::string> retry_label() const { return std::nullopt; }
    virtual void set_waker(Waker) {}
};

}  // namespace tavrinel_hub::recents
