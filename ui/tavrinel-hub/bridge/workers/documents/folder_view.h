#pragma once
// The folder page's model: the folder shown, its entries, the message, and
// the one listing job that may be out. The window calls `activate` and
// `poll` every frame; nothing here ever waits.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/bridge/workers/process/worker_command.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::folder_worker {

inline constexpr const char* TEXT_UNAVAILABLE = "Обзор папок недоступен; перезапустите Vav";
inline constexpr const char* TEXT_PATH_TOO_LONG = "Путь папки превышает допустимый размер";
inline constexpr const char* TEXT_QUEUE_UNAVAILABLE = "Очередь обзора папок недоступна; перезапустите Vav";
inline constexpr const char* TEXT_QUEUE_STOPPED = "Очередь обзора папок остановлена; перезапустите Vav";
inline constexpr const char* TEXT_OVER_LIMIT = "Папка превышает лимит обзора; откройте вложенную папку";
inline constexpr const char* TEXT_TIMED_OUT = "Время чтения папки истекло; повторите загрузку";
inline constexpr const char* TEXT_NOT_STARTED = "Не удалось запустить обзор папки; повторите загрузку";
inline constexpr const char* TEXT_NOT_READ = "Не удалось прочитать папку; повторите загрузку";
inline constexpr const char* LABEL_REFRESH = "Обновить папку";
inline constexpr const char* LABEL_RETRY = "Повторить загрузку папки";

// The page's text for a reply status other than 0.
const char* status_message(std::uint8_t status);

class FolderView {
  public:
    // The installed "--folder-worker".
    FolderView();
    // Without a command, or when its thread cannot start, the page says so for good.
    explicit FolderView(std::optional<content_worker::WorkerCommand> command);

    // The page's folder while it is shown, none otherwise.
    void activate(const std::optional<std::filesystem::path>& folder);
    void schedule();
    // True when the entries or the message changed.
    bool poll();
    void refresh();
    void set_waker(Waker waker);

    const std::vector<folder::Entry>& entries() const { return entries_; }
    const std::optional<std::filesystem::path>& folder() const { return folder_; }
    const std::optional<std::string>& error() const { return error_; }
    const char* refresh_label() const { return error_ ? LABEL_RETRY : LABEL_REFRESH; }
    bool loaded() const { return loaded_; }
    bool in_flight() const { return in_flight_.has_value(); }
    std::uint64_t token() const { return token_; }
    // What the view shares with its thread, none without one.
    std::shared_ptr<supervisor::Shared> supervisor_shared() const;

  private:
    void advance();

    std::optional<Supervisor> supervisor_;
    std::vector<folder::Entry> entries_;
    std::optional<std::filesystem::path> folder_;
    std::optional<std::string> error_;
    std::optional<tavrinel_base::CancelToken> in_flight_;
    std::uint64_t in_flight_token_ = 0;
    std::uint64_t token_ = 0;
    bool active_ = false;
    bool wanted_ = false;
    bool loaded_ = false;
    bool failed_ = false;
    bool stop_reported_ = false;
};

}  // namespace tavrinel_hub::folder_worker
