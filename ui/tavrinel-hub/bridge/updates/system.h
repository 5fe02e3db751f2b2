#pragma once
// The update helper on this system: its environment (the engine, the broker,
// the result file, the restart), the start centre's side of it (the editors
// open, starting the helper detached), and the helper process's entry.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/bridge/updates/helper.h"
#include "tavrinel-hub/bridge/updates/host.h"
#include "tavrinel-net/updater/config.h"

namespace tavrinel_hub::updates_net {

// Starts `program` with `args` in a session of its own, standard streams on
// /dev/null, not waited for (it is nobody's child once started).
std::expected<void, std::string> spawn_detached(const std::filesystem::path& program,
                                                const std::vector<std::string>& args);

class SystemHelper : public HelperEnv {
  public:
    SystemHelper(tavrinel_net::updater::UpdaterConfig config, std::filesystem::path profile,
                 std::optional<std::filesystem::path> exe)
        : config_(std::move(config)), profile_(std::move(profile)), exe_(std::move(exe)) {}

    void wait_start_centre(std::uint32_t pid) override { wait_for_exit(pid); }
    std::expected<std::vector<std::string>, std::string> clients() override;
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    void sleep(std::chrono::milliseconds span) override;
    std::expected<std::string, std::string> run(bool rollback) override;
    std::expected<void, std::string> stop_broker() override;
    void report(const std::string& text) override { write_result(config_.updates_dir, text); }
    void relaunch() override;

  private:
    tavrinel_net::updater::UpdaterConfig config_;
    std::filesystem::path profile_;
    std::optional<std::filesystem::path> exe_;
};

// What the running start centre needs for an install: the editors open and
// starting the helper.
class SystemHost : public Host {
  public:
    std::expected<std::vector<std::string>, std::string> editors() const override;
    std::expected<void, std::string> spawn_helper(bool rollback, bool relaunch) const override;
};

// The path of the running program, none when the system cannot tell.
std::optional<std::filesystem::path> own_executable();

// The process started with "--update-helper": the arguments after it; the
// exit status 0, 1 or 2.
int helper_main(const std::vector<std::string>& args);

}  // namespace tavrinel_hub::updates_net
