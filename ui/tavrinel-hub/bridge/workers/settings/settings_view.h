#pragma once
// The window's side of the settings file: the values as the window shows
// them, the changes the worker has not yet confirmed, one job in flight,
// and the supervisor thread that runs each job in a settings worker.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tavrinel-hub/bridge/workers/process/supervisor.h"
#include "tavrinel-hub/bridge/workers/process/worker_command.h"
#include "tavrinel-hub/bridge/workers/settings/settings_worker.h"
#include "tavrinel-hub/model/settings.h"

namespace tavrinel_hub::settings_worker {

inline constexpr const char* SETTINGS_FILE = "settings.tsv";
inline constexpr const char* TEXT_QUEUE_UNAVAILABLE = "Очередь параметров недоступна; перезапустите Vav";
inline constexpr const char* TEXT_QUEUE_STOPPED = "Очередь параметров остановлена; перезапустите Vav";
inline constexpr const char* TEXT_TOO_LARGE = "Изменение параметров слишком велико; прежние значения сохранены";
inline constexpr const char* TEXT_FAILED = "Не удалось прочитать или сохранить параметры; повторите запись";
inline constexpr const char* TEXT_INVALID_FILE = "Файл или изменения параметров превышают допустимый формат/размер";
inline constexpr const char* TEXT_TIMED_OUT = "Время работы с параметрами истекло; повторите запись";
inline constexpr const char* TEXT_INTERRUPTED = "Обработка параметров прервалась; повторите запись";
inline constexpr const char* TEXT_NOT_STARTED = "Не удалось запустить обработку параметров; повторите запись";
inline constexpr const char* JOINER = " · ";

// The window's text for a reply status other than 0.
const char* status_message(std::uint8_t status);

// A reply as the supervisor's thread leaves it: the values' sums are taken
// there, so the window does not read every byte of the map again.
struct Checked : Reply {
    tavrinel_core::settings_store::Tally tally;
};

struct Kind {
    using Job = settings_worker::Job;
    using Reply = Checked;
    static constexpr const char* THREAD_NAME = "hub-settings-sv";
    static constexpr std::size_t JOB_CAPACITY = 1;
    static constexpr std::size_t REPLY_CAPACITY = 1;
    static constexpr std::uint32_t REPLY_LIMIT = FRAME_LIMIT;
    static constexpr std::uint8_t ENCODE_FAILED = STATUS_INVALID;
    static constexpr bool REFRESH = false;
    static constexpr bool WAKE_AT_END = true;
    static std::uint64_t id(const Job& j) { return j.seq; }
    // Only the store's stop flag ends a settings job early.
    static const tavrinel_base::CancelToken& cancel(const Job&) { return supervisor::NEVER; }
    static std::expected<std::vector<std::uint8_t>, Error> encode(const Job& j) { return encode_job(j); }
    static std::expected<Reply, Error> check(const Job& j, std::span<const std::uint8_t> frame);
    static Reply made(std::uint64_t id, std::uint8_t status) { return Reply{{id, {}, status}, {}}; }
};
using Supervisor = supervisor::Supervisor<Kind>;

struct Change {
    std::string value;
    std::uint64_t seq = 0;
};

struct Flight {
    std::uint64_t seq = 0;
    std::map<std::string, Change, std::less<>> changes;
};

struct State {
    std::optional<Flight> flight;
    std::optional<Supervisor> supervisor;
    std::filesystem::path path;
    std::optional<std::string> error;
    std::optional<std::string> notice;
    // Shared with the last snapshot taken until the next change.
    settings::SharedValues values;
    // The map a reply replaced, until the next job carries it away.
    std::shared_ptr<const void> retired;
    std::map<std::string, Change, std::less<>> pending;
    // The sums a change is judged by, kept with `values` and `pending` so
    // `set` judges one entry, not a copy of the map.
    tavrinel_core::settings_store::Tally shown;
    tavrinel_core::settings_store::Tally sent;
    // The bytes of a job without changes; none when the path cannot be sent.
    std::optional<std::size_t> job_base;
    std::uint64_t next_seq = 0;
    std::uint64_t revision = 1;
    bool loaded = false;
    bool reload = true;
    bool halted = false;
    bool stop_reported = false;

    // Sends the next job when one is due and none is out.
    void schedule();
    void advance();
    std::uint64_t draw();
};

class Store final : public settings::SettingsStore {
  public:
    // Without a command, or when the thread cannot start, the store has no
    // supervisor: changes are kept and shown, nothing is ever sent.
    Store(std::filesystem::path path, std::optional<content_worker::WorkerCommand> command);

    std::string debug() const override { return "BackgroundSettings { .. }"; }
    bool set(std::string_view key, std::string_view value) override;
    std::optional<settings::SettingsSnapshot> snapshot(std::uint64_t seen) override;
    bool is_busy() override;
    bool has_pending() override;
    void retry() override;
    void set_waker(Waker waker) override;
    // What the store shares with its thread, none without one; a test ends
    // the thread through its stop flag.
    std::shared_ptr<supervisor::Shared> supervisor_shared();

  private:
    void take(Checked reply, State& s);
    std::mutex mutex_;
    State state_;
};

// The model over a new store of this file.
settings::Settings load_with(std::filesystem::path path, std::optional<content_worker::WorkerCommand> command);
// The profile's "settings.tsv" and the installed settings worker.
settings::Settings standard();

}  // namespace tavrinel_hub::settings_worker
