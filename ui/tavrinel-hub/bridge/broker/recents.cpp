/*
 * Shows recent documents with the user's changes applied before the broker has confirmed them.
 * Changes queue in pending_, schedule() copies the whole queue into one job for the worker
 * process, and poll() collects the reply, drops the changes that were applied and sends the next
 * job. list() puts together the confirmed rows, the profile list and the pending changes. In the
 * child process worker_main() decodes a job, and answer() applies its actions in order and reads
 * the list afresh. generation_ goes up with each change notice, which is how a reply read before
 * the notice is told from a current one.
 */
#include "tavrinel-hub/bridge/broker/recents.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_set>

#include "tavrinel-broker/apps.h"
#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-hub/model/path_bytes.h"

namespace tavrinel_hub::broker {

namespace fs = std::filesystem;
namespace bw = broker_worker;
namespace rw = recents_worker;
namespace tb = tavrinel_broker;
using recents::Recent;

namespace {

std::optional<std::uint8_t> kind_of(const fs::path& p) {
    auto kind = tb::kind_from_path(p.native());
    if (!kind) return std::nullopt;
    return static_cast<std::uint8_t>(*kind);
}

// The pointer goes into `rows` itself, so it holds until the vector grows, shrinks or is sorted.
Recent* find(std::vector<Recent>& rows, const fs::path& path) {
    auto at = std::find_if(rows.begin(), rows.end(), [&](const Recent& r) { return rw::same_path(r.path, path); });
    return at == rows.end() ? nullptr : &*at;
}

// `applied` must count the actions really done, also on failure: the parent drops that many from
// the front of its pending changes.
bw::Reply failed(std::uint64_t id, std::uint32_t applied, bw::ReplyStatus status = bw::ReplyStatus::Broker) {
    return bw::Reply{{}, id, applied, status};
}

// The broker pins only a document it lists, its paths matched byte for byte
// (on this system two names in other letters are two files), so an unlisted
// one is touched first.
std::expected<void, Error> pin_at(Client& client, const Recent& recent) {
    auto listed = client.recent(BROKER_LIST_LIMIT);
    if (!listed) return std::unexpected(Error{ErrorKind::Io, listed.error().text, 0});
    bool known = std::any_of(listed->begin(), listed->end(),
                             [&](const tb::Recent& e) { return e.path == recent.path.native(); });
    if (!known)
        if (auto touched = bw::touch(client, recent); !touched) return touched;
    auto pinned = client.pin(recent.path.string(), recent.pinned);
    if (!pinned) return std::unexpected(Error{ErrorKind::Io, pinned.error().text, 0});
    return {};
}

std::expected<void, Error> apply(Client& client, const bw::Action& a) {
    if (const auto* t = std::get_if<bw::action::Touch>(&a)) return bw::touch(client, t->recent);
    if (const auto* p = std::get_if<bw::action::Pin>(&a)) return pin_at(client, p->recent);
    // The two earlier branches leave Remove as the last case; std::get throws on anything else, so
    // a new kind of action needs its own branch above.
    auto removed = client.remove(std::get<bw::action::Remove>(a).path.string());
    if (!removed) return std::unexpected(Error{ErrorKind::Io, removed.error().text, 0});
    return {};
}

// The broker's entries as rows: those of no known application left out, and
// those whose path is too long for the payload counted as left out, so that
// one such line of the shared list does not hide the others.
std::optional<std::vector<Recent>> rows_of(const std::vector<tb::Recent>& entries, std::uint32_t& left_out) {
    std::vector<Recent> rows;
    for (const auto& e : entries) {
        fs::path p(e.path);
        auto app = tb::app_from_id(e.app);
        // The stored application id decides the kind; the path is asked when that id is unknown.
        if (!app) app = tb::kind_from_path(e.path);
        if (!app) continue;
        if (content_worker::native_bytes(p).size() > bw::MAX_PATH_BYTES) {
            ++left_out;
            continue;
        }
        Recent r{p, static_cast<std::uint8_t>(*app), e.last_opened, 0, e.pinned, false};
        // A failed stat keeps the row with exists false and size 0, so a file that has gone stays
        // in the list.
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) {
            r.exists = true;
            r.size = static_cast<std::uint64_t>(st.st_size);
        }
        rows.push_back(std::move(r));
    }
    rw::sort(rows);
    return rows;
}

// One path that cannot be stored refuses the whole job, before any of its actions reaches the
// broker.
bool job_paths_storable(const bw::Job& job) {
    return std::all_of(job.actions.begin(), job.actions.end(),
                       [](const bw::Action& a) { return rw::storable(bw::path_of(a)); });
}

}  // namespace

