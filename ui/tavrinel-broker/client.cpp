#include "tavrinel-broker/client.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>
#include <sstream>

#include "tavrinel-base/try.h"
#include "tavrinel-broker/paths.h"
#include "tavrinel-broker/process.h"
#include "tavrinel-broker/server.h"

namespace tavrinel_broker::client {

namespace fs = std::filesystem;

namespace {

Error other(std::string text) {
    return error(ErrorKind::Other, std::move(text));
}

std::string text_of(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string opt(const std::optional<std::string>& s) {
    return s ? "Some(" + text_of(*s) + ")" : "None";
}

const char* how_name(How how) {
    switch (how) {
        case How::Forwarded:
            return "Forwarded";
        case How::Spawned:
            return "Spawned";
        case How::Unknown:
            return "Unknown";
        case How::Failed:
            return "Failed";
    }
    return "?";
}

}  // namespace

std::string describe(const Response& response) {
    std::ostringstream out;
    std::visit(
        [&](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, reply::Ok>) {
                out << "Ok";
            } else if constexpr (std::is_same_v<T, reply::Error>) {
                out << "Error(" << text_of(r.message) << ")";
            } else if constexpr (std::is_same_v<T, reply::Recent>) {
                out << "Recent([";
                for (std::size_t i = 0; i < r.entries.size(); ++i)
                    out << (i ? ", " : "") << "{ path: " << text_of(r.entries[i].path)
                        << ", app: " << text_of(r.entries[i].app) << ", title: " << text_of(r.entries[i].title)
                        << ", last_opened: " << r.entries[i].last_opened << ", count: " << r.entries[i].count
                        << ", pinned: " << (r.entries[i].pinned ? "true" : "false") << " }";
                out << "])";
            } else if constexpr (std::is_same_v<T, reply::Documents>) {
                out << "Documents([";
                for (std::size_t i = 0; i < r.documents.size(); ++i)
                    out << (i ? ", " : "") << "{ session_id: " << text_of(r.documents[i].session_id)
                        << ", document_id: " << text_of(r.documents[i].document_id)
                        << ", path: " << opt(r.documents[i].path) << " }";
                out << "])";
            } else if constexpr (std::is_same_v<T, reply::Opened>) {
                out << "Opened([";
                for (std::size_t i = 0; i < r.outcomes.size(); ++i)
                    out << (i ? ", " : "") << "{ path: " << text_of(r.outcomes[i].path)
                        << ", app: " << opt(r.outcomes[i].app) << ", how: " << how_name(r.outcomes[i].how) << " }";
                out << "])";
            } else if constexpr (std::is_same_v<T, reply::Pong>) {
                out << "Pong { pid: " << r.pid << " }";
            } else {
                out << "Clients([";
                for (std::size_t i = 0; i < r.clients.size(); ++i)
                    out << (i ? ", " : "") << "{ app: " << text_of(r.clients[i].app) << ", pid: " << r.clients[i].pid
                        << " }";
                out << "])";
            }
        },
        response);
    return out.str();
}

namespace {

// The record of the expected reply kind, or the error the reply stands for.
template <typename Expected>
std::expected<Expected, Error> expect(std::expected<Response, Error> response) {
    if (!response) return std::unexpected(std::move(response.error()));
    if (auto* wanted = std::get_if<Expected>(&*response)) return std::move(*wanted);
    if (auto* e = std::get_if<reply::Error>(&*response)) return std::unexpected(other(e->message));
    return std::unexpected(other(describe(*response)));
}

}  // namespace

std::optional<Event> EventQueue::try_next() {
    std::lock_guard guard(mutex_);
    if (events_.empty()) return std::nullopt;
    Event e = std::move(events_.front());
    events_.pop_front();
    return e;
}

bool EventQueue::sender_gone() const {
    std::lock_guard guard(mutex_);
    return sender_gone_;
}

bool EventQueue::push(Event event) {
    std::lock_guard guard(mutex_);
    if (receiver_gone_) return false;
    events_.push_back(std::move(event));
    return true;
}

void EventQueue::close_sender() {
    std::lock_guard guard(mutex_);
    sender_gone_ = true;
}

void EventQueue::close_receiver() {
    std::lock_guard guard(mutex_);
    receiver_gone_ = true;
    events_.clear();
}

// A private futex on the slot's state word: one wait and at most one wake
// per reply (a condition variable's waiter always wakes its mutex again).
void Client::Slot::finish() {
    if (state.exchange(DONE, std::memory_order_acq_rel) == SLEEPING)
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool Client::Slot::wait_until(std::chrono::steady_clock::time_point deadline) {
    std::uint32_t seen = EMPTY;
    if (state.compare_exchange_strong(seen, SLEEPING, std::memory_order_acquire)) seen = SLEEPING;
    while (seen != DONE) {
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        auto secs = std::chrono::duration_cast<std::chrono::seconds>(left);
        timespec wait{static_cast<time_t>(secs.count()),
                      static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - secs).count())};
        // Returns at once when the state is no longer SLEEPING; spurious
        // returns and signals just go round again.
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&state), FUTEX_WAIT_PRIVATE, SLEEPING, &wait, nullptr, 0);
        seen = state.load(std::memory_order_acquire);
    }
    return state.load(std::memory_order_acquire) == DONE;
}

