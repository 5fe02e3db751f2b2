#pragma once
// The window's settings written back after a frame: the status bar's
// statistics, the options, and the recently used functions, each when it
// changed since it was last written (or read at the start).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza {

class SettingsSync {
  public:
    // What the window starts with counts as written. `path` absent: the profile's file.
    SettingsSync(const app::App& app, std::optional<std::filesystem::path> path = std::nullopt);
    // The writes this frame's changes need; each set is one fresh object.
    void after_frame(app::App& app);

  private:
    struct Options {
        std::optional<std::pair<std::int32_t, std::int32_t>> enter;
        bool fill_handle = true;
        std::uint32_t new_sheets = 1;
        bool autocorrect = true;
        bool operator==(const Options&) const = default;
    };
    static Options options_of(const app::App& app);

    std::optional<std::filesystem::path> path_;
    std::uint8_t status_;
    Options options_;
    std::vector<std::string> recent_;
};

}  // namespace tavrinel_vizaza
