#pragma once
// The window's side of the recovery page: the listed copies, the deletions
// the user asked for, one job in flight, the page's status and a one-shot
// confirmation, with the supervisor thread that runs each job in a
// recovery worker. Nothing here touches the disk or waits for a job.

#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/supervisor.h"
#include "tavrinel-hub/bridge/workers/process/worker_command.h"
#include "tavrinel-hub/bridge/workers/recovery/recovery_worker.h"
#include "tavrinel-hub/model/recovery.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::recovery_worker {

// Deletions the page keeps asked for at once; the user sees each through.
inline constexpr std::size_t MAX_PENDING = 32;

inline constexpr const char* TEXT_UNAVAILABLE = "Восстановление недоступно; перезапустите Vav";
inline constexpr const char* TEXT_STOPPED = "Очередь восстановления остановлена; перезапустите Vav";
inline constexpr const char* TEXT_TOO_LARGE = "Запрос восстановления превышает лимит";
inline constexpr const char* TEXT_LIST_TIMED_OUT = "Время чтения восстановления истекло; повторите загрузку";
inline constexpr const char* TEXT_LIST_FAILED = "Не удалось прочитать восстановление; повторите загрузку";
inline constexpr const char* TEXT_CHANGED =
    "Копия или описание изменились; удаление не выполнено. Обновите список или отмените это действие.";
inline constexpr const char* TEXT_OWNED = "Копия принадлежит живому окну; удаление не выполнено.";
inline constexpr const char* TEXT_UNCHECKED = "Описание или путь копии недоступны; удаление не выполнено.";
inline constexpr const char* TEXT_BUSY = "Хранилище занято или удаление не выполнено; повторите действие.";
inline constexpr const char* TEXT_SIDECAR_KEPT =
    "Копия уже удалена; очистка описания или sync не подтверждены. Повтор проверит прежнее описание.";
inline constexpr const char* TEXT_UNCONFIRMED =
    "Результат удаления не подтверждён. Обновите список; явный повтор заново проверит прежнюю копию.";
inline constexpr const char* TEXT_REMOVED = "Копия «{}» удалена";
inline constexpr const char* TEXT_ALREADY_GONE = "Копии больше нет по прежнему имени; описание очищено";
inline constexpr const char* TEXT_REFUSED_STOPPED = "Очередь восстановления недоступна; перезапустите Vav";
inline constexpr const char* TEXT_QUEUE_FULL = "Очередь удаления заполнена; ранее принятые действия сохранены";
inline constexpr const char* TEXT_NOT_LISTED = "Снимок копии изменился; обновите список";
inline constexpr const char* TEXT_NO_FOLDER = "Папка восстановления не выбрана";
inline constexpr const char* TEXT_QUEUED = "Удаление копии добавлено в очередь";

struct Kind {
    using Job = recovery_worker::Job;
    using Reply = recovery_worker::Reply;
    static constexpr const char* THREAD_NAME = "hub-recovery-sv";
    static constexpr std::size_t JOB_CAPACITY = 1;
    static constexpr std::size_t REPLY_CAPACITY = 1;
    static constexpr std::uint32_t REPLY_LIMIT = FRAME_LIMIT;
    static constexpr std::uint8_t ENCODE_FAILED = STATUS_INVALID;
    static constexpr bool REFRESH = false;
    static constexpr bool WAKE_AT_END = true;
    static std::uint64_t id(const Job& j) { return j.id; }
    static const tavrinel_base::CancelToken& cancel(const Job& j) { return j.cancel; }
    static std::expected<std::vector<std::uint8_t>, Error> encode(const Job& j) { return encode_job(j); }
    static std::expected<Reply, Error> check(const Job& j, std::span<const std::uint8_t> frame) {
        return accept_reply(j, frame);
    }
    static Reply made(std::uint64_t id, std::uint8_t status) { return Reply{id, status, NO_RESULT, {}}; }
};
using Supervisor = supervisor::Supervisor<Kind>;

// The page's ends of the supervisor's queues, for a view driven by hand.
struct Channels {
    tavrinel_base::Sender<Job> jobs;
    tavrinel_base::Receiver<Reply> replies;
    std::shared_ptr<supervisor::Shared> shared;
};

enum class InFlight : std::uint8_t { Nothing, Listing, Deletion };

class RecoveryView {
  public:
    // The installed worker; none, or a thread that cannot start, gives the
    // unavailable view.
    RecoveryView();
    explicit RecoveryView(std::optional<content_worker::WorkerCommand> command);
    explicit RecoveryView(Channels channels);

    void activate(const std::optional<std::filesystem::path>& folder, bool shown);
    // Applies a waiting reply; true when the view changed.
    bool poll();
    // The refusal's text when the deletion is not queued.
    std::expected<void, std::string> remove(const recovery::Copy& copy);
    void cancel_failed_delete();
    void refresh();
    void retry();
    std::vector<recovery::Copy> copies() const;
    std::optional<std::uint64_t> row_key(const recovery::Copy& copy) const;
    void set_waker(Waker waker);

    const std::optional<std::string>& message() const { return message_; }
    std::optional<std::string> take_notice() { return std::exchange(notice_, std::nullopt); }
    bool loaded() const { return loaded_; }
    bool stopped() const { return stopped_; }
    const std::optional<std::filesystem::path>& folder() const { return folder_; }
    std::size_t queued() const { return pending_.size(); }
    InFlight in_flight() const;
    bool list_due() const { return list_wanted_; }
    bool list_failed() const { return list_failed_; }
    bool delete_failed() const { return delete_failed_; }
    // A listed copy whose description could not be read.
    bool any_unreadable() const;
    // What the view shares with its thread, none without one.
    std::shared_ptr<supervisor::Shared> supervisor_shared() const;

  private:
    struct Pending {
        std::filesystem::path folder;
        Record record;
    };
    struct Flight {
        Action action = Action::List;
        tavrinel_base::CancelToken cancel;
        std::uint64_t id = 0;
        std::uint64_t generation = 0;
        std::filesystem::path folder;
    };

    void schedule();
    tavrinel_base::Sender<Job>* jobs();
    tavrinel_base::Receiver<Reply>* replies();
    bool alive() const;
    void stale();
    void reset(const std::optional<std::filesystem::path>& folder);
    void set_message(const char* text);
    void clear_message_unless_failed();
    void apply(Reply reply);

    std::optional<Supervisor> supervisor_;
    std::optional<Channels> channels_;
    std::vector<Record> records_;
    std::deque<Pending> pending_;
    std::optional<std::filesystem::path> folder_;
    std::optional<std::string> message_;
    std::optional<std::string> notice_;
    std::optional<Flight> flight_;
    std::uint64_t last_id_ = 0;
    std::uint64_t generation_ = 0;
    bool list_wanted_ = false;
    bool loaded_ = true;
    bool active_ = false;
    bool list_failed_ = false;
    bool delete_failed_ = false;
    bool stopped_ = false;
};

}  // namespace tavrinel_hub::recovery_worker
