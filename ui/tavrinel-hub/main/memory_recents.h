/*
 * Keeps the recent files in a plain vector, newest first as add() puts them, and raises a flag on
 * each change that poll() hands out once.
 */
#pragma once
// A recent list held in memory: the window's until the start-up recents
// arrive, and the screenshot's demo list. Changes apply at once.

#include <algorithm>
#include <utility>
#include <vector>

#include "tavrinel-hub/model/recents.h"

namespace tavrinel_hub::recents {

class MemoryRecents final : public Recents {
  public:
    MemoryRecents() = default;
    explicit MemoryRecents(std::vector<Recent> rows) : rows_(std::move(rows)) {}

    std::vector<Recent> list() const override { return rows_; }
    void add(const std::filesystem::path& path) override {
        // The old row goes first, so a path is never listed twice; the new row is built afresh, so
        // an added path loses its pin.
        std::erase_if(rows_, [&](const Recent& r) { return r.path == path; });
        rows_.insert(rows_.begin(), Recent{.path = path, .exists = true});
        changed_ = true;
    }
    void pin(const std::filesystem::path& path, bool pinned) override {
        for (auto& r : rows_)
            if (r.path == path) r.pinned = pinned;
        // Set even when no row matched, so a poll() may report a change that altered nothing.
        changed_ = true;
    }
    void remove(const std::filesystem::path& path) override {
        std::erase_if(rows_, [&](const Recent& r) { return r.path == path; });
        changed_ = true;
    }
    // Reads and clears in one step: several changes between two polls give a single true.
    bool poll() override { return std::exchange(changed_, false); }
    bool is_busy() const override { return false; }
    std::optional<std::string> error() const override { return std::nullopt; }
    void retry() override {}

  private:
    std::vector<Recent> rows_;
    bool changed_ = false;
};

}  // namespace tavrinel_hub::recents
