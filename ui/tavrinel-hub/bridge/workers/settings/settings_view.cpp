/*
 * Holds the settings a window shows while a supervised worker reads and saves the file. `set`
 * alters the shown map at once and keeps the change pending; `schedule` sends all pending changes
 * as one job, and `take` adopts the reply's map and lays what is still pending over it. Replies
 * are collected only inside `snapshot`, so it has to be polled for work to move on. One mutex
 * guards the state, and neither `take` nor State's own methods lock it. After a failure `halted`
 * stops sending until `retry`.
 */
#include "tavrinel-hub/bridge/workers/settings/settings_view.h"

#include "tavrinel-base/drop_elsewhere.h"
#include "tavrinel-core/profile.h"

namespace tavrinel_hub::settings_worker {

namespace store = tavrinel_core::settings_store;

namespace {

// Counters skip 0, so 0 stays the revision nobody has seen.
std::uint64_t next(std::uint64_t v) {
    // The wrap matters for job numbers too, since encode_job refuses a seq of 0.
    return v == UINT64_MAX ? 1 : v + 1;
}

Values latest(const std::map<std::string, Change, std::less<>>& pending) {
    Values out;
    for (const auto& [key, change] : pending) out.emplace(key, change.value);
    return out;
}

store::Tally tally(const std::map<std::string, Change, std::less<>>& pending) {
    store::Tally out;
    for (const auto& [key, change] : pending) out.add(key, change.value);
    return out;
}

// A job frame carries two u32 lengths an entry beside its key and value;
// the tally counts a tab and a line feed.
std::size_t job_bytes(std::size_t base, const store::Tally& changes) {
    // An entry's two lengths take 8 bytes and the tally already counts 2, which leaves 6. With a
    // base of 40 and two entries tallied at 30 bytes the job takes 40 + 30 + 12 = 82.
    return base + changes.bytes + 6 * changes.entries;
}

}  // namespace

const char* status_message(std::uint8_t status) {
    switch (status) {
        case STATUS_INVALID:
            return TEXT_INVALID_FILE;
        case static_cast<std::uint8_t>(content_worker::Outcome::TimedOut):
            return TEXT_TIMED_OUT;
        case static_cast<std::uint8_t>(content_worker::Outcome::Incomplete):
            return TEXT_INTERRUPTED;
        case static_cast<std::uint8_t>(content_worker::Outcome::Unavailable):
            return TEXT_NOT_STARTED;
        default:
            return TEXT_FAILED;
    }
}

std::expected<Checked, Error> Kind::check(const Job& j, std::span<const std::uint8_t> frame) {
    auto reply = decode_reply(frame);
    if (!reply) return std::unexpected(reply.error());
    // A reply must answer this very job, even when it is otherwise valid.
    if (reply->seq != j.seq) return std::unexpected(invalid());
    Checked out{std::move(*reply), {}};
    // Summed from `out`, as `reply` has been moved from by now.
    out.tally = store::Tally::of(out.values);
    return out;
}

// A new revision is what makes the next `snapshot` return something, so a visible change must end
// here.
void State::advance() {
    revision = next(revision);
}

// Jobs and single changes draw from the same counter, so a number is not shared between a job and
// a change until the counter wraps.
std::uint64_t State::draw() {
    next_seq = next(next_seq);
    return next_seq;
}

// With nothing pending, a due reload still sends a job with no changes, which makes the worker
// just read the file. Pending changes are copied, not moved, because they are dropped only once a
// reply confirms them.
void State::schedule() {
    if (halted || flight || !supervisor || (pending.empty() && !reload)) return;
    std::uint64_t seq = draw();
    auto sent = supervisor->jobs().try_send(Job{path, seq, latest(pending), std::move(retired)});
    if (sent) {
        flight = Flight{seq, pending};
        reload = false;
        return;
    }
    // A refused send is not repeated on the next poll; the pending changes wait for `retry`.
    halted = true;
    error = TEXT_QUEUE_UNAVAILABLE;
    advance();
}

Store::Store(std::filesystem::path path, std::optional<content_worker::WorkerCommand> command) {
    State& s = state_;
    s.path = std::move(path);
    // Seq 1 is only there because 0 cannot be encoded; the seq has a fixed width, so the size
    // holds for later jobs. If this fails, `set` refuses changes from then on.
    if (auto empty = encode_job(Job{s.path, 1, {}, {}})) s.job_base = empty->size();
    if (command) {
        if (auto started = Supervisor::start(std::move(*command))) s.supervisor.emplace(std::move(*started));
    }
    // `reload` stays true here, and `halted` is what keeps is_busy from reporting work that will
    // never start.
    if (!s.supervisor) {
        s.error = TEXT_QUEUE_UNAVAILABLE;
        s.halted = true;
        s.stop_reported = true;
    }
    s.schedule();
}

// Both sums are tried on copies first, so a refused change leaves values, pending changes and sums
// as they were and only sets the notice.
bool Store::set(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    State& s = state_;
    // The values as `apply_change` leaves them, and the job that would carry
    // every pending change with this one.
    store::Tally shown = s.shown;
    shown.change(s.values.read(), key, value);
    store::Tally sent = s.sent;
    // A pending change to the same key will be replaced, so its old value is taken off before the
    // new one is counted.
    if (auto old = s.pending.find(key); old != s.pending.end()) sent.remove(old->first, old->second.value);
    sent.add(key, value);
    bool fits = shown.valid() && sent.valid() && s.job_base && job_bytes(*s.job_base, sent) <= FRAME_LIMIT;
    if (!fits) {
        s.notice = TEXT_TOO_LARGE;
        s.advance();
        return false;
    }
    // A fresh seq is drawn even when the key is already pending, so a reply to the earlier value
    // cannot confirm this one.
    s.pending.insert_or_assign(std::string(key), Change{std::string(value), s.draw()});
    store::apply_change(s.values.own(), key, value);
    s.shown = shown;
    s.sent = sent;
    s.notice.reset();
    s.schedule();
    s.advance();
    return true;
}

void Store::take(Checked reply, State& s) {
    // A reply that does not belong to the job in flight is dropped.
    if (!s.flight || s.flight->seq != reply.seq) return;
    Flight flight = std::move(*s.flight);
    s.flight.reset();
    // Pending changes are kept on failure: they stay visible and go out again after `retry`.
    if (reply.status != STATUS_DONE) {
        s.halted = true;
        s.error = status_message(reply.status);
        s.advance();
        return;
    }
    // The old map may be the store's alone: its free (hundreds of entries)
    // happens off the window's thread, with the next job when one follows.
    if (s.retired) tavrinel_base::drop_elsewhere(std::move(s.retired));
    s.retired = s.values.release();
    s.values = std::move(reply.values);
    s.loaded = true;
    s.error.reset();
    // Only changes untouched since the job left are confirmed. If a key went out with seq 2 in job
    // 3 and was set again as seq 4, the reply to job 3 finds 4 != 2 and leaves it pending.
    for (const auto& [key, sent] : flight.changes) {
        auto it = s.pending.find(key);
        if (it != s.pending.end() && it->second.seq == sent.seq) s.pending.erase(it);
    }
    Values& values = s.values.own();
    store::Tally shown = reply.tally;
    // The reply's map does not yet hold these changes, so without this step newer edits would
    // vanish from view. The sum is changed before the map, because it is worked out against the
    // old entry.
    for (const auto& [key, change] : s.pending) {
        shown.change(values, key, change.value);
        store::apply_change(values, key, change.value);
    }
    s.shown = shown;
    s.sent = tally(s.pending);
    s.advance();
}

std::optional<settings::SettingsSnapshot> Store::snapshot(std::uint64_t seen) {
    std::lock_guard lock(mutex_);
    State& s = state_;
    if (s.supervisor) {
        // Receiving comes before the check for a stopped thread, so a last reply still counts
        // before the flight is dropped.
        auto got = s.supervisor->replies().try_receive();
        if (got.value) take(std::move(*got.value), s);
        if (!s.supervisor->alive() && !s.stop_reported) {
            s.stop_reported = true;
            s.flight.reset();
            s.halted = true;
            s.error = TEXT_QUEUE_STOPPED;
            s.advance();
        }
    }
    // This may send what the reply made room for, and a failed send raises the revision, so it
    // runs before `seen` is compared.
    s.schedule();
    if (seen == s.revision) return std::nullopt;
    settings::SettingsSnapshot snap;
    if (s.error && s.notice)
        snap.error = *s.error + JOINER + *s.notice;
    else if (s.error)
        snap.error = s.error;
    else
        snap.error = s.notice;
    snap.revision = s.revision;
    snap.values = s.values;
    snap.loaded = s.loaded;
    return snap;
}

// A halted store counts as idle even with changes pending; has_pending tells that case apart.
bool Store::is_busy() {
    std::lock_guard lock(mutex_);
    const State& s = state_;
    if (s.flight) return true;
    if (s.halted) return false;
    return !s.pending.empty() || s.reload;
}

bool Store::has_pending() {
    std::lock_guard lock(mutex_);
    return !state_.pending.empty();
}

// Does nothing once the thread has stopped. With a job still in flight, the reload waits until its
// reply is taken.
void Store::retry() {
    std::lock_guard lock(mutex_);
    State& s = state_;
    if (!s.supervisor || s.stop_reported) return;
    s.halted = false;
    s.error.reset();
    s.notice.reset();
    s.reload = true;
    s.schedule();
    s.advance();
}

void Store::set_waker(Waker waker) {
    Waker call = waker;
    {
        std::lock_guard lock(mutex_);
        if (state_.supervisor) state_.supervisor->set_waker(std::move(waker));
    }
    // Called after the lock is released, because a waker that came back into the store would block
    // on the mutex this thread still held.
    if (call && *call) (*call)();
}

std::shared_ptr<supervisor::Shared> Store::supervisor_shared() {
    std::lock_guard lock(mutex_);
    return state_.supervisor ? state_.supervisor->shared() : nullptr;
}

settings::Settings load_with(std::filesystem::path path, std::optional<content_worker::WorkerCommand> command) {
    return settings::Settings::over(std::make_unique<Store>(std::move(path), std::move(command)));
}

settings::Settings standard() {
    auto path = tavrinel_core::profile::profile_dir() / SETTINGS_FILE;
    auto command = content_worker::WorkerCommand::installed_for("--settings-worker");
    // Without a command the caller still gets a model, one that shows an error from the start.
    return load_with(std::move(path), command ? std::optional(std::move(*command)) : std::nullopt);
}

}  // namespace tavrinel_hub::settings_worker
