#pragma once
// The window's side of the support package page: the session's journal, the
// previewed snapshot, the last save's path, one job in flight and the status
// line, with the supervisor thread that runs each job in a diagnostics worker.
// Nothing here touches the disk or waits for a job.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics_worker.h"
#include "tavrinel-hub/bridge/workers/process/supervisor.h"
#include "tavrinel-hub/bridge/workers/process/worker_command.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::diagnostics_worker {

// Hashing the program on a loaded machine may take seconds.
inline constexpr std::chrono::seconds DEADLINE{30};
inline constexpr const char* DEFAULT_FILE_NAME = "quobrix-support.zip";
// The supervisor's outcome for a job too large for its frame.
inline constexpr std::uint8_t OUTCOME_LIMIT = 9;

inline constexpr const char* TEXT_START = "Подготовьте пакет для предпросмотра";
inline constexpr const char* TEXT_PREPARING = "Подготовка сведений о сборке…";
inline constexpr const char* TEXT_SAVING = "Сохранение локального ZIP…";
inline constexpr const char* TEXT_VERIFYING = "Проверка сохранённого ZIP…";
inline constexpr const char* TEXT_VERIFY_FIRST = "Сначала проверьте результат предыдущего сохранения";
inline constexpr const char* TEXT_UNAVAILABLE = "DIAG_UNAVAILABLE: перезапустите Vav";
inline constexpr const char* TEXT_QUEUE = "DIAG_UNAVAILABLE: очередь недоступна";
inline constexpr const char* TEXT_BAD_PACKAGE = "DIAG_INVALID_INPUT: состав пакета недопустим";
inline constexpr const char* TEXT_BAD_PATH = "DIAG_INVALID_INPUT: проверьте полный путь ZIP";
inline constexpr const char* TEXT_READY = "Пакет готов к предпросмотру";
inline constexpr const char* TEXT_SAVED_CHECKED = "Локальный ZIP сохранён и проверен";
inline constexpr const char* TEXT_SAVED_UNSYNCED = "ZIP сохранён; синхронизация носителя не подтверждена";
inline constexpr const char* TEXT_DIFFERENT = "DIAG_DIFFERENT: файл отличается; он не изменён";
inline constexpr const char* TEXT_READ_FAILED = "DIAG_READ_FAILED: прочитать данные не удалось";
inline constexpr const char* TEXT_EXISTS = "DIAG_EXISTS: путь занят; выберите новое имя ZIP";
inline constexpr const char* TEXT_WRITE_FAILED = "DIAG_WRITE_FAILED: проверьте папку и права записи";
inline constexpr const char* TEXT_RESULT_UNKNOWN = "DIAG_RESULT_UNKNOWN: проверьте сохранённый файл";
inline constexpr const char* TEXT_NOT_FOUND = "DIAG_NOT_FOUND: файл не найден; можно выбрать новый путь";
inline constexpr const char* TEXT_CHANGED = "DIAG_CHANGED: состав пакета изменился; обновите предпросмотр";
inline constexpr const char* TEXT_SAVE_UNKNOWN =
    "DIAG_RESULT_UNKNOWN: проверьте файл; повторное сохранение заблокировано";
inline constexpr const char* TEXT_LIMIT = "DIAG_LIMIT: превышен предел данных";
inline constexpr const char* TEXT_TIMEOUT = "DIAG_TIMEOUT: время операции истекло";
inline constexpr const char* TEXT_CANCELLED = "DIAG_CANCELLED: операция отменена";
inline constexpr const char* TEXT_WORKER_FAILED = "DIAG_WORKER_FAILED: процесс завершился без результата";

struct Kind {
    using Job = diagnostics_worker::Job;
    using Reply = diagnostics_worker::Reply;
    // The system's 15 bytes for a thread name.
    static constexpr const char* THREAD_NAME = "hub-support-sv";
    static constexpr std::size_t JOB_CAPACITY = 1;
    static constexpr std::size_t REPLY_CAPACITY = 1;
    static constexpr std::uint32_t REPLY_LIMIT = FRAME_LIMIT;
    static constexpr std::uint8_t ENCODE_FAILED = OUTCOME_LIMIT;
    static constexpr bool REFRESH = false;
    static constexpr bool WAKE_AT_END = true;
    static std::uint64_t id(const Job& j) { return j.id; }
    static const tavrinel_base::CancelToken& cancel(const Job& j) { return j.cancel; }
    static std::expected<std::vector<std::uint8_t>, Error> encode(const Job& j) { return encode_job(j); }
    static std::expected<Reply, Error> check(const Job& j, std::span<const std::uint8_t> frame) {
        return accept_reply(j, frame);
    }
    static Reply made(std::uint64_t id, std::uint8_t status) { return Reply{id, 0, std::nullopt, status}; }
};
using Supervisor = supervisor::Supervisor<Kind>;

// "quobrix-support.zip" in the folder "HOME" names, when it names an absolute one.
std::optional<std::filesystem::path> default_save_path();

class DiagnosticsView {
  public:
    // The installed worker with the longer deadline.
    DiagnosticsView();
    // None, or a thread that cannot start, gives a view without a worker;
    // `last_job_id` is where the ids go on from.
    explicit DiagnosticsView(std::optional<content_worker::WorkerCommand> command, std::uint64_t last_job_id = 0);

    bool prepare();
    // Saves the previewed package (the Part's `export`, a keyword here).
    bool export_package(const std::filesystem::path& path, bool include_events);
    bool verify();
    // Applies a waiting reply; true when the view changed.
    bool poll();
    void set_waker(Waker waker);
    // Abandons the job in flight; it ends as cancelled.
    void cancel();
    bool submit(JobKind kind, const std::filesystem::path& path, bool include_events, const Snapshot& snapshot);

    // A snapshot previewed without a run: the scenes' fixed picture.
    void show(Snapshot snapshot) {
        snapshot_ = std::move(snapshot);
        status_ = TEXT_READY;
    }

    diagnostics::Journal& journal() { return journal_; }
    const std::optional<Snapshot>& snapshot() const { return snapshot_; }
    const std::optional<std::filesystem::path>& saved_path() const { return saved_path_; }
    const std::string& status() const { return status_; }
    bool verify_required() const { return verify_required_; }
    bool pending() const { return pending_.has_value(); }
    std::uint64_t last_job_id() const { return next_job_id_; }
    bool include_events() const { return include_events_; }
    // What the view shares with its thread, none without one.
    std::shared_ptr<supervisor::Shared> supervisor_shared() const { return worker_ ? worker_->shared() : nullptr; }

  private:
    struct Pending {
        tavrinel_base::CancelToken cancel;
        std::uint64_t id = 0;
        JobKind kind = JobKind::Prepare;
    };
    void apply(const Pending& job, const Reply& reply);
    void fail(const Pending& job, std::uint8_t outcome);

    std::optional<Supervisor> worker_;
    diagnostics::Journal journal_;
    std::optional<Snapshot> snapshot_;
    std::optional<std::filesystem::path> saved_path_;
    std::optional<Pending> pending_;
    std::string status_ = TEXT_START;
    std::uint64_t next_job_id_ = 0;
    bool include_events_ = false;
    bool verify_required_ = false;
};

}  // namespace tavrinel_hub::diagnostics_worker
