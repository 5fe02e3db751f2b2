#pragma once
// The scripted update run of "--update-smoke": each paint walks the update
// panel one step through a check and an install on exit, a restart or a
// rollback, and says what it sees as lines a script reads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/model/update_panel.h"

namespace tavrinel_hub {

// A rollback run with nothing kept gives up after this long.
inline constexpr std::uint64_t SMOKE_ROLLBACK_WAIT_MS = 5'000;
// The window start wakes the window this often for the run.
inline constexpr std::uint64_t SMOKE_TICK_MS = 200;

class UpdateSmoke {
  public:
    // `mode` is "install", "restart" or "rollback".
    explicit UpdateSmoke(std::string mode) : mode_(std::move(mode)) {}
    // One step at `now`: the lines to print go to `out`; the result, when
    // the run ends here (printed after "update smoke: ").
    std::optional<std::string> step(updates::Updater& updater, std::uint64_t now, std::vector<std::string>& out);

  private:
    // True the first time `word` is asked for.
    bool once(const char* word);
    bool done(const char* word) const;

    std::string mode_;
    std::vector<std::string> done_;
    std::size_t printed_ = 0;
    std::optional<std::uint64_t> start_;
};

}  // namespace tavrinel_hub
