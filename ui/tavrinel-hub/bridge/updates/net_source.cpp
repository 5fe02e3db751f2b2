/*
 * Runs the install engine on a detached thread and ties it to the panel through one shared
 * NetShared. Panel calls queue commands, the Worker takes them in order and answers with events,
 * and poll collects those. Cancelling a download goes round the queue through an atomic flag,
 * since the worker is busy inside the download at that moment. An install builds on earlier steps:
 * check fills the offer, download turns it into a staged update, and arming or restarting makes
 * that pending and starts the helper. Commands, events and the version snapshot have separate
 * mutexes, and no function here holds two of them at once.
 */
#include "tavrinel-hub/bridge/updates/net_source.h"

#include <system_error>
#include <thread>

#include "tavrinel-hub/bridge/updates/helper.h"
#include "tavrinel-hub/bridge/updates/jobs.h"
#include "tavrinel-hub/bridge/updates/system.h"
#include "tavrinel-sandbox/child.h"

namespace tavrinel_hub::updates_net {

namespace {

namespace event = updates::event;
using updates::filled;
using updates::UpdateEvent;

// The result is a view into `s`, so the text behind it must outlive it. Only the six ASCII blanks
// are cut.
std::string_view trimmed(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The worker thread's own state and the shared objects it reports through.
class Worker {
  public:
    Worker(std::shared_ptr<NetShared> shared, std::unique_ptr<Host> host, std::optional<std::string> refusal)
        : shared_(std::move(shared)), host_(std::move(host)), refusal_(std::move(refusal)) {}

    void run(updater::UpdaterConfig config, const TransportMaker& transport);

  private:
    void send(UpdateEvent event);
    // The next command; none once the source is gone and nothing is left.
    std::optional<Cmd> next();
    void refresh(const updater::Updater& engine);
    std::optional<std::string> editors_closed() const;
    void carry_out(const updater::Updater& engine, Cmd command);
    void check(const updater::Updater& engine, updates::Channel channel);
    void download(const updater::Updater& engine, const std::string& version);
    void arm(const updater::Updater& engine, bool on);
    void restart(const updater::Updater& engine);
    void roll_back(const updater::Updater& engine, const std::string& version);

    std::shared_ptr<NetShared> shared_;
    std::unique_ptr<Host> host_;
    // Why this build installs nothing. While it is set, arm, restart and roll_back refuse, but
    // checks and downloads still work.
    std::optional<std::string> refusal_;
    // The answer of the last successful check. A later check that fails leaves it in place.
    std::optional<updater::UpdateInfo> offer_;
    // The last finished download of this run. It starts empty, and stage then falls back on what
    // the engine already has pending.
    std::optional<updater::StagedUpdate> staged_;
};

void Worker::send(UpdateEvent event) {
    {
        // The destructor sets events_gone under this same mutex, so nothing can be added after it
        // has cleared the list.
        std::lock_guard lock(shared_->events_mutex);
        // Nobody is left to show it.
        if (shared_->events_gone) return;
        shared_->events.push_back(std::move(event));
    }
    // The lock is released first, so a panel woken at once can take events_mutex in poll.
    notify(shared_->waker);
}

std::optional<Cmd> Worker::next() {
    std::unique_lock lock(shared_->commands_mutex);
    // The condition is tested before sleeping and after each wake-up, so a command queued earlier
    // is not missed and a spurious wake-up does no harm.
    shared_->commands_ready.wait(lock, [&] { return !shared_->commands.empty() || shared_->source_gone; });
    // Only an empty queue ends the worker. If two commands are waiting when the source goes, both
    // are still returned, and the call after them gives none.
    if (shared_->commands.empty()) return std::nullopt;
    Cmd command = std::move(shared_->commands.front());
    shared_->commands.pop_front();
    return command;
}

void Worker::refresh(const updater::Updater& engine) {
    // Both versions change under one lock, so kept_versions cannot pair a new current version with
    // an old previous one.
    std::lock_guard lock(shared_->snapshot_mutex);
    shared_->current = engine.config().current.display();
    auto kept = engine.rollback_version();
    shared_->previous = kept ? std::optional(kept->display()) : std::nullopt;
}

std::optional<std::string> Worker::editors_closed() const {
    auto names = host_->editors();
    // Not being able to ask counts as a refusal, just like open windows.
    if (!names) return filled(TEXT_BROKER_UNASKED, {names.error()});
    return close_editors_text(*names);
}

void Worker::run(updater::UpdaterConfig config, const TransportMaker& transport) {
    auto engine = updater::Updater::with_transport(std::move(config), transport());
    if (!engine) {
        // Without an engine the worker stays and answers each command with this text, so the panel
        // is not left waiting for a reply.
        const std::string text = filled(TEXT_UNAVAILABLE, {engine.error().display()});
        while (next()) send(event::Failed{text});
        return;
    }
    // The snapshot is filled before the first event, so a panel woken by that event already reads
    // the engine's versions.
    refresh(*engine);
    if (auto line = take_last_result(engine->config().updates_dir)) send(event::Log{*line});
    if (engine->interrupted()) send(event::Log{interrupted_text(*engine->interrupted())});
    if (auto pending = engine->pending()) {
        send(event::PendingFound{pending->display()});
        // The armed install happens when this start centre exits.
        if (!refusal_) {
            // The arguments mean no rollback and no relaunch. A failed start is reported, but the
            // update stays pending.
            if (auto spawned = host_->spawn_helper(false, false); !spawned)
                send(event::Refused{filled(TEXT_HELPER_FAILED, {spawned.error()})});
        }
    }
    while (auto command = next()) carry_out(*engine, std::move(*command));
}

void Worker::carry_out(const updater::Updater& engine, Cmd command) {
    // Each command matches one of these tests. A new type added to Cmd would still compile here
    // and do nothing until it gets a line of its own.
    std::visit(
        [&](auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, cmd::Check>) check(engine, c.channel);
            if constexpr (std::is_same_v<T, cmd::Download>) download(engine, c.version);
            if constexpr (std::is_same_v<T, cmd::InstallOnExit>) arm(engine, c.on);
            if constexpr (std::is_same_v<T, cmd::RestartNow>) restart(engine);
            if constexpr (std::is_same_v<T, cmd::Rollback>) roll_back(engine, c.version);
        },
        command);
}

void Worker::check(const updater::Updater& engine, updates::Channel channel) {
    auto info = engine.check_updates(channel);
    if (!info && info.error().kind == updater::UpdateError::Kind::NoFeed) {
        // A build that has no feed is no failure.
        send(event::Unavailable{updates::no_updates_notice(std::string(build_feed_host()))});
        return;
    }
    if (!info) {
        send(event::Failed{info.error().display()});
        return;
    }
    if (info->newer) {
        send(event::CheckResult{release_of(*info)});
    } else {
        // Tells why the panel gets an empty result although the channel has moved on. With 2.0
        // installed and 2.1 out without a package the line is logged; with 2.0 out only the empty
        // result is sent.
        if (info->version > info->current && !info->package)
            send(event::Log{filled(TEXT_NO_PACKAGE_HERE, {info->version.display()})});
        send(event::CheckResult{});
    }
    // Moved last, since the events above still read from `info`.
    offer_ = std::move(*info);
}

void Worker::download(const updater::Updater& engine, const std::string& version) {
    // The panel names a version as text, and it must still be the one last offered. With 2.2 on
    // offer, a request for 2.1 asks for a new check.
    if (!offer_ || offer_->version.display() != version) {
        send(event::Failed{TEXT_CHECK_AGAIN});
        return;
    }
    ProgressGate gate;
    auto got = engine.download(*offer_, [&](updater::DownloadProgress p) {
        if (gate.pass(std::chrono::steady_clock::now(), p.done, p.total))
            send(event::DownloadProgress{p.done, p.total});
        // The flag is read on every report, including those the gate holds back, so cancelling
        // does not wait for the next visible step.
        return !shared_->cancel.load();
    });
    if (got) {
        staged_ = std::move(*got);
        send(event::Downloaded{});
        return;
    }
    const auto& e = got.error();
    // A cancelled download ends without an event, because the panel asked for it; other errors are
    // shown.
    if (e.kind == updater::UpdateError::Kind::Net && e.net &&
        e.net->kind == tavrinel_net::transport::NetError::Kind::Cancelled)
        return;
    send(event::Failed{e.display()});
}

void Worker::arm(const updater::Updater& engine, bool on) {
    // Switching off comes before the refusal test, so a pending update can be dropped even in a
    // build that installs nothing.
    if (!on) {
        if (auto off = engine.cancel_pending(); !off) send(event::Refused{off.error().display()});
        return;
    }
    if (refusal_) {
        send(event::Refused{*refusal_});
        return;
    }
    // The update must be pending before the helper starts, and the refusal was tested earlier so
    // that such a build never stages anything.
    if (auto refused = stage(engine, staged_)) {
        send(event::Refused{*refused});
        return;
    }
    if (auto spawned = host_->spawn_helper(false, false); !spawned) {
        send(event::Refused{filled(TEXT_HELPER_FAILED, {spawned.error()})});
        return;
    }
    send(event::Log{TEXT_ARMED});
}

void Worker::restart(const updater::Updater& engine) {
    // Read before stage can arm anything. If nothing was pending and an editor is open, the update
    // armed below is cancelled again; one armed earlier stays for the next exit.
    const bool armed_before = engine.pending().has_value();
    // The steps run in order and the first one that fails gives the text. Starting the helper
    // comes last, because nothing here can take it back.
    auto refusal = [&]() -> std::optional<std::string> {
        if (refusal_) return refusal_;
        if (auto refused = stage(engine, staged_)) return refused;
        if (auto open = editors_closed()) return open;
        if (auto spawned = host_->spawn_helper(false, true); !spawned) return spawned.error();
        return std::nullopt;
    }();
    if (refusal) {
        // A failed restart leaves no install armed that it armed itself.
        if (!armed_before) (void)engine.cancel_pending();
        send(event::Refused{*refusal});
        return;
    }
    send(event::Status{TEXT_CLOSING_TO_INSTALL, CLOSING_PERCENT});
    // Sent only once the helper has started, since the install and the relaunch after closing
    // depend on it.
    send(event::CloseRequested{});
}

void Worker::roll_back(const updater::Updater& engine, const std::string& version) {
    auto kept = engine.rollback_version();
    if (refusal_) {
        send(event::Refused{*refusal_});
        return;
    }
    // The panel's list may be out of date, so the version it names is compared with the one the
    // engine keeps now.
    if (!kept || kept->display() != version) {
        send(event::Refused{filled(TEXT_NOT_KEPT, {version})});
        return;
    }
    // An armed update is dropped before the helper is asked to roll back, so the two jobs do not
    // meet.
    if (auto off = engine.cancel_pending(); !off) {
        send(event::Refused{off.error().display()});
        return;
    }
    if (auto open = editors_closed()) {
        send(event::Refused{*open});
        return;
    }
    // The arguments mean rollback and relaunch.
    if (auto spawned = host_->spawn_helper(true, true); !spawned) {
        send(event::Refused{spawned.error()});
        return;
    }
    send(event::Status{filled(TEXT_CLOSING_TO_RETURN, {version}), CLOSING_PERCENT});
    send(event::CloseRequested{});
}

}  // namespace

// Whole path components are compared: /x/target/release/hub matches, /x/mytarget/release/hub does
// not. An unknown path counts as a normal installation.
bool developer_build(const std::optional<std::filesystem::path>& program) {
    if (!program) return false;
    std::optional<std::filesystem::path> before;
    for (const auto& part : *program) {
        if (before && *before == "target" && (part == "debug" || part == "release")) return true;
        before = part;
    }
    return false;
}

updates::Release release_of(const updater::UpdateInfo& info) {
    updates::Release release{info.version.display(), {}, info.size};
    std::string_view notes = info.notes;
    for (;;) {
        auto end = notes.find('\n');
        // On the last line `end` is npos, and substr then takes all that is left.
        std::string_view line = notes.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = trimmed(line);
        // Leading list marks: "*", "-" and "•" in any mix.
        for (bool cut = true; cut;) {
            cut = false;
            for (std::string_view mark : {"*", "-", "•"})
                if (line.starts_with(mark)) {
                    // The mark's own size is used because "•" takes several bytes in UTF-8. The
                    // outer loop then starts over, so "-*Fixed" becomes "Fixed".
                    line.remove_prefix(mark.size());
                    cut = true;
                }
        }
        // Removing a mark often leaves a blank behind it: "- Fixed" has become " Fixed" by now.
        line = trimmed(line);
        // Blank lines and lines made only of marks are dropped, as is the empty piece after a
        // final line break.
        if (!line.empty()) release.notes.emplace_back(line);
        if (end == std::string_view::npos) break;
        notes.remove_prefix(end + 1);
    }
    return release;
}

std::optional<std::string> close_editors_text(const std::vector<std::string>& names) {
    if (names.empty()) return std::nullopt;
    std::string all = names.back();
    if (names.size() > 1) {
        std::string head;
        // Joins all names but the last with commas: A, B and C give "A, B", and the line below
        // adds "и C".
        for (std::size_t i = 0; i + 1 < names.size(); ++i) head += (i ? ", " : "") + names[i];
        all = filled("{} и {}", {head, names.back()});
    }
    return filled(TEXT_CLOSE_EDITORS, {all});
}

bool ProgressGate::pass(std::chrono::steady_clock::time_point now, std::uint64_t done, std::uint64_t total) {
    // A clock that went backwards counts as too soon.
    if (last_ && done != total && now - *last_ < PROGRESS_EVERY) return false;
    // Only a report that passes moves the time. Reports at 0, 60 and 120 ms give pass, hold, pass,
    // since the third is measured from the first.
    last_ = now;
    return true;
}

std::unique_ptr<updates::UpdateSource> NetSource::standard() {
    // A developer build gets its own reason even when it also lacks a feed host or a release key.
    auto refusal =
        developer_build(own_executable()) ? std::optional<std::string>(TEXT_DEVELOPER_BUILD) : missing_for_install();
    auto made = config();
    if (!made)
        return std::make_unique<updates::Offline>(filled(TEXT_UNAVAILABLE, {made.error().display()}),
                                                  std::string(build_feed_host()));
    return start(std::move(*made), std::move(refusal), tavrinel_net::transport::default_transport,
                 std::make_unique<SystemHost>());
}

std::unique_ptr<NetSource> NetSource::start(updater::UpdaterConfig config, std::optional<std::string> refusal,
                                            TransportMaker transport, std::unique_ptr<Host> host) {
    auto shared = std::make_shared<NetShared>();
    // Copied before `config` is moved into the thread; the source needs it for origin.
    std::string feed = config.feed;
    auto worker = std::make_shared<Worker>(shared, std::move(host), std::move(refusal));
    try {
        std::thread([worker, config = std::move(config), transport = std::move(transport)]() mutable {
            tavrinel_sandbox::child::name_thread("hub-updates");
            // The worker holds its own reference to the shared state, so the detached thread can
            // outlive the NetSource.
            worker->run(std::move(config), transport);
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the source stands, its commands go unanswered.
    }
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<NetSource>(new NetSource(std::move(shared), std::move(feed)));
}

// Does not wait for the worker, so closing the panel never blocks on a running command.
NetSource::~NetSource() {
    {
        std::lock_guard lock(shared_->commands_mutex);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        shared_->source_gone = true;
    }
    {
        std::lock_guard lock(shared_->events_mutex);
        shared_->events_gone = true;
        shared_->events.clear();
    }
    shared_->commands_ready.notify_all();
}

void NetSource::send(Cmd command) {
    {
        std::lock_guard lock(shared_->commands_mutex);
        shared_->commands.push_back(std::move(command));
    }
    shared_->commands_ready.notify_one();
}

void NetSource::set_waker(Waker waker) {
    std::lock_guard lock(shared_->waker.mutex);
    shared_->waker.waker = std::move(waker);
}

// Until the worker has opened the engine, this is the version NetShared starts with.
std::string NetSource::current() const {
    std::lock_guard lock(shared_->snapshot_mutex);
    return shared_->current;
}

std::vector<updates::KeptVersion> NetSource::kept_versions() const {
    std::lock_guard lock(shared_->snapshot_mutex);
    // The installed version is always first; a second entry appears only when the engine keeps one
    // for rollback.
    std::vector<updates::KeptVersion> kept{{shared_->current, updates::TEXT_INSTALLED}};
    if (shared_->previous) kept.emplace_back(*shared_->previous, TEXT_KEPT_ON_DISK);
    return kept;
}

void NetSource::start_check(updates::Channel channel, std::uint64_t) {
    send(cmd::Check{channel});
}

void NetSource::start_download(const updates::Release& release, std::uint64_t) {
    // Cleared here and not by the worker, so a cancel that arrives while the download is still
    // queued is kept and seen at its first report.
    shared_->cancel.store(false);
    send(cmd::Download{release.version});
}

void NetSource::cancel_download() {
    shared_->cancel.store(true);
}

void NetSource::install_on_exit(bool on) {
    send(cmd::InstallOnExit{on});
}

void NetSource::restart_now(std::uint64_t) {
    send(cmd::RestartNow{});
}

void NetSource::rollback(const std::string& version, std::uint64_t) {
    send(cmd::Rollback{version});
}

std::vector<updates::UpdateEvent> NetSource::poll(std::uint64_t) {
    std::lock_guard lock(shared_->events_mutex);
    std::vector<updates::UpdateEvent> out;
    // Swapping empties the shared list under the lock, so each event is handed out once, in the
    // order it was sent.
    out.swap(shared_->events);
    return out;
}

std::string NetSource::origin(updates::Channel channel) const {
    if (feed_.empty()) return {};
    // The scheme is cut only from this displayed text; the worker has its own copy of the feed.
    std::string_view feed = feed_;
    while (feed.starts_with("https://")) feed.remove_prefix(8);
    return filled("{}/{}/latest.json", {std::string(feed), std::string(tavrinel_net::manifest::name(channel))});
}

}  // namespace tavrinel_hub::updates_net