Client::Client(Conn conn)
    : closer_(std::move(conn.closer)),
      pending_(std::make_shared<Pending>()),
      writer_(std::move(conn.writer)),
      events_(std::make_shared<EventQueue>()),
      reader_(std::move(conn.reader)) {}

Client::~Client() {
    closer_();
    events_->close_receiver();
    if (thread_.joinable()) thread_.join();
}

void Client::read_loop(Reader reader, std::shared_ptr<Pending> pending, std::shared_ptr<EventQueue> events, Wake wake) {
    process::name_thread(THREAD_NAME);
    std::vector<std::uint8_t> body;
    for (;;) {
        auto more = read_frame_into(reader, body);
        if (!more || !*more) break;
        auto message = Message::decode(body);
        if (!message) break;
        if (auto* reply = std::get_if<Message::Reply>(&message->value)) {
            std::shared_ptr<Slot> slot;
            {
                std::lock_guard guard(pending->mutex);
                auto it = pending->slots.find(reply->id);
                if (it != pending->slots.end()) {
                    slot = std::move(it->second);
                    pending->slots.erase(it);
                }
            }
            if (slot) {
                slot->reply = std::move(reply->response);
                slot->finish();
            }
        } else if (auto* event = std::get_if<Event>(&message->value)) {
            if (!events->push(std::move(*event))) break;
            if (wake) wake();
        } else {
            break;  // the broker sends no requests
        }
    }
    std::unordered_map<std::uint32_t, std::shared_ptr<Slot>> left;
    {
        std::lock_guard guard(pending->mutex);
        left.swap(pending->slots);
    }
    for (auto& [id, slot] : left) slot->finish();
    events->close_sender();
}

std::expected<Response, Error> Client::call(Request request) {
    std::uint32_t id = next_id_.fetch_add(1, std::memory_order_relaxed);
    auto slot = std::make_shared<Slot>();
    {
        std::lock_guard guard(pending_->mutex);
        pending_->slots[id] = slot;
    }
    auto forget = [&] {
        std::lock_guard guard(pending_->mutex);
        auto it = pending_->slots.find(id);
        if (it != pending_->slots.end() && it->second == slot) pending_->slots.erase(it);
    };
    auto frame = Message{Message::Call{id, std::move(request)}}.encode_frame();
    {
        std::lock_guard guard(writer_mutex_);
        auto written = write_frame(writer_, frame);
        if (!written) {
            forget();
            return std::unexpected(written.error());
        }
    }
    if (slot->wait_until(std::chrono::steady_clock::now() + CALL_TIMEOUT) && slot->reply)
        return std::move(*slot->reply);
    // A reply after this is discarded by the reader.
    forget();
    return std::unexpected(other(std::string(TEXT_NO_RESPONSE)));
}

std::expected<void, Error> Client::ok(Request request) {
    TAVRINEL_TRY(expect<reply::Ok>(call(std::move(request))));
    return {};
}

std::expected<void, Error> Client::touch(std::string path, std::string app, std::string title) {
    return ok(request::Touch{std::move(path), std::move(app), std::move(title)});
}

std::expected<void, Error> Client::document_snapshot(std::string window_id,
                                                     const std::vector<DocumentState>& documents) {
    return ok(request::DocumentSnapshot{std::move(window_id), documents});
}

std::expected<void, Error> Client::activated() {
    return ok(request::Activated{});
}

std::expected<void, Error> Client::quit() {
    return ok(request::Quit{});
}

std::expected<std::vector<Opened>, Error> Client::open(std::vector<std::string> paths, std::optional<std::string> app) {
    TAVRINEL_LET(opened, expect<reply::Opened>(call(request::Open{std::move(paths), std::move(app)})));
    return std::move(opened.outcomes);
}

