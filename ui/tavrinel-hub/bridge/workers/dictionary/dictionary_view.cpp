/*
 * Queues the page's dictionary changes and sends them to the worker one at a time, with scans of
 * the folder while the queue is empty or held. Public calls check and enqueue() an action,
 * schedule() sends a copy of the head, and poll() hands the matching reply to take(), which
 * decides whether the head leaves the queue. A change or a confirmed recovery is sent twice, the
 * second time to finish it. A failure sets failed_, which holds the queue until retry() or
 * cancel_failed(); stopped_ is final.
 */
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_view.h"

#include <algorithm>

namespace tavrinel_hub::dictionary_worker {

namespace fs = std::filesystem;
using Operation = journal::Operation;

namespace {

// Counters that name jobs skip zero when they wrap.
std::uint64_t advance(std::uint64_t v) {
    // encode_job() and decode_job() refuse job number zero, so UINT64_MAX is followed by 1.
    return v == UINT64_MAX ? 1 : v + 1;
}

bool same_folder(const fs::path& a, const fs::path& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool same_folder(const std::optional<fs::path>& a, const std::optional<fs::path>& b) {
    return a.has_value() == b.has_value() && (!a || same_folder(*a, *b));
}

std::optional<std::string_view> intent_id(const Action& a) {
    if (auto* c = std::get_if<Change>(&a)) return c->mutation.id;
    if (auto* r = std::get_if<Resolve>(&a)) return r->item.id;
    return std::nullopt;
}

// For EnsureFolder only the folder counts, not reveal, so a second request for the same folder is
// taken as already queued.
bool equal_actions(const Action& a, const Action& b) {
    if (a.index() != b.index() || !same_folder(folder_of(a), folder_of(b))) return false;
    if (auto* c = std::get_if<Change>(&a)) return c->mutation == std::get<Change>(b).mutation;
    if (auto* r = std::get_if<Resolve>(&a)) {
        const auto& o = std::get<Resolve>(b);
        return r->confirm == o.confirm && r->folder_stamp == o.folder_stamp && r->item == o.item;
    }
    return true;
}

// STATUS_DONE gets here only when the reply was not confirmed. Conflicts are tested before
// STATUS_INVALID, so a busy or changed dictionary gets its own text.
const char* failure_text(const Reply& r) {
    if (r.status == STATUS_DONE) return TEXT_UNSYNCED;
    if (r.conflict == CONFLICT_BUSY) return TEXT_BUSY;
    if (r.conflict == CONFLICT_CHANGED) return TEXT_CHANGED;
    if (r.status == STATUS_INVALID) return TEXT_OVER_FORMAT;
    return TEXT_UNCONFIRMED;
}

}  // namespace

DictionaryView::DictionaryView(std::optional<Supervisor> supervisor) : supervisor_(std::move(supervisor)) {
    if (!supervisor_) {
        scan_blocked_ = failed_ = stopped_ = true;
        error_ = TEXT_UNAVAILABLE;
    }
}

DictionaryView::DictionaryView(Channels channels) : channels_(std::move(channels)) {}

DictionaryView DictionaryView::standard() {
    auto command = content_worker::WorkerCommand::installed_for("--dictionary-worker");
    if (!command) return DictionaryView(std::optional<Supervisor>());
    return DictionaryView(start_supervisor(std::move(*command)));
}

tavrinel_base::Sender<Job>* DictionaryView::jobs() {
    if (supervisor_) return &supervisor_->jobs();
    return channels_ ? &channels_->jobs : nullptr;
}

tavrinel_base::Receiver<Reply>* DictionaryView::replies() {
    if (supervisor_) return &supervisor_->replies();
    return channels_ ? &channels_->replies : nullptr;
}

supervisor::Shared* DictionaryView::shared() {
    if (supervisor_) return supervisor_->shared().get();
    return channels_ ? channels_->shared.get() : nullptr;
}

// Only raises the token; flight_ stays set until the reply arrives. A change in flight is left
// alone, as its outcome must be known.
void DictionaryView::cancel_scan() {
    if (flight_ && std::holds_alternative<Scan>(flight_->action)) flight_->cancel.cancel();
}

DictionaryView::Text DictionaryView::add_word(const std::string& word) {
    if (!ds::validate_word(word)) return TEXT_BAD_WORD;
    if (!folder_) return TEXT_NO_FOLDER_CHOSEN;
    if (!dictionaries_) return TEXT_WAIT;
    if (!dictionaries_->custom.source.folder) {
        // The folder is made first; the word follows once a listing has its stamp.
        if (std::find(waiting_.begin(), waiting_.end(), word) != waiting_.end()) return std::nullopt;
        if (waiting_.size() >= MAX_QUEUED) return TEXT_QUEUE_FULL;
        // A making already queued for this folder counts as accepted, so several words can wait
        // for one EnsureFolder. The word is stored afterwards, so a refusal leaves nothing
        // waiting.
        if (auto refused = enqueue(EnsureFolder{*folder_, false})) return refused;
        waiting_.push_back(word);
        return std::nullopt;
    }
    auto m = journal::Mutation::create(dictionaries_->custom.source, Operation::add(word));
    if (!m) return m.error();
    return enqueue(Change{std::move(*m), *folder_});
}

// Runs after a scan has published the list, since Mutation::create() needs the folder stamp. The
// words are taken out before the loop so that the next scan does not add them again.
void DictionaryView::add_waiting() {
    if (waiting_.empty() || !dictionaries_ || !dictionaries_->custom.source.folder) return;
    for (const auto& word : std::exchange(waiting_, {}))
        if (auto refused = add_word(word)) notice_ = *refused;
}

DictionaryView::Text DictionaryView::remove_word(const std::string& word) {
    return remove_selected({word});
}

DictionaryView::Text DictionaryView::remove_selected(const std::vector<std::string>& words) {
    if (words.empty()) return std::nullopt;
    if (!folder_) return TEXT_NO_FOLDER_CHOSEN;
    if (!dictionaries_) return TEXT_WAIT;
    auto m = journal::Mutation::create(dictionaries_->custom.source, Operation::remove(words));
    if (!m) return m.error();
    return enqueue(Change{std::move(*m), *folder_});
}

DictionaryView::Text DictionaryView::clear() {
    return remove_selected(dictionaries_ ? dictionaries_->custom.words.strings() : std::vector<std::string>{});
}

DictionaryView::Text DictionaryView::ensure_folder() {
    if (!folder_) return TEXT_NO_FOLDER_CHOSEN;
    // A making queued for a word is shown too once done.
    for (auto& queued : queue_)
        if (auto* e = std::get_if<EnsureFolder>(&queued); e && same_folder(e->folder, *folder_)) e->reveal = true;
    return enqueue(EnsureFolder{*folder_});
}

// The item must still equal one from the last scan, so a choice made on an outdated list cannot
// act on a different record.
DictionaryView::Text DictionaryView::resolve_recovery(const journal::RecoveryItem& item, bool confirm) {
    if (std::find(recovered_.begin(), recovered_.end(), item) == recovered_.end()) return TEXT_LIST_CHANGED;
    if (confirm && item.summary.kind == journal::Summary::Kind::Damaged) return TEXT_DAMAGED;
    if (!folder_) return TEXT_NO_FOLDER_CHOSEN;
    if (!dictionaries_ || !dictionaries_->custom.source.folder) return TEXT_WAIT;
    return enqueue(Resolve{item, *folder_, *dictionaries_->custom.source.folder, confirm});
}

// A returned text is a refusal; nothing means accepted or already queued. Duplicates are dropped
// before failed_ and the queue limit are checked, so repeating a queued action is no error even
// when the queue is held or full.
DictionaryView::Text DictionaryView::enqueue(Action action) {
    if (stopped_) return TEXT_QUEUE_UNAVAILABLE;
    if (auto* c = std::get_if<Change>(&action)) {
        auto& m = c->mutation;
        auto queued_like = [&](auto&& test) {
            return std::any_of(queue_.begin(), queue_.end(), [&](const Action& q) {
                auto* qc = std::get_if<Change>(&q);
                return qc && same_folder(qc->folder, c->folder) && qc->mutation.source == m.source &&
                       test(qc->mutation);
            });
        };
        // Words that a queued removal from the same source already names are left out: with {a, b}
        // queued, a request for {b, c} shrinks to {c}, and one for {a} queues nothing.
        if (m.operation.kind == Operation::Kind::Remove) {
            std::erase_if(m.operation.words, [&](const std::string& w) {
                return queued_like([&](const journal::Mutation& q) {
                    return q.operation.kind == Operation::Kind::Remove &&
                           std::find(q.operation.words.begin(), q.operation.words.end(), w) != q.operation.words.end();
                });
            });
            if (m.operation.words.empty()) return std::nullopt;
        }
        if (queued_like([&](const journal::Mutation& q) { return q.operation == m.operation; })) return std::nullopt;
    }
    if (auto id = intent_id(action)) {
        bool taken = std::any_of(queue_.begin(), queue_.end(), [&](const Action& q) { return intent_id(q) == id; });
        if (taken) return std::nullopt;
    }
    if (std::any_of(queue_.begin(), queue_.end(), [&](const Action& q) { return equal_actions(q, action); }))
        return std::nullopt;
    if (failed_) return TEXT_HELD;
    if (queue_.size() >= MAX_QUEUED) return TEXT_QUEUE_FULL;
    next_id_ = advance(next_id_);
    // A trial encoding finds an oversized or invalid action before it is accepted. encode_job()
    // needs a nonzero number; schedule() takes another one for the real job, so ids have gaps.
    if (!encode_job(Job{action, next_id_, {}})) return TEXT_TOO_LARGE;
    queue_.push_back(std::move(action));
    // A running scan may show the list from before this change; the new generation makes take()
    // discard its reply even if the cancel comes too late.
    generation_ = advance(generation_);
    cancel_scan();
    scan_wanted_ = true;
    schedule();
    return std::nullopt;
}

// Sends at most one job. With the queue held or empty only a scan may go, and it needs an active
// page, a folder, a pending wish and no block from an earlier failure.
void DictionaryView::schedule() {
    if (stopped_ || flight_) return;
    Action action;
    if (failed_ || queue_.empty()) {
        if (!active_ || !scan_wanted_ || scan_blocked_ || !folder_) return;
        action = Scan{*folder_};
    } else {
        action = queue_.front();
    }
    next_id_ = advance(next_id_);
    auto cancel = tavrinel_base::CancelToken::make();
    auto* out = jobs();
    bool taken = out && out->try_send(Job{action, next_id_, cancel});
    if (taken) {
        if (std::holds_alternative<Scan>(action)) scan_wanted_ = false;
        flight_ = Flight{std::move(action), cancel, next_id_, generation_};
        return;
    }
    stopped_ = scan_blocked_ = failed_ = true;
    error_ = TEXT_QUEUE_STOPPED;
}

// revision_ advances only when the source differs, so reading the same content again is not a
// change. The names stay as they were; only a scan brings them.
void DictionaryView::publish_custom(ds::Custom custom) {
    if (!dictionaries_ || dictionaries_->custom.source != custom.source) ++revision_;
    if (!dictionaries_) dictionaries_ = ds::Snapshot{};
    dictionaries_->custom = std::move(custom);
}

void DictionaryView::take(Reply done, Flight flight) {
    if (std::holds_alternative<Scan>(flight.action)) {
        // A scan outdated by a queued change, a refresh, another folder or a hidden page is
        // dropped, successful or not, and wanted again.
        if (!same_folder(folder_of(flight.action), folder_.value_or(fs::path())) || !folder_ ||
            flight.generation != generation_ || !active_) {
            scan_wanted_ = true;
            return;
        }
        if (done.status == STATUS_DONE && done.dictionaries) {
            if (recovered_ != done.recovered) {
                ++revision_;
                ++epoch_;
            }
            recovered_ = std::move(done.recovered);
            if (system_ != done.system) ++revision_;
            system_ = std::move(done.system);
            auto names = std::move(done.dictionaries->names);
            publish_custom(std::move(done.dictionaries->custom));
            dictionaries_->names = std::move(names);
            if (!failed_) error_.reset();
            add_waiting();
        } else {
            // Keeps later wishes for a scan, such as the one after a confirmed change, from being
            // sent until refresh(), retry() or activate() lifts the block.
            scan_blocked_ = true;
            if (!failed_) error_ = TEXT_SCAN_FAILED;
        }
        return;
    }
    if (queue_.empty()) return;
    Action& head = queue_.front();
    // The queue outlives a folder switch, so a reply may belong to the former folder; its list
    // must not be shown for the new one.
    bool mine = folder_ && same_folder(*folder_, folder_of(flight.action)) && done.dictionaries;
    auto* change = std::get_if<Change>(&head);
    auto* resolve = std::get_if<Resolve>(&head);
    // The head stays for a retry. An unconfirmed STATUS_DONE still carries a token, which is kept
    // so that the next attempt names the same record; uncertain marks that an earlier attempt may
    // have taken effect.
    if (done.status != STATUS_DONE || !done.confirmed) {
        if (mine) publish_custom(std::move(done.dictionaries->custom));
        if (resolve && resolve->confirm && done.snapshot) resolve->item.snapshot = *done.snapshot;
        if (change && !change->mutation.applied && done.snapshot) change->mutation.snapshot = done.snapshot;
        if (change) change->mutation.uncertain = true;
        failed_ = true;
        error_ = failure_text(done);
        return;
    }
    bool removed = false;
    // On the first success the head stays with the returned token, and schedule() sends it again
    // as a dismissal or an applied pass; on the second it leaves the queue. A dismissal or an
    // EnsureFolder needs a single success.
    if (resolve && resolve->confirm) {
        if (done.snapshot) resolve->item.snapshot = *done.snapshot;
        resolve->confirm = false;
    } else if (change && !change->mutation.applied) {
        change->mutation.snapshot = done.snapshot;
        change->mutation.applied = true;
    } else {
        removed = true;
    }
    if (auto* ensure = std::get_if<EnsureFolder>(&head)) {
        if (ensure->reveal) reveal_ = ensure->folder;
    } else {
        if (mine) publish_custom(std::move(done.dictionaries->custom));
        if (removed) notice_ = TEXT_CONFIRMED;
    }
    if (removed) queue_.pop_front();
    scan_wanted_ = folder_.has_value();
    error_.reset();
}

// A reply whose id is not the flight's is dropped. flight_ is cleared before take() so that
// schedule() below can send the next job or the second pass.
bool DictionaryView::poll() {
    bool changed = false;
    if (auto* in = replies()) {
        auto got = in->try_receive();
        if (got.value && flight_ && got.value->id == flight_->id) {
            Flight flight = std::move(*flight_);
            flight_.reset();
            take(std::move(*got.value), std::move(flight));
            changed = true;
        }
    }
    if (auto* s = shared(); s && !s->alive.load(std::memory_order_acquire) && !stopped_) {
        stopped_ = scan_blocked_ = failed_ = true;
        flight_.reset();
        error_ = TEXT_QUEUE_STOPPED;
        changed = true;
    }
    schedule();
    return changed;
}

// Becoming active on the same folder asks for a new scan; another folder clears everything read
// from the old one. queue_ is kept: its actions carry their own folder and still run.
void DictionaryView::activate(const std::optional<fs::path>& folder, bool active) {
    bool was = active_;
    active_ = active;
    if (same_folder(folder, folder_)) {
        if (!was && active && !stopped_ && folder_) {
            cancel_scan();
            generation_ = advance(generation_);
            scan_wanted_ = true;
            scan_blocked_ = false;
            if (!failed_) error_.reset();
        }
    } else {
        cancel_scan();
        generation_ = advance(generation_);
        folder_ = folder;
        dictionaries_.reset();
        recovered_.clear();
        system_.clear();
        waiting_.clear();
        ++revision_;
        ++epoch_;
        scan_wanted_ = folder_.has_value();
        scan_blocked_ = stopped_;
        if (!failed_) error_.reset();
    }
    if (!active_) cancel_scan();
    schedule();
}

// Gives up the held head without undoing anything on the disk, and asks for a scan to show what is
// there.
void DictionaryView::cancel_failed() {
    if (!failed_ || (flight_ && !std::holds_alternative<Scan>(flight_->action))) return;
    if (!queue_.empty()) {
        // Postponing the folder's making postpones the words that wait for it.
        if (std::holds_alternative<EnsureFolder>(queue_.front())) waiting_.clear();
        queue_.pop_front();
    }
    failed_ = stopped_;
    if (!stopped_) {
        error_.reset();
        scan_wanted_ = folder_.has_value();
    }
    schedule();
}

void DictionaryView::refresh() {
    if (stopped_ || !folder_) return;
    cancel_scan();
    generation_ = advance(generation_);
    scan_wanted_ = true;
    scan_blocked_ = false;
    if (!failed_) error_.reset();
    schedule();
}

void DictionaryView::retry() {
    if (stopped_) return;
    scan_blocked_ = failed_ = false;
    error_.reset();
    if (queue_.empty()) scan_wanted_ = folder_.has_value();
    schedule();
}

void DictionaryView::set_waker(Waker waker) {
    auto* s = shared();
    if (!s) return;
    std::lock_guard lock(s->waker.mutex);
    s->waker.waker = std::move(waker);
}

}  // namespace tavrinel_hub::dictionary_worker
