#pragma once
// The folder page's model: the folder shown, its entries, the message, and
// the one listing job that may be out. The window calls `activate` and
// `poll` every frame; nothing here ever waits.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/shown_job.h"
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

// The listing job's side of the page.
struct FolderJobs {
    using Supervisor = folder_worker::Supervisor;
    using Key = std::filesystem::path;
    using Result = std::vector<folder::Entry>;
    static bool same(const Key& a, const Key& b);
    static Job job(const Key& folder, tavrinel_base::CancelToken cancel, std::uint64_t id) {
        return Job{folder, std::move(cancel), id};
    }
    static bool encodes(const Job& job) { return encode_job(job).has_value(); }
    static Result take(Reply&& reply) { return std::move(reply.entries); }
    static const char* status_message(std::uint8_t status) { return folder_worker::status_message(status); }
    static constexpr const char* TEXT_UNENCODABLE = TEXT_PATH_TOO_LONG;
    static constexpr const char* TEXT_QUEUE_UNAVAILABLE = folder_worker::TEXT_QUEUE_UNAVAILABLE;
    static constexpr const char* TEXT_QUEUE_STOPPED = folder_worker::TEXT_QUEUE_STOPPED;
};

class FolderView {
  public:
    // The installed "--folder-worker".
    FolderView();
    // Without a command, or when its thread cannot start, the page says so for good.
    explicit FolderView(std::optional<content_worker::WorkerCommand> command);

    // The page's folder while it is shown, none otherwise.
    void activate(const std::optional<std::filesystem::path>& folder) { jobs_.activate(folder); }
    void schedule() { jobs_.schedule(); }
    // True when the entries or the message changed.
    bool poll() { return jobs_.poll(); }
    void refresh() { jobs_.refresh(); }
    void set_waker(Waker waker);

    const std::vector<folder::Entry>& entries() const { return jobs_.result(); }
    const std::optional<std::filesystem::path>& folder() const { return jobs_.key(); }
    const std::optional<std::string>& error() const { return jobs_.message(); }
    const char* refresh_label() const { return error() ? LABEL_RETRY : LABEL_REFRESH; }
    bool loaded() const { return jobs_.loaded(); }
    bool in_flight() const { return jobs_.in_flight(); }
    std::uint64_t token() const { return jobs_.id(); }
    // What the view shares with its thread, none without one.
    std::shared_ptr<supervisor::Shared> supervisor_shared() const;

  private:
    shown_job::ShownJob<FolderJobs> jobs_;
};

}  // namespace tavrinel_hub::folder_worker