BrokerRecents::BrokerRecents(std::unique_ptr<recents::ChangeList> profile_list, std::shared_ptr<Client> client,
                             fs::path profile, std::optional<bw::Supervisor> supervisor)
    : profile_list_(std::move(profile_list)),
      supervisor_(std::move(supervisor)),
      profile_(std::move(profile)),
      client_(std::move(client)) {
    // refresh_requested_ starts true, so a job goes out even with nothing pending. Without a
    // supervisor the list is stalled from here on, with TEXT_NO_JOB as its error.
    schedule();
}

std::vector<Recent> BrokerRecents::list() const {
    auto shown = confirmed_;
    // A confirmed row wins over a profile row of the same path. With /a confirmed and /a and /b on
    // the profile list, /a comes from the broker and /b from the profile.
    std::unordered_set<std::string> taken;
    for (const auto& r : shown) taken.insert(rw::path_key(r.path));
    for (auto& r : profile_list_->list())
        if (taken.insert(rw::path_key(r.path)).second) shown.push_back(std::move(r));
    overlay(shown, pending_);
    return shown;
}

std::optional<Recent> BrokerRecents::row(const fs::path& path) const {
    auto shown = list();
    if (const Recent* r = find(shown, path)) return *r;
    // An unlisted document gets a new row if its kind is known; otherwise there is no row, and
    // add() and pin() do nothing.
    auto app = kind_of(path);
    if (!app) return std::nullopt;
    return Recent{path, *app, recents::now_seconds(), 0, false, false};
}

void BrokerRecents::add(const fs::path& path) {
    auto r = row(path);
    if (!r) return;
    // row() may return a listed row with its old opening time, so the time is set anew.
    r->opened = recents::now_seconds();
    enqueue(bw::action::Touch{std::move(*r)});
}

void BrokerRecents::pin(const fs::path& path, bool pinned) {
    auto r = row(path);
    if (!r) return;
    r->pinned = pinned;
    enqueue(bw::action::Pin{std::move(*r)});
}

void BrokerRecents::remove(const fs::path& path) {
    bw::Action change = bw::action::Remove{path};
    // Checked before the profile list is touched, so that a change the broker queue would refuse
    // does not remove the document from one list alone.
    if (!validate(change)) return;
    // A document of no known kind was never on the profile list.
    if (!kind_of(path)) {
        enqueue(std::move(change));
        return;
    }
    // Both lists must drop the document: list() merges the profile rows in, so one left there
    // would show again once the removal is confirmed.
    if (profile_list_->enqueue(rw::Change{rw::REMOVE, 0, path})) enqueue(std::move(change));
}

bool BrokerRecents::validate(const bw::Action& change) {
    if (!rw::storable(bw::path_of(change))) {
        error_ = TEXT_BAD_PATH;
        return false;
    }
    // With 255 changes waiting one more is taken; with 256 it is refused.
    if (pending_.size() + 1 > MAX_PENDING) {
        error_ = TEXT_TOO_MANY;
        return false;
    }
    // schedule() sends all pending changes in one job, so the queue is encoded here with the new
    // change added, to see that the whole still fits. The trial job is not sent.
    bw::Job trial{profile_, pending_, 1};
    trial.actions.push_back(change);
    if (!bw::encode_request(trial)) {
        error_ = TEXT_TOO_MANY;
        return false;
    }
    return true;
}

