#pragma once
// The window programs' side of the broker: finds or starts the broker,
// greets it with the nonce, and lets any thread make calls while one reader
// thread routes replies to their callers and queues the broker's events.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "tavrinel-broker/error.h"
#include "tavrinel-broker/proto.h"
#include "tavrinel-broker/transport.h"

namespace tavrinel_broker::client {

inline constexpr std::string_view TEXT_NO_RESPONSE = "брокер не ответил / no broker response";
inline constexpr std::string_view TEXT_NO_PROGRAM_FOLDER = "нет каталога программы";
inline constexpr std::chrono::seconds CALL_TIMEOUT{10};
inline constexpr std::chrono::seconds START_TIMEOUT{3};
inline constexpr std::chrono::milliseconds START_POLL{50};
inline constexpr std::string_view THREAD_NAME = "tavrinel-broker-client";

// Called on the reader thread after each queued event.
using Wake = std::function<void()>;

// The broker's events as they came; never full.
class EventQueue {
  public:
    // The next event, or nullopt when none is waiting.
    std::optional<Event> try_next();
    // The reader thread has ended: no more events will come.
    bool sender_gone() const;

  private:
    friend class Client;
    // False when the owner has dropped the client.
    bool push(Event event);
    void close_sender();
    void close_receiver();
    mutable std::mutex mutex_;
    std::deque<Event> events_;
    bool sender_gone_ = false;
    bool receiver_gone_ = false;
};

// A reply of the text form "Pong { pid: 12 }" used in error texts.
std::string describe(const Response& response);

class Client {
  public:
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    std::expected<Response, Error> call(Request request);
    std::expected<void, Error> ok(Request request);
    std::expected<void, Error> touch(std::string path, std::string app, std::string title);
    std::expected<void, Error> document_snapshot(std::string window_id, const std::vector<DocumentState>& documents);
    std::expected<void, Error> activated();
    // This window's program is quitting: the broker asks its other windows to.
    std::expected<void, Error> quit();

    // The start centre's requests: each sends one request and turns the reply
    // into its record; an Error reply gives its text, any other kind its
    // rendering by `describe`.
    std::expected<std::vector<Opened>, Error> open(std::vector<std::string> paths, std::optional<std::string> app);
    // The first outcome; an empty list is an unexpected reply.
    std::expected<Opened, Error> new_doc(std::string app, std::optional<std::string> template_request);
    std::expected<std::vector<Recent>, Error> recent(std::uint32_t limit);
    std::expected<void, Error> pin(std::string path, bool pinned);
    std::expected<void, Error> remove(std::string path);
    // The broker's process id.
    std::expected<std::uint32_t, Error> ping();
    std::expected<std::vector<LiveDocument>, Error> live_documents();
    std::expected<void, Error> focus_document(std::string document_id);
    std::expected<std::vector<ClientInfo>, Error> clients();

    EventQueue& events() { return *events_; }

    static std::expected<std::unique_ptr<Client>, Error> connect(const std::filesystem::path& profile,
                                                                 std::string_view app, bool events,
                                                                 Wake wake = nullptr);

  private:
    // A caller's wait for its reply: the reader fills `reply` (or leaves it
    // empty when the connection ended), then marks the slot done, and makes
    // the wake-up call only when the caller already sleeps.
    struct Slot {
        static constexpr std::uint32_t EMPTY = 0, SLEEPING = 1, DONE = 2;
        std::atomic<std::uint32_t> state{EMPTY};
        std::optional<Response> reply;
        void finish();
        // True once done, false when the deadline passed first.
        bool wait_until(std::chrono::steady_clock::time_point deadline);
    };
    struct Pending {
        std::mutex mutex;
        std::unordered_map<std::uint32_t, std::shared_ptr<Slot>> slots;
    };
    explicit Client(Conn conn);
    static void read_loop(Reader reader, std::shared_ptr<Pending> pending, std::shared_ptr<EventQueue> events,
                          Wake wake);

    Closer closer_;
    std::shared_ptr<Pending> pending_;
    std::mutex writer_mutex_;
    Writer writer_;
    std::atomic<std::uint32_t> next_id_{1};
    std::shared_ptr<EventQueue> events_;
    Reader reader_;  // moved into the thread
    std::thread thread_;
};

// Connects to the profile's broker, starting it first when that fails.
std::expected<std::unique_ptr<Client>, Error> connect_or_spawn(std::string_view app, bool events, Wake wake = nullptr);

}  // namespace tavrinel_broker::client
