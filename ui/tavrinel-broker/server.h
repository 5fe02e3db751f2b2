#pragma once
// The broker's server: the shared state under its one lock, the connection
// threads with their greeting, the requests, the live-document registry and
// its events, and the routing of documents to application processes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-broker/connection_watch.h"
#include "tavrinel-broker/error.h"
#include "tavrinel-broker/paths.h"
#include "tavrinel-broker/process.h"
#include "tavrinel-broker/proto.h"
#include "tavrinel-broker/recent.h"
#include "tavrinel-broker/transport.h"

namespace tavrinel_broker::server {

inline constexpr std::string_view TEXT_ACCESS_DENIED = "нет доступа / access denied";
inline constexpr std::string_view TEXT_DUPLICATE_HELLO = "повторный Hello / duplicate Hello";
inline constexpr std::string_view TEXT_UNKNOWN_DOCUMENT = "нет такого документа / unknown document";
inline constexpr std::string_view TEXT_DOCUMENT_CLOSED = "документ уже закрыт / document is no longer open";
inline constexpr std::string_view TEXT_UPDATER_ONLY =
    "завершить брокер может только помощник обновления / only the update helper may stop the broker";
inline constexpr std::string_view TEXT_BUSY_HEAD = "брокер занят: подключены ";
inline constexpr std::string_view TEXT_BUSY_TAIL = " / the broker is busy";
// A newcomer's greeting answered when every connection is at work.
inline constexpr std::string_view TEXT_BROKER_FULL =
    "брокер занят: подключений слишком много / the broker is busy: too many connections";
inline constexpr std::string_view TEXT_FELL_BEHIND =
    "клиент не успевает читать и отключён / the client fell behind and was dropped";
inline constexpr std::string_view TEXT_UNKNOWN_OPTION = "tavrinel-broker: неизвестный параметр / unknown option: ";
inline constexpr std::uint32_t MAX_RECENT_REPLY = 1000;
inline constexpr std::chrono::milliseconds IDLE_CHECK{500};

// Starts a program for a role and gives its process id, 0 when not known;
// the broker's own is process::spawn, the fuzz target records instead.
using Starter = std::function<std::expected<std::uint32_t, Error>(const process::Command&, std::string_view role)>;

struct Config {
    std::filesystem::path profile;
    std::filesystem::path exe_dir;
    std::optional<std::chrono::seconds> idle = std::chrono::seconds(60);
    Starter start;  // empty: process::spawn in the profile
};

// A client may have this much waiting to be sent to it; past it, it has
// fallen behind and is dropped.
inline constexpr std::size_t MAX_QUEUED_FRAMES = 1024;
inline constexpr std::size_t MAX_QUEUED_BYTES = 0x2000000;
// Before the greeting a frame may be no longer than the largest greeting.
inline constexpr std::uint32_t MAX_GREETING_FRAME = 4096;
// Connections served at once; when they are full, the one quiet longest
// makes room for a newcomer (see ConnectionWatch), and when none may go the
// newcomer is told the broker is busy.
inline constexpr std::size_t MAX_CONNECTIONS = 256;
// Newcomers being told the broker is busy at once: each is one short frame
// read and one written; more than this are closed without a word.
inline constexpr std::size_t MAX_REFUSING = 16;
// How long a Stop waits for its reply to go out before the broker ends.
inline constexpr std::chrono::milliseconds STOP_DRAIN{1000};

// A connection's writing half. Frames from any thread go into a bounded
// queue that one sender thread writes out, so no caller ever waits for a
// client that does not read; a client whose queue is full is dropped (its
// connection closed, which also ends its reader).
class SharedWriter {
  public:
    SharedWriter(Writer writer, Closer closer);
    SharedWriter(const SharedWriter&) = delete;
    SharedWriter& operator=(const SharedWriter&) = delete;
    // Closes the connection and joins the sender.
    ~SharedWriter();

