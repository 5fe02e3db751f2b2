#pragma once
// The launcher of the launcher thread: each request waits for the start-up
// gate's route and goes to the broker's launcher or the process launcher of
// the profile; and the launcher the window gets when no background queue
// could be made.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "tavrinel-hub/bridge/startup/gate.h"
#include "tavrinel-hub/model/launcher.h"

namespace tavrinel_hub::startup {

inline constexpr const char* TEXT_STOPPED = "Подключение остановлено; перезапустите Vav";
inline constexpr const char* TEXT_NO_QUEUE = "Не удалось создать фоновую очередь; перезапустите Vav";
inline constexpr const char* TEXT_DOCUMENT_CLOSED = "документ уже закрыт / document is no longer open";
// A request waiting for its route looks at the stop flag this often.
inline constexpr std::chrono::milliseconds ROUTE_WAIT_SLICE{25};

// Builds the backend of a route (Broker or Process) for the profile; the
// assembly gives the real ones, tests their own.
using BackendFactory = std::function<std::unique_ptr<app::Launcher>(Route, const std::filesystem::path&)>;

class RoutedLauncher final : public app::Launcher {
  public:
    RoutedLauncher(std::filesystem::path profile, std::shared_ptr<Gate> gate, std::shared_ptr<std::atomic<bool>> stop,
                   BackendFactory factory);

    // The backend for the route once there is one; the stopped text when the
    // route is Stopped or the stop flag is raised while waiting.
    std::expected<app::Launcher*, std::string> backend();

    std::expected<void, std::string> launch(std::uint8_t kind, const std::optional<std::filesystem::path>& path,
                                            const std::optional<std::string>& template_request) override;
    std::expected<void, std::string> reveal(const std::filesystem::path& path) override;
    std::expected<std::vector<app::LiveDocument>, std::string> live_documents() override;
    std::expected<void, std::string> focus_live_document(std::string_view document_id) override;

  private:
    std::filesystem::path profile_;
    std::shared_ptr<Gate> gate_;
    std::shared_ptr<std::atomic<bool>> stop_;
    BackendFactory factory_;
    std::optional<Route> route_;  // of the current backend
    std::unique_ptr<app::Launcher> backend_;
};

class Unavailable final : public app::Launcher {
  public:
    std::expected<void, std::string> launch(std::uint8_t, const std::optional<std::filesystem::path>&,
                                            const std::optional<std::string>&) override {
        return std::unexpected(std::string(TEXT_NO_QUEUE));
    }
    std::expected<void, std::string> reveal(const std::filesystem::path&) override {
        return std::unexpected(std::string(TEXT_NO_QUEUE));
    }
    std::expected<std::vector<app::LiveDocument>, std::string> live_documents() override { return {}; }
    std::expected<void, std::string> focus_live_document(std::string_view) override {
        return std::unexpected(std::string(TEXT_DOCUMENT_CLOSED));
    }
    std::optional<std::string> error() const override { return std::string(TEXT_NO_QUEUE); }
};

}  // namespace tavrinel_hub::startup
