#pragma once
// The launcher that starts the editor programs itself, beside the hub.

#include <filesystem>

#include "tavrinel-hub/model/launcher.h"

namespace tavrinel_hub::app {

inline constexpr const char* TEXT_NO_APP_FOLDER = "Нет каталога приложения";
inline constexpr const char* TEXT_NOT_OPEN = "документ уже закрыт / document is no longer open";
inline constexpr const char* TEXT_UNSUPPORTED = "Quobrix пока не открывает такие файлы";
inline constexpr const char* TEXT_OPENING = "Открывается";
inline constexpr const char* TEXT_REQUESTED = "Запрос на открытие";
inline constexpr const char* TEXT_FOCUSED = "Команда продолжения передана";
inline constexpr const char* TEXT_REVEAL_FAILED = "Не удалось открыть папку: ";
inline constexpr const char* PROFILE_VARIABLE = "QUOBRIX_PROFILE";

class ProfileLauncher final : public Launcher {
  public:
    // `programs` is the folder the editors are found in.
    ProfileLauncher(std::filesystem::path profile, std::filesystem::path programs);
    static ProfileLauncher for_profile(std::filesystem::path profile);

    std::expected<void, std::string> launch(std::uint8_t kind, const std::optional<std::filesystem::path>& path,
                                            const std::optional<std::string>& template_request) override;
    std::expected<std::vector<LiveDocument>, std::string> live_documents() override { return {}; }
    std::expected<void, std::string> focus_live_document(std::string_view) override {
        return std::unexpected(std::string(TEXT_NOT_OPEN));
    }

  private:
    std::filesystem::path profile_;
    std::filesystem::path programs_;
};

// "Quobrix " and the application's name, for notices without a file name.
std::string product_label(std::uint8_t kind);
// The file name as text, or the product label when there is none.
std::string document_label(std::uint8_t kind, const std::optional<std::filesystem::path>& path);

}  // namespace tavrinel_hub::app