    // False when the frame was not taken: the client was dropped, now or before.
    bool push(std::vector<std::uint8_t> frame);
    // Waits until every queued frame is written (or the client is dropped), at most `limit`.
    void drain(std::chrono::milliseconds limit);
    bool dropped() const;

  private:
    void run();

    Writer writer_;
    Closer closer_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable empty_;
    std::deque<std::vector<std::uint8_t>> queue_;
    std::size_t queued_bytes_ = 0;
    bool writing_ = false;
    bool dropped_ = false;
    bool ending_ = false;
    std::thread sender_;
};

struct Client {
    std::string app;
    std::string window_id;
    std::vector<DocumentState> documents;
    std::shared_ptr<SharedWriter> writer;
    std::uint64_t last_active = 0;
    std::uint32_t pid = 0;
    bool events = false;
};

// A file handed to an editor being started, until that editor says it holds
// it or its process goes: an open of it in the meantime starts no second editor.
struct Starting {
    std::string app;
    std::string path;
    std::chrono::steady_clock::time_point until;
    std::uint32_t pid = 0;  // 0: not known, kept until `until`
};
inline constexpr std::chrono::seconds STARTING_GRACE{10};

struct State {
    explicit State(RecentStore store) : recent(std::move(store)) {}
    RecentStore recent;
    std::vector<Starting> starting;
    std::optional<std::chrono::steady_clock::time_point> idle_since;
    std::unordered_map<std::uint64_t, Client> clients;
    std::uint64_t next_client = 0;
    std::uint64_t activation_clock = 0;
    std::uint64_t generation = 0;
    bool stopping = false;
    // Taken once: every Ping answers with it.
    std::uint32_t pid = process_id();
    // Connections being served, greeted or not.
    std::atomic<std::size_t> connections{0};
    // Newcomers being told that the broker is busy.
    std::atomic<std::size_t> refusing{0};
    ConnectionWatch watch;
    std::mutex mutex;
};

std::unique_lock<std::mutex> lock(State& state);

// One frame, whole, queued for the client; an error when the client was dropped.
std::expected<void, Error> send(SharedWriter& writer, const Message& message);

struct Handled {
    Response response;
    std::optional<Event> event;  // for broadcast
};

// Never fails: every problem is an Error response.
Handled handle(const std::shared_ptr<State>& state, const Config& config, std::uint64_t client_id, Request request);

// To every client that takes events, the sender included.
void broadcast(const std::shared_ptr<State>& state, const Event& event);

// Held under the lock by the caller.
std::vector<LiveDocument> live_documents(const State& state);

struct Target {
    std::uint64_t client_id = 0;
    std::shared_ptr<SharedWriter> writer;
};

// The window that should take a file of `app` (or a new document without a
// path); called under the lock.
std::optional<Target> target_window(const std::unordered_map<std::uint64_t, Client>& clients, std::string_view app,
                                    const std::optional<std::string>& path);

// The greeting's verdict.
enum class Greeting { Accepted, Refused, Dropped };

// Runs one connection to its end; registered between greeting and end.
void run_connection(const std::shared_ptr<State>& state, const std::shared_ptr<const Config>& config,
                    const std::string& nonce, Conn conn);
// Answers a newcomer's first request with TEXT_BROKER_FULL and closes it.
void refuse_connection(const std::shared_ptr<State>& state, Conn conn);

// Start-up and the accept loop; returns only with an error.
std::expected<void, Error> serve(std::shared_ptr<const Config> config);

// Parses the command line; nullopt with the unknown argument on failure.
struct Options {
    std::optional<std::filesystem::path> profile;
    std::optional<std::chrono::seconds> idle = std::chrono::seconds(60);
};
std::expected<Options, std::string> parse_options(std::span<const std::string> args);

}  // namespace tavrinel_broker::server

namespace tavrinel_broker {
// The program: exit status 0, 1 or 2.
int main(int argc, char** argv);
}  // namespace tavrinel_broker
