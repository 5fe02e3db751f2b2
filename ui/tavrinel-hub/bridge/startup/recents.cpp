/*
 * Presents one recent list while the source behind it changes: a snapshot with the profile list
 * while connecting, the broker's list once connected, or the shared and profile lists when the
 * connection failed. Changes made before the broker can take them wait in journal_, and list()
 * lays them over the current source. poll() drives the rest in a fixed order: source, connector
 * reply, end of the connector thread, reconnection, replay of the journal. Each switch of source
 * also sets the gate, which tells other threads how documents open.
 */
#include "tavrinel-hub/bridge/startup/recents.h"

#include <unordered_set>

#include "tavrinel-broker/apps.h"
#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"

namespace tavrinel_hub::startup {

namespace fs = std::filesystem;
namespace bw = broker_worker;
namespace rw = recents_worker;
using recents::Recent;

namespace {

// The profile list's form of a journal change.
rw::Change local_change(const bw::Action& a) {
    if (const auto* t = std::get_if<bw::action::Touch>(&a)) return {rw::ADD, t->recent.opened, t->recent.path};
    if (const auto* p = std::get_if<bw::action::Pin>(&a))
        return {p->recent.pinned ? rw::PIN : rw::UNPIN, p->recent.opened, p->recent.path};
    return {rw::REMOVE, 0, std::get<bw::action::Remove>(a).path};
}

// A, then each row of B that A does not hold; in list order, cut to 200.
std::vector<Recent> merged(std::vector<Recent> a, std::vector<Recent> b) {
    std::unordered_set<std::string> keys;
    for (const auto& r : a) keys.insert(rw::path_key(r.path));
    for (auto& r : b)
        if (!keys.contains(rw::path_key(r.path))) a.push_back(std::move(r));
    rw::sort(a);
    return a;
}

void join(std::string& out, const std::optional<std::string>& part) {
    if (!part) return;
    if (!out.empty()) out += ERROR_JOINER;
    out += *part;
}

std::optional<content_worker::WorkerCommand> installed(const char* worker_switch) {
    auto c = content_worker::WorkerCommand::installed_for(worker_switch);
    if (!c) return std::nullopt;
    return std::move(*c);
}

}  // namespace

Makers installed_makers(const fs::path& profile) {
    // Nothing is started here: install() calls one maker or the other once the outcome of the
    // connection is known.
    Makers m;
    // The profile path is captured by value, because the maker is called after this function has
    // returned.
    m.shared_list = [profile]() -> std::unique_ptr<recents::ChangeList> {
        return std::make_unique<recents::FileRecents>(profile / recents::HUB_RECENT_FILE, std::vector<fs::path>{},
                                                      installed("--recents-worker"));
    };
    m.supervisor = []() -> std::optional<bw::Supervisor> {
        auto command = installed(broker::WORKER_SWITCH);
        if (!command) return std::nullopt;
        return bw::Supervisor::start(std::move(*command));
    };
    return m;
}

StartupRecents::StartupRecents(Connector connector, std::shared_ptr<Gate> gate, std::shared_ptr<WakerSlot> slot,
                               fs::path profile, std::unique_ptr<recents::ChangeList> profile_list, Makers makers)
    : connector_(std::move(connector)),
      source_(source::Connecting{std::move(profile_list), {}}),
      profile_(std::move(profile)),
      gate_(std::move(gate)),
      slot_(std::move(slot)),
      makers_(std::move(makers)) {}

StartupRecents::~StartupRecents() {
    // Set first, so that threads waiting on the gate learn that no route will come before the
    // lists are torn down.
    gate_->set(Route::Stopped);
    source_ = source::Switching{};
}

broker::BrokerRecents* StartupRecents::on_broker() const {
    const auto* b = std::get_if<source::Broker>(&source_);
    return b ? b->recents.get() : nullptr;
}

std::vector<Recent> StartupRecents::list() const {
    std::vector<Recent> shown;
    if (const auto* c = std::get_if<source::Connecting>(&source_))
        shown = merged(c->snapshot, c->profile->list());
    else if (const auto* o = std::get_if<source::Offline>(&source_))
        shown = merged(o->shared->list(), o->profile->list());
    else if (const auto* b = on_broker())
        shown = b->list();
    // The journal goes on top of every source because it holds the newest changes. While
    // connecting, for example, a removed document may still be in the snapshot, and its Remove
    // hides it here.
    broker::BrokerRecents::overlay(shown, journal_);
    return shown;
}

std::optional<Recent> StartupRecents::row(const fs::path& path) const {
    for (auto& r : list())
        if (rw::same_path(r.path, path)) return r;
    auto kind = tavrinel_broker::kind_from_path(path.native());
    if (!kind) return std::nullopt;
    return Recent{path, static_cast<std::uint8_t>(*kind), recents::now_seconds(), 0, false, false};
}

void StartupRecents::settle_direct() {
    // Called just after a direct change, when the source is known to be the broker. The message of
    // an earlier refused change goes once neither list reports an error.
    auto* b = on_broker();
    if (!b->error() && !b->profile_list().error()) change_message_.reset();
}

void StartupRecents::add(const fs::path& path) {
    // A direct change is allowed only with an empty journal, or it would overtake older ones. If
    // the journal held a Touch of /a and a removal of /a went direct, the replay would bring /a
    // back.
    if (auto* b = on_broker(); b && journal_.empty()) {
        b->add(path);
        settle_direct();
    } else if (auto r = row(path)) {
        r->opened = recents::now_seconds();
        enqueue(bw::action::Touch{std::move(*r)});
    }
    update_error();
}

void StartupRecents::pin(const fs::path& path, bool pinned) {
    if (auto* b = on_broker(); b && journal_.empty()) {
        b->pin(path, pinned);
        settle_direct();
    } else if (auto r = row(path)) {
        // The time goes to the profile list with the change; overlay() uses it just when the
        // document has no row yet.
        r->opened = recents::now_seconds();
        r->pinned = pinned;
        enqueue(bw::action::Pin{std::move(*r)});
    }
    update_error();
}

void StartupRecents::remove(const fs::path& path) {
    if (auto* b = on_broker(); b && journal_.empty()) {
        b->remove(path);
        settle_direct();
    } else {
        enqueue(bw::action::Remove{path});
    }
    update_error();
}

void StartupRecents::enqueue(bw::Action change) {
    bool fits = journal_.size() < MAX_JOURNAL && rw::storable(bw::path_of(change));
    if (fits) {
        // The journal is kept small enough to be encoded as one worker job, tried here with the
        // new change added.
        bw::Job trial{profile_, journal_, 1};
        trial.actions.push_back(change);
        fits = bw::encode_request(trial).has_value();
    }
    if (!fits) {
        change_message_ = TEXT_JOURNAL_FULL;
        update_error();
        return;
    }
    bool accepted = false;
    if (auto* c = std::get_if<source::Connecting>(&source_)) {
        accepted = c->profile->enqueue(local_change(change));
    } else if (auto* o = std::get_if<source::Offline>(&source_)) {
        accepted = o->profile->enqueue(local_change(change));
    } else if (auto* b = on_broker()) {
        // Only a removal reaches the profile list here; the rest wait for the broker.
        bool local = std::holds_alternative<bw::action::Remove>(change) &&
                     tavrinel_broker::kind_from_path(bw::path_of(change).native()).has_value();
        // The journal is replayed through BrokerRecents::enqueue(), which leaves the profile list
        // alone, so the removal has to reach that list now.
        accepted = !local || b->profile_list().enqueue(local_change(change));
    }
    if (!accepted) {
        change_message_ = TEXT_LOCAL_REFUSED;
    } else {
        // Journaled after the local list has accepted it, so a refused change is neither shown nor
        // replayed.
        journal_.push_back(std::move(change));
        change_message_.reset();
    }
    update_error();
}

void StartupRecents::install(Connection outcome) {
    auto* connecting = std::get_if<source::Connecting>(&source_);
    if (!connecting) return;
    // Moved out first, because the next assignment destroys the Connecting state that owns it.
    auto profile_list = std::move(connecting->profile);
    source_ = source::Switching{};
    Route route;
    if (!outcome) {
        // The snapshot has gone with the Connecting state; from here the shared list supplies
        // those rows itself.
        source_ = source::Offline{std::move(profile_list), makers_.shared_list()};
        connection_message_ = TEXT_OFFLINE;
        route = Route::Process;
    } else {
        std::shared_ptr<Client> client(std::move(*outcome));
        // Having no supervisor does not undo the connection: the broker list is installed, stalls
        // at once and reports its own error, while documents still open through the broker.
        auto supervisor = makers_.supervisor ? makers_.supervisor() : std::nullopt;
        source_ = source::Broker{std::make_unique<broker::BrokerRecents>(std::move(profile_list), std::move(client),
                                                                         profile_, std::move(supervisor))};
        connection_message_.reset();
        replay_stalled_ = false;
        route = Route::Broker;
    }
    // The route is published after the new source is in place.
    gate_->set(route);
    Waker waker;
    {
        // The waker is copied under the lock and passed on after it is released, since
        // BrokerRecents::set_waker() calls it at once and the slot must not be locked then.
        std::lock_guard lock(slot_->mutex);
        waker = slot_->waker;
    }
    if (!waker) return;
    if (auto* o = std::get_if<source::Offline>(&source_)) {
        o->profile->set_waker(waker);
        o->shared->set_waker(waker);
    } else if (auto* b = on_broker()) {
        b->set_waker(waker);
    }
}

bool StartupRecents::poll() {
    bool changed = false;
    if (auto* c = std::get_if<source::Connecting>(&source_)) {
        changed = c->profile->poll();
    } else if (auto* o = std::get_if<source::Offline>(&source_)) {
        changed = o->profile->poll();
        changed = o->shared->poll() || changed;
    } else if (auto* b = on_broker()) {
        changed = b->poll();
    }
    if (auto reply = connector_.take_reply()) {
        // A reply for an older attempt is dropped, its client closed with it.
        if (pending_attempt_ && reply->id == *pending_attempt_) {
            pending_attempt_.reset();
            install(std::move(reply->outcome));
            changed = true;
        }
    }
    // Checked after the reply above is taken, so an outcome queued before the thread ended still
    // counts. stop_handled_ lets this run once.
    if (!connector_.alive() && !stop_handled_) {
        stop_handled_ = true;
        // The attempt can get no answer any more, so it is installed as a failure, which moves the
        // list offline and the gate to the process route.
        if (pending_attempt_) {
            pending_attempt_.reset();
            install(std::unexpected(tavrinel_broker::error(tavrinel_broker::ErrorKind::Other, TEXT_STOPPED)));
        }
        // Replaces the offline text that install() has just set.
        connection_message_ = TEXT_STOPPED;
        changed = true;
    }
    if (reconnect_requested_ && !pending_attempt_) {
        reconnect_requested_ = false;
        if (!connector_.alive()) {
            connection_message_ = TEXT_STOPPED;
        } else {
            std::uint64_t id = next_attempt(last_attempt_);
            // The id is used up even if the request is refused, so a later attempt gets a new one.
            last_attempt_ = id;
            if (connector_.request(id)) {
                if (auto* o = std::get_if<source::Offline>(&source_)) {
                    // Copied before the shared list is given up, so its rows stay on show during
                    // the new attempt.
                    auto snapshot = o->shared->list();
                    source_ = source::Connecting{std::move(o->profile), std::move(snapshot)};
                }
                pending_attempt_ = id;
                // Set after the connector has taken the request; a refused one leaves the earlier
                // route in force.
                gate_->set(Route::Undecided);
            } else {
                connection_message_ = TEXT_NO_RETRY;
            }
        }
        changed = true;
    }
    if (auto* b = on_broker(); b && !replay_stalled_ && !journal_.empty()) {
        std::size_t accepted = 0;
        // At most REPLAY_PER_POLL changes move per poll, in order, up to the first refusal. If the
        // third of five is refused, two are erased and three stay until retry() lifts the stall.
        while (accepted < REPLAY_PER_POLL && accepted < journal_.size()) {
            if (!b->enqueue(journal_[accepted])) {
                replay_stalled_ = true;
                break;
            }
            ++accepted;
        }
        journal_.erase(journal_.begin(), journal_.begin() + static_cast<std::ptrdiff_t>(accepted));
        if (accepted > 0) changed = true;
    }
    update_error();
    return changed;
}

void StartupRecents::update_error() {
    std::string out;
    join(out, connection_message_);
    join(out, change_message_);
    if (const auto* c = std::get_if<source::Connecting>(&source_)) {
        join(out, c->profile->error());
    } else if (const auto* o = std::get_if<source::Offline>(&source_)) {
        join(out, o->profile->error());
        join(out, o->shared->error());
    } else if (const auto* b = on_broker()) {
        // The broker list's own error hides the profile list's, so at most one of the two is
        // shown.
        auto own = b->error();
        join(out, own ? own : b->profile_list().error());
    }
    if (out.empty())
        error_.reset();
    else
        error_ = std::move(out);
}

void StartupRecents::retry() {
    if (auto* c = std::get_if<source::Connecting>(&source_)) {
        c->profile->retry();
    } else if (auto* o = std::get_if<source::Offline>(&source_)) {
        o->profile->retry();
        o->shared->retry();
        // Just a request: poll() starts the attempt, and the notify below wakes the window to make
        // it poll.
        reconnect_requested_ = true;
    } else if (auto* b = on_broker()) {
        b->retry();
        // Lets the next poll go on with the journal from the change that was refused.
        replay_stalled_ = false;
    }
    update_error();
    notify(*slot_);
}

std::optional<std::string> StartupRecents::retry_label() const {
    if (on_broker()) return std::nullopt;
    return std::string(TEXT_RECONNECT);
}

bool StartupRecents::is_busy() const {
    if (pending_attempt_) return true;
    if (const auto* c = std::get_if<source::Connecting>(&source_)) {
        if (c->profile->is_busy()) return true;
    } else if (const auto* o = std::get_if<source::Offline>(&source_)) {
        if (o->profile->is_busy() || o->shared->is_busy()) return true;
    } else if (const auto* b = on_broker()) {
        if (b->is_busy()) return true;
        // A stalled replay is not busy, because the journal cannot move before retry().
        if (!journal_.empty()) return !replay_stalled_;
    }
    return false;
}

void StartupRecents::set_waker(Waker waker) {
    {
        std::lock_guard lock(slot_->mutex);
        // Kept in the slot for two uses: the connector thread wakes the window through it, and
        // install() hands it to sources made later.
        slot_->waker = waker;
    }
    if (auto* c = std::get_if<source::Connecting>(&source_)) {
        c->profile->set_waker(waker);
    } else if (auto* o = std::get_if<source::Offline>(&source_)) {
        o->profile->set_waker(waker);
        o->shared->set_waker(waker);
    } else if (auto* b = on_broker()) {
        b->set_waker(waker);
    }
    // One wake at once, for anything that arrived while there was no waker to call.
    if (waker && *waker) (*waker)();
}

}  // namespace tavrinel_hub::startup
