/*
 * Drives the support page as a small state machine over one background job. prepare,
 * export_package and verify all go through submit, which builds and checks the job and queues it
 * for the supervisor; poll later takes the reply and lets apply or fail update the status line. A
 * save with an unknown result sets verify_required_, which blocks further prepares and saves until
 * a reply settles what is on disk.
 */
#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics_view.h"

#include <cstdlib>

#include "tavrinel-cipher/hashes/sha256.h"

namespace tavrinel_hub::diagnostics_worker {

namespace {

using content_worker::Outcome;

const char* queued_text(JobKind kind) {
    switch (kind) {
        case JobKind::Prepare:
            return TEXT_PREPARING;
        case JobKind::Save:
            return TEXT_SAVING;
        case JobKind::Verify:
            return TEXT_VERIFYING;
    }
    return TEXT_PREPARING;
}

const char* code_text(std::uint8_t code) {
    switch (code) {
        case CODE_PREPARED:
            return TEXT_READY;
        case CODE_SAVED_DURABLE:
        case CODE_EQUAL:
            return TEXT_SAVED_CHECKED;
        case CODE_SAVED:
            return TEXT_SAVED_UNSYNCED;
        case CODE_DIFFERENT:
            return TEXT_DIFFERENT;
        case CODE_READ_FAILED:
            return TEXT_READ_FAILED;
        case CODE_EXISTS:
            return TEXT_EXISTS;
        case CODE_WRITE_FAILED:
            return TEXT_WRITE_FAILED;
        case CODE_UNKNOWN:
            return TEXT_RESULT_UNKNOWN;
        case CODE_NOT_FOUND:
            return TEXT_NOT_FOUND;
        default:
            return TEXT_CHANGED;
    }
}

}  // namespace

std::optional<std::filesystem::path> default_save_path() {
    const char* home = std::getenv("HOME");
    // A relative HOME is refused because encode_job accepts only absolute paths for a save.
    if (!home || home[0] != '/') return std::nullopt;
    return std::filesystem::path(home) / DEFAULT_FILE_NAME;
}

DiagnosticsView::DiagnosticsView()
    : DiagnosticsView([]() -> std::optional<content_worker::WorkerCommand> {
          auto command = content_worker::WorkerCommand::installed_for("--diagnostics-worker");
          if (!command) return std::nullopt;
          command->deadline = DEADLINE;
          return *command;
      }()) {}

DiagnosticsView::DiagnosticsView(std::optional<content_worker::WorkerCommand> command, std::uint64_t last_job_id)
    : next_job_id_(last_job_id) {
    // Without a worker the view still works; submit then reports it as unavailable.
    if (!command) return;
    auto started = Supervisor::start(std::move(*command));
    if (started) worker_.emplace(std::move(*started));
}

bool DiagnosticsView::submit(JobKind kind, const std::filesystem::path& path, bool include_events,
                             const Snapshot& snapshot) {
    if (pending_) return false;
    if (!worker_) {
        status_ = TEXT_UNAVAILABLE;
        return false;
    }
    // Id 0 is refused by encode_job, so the count goes from its maximum to 1. An id is spent even
    // when the job is refused below.
    next_job_id_ = next_job_id_ + 1 == 0 ? 1 : next_job_id_ + 1;
    Job job;
    job.id = next_job_id_;
    job.kind = kind;
    job.path = path;
    job.include_events = include_events;
    job.snapshot = snapshot;
    auto package = snapshot.archive(include_events);
    if (!package) {
        status_ = TEXT_BAD_PACKAGE;
        return false;
    }
    // The worker rebuilds the archive from the same snapshot and answers CODE_CHANGED if its
    // digest differs from this one.
    job.expected_sha256 = diagnostics::hex(tavrinel_cipher::sha256::sha256(*package));
    // The encoded bytes are discarded; this trial puts a bad path, such as a relative one, on the
    // status line before anything is queued.
    if (!encode_job(job)) {
        status_ = TEXT_BAD_PATH;
        return false;
    }
    // Taken before the job is moved into the queue. It becomes pending_ only once the queue
    // accepts the job, since a pending_ with no job behind it would block later submits.
    Pending flight{job.cancel, job.id, kind};
    if (!worker_->jobs().try_send(std::move(job))) {
        status_ = TEXT_QUEUE;
        return false;
    }
    pending_ = std::move(flight);
    status_ = queued_text(kind);
    return true;
}

bool DiagnosticsView::prepare() {
    // A new snapshot would replace the one the doubtful file has to be compared with.
    if (verify_required_) {
        status_ = TEXT_VERIFY_FIRST;
        return false;
    }
    // Only the events travel; the rest is a placeholder that passes the checks.
    Snapshot request;
    request.hub_collector_binary_sha256 = std::string(64, '0');
    std::tie(request.dropped_before_snapshot, request.events) = journal_.parts();
    if (!submit(JobKind::Prepare, {}, false, request)) return false;
    // Dropped only after the job is queued, so a refused request keeps the old preview. Until the
    // reply comes, saving and verifying have no snapshot and return false.
    snapshot_.reset();
    return true;
}

bool DiagnosticsView::export_package(const std::filesystem::path& path, bool include_events) {
    if (verify_required_ || !snapshot_) return false;
    if (!submit(JobKind::Save, path, include_events, *snapshot_)) return false;
    // Remembered so that verify rebuilds the same package, with or without events.
    saved_path_ = path;
    include_events_ = include_events;
    return true;
}

bool DiagnosticsView::verify() {
    if (!saved_path_ || !snapshot_) return false;
    return submit(JobKind::Verify, *saved_path_, include_events_, *snapshot_);
}

void DiagnosticsView::cancel() {
    // pending_ stays set until poll sees the job end, so no new job can start before that.
    if (pending_) pending_->cancel.cancel();
}

void DiagnosticsView::apply(const Pending& job, const Reply& reply) {
    // A reply made for a failed run carries code 0 beside its outcome, so the outcome must be read
    // first.
    if (reply.outcome) return fail(job, *reply.outcome);
    status_ = code_text(reply.code);
    switch (reply.code) {
        case CODE_PREPARED:
            snapshot_ = reply.snapshot;
            break;
        case CODE_SAVED_DURABLE:
        case CODE_SAVED:
        case CODE_EQUAL:
        case CODE_DIFFERENT:
        case CODE_NOT_FOUND:
            // Each of these codes tells what is at the path. A read failure or a changed package
            // does not, and leaves the flag as it was.
            verify_required_ = false;
            break;
        case CODE_UNKNOWN:
            verify_required_ = true;
            break;
        default:
            break;
    }
}

void DiagnosticsView::fail(const Pending& job, std::uint8_t outcome) {
    // The worker may have written the file before it ended, so even a timeout or a cancel counts
    // as an unknown result.
    if (job.kind == JobKind::Save) {
        verify_required_ = true;
        status_ = TEXT_SAVE_UNKNOWN;
        return;
    }
    if (outcome == OUTCOME_LIMIT)
        status_ = TEXT_LIMIT;
    else if (outcome == static_cast<std::uint8_t>(Outcome::TimedOut))
        status_ = TEXT_TIMEOUT;
    else if (outcome == static_cast<std::uint8_t>(Outcome::Cancelled))
        status_ = TEXT_CANCELLED;
    else
        status_ = TEXT_WORKER_FAILED;
}

bool DiagnosticsView::poll() {
    if (!worker_) return false;
    auto got = worker_->replies().try_receive();
    if (got.value) {
        // A reply for any other job is taken off the queue and ignored.
        if (!pending_ || got.value->id != pending_->id) return false;
        Pending job = std::move(*pending_);
        pending_.reset();
        apply(job, *got.value);
        return true;
    }
    // With no reply and the thread gone, the job would otherwise stay pending and block each later
    // submit.
    if (pending_ && !worker_->alive()) {
        Pending job = std::move(*pending_);
        pending_.reset();
        fail(job, static_cast<std::uint8_t>(Outcome::Incomplete));
        return true;
    }
    return false;
}

void DiagnosticsView::set_waker(Waker waker) {
    if (worker_) worker_->set_waker(std::move(waker));
}

}  // namespace tavrinel_hub::diagnostics_worker
