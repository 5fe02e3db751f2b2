// An empty recent list for the start centre's benches: no broker, no file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/model/recents.h"

namespace tavrinel_hub_bench {

class NoRecents final : public tavrinel_hub::recents::Recents {
  public:
    std::vector<tavrinel_hub::recents::Recent> list() const override { return {}; }
    void add(const std::filesystem::path&) override {}
    void pin(const std::filesystem::path&, bool) override {}
    void remove(const std::filesystem::path&) override {}
    bool poll() override { return false; }
    bool is_busy() const override { return false; }
    std::optional<std::string> error() const override { return std::nullopt; }
    void retry() override {}
};

}  // namespace tavrinel_hub_bench