bool BrokerRecents::enqueue(bw::Action change) {
    if (!validate(change)) return false;
    pending_.push_back(std::move(change));
    // While stalled the message stays, because the new change too must wait for retry().
    if (!stalled_) error_.reset();
    schedule();
    return true;
}

void BrokerRecents::schedule() {
    // Can be called at any time: it does nothing while a job is out, while stalled, or when there
    // is neither a change nor a refresh to send.
    if (stalled_ || in_flight_ || (!refresh_requested_ && pending_.empty())) return;
    // After UINT64_MAX the count goes on at 1, so 0 is not used as a job id.
    std::uint64_t id = counter_ == UINT64_MAX ? 1 : counter_ + 1;
    counter_ = id;
    bw::Job job{profile_, pending_, id};
    bool taken = supervisor_ && supervisor_->jobs().try_send(std::move(job)).status == tavrinel_base::SendStatus::Sent;
    if (!taken) {
        // refresh_requested_ and the pending changes stay as they are, so retry() finds the same
        // work to send.
        stalled_ = true;
        error_ = TEXT_NO_JOB;
        return;
    }
    in_flight_ = InFlight{id, pending_.size(), generation_};
    // Each successful reply brings the full list, so a job that carries changes serves as the
    // refresh too.
    refresh_requested_ = false;
}

void BrokerRecents::take(bw::Reply reply) {
    // This reply answers no job, so the job in flight stays in flight.
    if (reply.status == bw::ReplyStatus::RefreshDue) {
        ++generation_;
        refresh_requested_ = true;
        return;
    }
    if (!in_flight_ || reply.id != in_flight_->id) return;
    const InFlight sent = *in_flight_;
    in_flight_.reset();
    // Applied changes are a prefix of the queue. If 5 were carried, 3 applied and 2 more queued
    // since, the first 3 go and 4 remain. The minimum keeps a larger count in a reply from
    // reaching changes it did not carry.
    const auto n = static_cast<std::ptrdiff_t>(std::min<std::size_t>(sent.carried, reply.applied));
    std::vector<bw::Action> done(pending_.begin(), pending_.begin() + n);
    pending_.erase(pending_.begin(), pending_.begin() + n);
    // The applied changes move into the confirmed rows, so they stay visible even when the reply
    // brings no rows to use.
    overlay(confirmed_, done);
    if (reply.status == bw::ReplyStatus::Ok) {
        // Rows read before a change notice may be stale; a refresh follows.
        if (generation_ == sent.generation) confirmed_ = std::move(reply.rows);
        supervisor_->arm_refresh(bw::Refresh::Arm);
        return;
    }
    // A plain refresh overtaken by a notice is simply asked again. A job with changes stalls on
    // failure, whatever the generation, and so does a refresh that nothing overtook; both then
    // wait for retry().
    if (sent.carried > 0 || generation_ == sent.generation) {
        stalled_ = true;
        error_ = pending_.empty() ? TEXT_NOT_REFRESHED : TEXT_NOT_CONFIRMED;
        supervisor_->arm_refresh(bw::Refresh::Disarm);
        return;
    }
    refresh_requested_ = true;
}

bool BrokerRecents::poll() {
    bool changed = profile_list_->poll();
    if (client_) {
        bool notice = false;
        std::size_t taken = 0;
        while (taken < MAX_EVENTS_PER_POLL) {
            auto event = client_->events().try_next();
            if (!event) break;
            ++taken;
            if (std::holds_alternative<tb::event::RecentChanged>(*event)) notice = true;
        }
        if (notice) {
            // The new generation marks the job in flight as outdated, so its rows will not replace
            // the confirmed ones.
            ++generation_;
            refresh_requested_ = true;
        }
        // A full batch may have left more events in the queue, so it counts as a change even
        // without a notice.
        if (notice || taken == MAX_EVENTS_PER_POLL) changed = true;
    }
    while (supervisor_) {
        auto got = supervisor_->replies().try_receive();
        if (!got.value) break;
        take(std::move(*got.value));
        changed = true;
    }
    // Comes after the replies are taken: take() frees the single job slot, and the next job can
    // leave in the same poll.
    schedule();
    return changed;
}

