#include "tavrinel-hub/bridge/workers/recovery/recovery_view.h"

#include <algorithm>
#include <array>

#include "tavrinel-core/id.h"

namespace tavrinel_hub::recovery_worker {

namespace {

using Tag = recovery_io::Description::Tag;

std::uint64_t next_nonzero(std::uint64_t n) {
    return n + 1 == 0 ? 1 : n + 1;
}

void put(std::vector<std::uint8_t>& out, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_version(std::vector<std::uint8_t>& out, const recovery_io::Version& v) {
    put(out, v.len, 8);
    put(out, v.modified_secs, 8);
    put(out, v.modified_nanos, 4);
    put(out, v.reserved_a, 8);
    put(out, v.reserved_b, 8);
    put(out, v.created, 8);
    put(out, v.created_nanos, 8);
}

const char* removal_text(std::optional<std::uint8_t> result) {
    if (!result) return TEXT_UNCONFIRMED;
    switch (static_cast<Removal>(*result)) {
        case Removal::Changed:
            return TEXT_CHANGED;
        case Removal::Owned:
            return TEXT_OWNED;
        case Removal::Unchecked:
            return TEXT_UNCHECKED;
        case Removal::Busy:
            return TEXT_BUSY;
        case Removal::SidecarKept:
            return TEXT_SIDECAR_KEPT;
        default:
            return TEXT_UNCONFIRMED;
    }
}

std::string with_title(const std::string& title) {
    std::string text = TEXT_REMOVED;
    text.replace(text.find("{}"), 2, title);
    return text;
}

}  // namespace

RecoveryView::RecoveryView()
    : RecoveryView([]() -> std::optional<content_worker::WorkerCommand> {
          auto command = content_worker::WorkerCommand::installed_for("--recovery-worker");
          if (!command) return std::nullopt;
          return *command;
      }()) {}

RecoveryView::RecoveryView(std::optional<content_worker::WorkerCommand> command) {
    if (command) {
        auto started = Supervisor::start(std::move(*command));
        if (started) supervisor_.emplace(std::move(*started));
    }
    if (!supervisor_) {
        stopped_ = list_failed_ = delete_failed_ = true;
        message_ = TEXT_UNAVAILABLE;
    }
}

RecoveryView::RecoveryView(Channels channels) : channels_(std::move(channels)) {}

std::shared_ptr<supervisor::Shared> RecoveryView::supervisor_shared() const {
    if (supervisor_) return supervisor_->shared();
    return channels_ ? channels_->shared : nullptr;
}

tavrinel_base::Sender<Job>* RecoveryView::jobs() {
    if (supervisor_) return &supervisor_->jobs();
    return channels_ ? &channels_->jobs : nullptr;
}

tavrinel_base::Receiver<Reply>* RecoveryView::replies() {
    if (supervisor_) return &supervisor_->replies();
    return channels_ ? &channels_->replies : nullptr;
}

bool RecoveryView::alive() const {
    if (supervisor_) return supervisor_->alive();
    return channels_ && channels_->shared && channels_->shared->alive.load(std::memory_order_acquire);
}

InFlight RecoveryView::in_flight() const {
    if (!flight_) return InFlight::Nothing;
    return flight_->action == Action::List ? InFlight::Listing : InFlight::Deletion;
}

bool RecoveryView::any_unreadable() const {
    return std::any_of(records_.begin(), records_.end(),
                       [](const Record& r) { return r.description.tag == Tag::Unreadable; });
}

void RecoveryView::set_message(const char* text) {
    message_ = text;
}

void RecoveryView::clear_message_unless_failed() {
    if (!delete_failed_) message_.reset();
}

void RecoveryView::stale() {
    if (flight_ && flight_->action == Action::List) flight_->cancel.cancel();
    generation_ = next_nonzero(generation_);
}

void RecoveryView::schedule() {
    auto* sender = jobs();
    if (stopped_ || flight_ || !sender) return;
    Job job;
    if (!delete_failed_ && !pending_.empty()) {
        job.action = Action::Remove;
        job.folder = pending_.front().folder;
        job.record = pending_.front().record;
    } else if (list_wanted_ && !list_failed_ && folder_) {
        job.folder = *folder_;
    } else {
        return;
    }
    last_id_ = next_nonzero(last_id_);
    job.id = last_id_;
    job.cancel = tavrinel_base::CancelToken::make();
    if (!encode_job(job)) {
        set_message(TEXT_TOO_LARGE);
        (job.action == Action::List ? list_failed_ : delete_failed_) = true;
        return;
    }
    Flight flight{job.action, job.cancel, job.id, generation_, job.folder};
    if (!sender->try_send(std::move(job))) {
        stopped_ = list_failed_ = delete_failed_ = true;
        set_message(TEXT_STOPPED);
        return;
    }
    if (flight.action == Action::List) list_wanted_ = false;
    flight_ = std::move(flight);
}

void RecoveryView::apply(Reply reply) {
    Flight flight = std::move(*flight_);
    flight_.reset();
    if (flight.action == Action::List) {
        if (!folder_ || *folder_ != flight.folder || generation_ != flight.generation) return;
        if (reply.status == STATUS_DONE) {
            records_ = std::move(reply.records);
            loaded_ = true;
            clear_message_unless_failed();
        } else {
            list_failed_ = true;
            if (!delete_failed_) set_message(reply.status == STATUS_TIMED_OUT ? TEXT_LIST_TIMED_OUT : TEXT_LIST_FAILED);
        }
        return;
    }
    std::optional<std::uint8_t> result;
    if (reply.status == STATUS_DONE) result = reply.result;
    const Pending head = pending_.front();
    auto drop_row = [&] {
        if (folder_ && *folder_ == head.folder)
            std::erase_if(records_, [&](const Record& r) { return r.copy.path == head.record.copy.path; });
    };
    if (result == 0 || result == 1) {
        pending_.pop_front();
        drop_row();
        notice_ = result == 0 ? with_title(head.record.copy.title) : std::string(TEXT_ALREADY_GONE);
        return;
    }
    delete_failed_ = true;
    set_message(removal_text(result));
    if (result == static_cast<std::uint8_t>(Removal::SidecarKept)) drop_row();
}

bool RecoveryView::poll() {
    auto* receiver = replies();
    if (!receiver) return false;
    bool changed = false;
    auto got = receiver->try_receive();
    if (got.value) {
        if (flight_ && got.value->id == flight_->id) {
            apply(std::move(*got.value));
            changed = true;
        }
    }
    if (!alive() && !stopped_) {
        stopped_ = list_failed_ = delete_failed_ = true;
        flight_.reset();
        set_message(TEXT_STOPPED);
        changed = true;
    }
    schedule();
    return changed;
}

void RecoveryView::reset(const std::optional<std::filesystem::path>& folder) {
    stale();
    folder_ = folder;
    records_.clear();
    loaded_ = !folder_;
    list_wanted_ = folder_.has_value();
    list_failed_ = stopped_;
    if (!stopped_ && !delete_failed_) message_.reset();
}

void RecoveryView::activate(const std::optional<std::filesystem::path>& folder, bool shown) {
    bool same = folder == folder_;
    if (shown) {
        bool was = std::exchange(active_, true);
        if (!same) {
            reset(folder);
        } else if (!was && folder_ && !stopped_) {
            stale();
            list_wanted_ = true;
            list_failed_ = false;
            clear_message_unless_failed();
        }
    } else {
        active_ = false;
        if (!same) reset(folder);
    }
    schedule();
}

std::expected<void, std::string> RecoveryView::remove(const recovery::Copy& copy) {
    if (stopped_) return std::unexpected(TEXT_REFUSED_STOPPED);
    if (std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.record.copy == copy; }))
        return {};
    if (pending_.size() >= MAX_PENDING) return std::unexpected(TEXT_QUEUE_FULL);
    auto found = std::find_if(records_.begin(), records_.end(), [&](const Record& r) { return r.copy == copy; });
    if (found == records_.end()) return std::unexpected(TEXT_NOT_LISTED);
    if (!folder_) return std::unexpected(TEXT_NO_FOLDER);
    pending_.push_back(Pending{*folder_, *found});
    stale();
    schedule();
    return {};
}

