/*
 * Runs the broker: it accepts connections, gives each a thread, checks the greeting, then answers
 * requests one by one and pushes events to the clients that asked for them. serve listens and
 * accepts, run_connection registers the client and loops over handle, and dispatch picks the work
 * for each request and returns a reply with an optional event to broadcast. The threads share one
 * State behind a single mutex; messages are sent after it is released, through writers copied out
 * under it. Each greeted client has a SharedWriter with its own queue and thread, so a slow reader
 * doesn't hold up the others.
 */
#include "tavrinel-broker/server.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <thread>

#include "tavrinel-base/try.h"
#include "tavrinel-broker/apps.h"
#include "tavrinel-broker/open_command.h"
#include "tavrinel-broker/paths.h"

namespace tavrinel_broker::server {

namespace fs = std::filesystem;

namespace {

Response error_reply(std::string_view text) {
    return reply::Error{std::string(text)};
}

// The caller must hold the state lock, as the generation is raised here. The event carries the new
// value.
Handled changed_documents(State& state) {
    return {reply::Ok{}, event::DocumentsChanged{++state.generation}};
}

// The platform's full path, as UTF-8 text; an empty path stays as it is.
std::string resolve(const std::string& path) {
    if (path.empty()) return path;
    return display_text(full_path(path).string());
}

// The last component without its last extension.
std::string file_stem(const std::string& path) {
    auto name = file_name_of(path);
    if (!name) {
        // ".." has a name of its own; a root has none.
        std::string_view trimmed(path);
        while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
        // The size test comes first, so the index size - 3 can't wrap below zero. "/a/../" is
        // trimmed to "/a/.." and gives "..", while "/" falls through and is returned whole.
        if (trimmed.ends_with("..") && (trimmed.size() == 2 || trimmed[trimmed.size() - 3] == '/')) return "..";
        return path;
    }
    auto dot = name->rfind('.');
    // A dot in front starts a name and not an extension: ".profile" stays whole, while
    // "report.tar.gz" gives "report.tar".
    if (dot == std::string_view::npos || dot == 0) return std::string(*name);
    return std::string(name->substr(0, dot));
}

std::expected<std::uint32_t, Error> start(const Config& config, const process::Command& command,
                                          std::string_view role) {
    // A start function in the config takes the place of spawning a process. The number returned is
    // recorded in State::starting as the pid.
    if (config.start) return config.start(command, role);
    auto child = process::spawn(command, config.profile, role);
    if (!child) return std::unexpected(child.error());
    return static_cast<std::uint32_t>(child->pid);
}

// The files a client says it holds need no record of being started any more.
void held_by(State& state, const Client& client) {
    // Needs the state lock, and the client's new documents already stored. Application and path
    // must both match; a document without a path clears no record.
    std::erase_if(state.starting, [&](const Starting& s) {
        return s.app == client.app &&
               std::any_of(client.documents.begin(), client.documents.end(),
                           [&](const DocumentState& d) { return d.path && same_path(*d.path, s.path); });
    });
}

// The arguments carry just what to open; the profile goes to the child through the environment.
process::Command command_for(const Config& config, std::string_view app, std::vector<std::string> arguments) {
    return {app_executable(config.exe_dir, app), std::move(arguments), {{"QUOBRIX_PROFILE", config.profile.string()}}};
}

// Sorts the paths by application, then by the window that should take them, and starts one process
// per application for what no window took. There is one outcome per requested path, but in group
// order and not in request order, so a caller must match them by path.
Response open_paths(const std::shared_ptr<State>& state, const Config& config, const request::Open& open) {
    struct Group {
        std::optional<std::string> app;
        std::vector<std::string> paths;
    };
    std::vector<Group> groups;
    for (const auto& requested : open.paths) {
        std::string path = resolve(requested);
        std::optional<std::string> app;
        // What detection finds wins over the application the client names. The client's choice
        // counts only when detection finds none, and then only if app_from_id knows it.
        if (auto found = detect_app(requested.empty() ? fs::path() : full_path(requested)))
            app = std::string(*found);
        else if (open.app && app_from_id(*open.app))
            app = *open.app;
        // Groups stand in the order their application first appears. Paths without one share the
        // group whose `app` is nullopt.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.app == app; });
        if (it == groups.end()) it = groups.insert(groups.end(), Group{app, {}});
        it->paths.push_back(std::move(path));
    }
    // The group without an application answers last.
    std::stable_partition(groups.begin(), groups.end(), [](const Group& g) { return g.app.has_value(); });

    std::vector<Opened> outcomes;
    for (auto& group : groups) {
        if (!group.app) {
            for (auto& path : group.paths) outcomes.push_back({path, std::nullopt, How::Unknown});
            continue;
        }
        const std::string& app = *group.app;
        struct Batch {
            std::uint64_t client = 0;
            std::shared_ptr<SharedWriter> writer;
            std::vector<std::string> paths;
        };
        std::vector<Batch> batches;
        std::vector<std::string> to_start, being_started;
        {
            // The lock covers the choice of windows for the whole group but not the sends and the
            // start below, which work on the copied batches.
            auto guard = lock(*state);
            const auto now = std::chrono::steady_clock::now();
            // Expired records go first, so an editor that died before it registered doesn't keep
            // its file marked as being started for longer than the grace time.
            std::erase_if(state->starting, [&](const Starting& s) { return s.until <= now; });
            for (auto& path : group.paths) {
                // A window that already shows the path is preferred, so two paths of one group can
                // go to different windows. That is why batches are kept by client id.
                auto target = target_window(state->clients, app, path);
                if (!target) {
                    // Two opens of one file before its editor registers (a
                    // double click, a retried command) would give it two windows.
                    const bool starting =
                        std::any_of(state->starting.begin(), state->starting.end(),
                                    [&](const Starting& s) { return s.app == app && same_path(s.path, path); });
                    (starting ? being_started : to_start).push_back(path);
                    continue;
                }
                auto it = std::find_if(batches.begin(), batches.end(),
                                       [&](const Batch& b) { return b.client == target->client_id; });
                if (it == batches.end())
                    it = batches.insert(batches.end(), Batch{target->client_id, target->writer, {}});
                it->paths.push_back(path);
            }
        }
        for (auto& batch : batches) {
            // Success means the frame was queued, not that the window opened the files. A client
            // already dropped makes send fail, and its paths join those to be started.
            if (send(*batch.writer, Message{event::OpenPaths{batch.paths}})) {
                for (auto& path : batch.paths) outcomes.push_back({path, app, How::Forwarded});
            } else {
                to_start.insert(to_start.end(), batch.paths.begin(), batch.paths.end());
            }
        }
        // Nothing is started for these here. They are reported as Spawned because an earlier start
        // has them in its arguments.
        for (auto& path : being_started) outcomes.push_back({path, app, How::Spawned});
        if (!to_start.empty()) {
            // One process gets all the remaining paths, so they succeed or fail together.
            auto child = start(config, command_for(config, app, to_start), app);
            const bool started = child.has_value();
            if (started) {
                auto guard = lock(*state);
                const auto until = std::chrono::steady_clock::now() + STARTING_GRACE;
                // The grace time runs from after the start. The pid lets run_connection clear
                // these records if that client leaves early. A failed start records nothing, so
                // the next open tries again.
                for (const auto& path : to_start) state->starting.push_back({app, path, until, *child});
            }
            for (auto& path : to_start) outcomes.push_back({path, app, started ? How::Spawned : How::Failed});
        }
    }
    return reply::Opened{std::move(outcomes)};
}

Response new_document(const std::shared_ptr<State>& state, const Config& config, const request::NewDocument& req) {
    std::string path = req.template_request.value_or("");
    // "hub" is accepted beside the applications app_from_id knows. An unknown name is an ordinary
    // outcome, not an error reply.
    if (!app_from_id(req.app) && req.app != "hub") return reply::Opened{{{path, std::nullopt, How::Unknown}}};
    std::optional<Target> target;
    {
        auto guard = lock(*state);
        // With no path to look for, this picks the application's most recently active window that
        // takes events.
        target = target_window(state->clients, req.app, std::nullopt);
    }
    // When the window was dropped in the meantime the send fails, and the code goes on to start a
    // new process.
    if (target && send(*target->writer, Message{event::NewDocument{req.template_request}}))
        return reply::Opened{{{path, req.app, How::Forwarded}}};
    std::vector<std::string> arguments;
    if (req.template_request) arguments = {"--template", *req.template_request};
    bool started = start(config, command_for(config, req.app, std::move(arguments)), req.app).has_value();
    return reply::Opened{{{path, req.app, started ? How::Spawned : How::Failed}}};
}

Handled stop(State& state, std::uint64_t id) {
    auto guard = lock(state);
    auto self = state.clients.find(id);
    // Answers only a registered "hub-updater"; any other caller gets an error and nothing changes.
    if (self == state.clients.end() || self->second.app != "hub-updater") return {error_reply(TEXT_UPDATER_ONLY), {}};
    std::vector<std::string> busy;
    // Other updaters and the menubar don't hold up a stop. Each remaining client is listed by
    // application and pid, such as "x (41), y (57)".
    for (const auto& [other, client] : state.clients)
        if (other != id && client.app != "hub-updater" && client.app != "menubar")
            busy.push_back(client.app + " (" + std::to_string(client.pid) + ")");
    if (!busy.empty()) {
        // The client map has no fixed order, so sorting keeps the message the same from call to
        // call. It sorts as text, which puts "x (100)" before "x (41)".
        std::sort(busy.begin(), busy.end());
        std::string list;
        for (const auto& b : busy) list += (list.empty() ? "" : ", ") + b;
        return {error_reply(std::string(TEXT_BUSY_HEAD) + list + std::string(TEXT_BUSY_TAIL)), {}};
    }
    // From here check_greeting refuses newcomers. The process ends in run_connection, once the
    // reply has had its time to go out.
    state.stopping = true;
    return {reply::Ok{}, {}};
}

// Only the caller's own program: a window quitting never closes another program's.
Handled quit(State& state, std::uint64_t id) {
    std::vector<std::shared_ptr<SharedWriter>> others;
    {
        auto guard = lock(state);
        const auto self = state.clients.find(id);
        // A caller no longer registered has no program to compare with, so there is nobody to ask.
        if (self == state.clients.end()) return {reply::Ok{}, {}};
        // Clients without events can't receive the request and are passed over. The caller isn't
        // asked either, as it is already quitting.
        for (const auto& [other, client] : state.clients)
            if (other != id && client.events && client.app == self->second.app) others.push_back(client.writer);
    }
    // The results are ignored and nobody is waited for: Ok means the others were asked, not that
    // they closed.
    for (const auto& writer : others) send(*writer, Message{event::Quit{}});
    return {reply::Ok{}, {}};
}

// Branches lock for themselves. One lock around the whole visit would deadlock, since open_paths,
// new_document, stop and quit take the same non-recursive mutex.
Handled dispatch(const std::shared_ptr<State>& state_ptr, const Config& config, std::uint64_t id, Request& request) {
    State& state = *state_ptr;
    return std::visit(
        [&](auto& req) -> Handled {
            using T = std::decay_t<decltype(req)>;
            if constexpr (std::is_same_v<T, request::Hello>) {
                // run_connection consumes the first Hello, so one that gets here is a repeat. It
                // gets an error, and the connection stays open.
                return {error_reply(TEXT_DUPLICATE_HELLO), {}};
            } else if constexpr (std::is_same_v<T, request::Open>) {
                return {open_paths(state_ptr, config, req), {}};
            } else if constexpr (std::is_same_v<T, request::Touch>) {
                // RecentStore has no lock of its own, so the state lock is held while the file is
                // written as well. Other requests that need the state wait for that write.
                auto guard = lock(state);
                auto done = state.recent.touch(req.path, req.app, req.title, process::unix_seconds());
                if (!done) return {error_reply(done.error().text), {}};
                return {reply::Ok{}, event::RecentChanged{}};
            } else if constexpr (std::is_same_v<T, request::Recent>) {
                auto guard = lock(state);
                // The client's limit is capped, and list cuts it again to the entries there are.
                return {reply::Recent{state.recent.list(std::min(req.limit, MAX_RECENT_REPLY))}, {}};
            } else if constexpr (std::is_same_v<T, request::Pin>) {
                auto guard = lock(state);
                auto found = state.recent.pin(req.path, req.pinned);
                if (!found) return {error_reply(found.error().text), {}};
                // Pinning a document not in the list is an error, whereas removing one is Ok
                // without an event, since the list is already as asked.
                if (!*found) return {error_reply(TEXT_UNKNOWN_DOCUMENT), {}};
                return {reply::Ok{}, event::RecentChanged{}};
            } else if constexpr (std::is_same_v<T, request::Remove>) {
                auto guard = lock(state);
                auto removed = state.recent.remove(req.path);
                if (!removed) return {error_reply(removed.error().text), {}};
                if (!*removed) return {reply::Ok{}, {}};
                return {reply::Ok{}, event::RecentChanged{}};
            } else if constexpr (std::is_same_v<T, request::Ping>) {
                return {reply::Pong{state.pid}, {}};
            } else if constexpr (std::is_same_v<T, request::Activated>) {
                auto guard = lock(state);
                // A counter and not a time, so two activations never tie. New clients start at 0
                // and rank behind any that was activated.
                ++state.activation_clock;
                if (auto it = state.clients.find(id); it != state.clients.end())
                    it->second.last_active = state.activation_clock;
                return changed_documents(state);
            } else if constexpr (std::is_same_v<T, request::DocumentPaths>) {
                std::vector<DocumentState> documents;
                for (const auto& requested : req.paths) {
                    std::string path = resolve(requested);
                    // A bare path says nothing of its state, so both flags are false. The path
                    // doubles as the document's id, which is what FocusDocument must then name.
                    documents.push_back({path, file_stem(path), path, false, false});
                }
                auto guard = lock(state);
                if (auto it = state.clients.find(id); it != state.clients.end()) {
                    // The list replaces the former one whole, so an empty request means that
                    // nothing is open. held_by reads the stored documents and has to come after
                    // this.
                    it->second.documents = std::move(documents);
                    held_by(state, it->second);
                }
                return changed_documents(state);
            } else if constexpr (std::is_same_v<T, request::NewDocument>) {
                return {new_document(state_ptr, config, req), {}};
            } else if constexpr (std::is_same_v<T, request::DocumentSnapshot>) {
                auto guard = lock(state);
                if (auto it = state.clients.find(id); it != state.clients.end()) {
                    // Moving out of the request is fine here: handle owns it, and nothing reads
                    // these fields again.
                    it->second.window_id = std::move(req.window_id);
                    it->second.documents = std::move(req.documents);
                    held_by(state, it->second);
                }
                return changed_documents(state);
            } else if constexpr (std::is_same_v<T, request::LiveDocuments>) {
                auto guard = lock(state);
                return {reply::Documents{live_documents(state)}, {}};
            } else if constexpr (std::is_same_v<T, request::FocusDocument>) {
                std::shared_ptr<SharedWriter> owner;
                {
                    auto guard = lock(state);
                    // Takes the first client found that holds the id. The map has no fixed order,
                    // so an id shared by two clients picks either.
                    for (const auto& [cid, client] : state.clients) {
                        if (!client.events) continue;
                        bool has =
                            std::any_of(client.documents.begin(), client.documents.end(),
                                        [&](const DocumentState& d) { return d.document_id == req.document_id; });
                        if (has) {
                            owner = client.writer;
                            break;
                        }
                    }
                }
                // The client gets the same answer whether nobody holds the document or its owner
                // has been dropped.
                if (owner && send(*owner, Message{event::FocusDocument{req.document_id}})) return {reply::Ok{}, {}};
                return {error_reply(TEXT_DOCUMENT_CLOSED), {}};
            } else if constexpr (std::is_same_v<T, request::Clients>) {
                std::vector<ClientInfo> list;
                {
                    auto guard = lock(state);
                    for (const auto& [cid, client] : state.clients) list.push_back({client.app, client.pid});
                }
                // Gives the unordered map's clients a steady order, by application and then by
                // pid.
                std::stable_sort(list.begin(), list.end(), [](const ClientInfo& a, const ClientInfo& b) {
                    return a.app != b.app ? a.app < b.app : a.pid < b.pid;
                });
                return {reply::Clients{std::move(list)}, {}};
            } else if constexpr (std::is_same_v<T, request::Quit>) {
                return quit(state, id);
            } else {
                // A new alternative in Request without a branch above ends up here and fails to
                // compile, so it can't be mistaken for Stop.
                static_assert(std::is_same_v<T, request::Stop>);
                return stop(state, id);
            }
        },
        request);
}

// The greeting, checked before anything is registered.
Greeting check_greeting(State& state, const std::string& nonce, const Message& message) {
    // Dropped is for messages without an id to answer. Refused always means a Call, which
    // run_connection relies on when it takes the id from it.
    const auto* call = std::get_if<Message::Call>(&message.value);
    if (call == nullptr) return Greeting::Dropped;
    const auto* hello = std::get_if<request::Hello>(&call->request);
    // The version must be equal, not just at least as high, so an older and a newer client are
    // both refused.
    if (hello == nullptr || hello->nonce != nonce || hello->version != PROTOCOL_VERSION) return Greeting::Refused;
    auto guard = lock(state);
    return state.stopping ? Greeting::Refused : Greeting::Accepted;
}

void idle_watch(std::shared_ptr<State> state, std::chrono::seconds idle) {
    process::name_thread("tavrinel-broker-idle");
    for (;;) {
        // The time is looked at once per IDLE_CHECK, so the exit can come up to about that much
        // later than `idle`.
        std::this_thread::sleep_for(IDLE_CHECK);
        auto guard = lock(*state);
        // Empty while a client is registered: run_connection clears it with the registration and
        // sets it when the last client goes.
        if (!state->idle_since) continue;
        auto now = std::chrono::steady_clock::now();
        auto elapsed = now > *state->idle_since ? now - *state->idle_since : std::chrono::steady_clock::duration{};
        // Exits with the lock held, so no client can register between the test and the end of the
        // process.
        if (elapsed >= idle) process::exit_now(0);
    }
}

// Runs as long as the process does. Its shared_ptr keeps the state alive, and it doesn't take the
// state lock.
void connection_watch(std::shared_ptr<State> state) {
    process::name_thread("tavrinel-broker-watch");
    for (;;) {
        std::this_thread::sleep_for(WATCH_CHECK);
        state->watch.close_overdue(ConnectionWatch::Clock::now());
    }
}

// Ends the connection's entry in the watch with the connection's thread.
struct Watched {
    ConnectionWatch& watch;
    std::uint64_t id;
    ~Watched() { watch.remove(id); }
};

}  // namespace

// The caller must keep the returned lock in a variable, as dropping it unlocks at once. The mutex
// isn't recursive, so a holder must not call anything that locks again.
std::unique_lock<std::mutex> lock(State& state) {
    return std::unique_lock(state.mutex);
}

SharedWriter::SharedWriter(Writer writer, Closer closer) : writer_(std::move(writer)), closer_(std::move(closer)) {
    // Started in the body, when the members run uses are ready. std::thread throws
    // std::system_error when no thread can be made, and run_connection catches that.
    sender_ = std::thread([this] {
        process::name_thread("tavrinel-broker-send");
        run();
    });
}

SharedWriter::~SharedWriter() {
    {
        // The flag is set under the mutex, so the sender can't miss it between testing its
        // condition and going to sleep.
        std::lock_guard guard(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    // Wakes a sender blocked on a client that does not read.
    closer_();
    if (sender_.joinable()) sender_.join();
}

bool SharedWriter::push(std::vector<std::uint8_t> frame) {
    std::unique_lock guard(mutex_);
    if (dropped_ || ending_) return false;
    // Crossing either limit drops the client for good, as dropped_ is never cleared. A single
    // frame above MAX_QUEUED_BYTES does so even with an empty queue.
    if (queue_.size() >= MAX_QUEUED_FRAMES || queued_bytes_ + frame.size() > MAX_QUEUED_BYTES) {
        dropped_ = true;
        queue_.clear();
        queued_bytes_ = 0;
        // closer_ and the notification run without the mutex, so a thread woken by them doesn't
        // find it still held here.
        guard.unlock();
        empty_.notify_all();
        closer_();
        return false;
    }
    // Counts waiting bytes only: run subtracts a frame when it takes it out, so the one being
    // written is outside both limits.
    queued_bytes_ += frame.size();
    queue_.push_back(std::move(frame));
    guard.unlock();
    wake_.notify_one();
    return true;
}

void SharedWriter::drain(std::chrono::milliseconds limit) {
    std::unique_lock guard(mutex_);
    // The queue alone isn't enough: run removes a frame before it writes it, so writing_ covers
    // the last one. The wait also ends for a dropped client or at the limit, and the caller isn't
    // told which.
    empty_.wait_for(guard, limit, [&] { return dropped_ || (queue_.empty() && !writing_); });
}

bool SharedWriter::dropped() const {
    std::lock_guard guard(mutex_);
    return dropped_;
}

void SharedWriter::run() {
    std::unique_lock guard(mutex_);
    for (;;) {
        wake_.wait(guard, [&] { return ending_ || dropped_ || !queue_.empty(); });
        // With ending_ set, frames still queued are tried first; the thread leaves when the queue
        // is empty or the client is dropped.
        if (dropped_ || queue_.empty()) return;
        std::vector<std::uint8_t> frame = std::move(queue_.front());
        queue_.pop_front();
        queued_bytes_ -= frame.size();
        writing_ = true;
        // The write can block on a slow client, so it runs unlocked and push can go on queuing.
        // Only this thread uses writer_.
        guard.unlock();
        auto written = write_frame(writer_, frame);
        guard.lock();
        writing_ = false;
        // A failed write may have stopped inside a frame, after which the client couldn't find the
        // next one. The rest of the queue is therefore given up.
        if (!written) {
            dropped_ = true;
            queue_.clear();
            queued_bytes_ = 0;
        }
        if (dropped_ || queue_.empty()) empty_.notify_all();
        // Tested even after a good write, since push can have dropped the client meanwhile. push,
        // this thread, the destructor and run_connection can each call the closer, so it has to
        // bear repeated calls.
        if (dropped_) {
            guard.unlock();
            closer_();
            return;
        }
    }
}

// Success means queued. Failure means that the client was dropped, now or before, or that its
// writer is ending.
std::expected<void, Error> send(SharedWriter& writer, const Message& message) {
    if (!writer.push(message.encode_frame()))
        return std::unexpected(error(ErrorKind::BrokenPipe, std::string(TEXT_FELL_BEHIND)));
    return {};
}

// Takes the request by value, so dispatch may move parts out of it. The returned event isn't sent
// here; the caller has to broadcast it.
Handled handle(const std::shared_ptr<State>& state, const Config& config, std::uint64_t client_id, Request request) {
    return dispatch(state, config, client_id, request);
}

// Takes the lock itself, so it must not be called with the state locked. The client that caused
// the event gets it too if it asked for events.
void broadcast(const std::shared_ptr<State>& state, const Event& event) {
    std::vector<std::shared_ptr<SharedWriter>> writers;
    {
        auto guard = lock(*state);
        for (const auto& [id, client] : state->clients)
            if (client.events) writers.push_back(client.writer);
    }
    Message message{event};
    // A failed send is ignored, as the dropped client's own connection thread removes it. The
    // shared pointers keep a writer alive even if its client leaves during the loop.
    for (const auto& w : writers) (void)send(*w, message);
}

std::vector<LiveDocument> live_documents(const State& state) {
    std::vector<LiveDocument> out;
    // The caller must hold the lock. The session id joins pid and client id, so client 3 of
    // process 812 becomes "812:3", and two connections of one process stay apart.
    for (const auto& [id, client] : state.clients)
        for (const auto& doc : client.documents)
            out.push_back({std::to_string(client.pid) + ":" + std::to_string(id), client.window_id, doc.document_id,
                           client.app, doc.title, doc.path, doc.dirty, doc.active, client.last_active});
    // The documents of the client activated last come first, with its active document in front;
    // application and title settle the rest.
    std::stable_sort(out.begin(), out.end(), [](const LiveDocument& a, const LiveDocument& b) {
        if (a.last_active != b.last_active) return a.last_active > b.last_active;
        if (a.active != b.active) return a.active;
        if (a.app != b.app) return a.app < b.app;
        return a.title < b.title;
    });
    return out;
}

std::optional<Target> target_window(const std::unordered_map<std::uint64_t, Client>& clients, std::string_view app,
                                    const std::optional<std::string>& path) {
    const std::pair<const std::uint64_t, Client>* best = nullptr;
    const std::pair<const std::uint64_t, Client>* best_showing = nullptr;
    // Equal activity goes to the higher id, which registered later. Clients never activated all
    // stand at 0, and without this the map's order would decide: of clients 4 and 7, both at 0, 7
    // wins.
    auto newer = [](const auto* a, const auto& b) {
        return a == nullptr || b.second.last_active > a->second.last_active ||
               (b.second.last_active == a->second.last_active && b.first > a->first);
    };
    for (const auto& entry : clients) {
        const Client& c = entry.second;
        if (!c.events || c.app != app) continue;
        if (newer(best, entry)) best = &entry;
        // Paths compare exactly, as the recent list does: names differing in
        // case are different files here.
        if (path &&
            std::any_of(c.documents.begin(), c.documents.end(),
                        [&](const DocumentState& d) { return d.path && same_path(*d.path, *path); }) &&
            newer(best_showing, entry))
            best_showing = &entry;
    }
    // Showing the path outranks activity: client 4 with the file, active at 2, is taken before
    // client 7 without it, active at 9.
    const auto* chosen = best_showing != nullptr ? best_showing : best;
    if (chosen == nullptr) return std::nullopt;
    // The pointers lead into the map and hold only under the caller's lock. The Target has its own
    // id and shared writer, which can be used after unlocking.
    return Target{chosen->first, chosen->second.writer};
}

void run_connection(const std::shared_ptr<State>& state, const std::shared_ptr<const Config>& config,
                    const std::string& nonce, Conn conn) {
    // Declared first and so destroyed last: the entry goes after the reader that uses it, on each
    // of the returns below.
    const Watched watched{state->watch, state->watch.add(conn.closer, ConnectionWatch::Clock::now())};
    WatchedReader reader(conn.reader, state->watch, watched.id);
    std::vector<std::uint8_t> body;
    // Nothing longer than a greeting is read from a client not yet greeted.
    auto first = read_frame_into(reader, body, MAX_GREETING_FRAME);
    state->watch.frame_done(watched.id);
    if (!first || !*first) return conn.closer();
    auto greeting = Message::decode(body);
    if (!greeting) return conn.closer();
    switch (check_greeting(*state, nonce, *greeting)) {
        case Greeting::Dropped:
            return conn.closer();
        // Refused comes only with a Call, so std::get can't throw here. There is no sender thread
        // yet, and the reply is written directly.
        case Greeting::Refused: {
            // One short reply on a fresh connection: the socket's buffer takes it.
            auto refusal =
                Message{Message::Reply{std::get<Message::Call>(greeting->value).id, error_reply(TEXT_ACCESS_DENIED)}}
                    .encode_frame();
            (void)write_frame(conn.writer, refusal);
            return conn.closer();
        }
        case Greeting::Accepted:
            break;
    }
    std::shared_ptr<SharedWriter> writer;
    try {
        // The writer is moved, so from here on everything goes out through the queue. The closer
        // is copied because this function still calls it at the end.
        writer = std::make_shared<SharedWriter>(std::move(conn.writer), conn.closer);
    } catch (const std::system_error&) {
        // No thread to send with: the client cannot be served.
        return conn.closer();
    }
    const auto& call = std::get<Message::Call>(greeting->value);
    const auto& hello = std::get<request::Hello>(call.request);
    std::uint64_t id = 0;
    {
        auto guard = lock(*state);
        // Ids count up and aren't reused, so a late lookup by an old id finds nothing rather than
        // another client.
        id = ++state->next_client;
        state->clients.emplace(id, Client{hello.app, {}, {}, writer, 0, hello.pid, hello.events});
        // Cleared under the lock that registers the client, so idle_watch can't see a client and a
        // running idle time together.
        state->idle_since.reset();
    }
    state->watch.greeted(watched.id, hello.events, ConnectionWatch::Clock::now());
    (void)send(*writer, Message{Message::Reply{call.id, reply::Ok{}}});

    // One request at a time: the next is read after the reply is queued and its event is
    // broadcast, so replies keep the order of the requests.
    for (;;) {
        auto more = read_frame_into(reader, body);
        state->watch.frame_done(watched.id);
        // A failed read, an undecodable body or a message other than a Call ends the loop without
        // a reply. These are breaks and not returns, since the client is registered and the
        // removal below must run.
        if (!more || !*more) break;
        auto message = Message::decode(body);
        if (!message) break;
        auto* next = std::get_if<Message::Call>(&message->value);
        if (next == nullptr) break;
        // Must be read before the request is moved into handle.
        bool is_stop = std::holds_alternative<request::Stop>(next->request);
        Handled done = handle(state, *config, id, std::move(next->request));
        bool stopped = is_stop && std::holds_alternative<reply::Ok>(done.response);
        // The reply is queued before the event is broadcast, so the client sees its own reply
        // ahead of the event it caused.
        auto written = send(*writer, Message{Message::Reply{next->id, std::move(done.response)}});
        if (stopped) {
            // exit_now would cut off the sender thread, so the reply gets up to STOP_DRAIN to
            // leave the queue. A refused stop goes on with the loop.
            writer->drain(STOP_DRAIN);
            process::exit_now(0);
        }
        if (!written) break;
        if (done.event) broadcast(state, *done.event);
        state->watch.request_done(watched.id, ConnectionWatch::Clock::now());
    }

    std::optional<std::uint64_t> generation;
    {
        auto guard = lock(*state);
        auto it = state->clients.find(id);
        if (it != state->clients.end()) {
            // Only a client that had documents changes the live list, so one without any leaves
            // quietly. The event is sent below, after the lock is released.
            if (!it->second.documents.empty()) generation = ++state->generation;
            // An editor gone before it said it held its files (a window closed
            // at once) leaves them free to open again.
            const std::uint32_t pid = it->second.pid;
            if (pid != 0 && it->second.events)
                std::erase_if(state->starting, [&](const Starting& s) { return s.pid == pid; });
            // Comes after all uses of `it`, which the erase invalidates.
            state->clients.erase(it);
        }
        // The idle time starts anew when the last client leaves, under the same lock that removed
        // it.
        if (state->clients.empty()) state->idle_since = std::chrono::steady_clock::now();
    }
    if (generation) broadcast(state, event::DocumentsChanged{*generation});
    conn.closer();
}

void refuse_connection(const std::shared_ptr<State>& state, Conn conn) {
    const Watched watched{state->watch, state->watch.add(conn.closer, ConnectionWatch::Clock::now(), true)};
    WatchedReader reader(conn.reader, state->watch, watched.id);
    std::vector<std::uint8_t> body;
    auto first = read_frame_into(reader, body, MAX_GREETING_FRAME);
    // The greeting is read just for the id the reply must carry. If there is none to be had, the
    // connection is closed without a word.
    if (first && *first)
        if (auto message = Message::decode(body))
            if (const auto* call = std::get_if<Message::Call>(&message->value)) {
                // One short reply on a fresh connection: the socket's buffer takes it.
                auto busy = Message{Message::Reply{call->id, error_reply(TEXT_BROKER_FULL)}}.encode_frame();
                (void)write_frame(conn.writer, busy);
            }
    conn.closer();
}

std::expected<void, Error> serve(std::shared_ptr<const Config> config) {
    // Private, as the nonce in it is.
    TAVRINEL_TRY(create_folders(config->profile));
    // Listening comes before the nonce and the list: a second broker on a profile in use fails
    // here with AddressInUse, before it makes a new nonce.
    TAVRINEL_LET(listener, listen(broker_addr(config->profile)));
    TAVRINEL_LET(nonce, new_nonce(config->profile));
    auto state = std::make_shared<State>(RecentStore::open(config->profile / RECENT_FILE));
    // Counts as idle from the start, so a broker that no client ever greets also ends.
    state->idle_since = std::chrono::steady_clock::now();
    // The threads are detached, so each shares ownership of what it uses.
    auto shared_nonce = std::make_shared<const std::string>(std::move(nonce));
    try {
        if (config->idle) std::thread(idle_watch, state, *config->idle).detach();
        std::thread(connection_watch, state).detach();
        for (;;) {
            TAVRINEL_LET(conn, listener.accept());
            // Full: the connection quiet longest makes room; the one closed
            // leaves the count when its thread ends.
            if (state->connections.fetch_add(1) >= MAX_CONNECTIONS &&
                !state->watch.make_room(ConnectionWatch::Clock::now())) {
                state->connections.fetch_sub(1);
                // Refusals have a limit of their own, as each takes a thread. Beyond it the
                // connection is closed at once without a reply.
                if (state->refusing.fetch_add(1) >= MAX_REFUSING) {
                    state->refusing.fetch_sub(1);
                    conn.closer();
                    continue;
                }
                std::thread([state, conn = std::move(conn)]() mutable {
                    process::name_thread("tavrinel-broker-busy");
                    refuse_connection(state, std::move(conn));
                    state->refusing.fetch_sub(1);
                }).detach();
                continue;
            }
            // `mutable` lets the thread move the connection out of its capture. Its slot is given
            // back when run_connection returns.
            std::thread([state, config, shared_nonce, conn = std::move(conn)]() mutable {
                process::name_thread("tavrinel-broker-conn");
                run_connection(state, config, *shared_nonce, std::move(conn));
                state->connections.fetch_sub(1);
            }).detach();
        }
    } catch (const std::system_error& e) {
        // No thread to serve a client with: nothing sensible remains.
        std::cerr << "tavrinel-broker: " << e.what() << '\n';
        process::exit_now(1);
    }
}

std::expected<Options, std::string> parse_options(std::span<const std::string> args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--idle-secs") {
            // Cleared before the value is looked at, so the last use decides: "--idle-secs 30
            // --idle-secs x" ends with no idle limit.
            options.idle.reset();
            if (i + 1 == args.size()) continue;
            // The next argument is taken as the value whatever it is, so a "--profile" right after
            // this option is used up as a bad number.
            std::string_view value = args[++i];
            if (value.starts_with('+')) value.remove_prefix(1);
            std::uint64_t n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            // A bad number or 0 isn't an error; it leaves the idle limit unset, and the broker
            // then runs without one.
            if (value.empty() || ec != std::errc{} || end != value.data() + value.size() || n == 0) continue;
            // Beyond what a duration can hold is as good as never.
            if (n > static_cast<std::uint64_t>(std::chrono::seconds::max().count() / 1000000000)) continue;
            options.idle = std::chrono::seconds(static_cast<std::chrono::seconds::rep>(n));
        } else if (arg == "--profile") {
            if (i + 1 < args.size()) options.profile = fs::path(args[++i]);
        } else {
            // Any other argument stops the parsing, and its text is the error that main prints.
            return std::unexpected(arg);
        }
    }
    return options;
}

}  // namespace tavrinel_broker::server

namespace tavrinel_broker {

int main(int argc, char** argv) {
    // Skips the program name; std::min keeps the range valid even when argc is 0.
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    // The switch counts only as the first argument; everything after it goes to the open command,
    // and no broker is started.
    if (!args.empty() && args[0] == open_command::SWITCH)
        return open_command::run(std::span<const std::string>(args).subspan(1));
    auto options = server::parse_options(args);
    if (!options) {
        std::cerr << server::TEXT_UNKNOWN_OPTION << options.error() << '\n';
        return 2;
    }
    auto config = std::make_shared<server::Config>();
    config->profile = options->profile ? *options->profile : profile_dir();
    config->idle = options->idle;
    config->exe_dir = process::executable_dir();
    auto served = server::serve(config);
    // Another broker already serves this profile, which is as good as success. serve otherwise
    // returns only with an error, so what follows reports it and ends with 1; 2 is kept for a bad
    // option.
    if (!served && served.error().kind == ErrorKind::AddressInUse) return 0;
    std::cerr << "tavrinel-broker: " << (served ? std::string() : served.error().text) << '\n';
    return 1;
}

}  // namespace tavrinel_broker
