#pragma once
// The window's recent list from the first frame on: the profile list while
// the broker connection is being made, the broker-backed list once it is,
// the profile list beside the offline shared list when it failed. Changes
// made away from the broker are kept in a journal and replayed to it once it
// is reached. Every change of source sets the launcher's route.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tavrinel-hub/bridge/broker/recents.h"
#include "tavrinel-hub/bridge/startup/connector.h"
#include "tavrinel-hub/bridge/startup/gate.h"
#include "tavrinel-hub/bridge/startup/routed.h"
#include "tavrinel-hub/bridge/workers/documents/file_recents.h"
#include "tavrinel-hub/model/recents.h"

namespace tavrinel_hub::startup {

inline constexpr const char* TEXT_OFFLINE = "Общая история недоступна; используется локальный список";
inline constexpr const char* TEXT_NO_RETRY = "Не удалось повторить подключение; перезапустите Vav";
inline constexpr const char* TEXT_JOURNAL_FULL =
    "Изменение не помещается в журнал общей истории; повторите подключение";
inline constexpr const char* TEXT_LOCAL_REFUSED = "Локальный список не принял изменение; прежний журнал сохранён";
inline constexpr const char* TEXT_RECONNECT = "Повторить подключение к общей истории";
inline constexpr const char* ERROR_JOINER = " · ";

// The journal's changes go to the broker in one job, so it holds what a job can.
inline constexpr std::size_t MAX_JOURNAL = 256;
// Journal changes handed to the broker-backed list per poll.
inline constexpr std::size_t REPLAY_PER_POLL = 16;

// What install builds; the assembly gives the real ones, tests fixtures.
struct Makers {
    // The offline shared list.
    std::function<std::unique_ptr<recents::ChangeList>()> shared_list;
    // The broker-recents worker's supervisor; none when it cannot start.
    std::function<std::optional<broker_worker::Supervisor>()> supervisor;
};
// The installed "--recents-worker" over the offline list, and the installed
// "--broker-recents-worker".
Makers installed_makers(const std::filesystem::path& profile);

namespace source {
struct Connecting {
    std::unique_ptr<recents::ChangeList> profile;
    std::vector<recents::Recent> snapshot;
};
struct Offline {
    std::unique_ptr<recents::ChangeList> profile;
    std::unique_ptr<recents::ChangeList> shared;
};
struct Broker {
    std::unique_ptr<broker::BrokerRecents> recents;
};
struct Switching {};
}  // namespace source
using Source = std::variant<source::Connecting, source::Offline, source::Broker, source::Switching>;

class StartupRecents final : public recents::Recents {
  public:
    // In the connecting state with attempt 1 outstanding.
    StartupRecents(Connector connector, std::shared_ptr<Gate> gate, std::shared_ptr<WakerSlot> slot,
                   std::filesystem::path profile, std::unique_ptr<recents::ChangeList> profile_list, Makers makers);
    // Sets the route to Stopped, so a launch waiting for one ends.
    ~StartupRecents() override;

    std::vector<recents::Recent> list() const override;
    void add(const std::filesystem::path& path) override;
    void pin(const std::filesystem::path& path, bool pinned) override;
    void remove(const std::filesystem::path& path) override;
    bool poll() override;
    bool is_busy() const override;
    std::optional<std::string> error() const override { return error_; }
    void retry() override;
    std::optional<std::string> retry_label() const override;
    void set_waker(Waker waker) override;

    void install(Connection outcome);
    void enqueue(broker_worker::Action change);
    std::optional<recents::Recent> row(const std::filesystem::path& path) const;

    const Source& source() const { return source_; }
    std::size_t journal() const { return journal_.size(); }

  private:
    void update_error();
    // After a direct change in the broker state: a clean list clears the message.
    void settle_direct();
    broker::BrokerRecents* on_broker() const;

    Connector connector_;
    Source source_ = source::Switching{};
    std::optional<std::uint64_t> pending_attempt_ = FIRST_ATTEMPT;
    std::filesystem::path profile_;
    std::vector<broker_worker::Action> journal_;
    std::optional<std::string> connection_message_, change_message_, error_;
    std::shared_ptr<Gate> gate_;
    std::shared_ptr<WakerSlot> slot_;
    Makers makers_;
    std::uint64_t last_attempt_ = FIRST_ATTEMPT;
    bool reconnect_requested_ = false;
    bool replay_stalled_ = false;
    bool stop_handled_ = false;
};

}  // namespace tavrinel_hub::startup
