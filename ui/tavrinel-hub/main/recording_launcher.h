#pragma once
// The screenshot's launcher: it starts nothing, keeps what it was asked to
// open, and lists the live documents a scene gives it.

#include <vector>

#include "tavrinel-hub/model/launcher.h"

namespace tavrinel_hub::app {

struct LaunchRecord {
    std::uint8_t kind = 0;
    std::optional<std::filesystem::path> path;
    std::optional<std::string> template_request;
};

class RecordingLauncher final : public Launcher {
  public:
    std::expected<void, std::string> launch(std::uint8_t kind, const std::optional<std::filesystem::path>& path,
                                            const std::optional<std::string>& template_request) override {
        launches.push_back({kind, path, template_request});
        return {};
    }
    std::expected<void, std::string> reveal(const std::filesystem::path&) override { return {}; }
    std::expected<std::vector<LiveDocument>, std::string> live_documents() override { return live; }
    std::expected<void, std::string> focus_live_document(std::string_view) override { return {}; }

    std::vector<LaunchRecord> launches;
    std::vector<LiveDocument> live;
};

}  // namespace tavrinel_hub::app
