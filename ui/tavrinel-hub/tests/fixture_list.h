// A profile list held in memory: changes show at once, each is recorded, and
// a test may make it refuse them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrinel-broker/apps.h"
#include "tavrinel-hub/bridge/workers/documents/file_recents.h"
#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"

namespace hub_test {

namespace rw = tavrinel_hub::recents_worker;
using tavrinel_hub::recents::Recent;

class FixtureList final : public tavrinel_hub::recents::ChangeList {
  public:
    struct Shared {
        std::vector<Recent> rows;
        std::vector<rw::Change> changes;
        std::optional<std::string> error;
        bool refuse = false;
        bool busy = false;
        int retries = 0;
        int wakers = 0;
    };
    explicit FixtureList(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    std::vector<Recent> list() const override { return shared_->rows; }
    void add(const std::filesystem::path& p) override { enqueue({rw::ADD, 1, p}); }
    void pin(const std::filesystem::path& p, bool on) override { enqueue({on ? rw::PIN : rw::UNPIN, 1, p}); }
    void remove(const std::filesystem::path& p) override { enqueue({rw::REMOVE, 0, p}); }
    bool poll() override { return false; }
    bool is_busy() const override { return shared_->busy; }
    std::optional<std::string> error() const override { return shared_->error; }
    void retry() override { ++shared_->retries; }
    void set_waker(tavrinel_hub::Waker) override { ++shared_->wakers; }
    bool enqueue(rw::Change c) override {
        if (shared_->refuse || !tavrinel_broker::kind_from_path(c.path.native())) return false;
        shared_->changes.push_back(c);
        if (c.kind == rw::REMOVE) std::erase_if(shared_->rows, [&](const Recent& r) { return r.path == c.path; });
        return true;
    }

  private:
    std::shared_ptr<Shared> shared_;
};

inline Recent row(const std::string& path, std::uint64_t opened, bool pinned = false) {
    auto kind = tavrinel_broker::kind_from_path(path);
    return Recent{path, static_cast<std::uint8_t>(kind ? *kind : tavrinel_broker::AppKind::Write), opened, 0, pinned,
                  false};
}

// A path of exactly 65,536 UTF-8 bytes whose UTF-16 form still fits a job:
// three-byte characters take two bytes there.
inline std::string longest_path() {
    std::string p = "/a";
    while (p.size() + 3 + 5 <= 65'536) p += "文";
    return p + ".docx";
}

inline std::vector<std::string> paths(const std::vector<Recent>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.path.string());
    return out;
}

}  // namespace hub_test