void RecoveryView::cancel_failed_delete() {
    if (!delete_failed_ || (flight_ && flight_->action == Action::Remove) || pending_.empty()) return;
    pending_.pop_front();
    delete_failed_ = stopped_;
    if (!stopped_) message_.reset();
    if (folder_) list_wanted_ = true;
    schedule();
}

void RecoveryView::refresh() {
    if (!folder_ || stopped_) return;
    stale();
    list_wanted_ = true;
    list_failed_ = false;
    clear_message_unless_failed();
    schedule();
}

void RecoveryView::retry() {
    if (stopped_) return;
    list_failed_ = delete_failed_ = false;
    message_.reset();
    if (pending_.empty() && folder_) list_wanted_ = true;
    schedule();
}

std::vector<recovery::Copy> RecoveryView::copies() const {
    std::vector<recovery::Copy> out;
    out.reserve(records_.size());
    for (const auto& r : records_) out.push_back(r.copy);
    return out;
}

std::optional<std::uint64_t> RecoveryView::row_key(const recovery::Copy& copy) const {
    auto found = std::find_if(records_.begin(), records_.end(), [&](const Record& r) { return r.copy == copy; });
    if (found == records_.end()) return std::nullopt;
    std::vector<std::uint8_t> fed;
    for (const auto& part : found->copy.path) {
        const std::string& s = part.native();
        put(fed, s.size(), 8);
        fed.insert(fed.end(), s.begin(), s.end());
    }
    put_version(fed, found->version);
    put(fed, found->store.reserved_a, 8);
    put(fed, found->store.reserved_b, 8);
    put(fed, found->store.store_created, 8);
    put(fed, static_cast<std::uint64_t>(found->description.tag), 8);
    if (found->description.tag == Tag::Present) {
        put_version(fed, found->description.version);
        put(fed, found->description.text.size(), 8);
        fed.insert(fed.end(), found->description.text.begin(), found->description.text.end());
    }
    return tavrinel_core::id::siphash13(std::array<std::uint8_t, 16>{}, fed.data(), fed.size());
}

void RecoveryView::set_waker(Waker waker) {
    if (supervisor_) supervisor_->set_waker(waker);
    if (waker && *waker) (*waker)();
}

}  // namespace tavrinel_hub::recovery_worker