std::expected<Opened, Error> Client::new_doc(std::string app, std::optional<std::string> template_request) {
    TAVRINEL_LET(opened,
                 expect<reply::Opened>(call(request::NewDocument{std::move(app), std::move(template_request)})));
    if (opened.outcomes.empty()) return std::unexpected(other(describe(Response{opened})));
    return std::move(opened.outcomes.front());
}

std::expected<std::vector<Recent>, Error> Client::recent(std::uint32_t limit) {
    TAVRINEL_LET(list, expect<reply::Recent>(call(request::Recent{limit})));
    return std::move(list.entries);
}

std::expected<void, Error> Client::pin(std::string path, bool pinned) {
    return ok(request::Pin{std::move(path), pinned});
}

std::expected<void, Error> Client::remove(std::string path) {
    return ok(request::Remove{std::move(path)});
}

std::expected<std::uint32_t, Error> Client::ping() {
    TAVRINEL_LET(pong, expect<reply::Pong>(call(request::Ping{})));
    return pong.pid;
}

std::expected<std::vector<LiveDocument>, Error> Client::live_documents() {
    TAVRINEL_LET(list, expect<reply::Documents>(call(request::LiveDocuments{})));
    return std::move(list.documents);
}

std::expected<void, Error> Client::focus_document(std::string document_id) {
    return ok(request::FocusDocument{std::move(document_id)});
}

std::expected<std::vector<ClientInfo>, Error> Client::clients() {
    TAVRINEL_LET(list, expect<reply::Clients>(call(request::Clients{})));
    return std::move(list.clients);
}

std::expected<std::unique_ptr<Client>, Error> Client::connect(const fs::path& profile, std::string_view app,
                                                              bool events, Wake wake) {
    TAVRINEL_LET(conn, tavrinel_broker::connect(broker_addr(profile)));
    auto nonce = read_nonce(profile);
    if (!nonce) {
        conn.closer();
        return std::unexpected(nonce.error());
    }
    std::unique_ptr<Client> client(new Client(std::move(conn)));
    try {
        client->thread_ =
            std::thread(read_loop, std::move(client->reader_), client->pending_, client->events_, std::move(wake));
    } catch (const std::system_error& e) {
        return std::unexpected(os_error("pthread_create", e.code().value()));
    }
    TAVRINEL_LET(response, client->call(request::Hello{std::string(app), process_id(), PROTOCOL_VERSION,
                                                       std::move(*nonce), events}));
    if (std::holds_alternative<reply::Ok>(response)) return client;
    if (auto* e = std::get_if<reply::Error>(&response)) return std::unexpected(other(e->message));
    return std::unexpected(other("Hello: " + describe(response)));
}

std::expected<std::unique_ptr<Client>, Error> connect_or_spawn(std::string_view app, bool events, Wake wake) {
    fs::path profile = profile_dir();
    // One cell for every attempt's connection; a callback that threw once is
    // not called again.
    struct Cell {
        std::mutex mutex;
        Wake wake;
        bool broken = false;
    };
    std::shared_ptr<Cell> cell;
    if (wake) {
        cell = std::make_shared<Cell>();
        cell->wake = std::move(wake);
    }
    auto forwarding = [&]() -> Wake {
        if (!cell) return nullptr;
        return [cell] {
            std::lock_guard guard(cell->mutex);
            if (cell->broken) return;
            try {
                cell->wake();
            } catch (...) {
                cell->broken = true;
            }
        };
    };
    auto first = Client::connect(profile, app, events, forwarding());
    // A broker that is busy is there: another one started would only find
    // it, and the user is told why at once.
    if (first || first.error().text == server::TEXT_BROKER_FULL) return first;

    fs::path exe;
    if (const char* given = std::getenv("QUOBRIX_BROKER_EXE")) {
        exe = given;
    } else {
        TAVRINEL_LET(self, process::executable_path());
        if (!self.has_parent_path()) return std::unexpected(other(std::string(TEXT_NO_PROGRAM_FOLDER)));
        exe = self.parent_path() / "tavrinel-broker";
    }
    auto started = process::spawn({exe, {"--profile", profile.string()}, {{"QUOBRIX_PROFILE", profile.string()}}},
                                  profile, "broker");
    if (!started) return std::unexpected(other(exe.string() + ": " + started.error().text));

    auto deadline = std::chrono::steady_clock::now() + START_TIMEOUT;
    for (;;) {
        std::this_thread::sleep_for(START_POLL);
        auto attempt = Client::connect(profile, app, events, forwarding());
        if (attempt) return attempt;
        if (std::chrono::steady_clock::now() > deadline) return std::unexpected(attempt.error());
    }
}

}  // namespace tavrinel_broker::client
