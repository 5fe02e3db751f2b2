/*
 * Makes broker connection attempts on a detached thread, so the thread that asks does not wait for
 * them. request() puts an id into a queue of one, run_connector() makes the attempt and queues its
 * outcome under the same id, and take_reply() collects it without blocking. Connector and thread
 * share the queues, the stop token, the alive flag and the waker slot, so the thread may outlive
 * the connector.
 */
#include "tavrinel-hub/bridge/startup/connector.h"

#include <system_error>
#include <thread>

#include "tavrinel-sandbox/child.h"

namespace tavrinel_hub::startup {

namespace {

// Clears the alive flag and wakes the window however the thread ends.
struct ConnectionLifetime {
    std::shared_ptr<std::atomic<bool>> alive;
    std::shared_ptr<WakerSlot> slot;
    ~ConnectionLifetime() {
        // Cleared before the wake, so that a window looking at once already finds it false.
        alive->store(false);
        notify(*slot);
    }
};

}  // namespace

Connection connect_hub(tavrinel_broker::client::Wake on_event) {
    return tavrinel_broker::client::connect_or_spawn(CLIENT_NAME, true, std::move(on_event));
}

void run_connector(tavrinel_base::Receiver<std::uint64_t> ids, tavrinel_base::Sender<ConnectionReply> replies,
                   tavrinel_base::CancelToken stop, std::shared_ptr<std::atomic<bool>> alive,
                   std::shared_ptr<WakerSlot> slot, Waker window, Connect connect) {
    ConnectionLifetime lifetime{std::move(alive), slot};
    tavrinel_sandbox::child::name_thread(CONNECTOR_THREAD);
    while (!stop.cancelled()) {
        // The wait is bounded so that an idle thread notices a raised stop flag within about 25
        // ms.
        auto got = ids.receive_for(ID_WAIT);
        if (got.status == tavrinel_base::ReceiveStatus::Closed) return;
        if (!got.value) continue;
        if (stop.cancelled()) return;
        // Whatever the event, the window looks again.
        auto on_event = [window] {
            if (window && *window) (*window)();
        };
        // An attempt that throws ends the thread as any fault would: the
        // window sees the cleared alive flag, the process goes on.
        std::optional<ConnectionReply> reply;
        try {
            reply.emplace(ConnectionReply{connect(on_event), *got.value});
        } catch (...) {
            return;
        }
        // An outcome that arrives after the stop is dropped, and a client in it is destroyed with
        // the reply.
        if (stop.cancelled()) return;
        if (!replies.send(std::move(*reply))) return;
        notify(*slot);
    }
}

std::expected<Connector, Error> Connector::start(std::shared_ptr<WakerSlot> slot, Waker window, Connect connect) {
    auto [id_tx, id_rx] = tavrinel_base::bounded_queue<std::uint64_t>(1);
    auto [reply_tx, reply_rx] = tavrinel_base::bounded_queue<ConnectionReply>(1);
    Connector c;
    c.stop_ = tavrinel_base::CancelToken::make();
    c.alive_ = std::make_shared<std::atomic<bool>>(true);
    c.slot_ = slot;
    // The thread gets everything by value, so nothing it uses belongs to the Connector alone. If
    // it cannot start, the caller gets the system's error code and text.
    try {
        std::thread(run_connector, std::move(id_rx), std::move(reply_tx), c.stop_, c.alive_, std::move(slot),
                    std::move(window), std::move(connect))
            .detach();
    } catch (const std::system_error& e) {
        c.alive_->store(false);
        return std::unexpected(Error{ErrorKind::Io, e.what(), e.code().value()});
    }
    c.ids_ = std::move(id_tx);
    c.replies_ = std::move(reply_rx);
    return c;
}

Connector& Connector::operator=(Connector&& other) noexcept {
    if (this != &other) {
        // The thread being replaced is told to stop while its handles are still held here.
        stop();
        ids_ = std::move(other.ids_);
        replies_ = std::move(other.replies_);
        stop_ = std::move(other.stop_);
        alive_ = std::move(other.alive_);
        slot_ = std::move(other.slot_);
    }
    return *this;
}

Connector::~Connector() {
    stop();
}

void Connector::stop() {
    stop_.cancel();
    ids_.close();
    replies_.close();
}

bool Connector::request(std::uint64_t id) {
    return static_cast<bool>(ids_.try_send(id));
}

std::optional<ConnectionReply> Connector::take_reply() {
    auto got = replies_.try_receive();
    if (!got.value) return std::nullopt;
    return std::move(*got.value);
}

}  // namespace tavrinel_hub::startup
