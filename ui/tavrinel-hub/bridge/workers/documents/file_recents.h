#pragma once
// The recent list kept in a file of the profile folder. The window only
// queues changes, hands one job at a time to the recents supervisor and
// takes its replies; the worker does every read, write and folder scan.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/bridge/workers/process/worker_command.h"
#include "tavrinel-hub/model/recents.h"

namespace tavrinel_hub::recents {

// Unconfirmed changes a list keeps; past them the window says to wait.
inline constexpr std::size_t MAX_QUEUED = 256;

inline constexpr const char* TEXT_BAD_PATH = "Путь файла нельзя сохранить в списке недавних";
inline constexpr const char* TEXT_TOO_MANY = "Слишком много изменений списка; дождитесь сохранения";
inline constexpr const char* TEXT_OVER_LIMIT = "Изменение превышает лимит списка; дождитесь сохранения";
inline constexpr const char* TEXT_NO_WORKER = "Не удалось запустить обновление недавних файлов";
inline constexpr const char* TEXT_NOT_SAVED = "Не удалось подтвердить сохранение списка; повторите действие";
inline constexpr const char* TEXT_NOT_REFRESHED = "Не удалось обновить недавние файлы; прежний список сохранён";

// The precise system clock in whole seconds since 1970; 0 before it.
std::uint64_t now_seconds();

// What the start-up and broker-backed lists need of a profile list: the
// window's slots and the queue they share; tests put a fixture here.
class ChangeList : public Recents {
  public:
    // Validates and queues one change; false when it was dropped.
    virtual bool enqueue(recents_worker::Change change) = 0;
};

class FileRecents final : public ChangeList {
  public:
    // The installed "--recents-worker".
    FileRecents(std::optional<std::filesystem::path> file, std::vector<std::filesystem::path> roots);
    // Without a command, or when its thread cannot start, nothing is ever sent.
    FileRecents(std::optional<std::filesystem::path> file, std::vector<std::filesystem::path> roots,
                std::optional<content_worker::WorkerCommand> command);

    // The worker process's whole body.
    static bool worker_main();

    std::vector<Recent> list() const override;
    void add(const std::filesystem::path& path) override;
    void pin(const std::filesystem::path& path, bool pinned) override;
    void remove(const std::filesystem::path& path) override;
    bool poll() override;
    bool is_busy() const override;
    std::optional<std::string> error() const override { return message_; }
    void retry() override;
    void set_waker(Waker waker) override;

    bool enqueue(recents_worker::Change change) override;
    // Sends the next job when one is due.
    void schedule();

    std::size_t queued() const { return queue_.size(); }
    // What the list shares with its thread, none without one.
    std::shared_ptr<supervisor::Shared> supervisor_shared() const;

  private:
    recents_worker::Job job(std::uint64_t seq, const std::vector<recents_worker::Change>& changes) const;

    std::optional<std::filesystem::path> file_;
    std::vector<std::filesystem::path> roots_;
    std::vector<Recent> confirmed_;
    std::vector<recents_worker::Change> queue_;
    std::vector<recents_worker::Change> history_;
    std::optional<recents_worker::Supervisor> supervisor_;
    std::optional<std::string> message_;
    std::uint64_t in_flight_seq_ = 0;
    std::uint64_t last_seq_ = 0;
    std::size_t sent_count_ = 0;
    bool in_flight_ = false;
    bool refresh_wanted_ = true;
    bool failed_ = false;
};

}  // namespace tavrinel_hub::recents
