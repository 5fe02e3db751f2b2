/*
 * Answers each request for a preview at once from memory and awaits one worker job at a time.
 * `get` first takes finished replies through `poll`, then looks among the stored entries, and only
 * then sends a job. `poll` matches a reply to the pending job by sequence number and `take` stores
 * the outcome. Raising `generation_` makes stored entries due for a new check, while their file
 * stamps let the worker answer that nothing changed. Nothing here takes a lock, so calls must not
 * overlap between threads.
 */
#include "tavrinel-hub/bridge/workers/documents/preview_cache.h"

#include <algorithm>

#include "tavrinel-hub/bridge/workers/documents/doc_file.h"
#include "tavrinel-hub/bridge/workers/documents/preview_worker.h"
#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"

namespace tavrinel_hub::preview {

namespace fs = std::filesystem;

namespace {

bool same(const Key& a, const Key& b) {
    return a.kind == b.kind && a.first == b.first && a.second == b.second && recents_worker::same_path(a.path, b.path);
}

// Two missing stamps do not match: an unknown version confirms nothing.
bool same_stamp(const std::optional<content_worker::FileVersion>& a,
                const std::optional<content_worker::FileVersion>& b) {
    return a && b && *a == *b;
}

}  // namespace

std::optional<preview_worker::Supervisor> start_worker(const std::optional<content_worker::WorkerCommand>& command,
                                                       const Waker& waker) {
    auto chosen = command ? std::optional(*command) : [] {
        auto c = content_worker::WorkerCommand::installed_for("--preview-worker");
        return c ? std::optional(std::move(*c)) : std::nullopt;
    }();
    if (!chosen) return std::nullopt;
    auto s = preview_worker::Supervisor::start(std::move(*chosen));
    if (!s) return std::nullopt;
    if (waker) s->set_waker(waker);
    return std::optional<preview_worker::Supervisor>(std::move(*s));
}

// Status 7, which the cache itself sets for a closed queue or an undecodable preview, falls to the
// general text.
const char* status_message(std::uint8_t status) {
    switch (status) {
        case 1:
            return "Не открывается: файл повреждён или другого формата";
        case 2:
            return "Предпросмотр этого файла не поддерживается";
        case 3:
            return "Файл превышает ограничения предпросмотра";
        case 4:
            return "Файл менялся во время подготовки предпросмотра";
        case 5:
            return "Предпросмотр не успел подготовиться";
        case 8:
            return TEXT_NO_WORKER;
        default:
            return TEXT_FAILED;
    }
}

Cache::Cache(std::optional<content_worker::WorkerCommand> command) : command_(std::move(command)) {}

Cache::~Cache() {
    cancel();
}

// Wraps to 1 and skips 0, the value a default `Cached` holds.
void Cache::raise() {
    generation_ = generation_ == UINT64_MAX ? 1 : generation_ + 1;
}

// Drops the pending job and drains the replies already queued. A reply that arrives later finds no
// pending job with its number, so `poll` discards it. Stored entries and the generation stay as
// they are.
void Cache::cancel() {
    if (pending_) pending_->cancel.cancel();
    pending_.reset();
    retry_handoff_ = refresh_armed_ = false;
    if (supervisor_) {
        supervisor_->arm_refresh(false);
        while (supervisor_->replies().try_receive().value) {}
    }
}

// Entries are kept but belong to an older generation, so the next `get` sends a job, with the old
// stamp if the preview had succeeded.
void Cache::invalidate() {
    cancel();
    raise();
}

void Cache::forget() {
    // Without this return, repeated calls with nothing shown would raise the generation each time.
    if (!current_ && !pending_ && !retry_handoff_) return;
    cancel();
    raise();
    current_.reset();
}

void Cache::set_waker(Waker waker) {
    // Kept as well as passed on, because `get` may start the supervisor later and needs it then.
    waker_ = waker;
    if (supervisor_) supervisor_->set_waker(std::move(waker));
}

std::shared_ptr<supervisor::Shared> Cache::supervisor_shared() const {
    return supervisor_ ? supervisor_->shared() : nullptr;
}

void Cache::cache(const Key& key, std::optional<content_worker::FileVersion> stamp, Preview preview,
                  std::uint8_t status, std::uint8_t attempts) {
    // Drops every entry for the path, whatever its kind, time or size, so a file has one entry at
    // most. `key` must not refer into `entries_`, since it is used again after this erase.
    std::erase_if(entries_, [&](const Cached& c) { return recents_worker::same_path(c.key.path, key.path); });
    std::size_t size = 0;
    for (const auto& c : entries_) size += weight(c.preview);
    const std::size_t adding = weight(preview);
    // The oldest stored go first. With 8,000,000 bytes held, adding 1,000,000 evicts from the
    // front until at most 7,388,608 remain. A preview larger than the whole limit empties the list
    // and is still stored.
    while (!entries_.empty() && (entries_.size() >= MAX_ENTRIES || size + adding > MAX_BYTES)) {
        size -= weight(entries_.front().preview);
        entries_.erase(entries_.begin());
    }
    entries_.push_back(Cached{stamp, key, std::move(preview), generation_, status, attempts});
    bytes_ = size + adding;
}

const Preview& Cache::store(const Key& key, std::optional<content_worker::FileVersion> stamp, Preview preview,
                            std::uint8_t status, std::uint8_t attempts) {
    cache(key, stamp, std::move(preview), status, attempts);
    return entries_.back().preview;
}

const Preview& Cache::get(const fs::path& path, std::uint8_t kind, std::uint64_t first, std::uint64_t second) {
    poll();
    Key key{path, kind, first, second};
    // A different item abandons the job in progress and starts a generation, so returning to an
    // earlier item has its entry checked again.
    if (!current_ || !same(*current_, key)) {
        cancel();
        raise();
        current_ = key;
    }
    // Status 4 means the file changed during preparation. Its first attempt is passed over here so
    // a second job runs; the result of attempt 2 is shown whatever it is.
    for (const auto& c : entries_)
        if (same(c.key, key) && c.generation == generation_ && (c.status != 4 || c.attempts > 1)) {
            // The flag keeps this to one call while the same preview is asked for repeatedly;
            // `cancel` clears it.
            if (supervisor_ && !refresh_armed_) {
                supervisor_->arm_refresh(true);
                refresh_armed_ = true;
            }
            return c.preview;
        }
    if (pending_) return placeholder_;
    // These items get a stored message with status 2 and start no worker.
    if (kind > 1 || (kind == 1 && doc_file::plain_text_name(path)))
        return store(key, std::nullopt, Message{doc_file::plain_text_name(path) ? TEXT_CSV : TEXT_LATER}, 2, 1);
    if (!supervisor_) {
        supervisor_ = start_worker(command_, waker_);
        if (!supervisor_) return store(key, std::nullopt, Message{TEXT_NO_WORKER}, 8, 1);
    }
    retry_handoff_ = false;
    std::optional<content_worker::FileVersion> stamp;
    std::uint8_t attempts = 1;
    for (const auto& c : entries_)
        if (same(c.key, key)) {
            // Only a successful preview offers its stamp, because an "unchanged" answer needs a
            // preview to go on showing.
            if (c.status == 0) stamp = c.stamp;
            // Attempts add up within one generation and start again at 1 in a new one; the cap
            // keeps the sum within a byte.
            if (c.generation == generation_) attempts = static_cast<std::uint8_t>(std::min(c.attempts + 1, 255));
            break;
        }
    const std::uint64_t seq = next_seq_;
    // Skips 0, since `poll` reads id 0 as the sign of a refresh notice.
    next_seq_ = next_seq_ == UINT64_MAX ? 1 : next_seq_ + 1;
    auto cancel_flag = tavrinel_base::CancelToken::make();
    auto sent = supervisor_->jobs().try_send(content_worker::Job{stamp, path, seq, cancel_flag, kind});
    if (sent.status == tavrinel_base::SendStatus::Sent) {
        pending_ = Pending{key, cancel_flag, seq, generation_, attempts};
        return placeholder_;
    }
    // Nothing is stored or pending when the queue is full, so the next `get` tries again with a
    // new number.
    if (sent.status == tavrinel_base::SendStatus::Full) {
        retry_handoff_ = true;
        return placeholder_;
    }
    // Storing the failure makes later calls in this generation return the message instead of
    // sending again.
    return store(key, std::nullopt, Message{TEXT_FAILED}, 7, attempts);
}

// `pending_` must hold the job being answered; `poll` checks this before calling.
void Cache::take(preview_worker::Reply reply) {
    Pending job = std::move(*pending_);
    pending_.reset();
    if (job.generation != generation_ || !current_ || !same(job.key, *current_)) return;
    // Status 9 confirms the stored version. The entry moves to the job's generation, say from 3 to
    // 4, and its preview is kept; with no matching entry the answer counts as a failure.
    if (reply.status == 9) {
        for (auto& c : entries_)
            if (same(c.key, job.key) && c.status == 0 && same_stamp(c.stamp, reply.stamp)) {
                c.generation = job.generation;
                c.attempts = job.attempts;
                return;
            }
        cache(job.key, std::nullopt, Message{TEXT_FAILED}, 7, job.attempts);
        return;
    }
    std::uint8_t status = reply.status;
    std::optional<Preview> shown;
    // A reply marked successful whose bytes do not decode is stored as status 7.
    if (status == 0) {
        if (auto decoded = preview_worker::decode_preview(reply.preview))
            shown = std::move(*decoded);
        else
            status = 7;
    }
    std::string message = status_message(status);
    // A worker whose decoder could not start says why.
    if (status == 8 && !reply.cause.empty()) message += ": " + reply.cause;
    cache(job.key, reply.stamp, shown ? std::move(*shown) : Preview{Message{std::move(message)}}, status, job.attempts);
}

bool Cache::poll() {
    if (!supervisor_) return false;
    bool changed = false;
    for (;;) {
        auto got = supervisor_->replies().try_receive();
        if (!got.value) break;
        if (got.value->id == 0 && got.value->status == supervisor::STATUS_REFRESH) {
            // `cancel` also empties the reply queue, so replies waiting behind the notice are
            // dropped. With the generation raised, the next `get` checks the file again.
            cancel();
            raise();
            changed = true;
        } else if (pending_ && got.value->id == pending_->seq) {
            take(std::move(*got.value));
            changed = true;
        }
    }
    return changed;
}

}  // namespace tavrinel_hub::preview
