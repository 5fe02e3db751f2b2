#pragma once
// The launcher of the broker route: files and new documents open through
// the per-user broker, which picks or starts the editor. One connection is
// kept while its requests succeed and the broker keeps it open; a new
// document the broker could not make falls back to starting the editor
// here. Runs on the launcher thread.

#include <filesystem>
#include <memory>

#include "tavrinel-broker/client.h"
#include "tavrinel-hub/model/launcher.h"

namespace tavrinel_hub::broker {

inline constexpr const char* TEXT_NO_BROKER = "Не удалось подключиться к брокеру; повторите команду";
inline constexpr const char* TEXT_BROKER = "брокер / broker: ";
inline constexpr const char* TEXT_NOT_UTF8 = "Путь файла не представлен в UTF-8; открытие не отправлено";
inline constexpr const char* CLIENT_NAME = "hub";

class BrokerLauncher final : public app::Launcher {
  public:
    // `fallback` is the process route's launcher for the same profile.
    static BrokerLauncher for_profile(std::filesystem::path profile, std::unique_ptr<app::Launcher> fallback);

    std::expected<void, std::string> launch(std::uint8_t kind, const std::optional<std::filesystem::path>& path,
                                            const std::optional<std::string>& template_request) override;
    std::expected<void, std::string> reveal(const std::filesystem::path& path) override;
    std::expected<std::vector<app::LiveDocument>, std::string> live_documents() override;
    std::expected<void, std::string> focus_live_document(std::string_view document_id) override;

    // The kept connection, or a new one; never starts the broker.
    std::expected<tavrinel_broker::client::Client*, std::string> connection();
    bool connected() const { return client_ != nullptr; }

  private:
    BrokerLauncher(std::filesystem::path profile, std::unique_ptr<app::Launcher> fallback);
    std::string dropped(const tavrinel_broker::Error& e);

    std::filesystem::path profile_;
    std::unique_ptr<app::Launcher> fallback_;
    std::unique_ptr<tavrinel_broker::client::Client> client_;
};

}  // namespace tavrinel_hub::broker