void BrokerRecents::retry() {
    profile_list_->retry();
    // Must be cleared before schedule(), which sends nothing while stalled.
    stalled_ = false;
    error_.reset();
    ++generation_;
    refresh_requested_ = true;
    schedule();
}

void BrokerRecents::set_waker(Waker waker) {
    profile_list_->set_waker(waker);
    if (supervisor_) supervisor_->set_waker(waker);
    if (waker && *waker) (*waker)();
}

bool BrokerRecents::is_busy() const {
    if (profile_list_->is_busy() || in_flight_) return true;
    // A stalled list is not busy, even with changes pending, since nothing moves until retry().
    return !stalled_ && (refresh_requested_ || !pending_.empty());
}

void BrokerRecents::overlay(std::vector<Recent>& rows, const std::vector<bw::Action>& changes) {
    // Changes are laid on in order, so the last one wins. A listed row opened at 100 and pinned,
    // then touched at 200 and unpinned, ends as opened at 200 and not pinned; each change sets
    // just its own field.
    for (const auto& c : changes) {
        if (const auto* rm = std::get_if<bw::action::Remove>(&c)) {
            std::erase_if(rows, [&](const Recent& r) { return rw::same_path(r.path, rm->path); });
        } else if (const auto* t = std::get_if<bw::action::Touch>(&c)) {
            if (Recent* r = find(rows, t->recent.path))
                r->opened = t->recent.opened;
            else
                rows.push_back(t->recent);
        } else {
            const auto& p = std::get<bw::action::Pin>(c);
            if (Recent* r = find(rows, p.recent.path))
                r->pinned = p.recent.pinned;
            else
                rows.push_back(p.recent);
        }
    }
    if (rows.size() >= 2) rw::sort(rows);
    // Cut after sorting, so the rows lost are the last in list order.
    if (rows.size() > MAX_ROWS) rows.resize(MAX_ROWS);
}

bw::Reply BrokerRecents::answer(const bw::Job& job) {
    const auto all = static_cast<std::uint32_t>(job.actions.size());
    // Without events and without a handler: the worker asks and goes.
    auto client = Client::connect(job.profile, "hub", false);
    if (!client) return failed(job.id, 0);
    std::uint32_t applied = 0;
    for (const auto& a : job.actions) {
        // The first failure ends the job, so the count names an unbroken prefix and later actions
        // are not done out of turn.
        if (!apply(**client, a)) return failed(job.id, applied);
        ++applied;
    }
    auto listed = (*client)->recent(BROKER_LIST_LIMIT);
    // The actions are done even though the list could not be read, so all are reported; otherwise
    // the parent would keep them and send them again.
    if (!listed) return failed(job.id, all);
    if (listed->size() > BROKER_LIST_LIMIT) return failed(job.id, all, bw::ReplyStatus::Limit);
    std::uint32_t left_out = 0;
    auto rows = rows_of(*listed, left_out);
    if (!rows) return failed(job.id, all, bw::ReplyStatus::Limit);
    // The newest that fit, rather than none when the paths are long.
    bw::Reply reply{std::move(*rows), job.id, all, bw::ReplyStatus::Ok, left_out};
    bw::keep_what_fits(reply);
    return reply;
}

bool BrokerRecents::worker_main() {
    auto frame = worker_process::read_frame(static_cast<std::uint32_t>(bw::MAX_PAYLOAD));
    if (!frame) return false;
    auto job = bw::decode_request(*frame);
    if (!job || !job_paths_storable(*job)) return false;
    auto reply = answer(*job);
    auto payload = bw::encode_reply(reply);
    // When the rows cannot be encoded, a reply without them still tells the parent how many
    // changes were applied. A reply that had no rows to begin with cannot be made smaller this
    // way.
    if (!payload && !reply.rows.empty())
        payload = bw::encode_reply(failed(reply.id, reply.applied, bw::ReplyStatus::Limit));
    if (!payload) return false;
    return worker_process::write_frame(*payload).has_value();
}

}  // namespace tavrinel_hub::broker
