#pragma once
// The recent list while the broker is reachable: the broker's shared list
// with the profile list merged in. The window never talks to the broker for
// it: each read or change is a job that a one-shot worker process runs (the
// child half is `worker_main`), one job at a time; changes wait as pending
// and are laid over the last confirmed list, so they show at once and
// survive a slow or failed broker.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-broker/client.h"
#include "tavrinel-hub/bridge/workers/broker/broker_supervisor.h"
#include "tavrinel-hub/bridge/workers/documents/file_recents.h"
#include "tavrinel-hub/model/recent.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::broker {

inline constexpr const char* TEXT_BAD_PATH = "Путь файла нельзя сохранить в списке недавних";
inline constexpr const char* TEXT_TOO_MANY = "Слишком много изменений списка; дождитесь подтверждения";
inline constexpr const char* TEXT_NO_JOB = "Не удалось запустить обновление списка брокера";
inline constexpr const char* TEXT_NOT_REFRESHED = "Не удалось обновить список брокера; прежний список сохранён";
inline constexpr const char* TEXT_NOT_CONFIRMED = "Брокер не подтвердил изменения списка; нажмите «Повторить»";

// Changes waiting for the broker; one job carries them all, so its payload
// stays within the worker's frame.
inline constexpr std::size_t MAX_PENDING = 256;
// Broker events taken per poll, so a flood cannot hold up a frame.
inline constexpr std::size_t MAX_EVENTS_PER_POLL = 256;
inline constexpr std::size_t MAX_ROWS = 200;
inline constexpr std::uint32_t BROKER_LIST_LIMIT = 200;
inline constexpr const char* WORKER_SWITCH = "--broker-recents-worker";

using Client = tavrinel_broker::client::Client;

class BrokerRecents {
  public:
    // Sends its first job, a refresh, at once.
    BrokerRecents(std::unique_ptr<recents::ChangeList> profile_list, std::shared_ptr<Client> client,
                  std::filesystem::path profile, std::optional<broker_worker::Supervisor> supervisor);

    // The worker process's whole body.
    static bool worker_main();
    // The child's answer to one job, its broker reached through the job's profile.
    static broker_worker::Reply answer(const broker_worker::Job& job);

    std::vector<recents::Recent> list() const;
    std::optional<recents::Recent> row(const std::filesystem::path& path) const;
    void add(const std::filesystem::path& path);
    void pin(const std::filesystem::path& path, bool pinned);
    void remove(const std::filesystem::path& path);
    bool enqueue(broker_worker::Action change);
    bool validate(const broker_worker::Action& change);
    void schedule();
    // Whether anything shown may have changed.
    bool poll();
    void retry();
    void set_waker(Waker waker);
    bool is_busy() const;
    std::optional<std::string> error() const { return error_; }

    // Lays changes over rows as the broker will apply them; sorted, cut to 200.
    static void overlay(std::vector<recents::Recent>& rows, const std::vector<broker_worker::Action>& changes);

    recents::ChangeList& profile_list() { return *profile_list_; }
    const recents::ChangeList& profile_list() const { return *profile_list_; }
    bool stalled() const { return stalled_; }
    std::size_t pending() const { return pending_.size(); }
    // Tests start the counter near its end to see it wrap.
    void set_job_counter(std::uint64_t counter) { counter_ = counter; }

  private:
    struct InFlight {
        std::uint64_t id = 0;
        std::size_t carried = 0;
        std::uint64_t generation = 0;
    };
    void take(broker_worker::Reply reply);

    std::unique_ptr<recents::ChangeList> profile_list_;
    std::vector<recents::Recent> confirmed_;
    std::vector<broker_worker::Action> pending_;
    std::optional<InFlight> in_flight_;
    std::uint64_t counter_ = 0;
    std::uint64_t generation_ = 1;
    bool refresh_requested_ = true;
    bool stalled_ = false;
    std::optional<std::string> error_;
    std::optional<broker_worker::Supervisor> supervisor_;
    std::filesystem::path profile_;
    std::shared_ptr<Client> client_;
};

}  // namespace tavrinel_hub::broker
