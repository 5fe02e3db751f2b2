#pragma once
// The broker connection, made on a thread of its own so that the window
// never waits for the broker or its start: one attempt per id sent, each
// outcome handed back through a queue with a wake of the window.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "tavrinel-base/bounded_queue.h"
#include "tavrinel-base/cancel.h"
#include "tavrinel-broker/client.h"
#include "tavrinel-hub/bridge/startup/gate.h"
#include "tavrinel-hub/model/error.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::startup {

inline constexpr const char* CONNECTOR_THREAD = "hub-startup";
inline constexpr const char* CLIENT_NAME = "hub";
// How long an idle connector waits for an id before it looks at its stop
// flag again.
inline constexpr std::chrono::milliseconds ID_WAIT{25};

using Client = tavrinel_broker::client::Client;
using Connection = std::expected<std::unique_ptr<Client>, tavrinel_broker::Error>;

struct ConnectionReply {
    Connection outcome;
    std::uint64_t id = 0;
};

// One attempt; the callback is the client's, called with every broker event.
using Connect = std::function<Connection(tavrinel_broker::client::Wake on_event)>;

// The broker of the profile, started when it does not run, as the client
// "hub" that asks for events.
Connection connect_hub(tavrinel_broker::client::Wake on_event);

// The connector thread's body, given its ends of the two queues.
void run_connector(tavrinel_base::Receiver<std::uint64_t> ids, tavrinel_base::Sender<ConnectionReply> replies,
                   tavrinel_base::CancelToken stop, std::shared_ptr<std::atomic<bool>> alive,
                   std::shared_ptr<WakerSlot> slot, Waker window, Connect connect);

class Connector {
  public:
    static std::expected<Connector, Error> start(std::shared_ptr<WakerSlot> slot, Waker window,
                                                 Connect connect = connect_hub);
    Connector(Connector&&) noexcept = default;
    Connector& operator=(Connector&&) noexcept;
    // Raises the stop flag, then closes both queue ends; the thread is not
    // waited for.
    ~Connector();

    // Offers an attempt id without waiting; false when one still waits.
    bool request(std::uint64_t id);
    std::optional<ConnectionReply> take_reply();
    bool alive() const { return alive_ && alive_->load(); }
    // Kept past the connector, for whoever watches the thread end.
    std::shared_ptr<const std::atomic<bool>> alive_flag() const { return alive_; }

  private:
    Connector() = default;
    void stop();

    tavrinel_base::Sender<std::uint64_t> ids_;
    tavrinel_base::Receiver<ConnectionReply> replies_;
    tavrinel_base::CancelToken stop_;
    std::shared_ptr<std::atomic<bool>> alive_;
    std::shared_ptr<WakerSlot> slot_;
};

}  // namespace tavrinel_hub::startup
