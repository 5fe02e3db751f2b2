/*
 * Keeps extracted text by document path and decides which documents must go to the worker again.
 * Each index_some pass prunes what is no longer listed, takes the replies that have come, then
 * sends jobs within its limits, so it has to be called repeatedly. Once begin_query, advance or a
 * refresh signal steps the generation, a kept text stays in memory but is withheld until a reply
 * confirms or replaces it.
 */
#include "tavrinel-hub/bridge/workers/documents/content_index.h"

#include <algorithm>

namespace tavrinel_hub::content_index {

namespace {

constexpr std::uint8_t UNSUPPORTED = 2, FAILED = 7, NO_WORKER = 8, UNCHANGED = 9;

// UINT64_MAX is followed by 1, not 0: begin_query returns 0 for an unchanged query, and refresh
// signals carry id 0.
std::uint64_t step(std::uint64_t v) {
    return v == UINT64_MAX ? 1 : v + 1;
}

bool matches(const Cached& c, const recents::Recent& r) {
    return c.when == r.opened && c.size == r.size && c.kind == r.app;
}
bool matches(const Pending& p, const recents::Recent& r) {
    return p.when == r.opened && p.size == r.size && p.kind == r.app;
}

std::string_view trimmed(std::string_view s) {
    constexpr std::string_view SPACE = " \t\n\r\f\v";
    auto a = s.find_first_not_of(SPACE);
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(SPACE) - a + 1);
}

}  // namespace

ContentIndex::ContentIndex(std::optional<content_worker::WorkerCommand> command) : command_(std::move(command)) {}

ContentIndex::~ContentIndex() {
    cancel();
}

std::uint64_t ContentIndex::begin_query(std::string_view text) {
    auto q = trimmed(text);
    if (q == query_) return 0;
    query_ = std::string(q);
    cancel();
    generation_ = step(generation_);
    return generation_;
}

void ContentIndex::advance() {
    generation_ = step(generation_);
}

void ContentIndex::cancel() {
    for (auto& [path, p] : pending_) p.cancel.cancel();
    pending_.clear();
    deferred_ = 0;
    refresh_armed_ = false;
    if (supervisor_) {
        supervisor_->arm_refresh(false);
        while (supervisor_->replies().try_receive().value) {}
    }
}

std::size_t ContentIndex::failed_count() const {
    std::size_t n = 0;
    for (const auto& [path, c] : cached_) n += c.status != 0 && c.generation == generation_;
    return n;
}

void ContentIndex::forget_cached(const std::string& path) {
    if (auto it = cached_.find(path); it != cached_.end()) {
        text_bytes_ -= it->second.text.size();
        cached_.erase(it);
    }
}

void ContentIndex::drop_pending(const std::string& path) {
    if (auto it = pending_.find(path); it != pending_.end()) {
        it->second.cancel.cancel();
        pending_.erase(it);
    }
}

void ContentIndex::cache(const std::string& path, std::uint64_t when, std::uint64_t size, std::uint8_t kind,
                         std::optional<content_worker::FileVersion> stamp, std::uint8_t status, std::string text,
                         std::uint8_t attempts) {
    // The replaced text must leave the total first, or it would count against its own successor.
    // With 33,000,000 bytes held by others, a text of 554,432 still fits exactly, while one of
    // 600,000 is dropped and the entry kept with status 3 and its stamp.
    forget_cached(path);
    Cached c{stamp, {}, when, size, kind, generation_, false, status, attempts};
    if (text_bytes_ + text.size() <= MAX_TEXT_BYTES) {
        text_bytes_ += text.size();
        c.text = std::move(text);
    } else {
        c.status = 3;
        c.over_budget = true;
    }
    cached_[path] = std::move(c);
}

void ContentIndex::set_waker(Waker waker) {
    waker_ = waker;
    if (supervisor_) supervisor_->set_waker(std::move(waker));
}

std::shared_ptr<supervisor::Shared> ContentIndex::supervisor_shared() const {
    return supervisor_ ? supervisor_->shared() : nullptr;
}

const Cached* ContentIndex::cached(const std::string& path) const {
    auto it = cached_.find(path);
    return it == cached_.end() ? nullptr : &it->second;
}

// The pointer refers into cached_, so it holds only until that entry is replaced or erased.
const std::string* ContentIndex::text_for(const recents::Recent& r) const {
    const Cached* c = cached(r.path.native());
    if (!c || !matches(*c, r) || c->generation != generation_ || c->status != 0) return nullptr;
    return &c->text;
}

bool ContentIndex::take_replies(const std::vector<const recents::Recent*>& wanted) {
    bool changed = false;
    while (supervisor_) {
        auto got = supervisor_->replies().try_receive();
        if (!got.value) break;
        content_worker::Reply& reply = *got.value;
        // A refresh signal makes the kept results stale: outstanding jobs are cancelled and the
        // generation moves, so index_some examines the documents anew. Clearing the flag lets the
        // signal be armed again once that work settles.
        if (reply.id == 0 && reply.status == supervisor::STATUS_REFRESH) {
            for (auto& [path, p] : pending_) p.cancel.cancel();
            pending_.clear();
            refresh_armed_ = false;
            generation_ = step(generation_);
            changed = true;
            continue;
        }
        auto it =
            std::find_if(pending_.begin(), pending_.end(), [&](const auto& kv) { return kv.second.id == reply.id; });
        if (it == pending_.end()) continue;
        const std::string path = it->first;
        const Pending job = it->second;
        pending_.erase(it);
        // advance leaves jobs pending, so a reply may belong to an earlier generation; it frees
        // its slot but its result is not kept.
        if (job.generation != generation_) continue;
        bool listed = false;
        for (const auto* r : wanted) listed = listed || (r->path.native() == path && matches(job, *r));
        if (!listed) continue;
        if (reply.status == UNCHANGED) {
            auto c = cached_.find(path);
            // This reply renews a kept entry, status included, only if that entry still has the
            // job's record fields and the same stamp. Otherwise there is no text to fall back on
            // and the document is marked failed.
            if (c != cached_.end() && c->second.when == job.when && c->second.size == job.size &&
                c->second.kind == job.kind && c->second.stamp == reply.stamp) {
                c->second.generation = generation_;
                c->second.attempts = job.attempts;
            } else {
                cache(path, job.when, job.size, job.kind, std::nullopt, FAILED, {}, job.attempts);
            }
        } else {
            if (reply.status == NO_WORKER && !reply.cause.empty())
                unavailable_ = std::string(TEXT_UNAVAILABLE) + reply.cause;
            else if (reply.status == 0)
                unavailable_.reset();
            cache(path, job.when, job.size, job.kind, reply.stamp, reply.status, std::move(reply.text), job.attempts);
        }
        changed = true;
    }
    return changed;
}

bool ContentIndex::index_some(const std::vector<recents::Recent>& documents, std::size_t batch) {
    std::vector<const recents::Recent*> wanted;
    std::unordered_map<std::string, bool> wanted_paths;
    // The limit counts positions before missing files are left out: of 250 documents with ten of
    // the first 200 missing, 190 are wanted.
    for (std::size_t i = 0; i < documents.size() && i < MAX_DOCUMENTS; ++i)
        if (documents[i].exists) {
            wanted.push_back(&documents[i]);
            wanted_paths[documents[i].path.native()] = true;
        }
    const std::size_t cached_before = cached_.size(), pending_before = pending_.size();
    std::erase_if(cached_, [&](const auto& kv) { return !wanted_paths.contains(kv.first); });
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (wanted_paths.contains(it->first)) {
            ++it;
            continue;
        }
        it->second.cancel.cancel();
        it = pending_.erase(it);
    }
    // erase_if bypasses forget_cached, so the total is recounted.
    text_bytes_ = 0;
    for (const auto& [path, c] : cached_) text_bytes_ += c.text.size();
    bool changed = cached_.size() != cached_before || pending_.size() != pending_before;
    changed = take_replies(wanted) || changed;

    deferred_ = 0;
    std::size_t sent = 0;
    for (const auto* r : wanted) {
        const std::string& path = r->path.native();
        auto c = cached_.find(path);
        // Status 4, a file that changed during the work, gets one more try in the same generation:
        // the first result has attempts 1, the next job carries 2, and a second 4 then stands.
        if (c != cached_.end() && matches(c->second, *r) && c->second.generation == generation_ &&
            !(c->second.status == 4 && c->second.attempts <= 1))
            continue;
        if (auto p = pending_.find(path);
            p != pending_.end() && matches(p->second, *r) && p->second.generation == generation_)
            continue;
        // Cancels a job sent for an older generation or record, which also frees its slot before
        // the MAX_PENDING test below.
        drop_pending(path);
        if (c != cached_.end() && !matches(c->second, *r)) {
            forget_cached(path);
            changed = true;
        }
        if (r->app > 1) {
            cache(path, r->opened, r->size, r->app, std::nullopt, UNSUPPORTED, {}, 1);
            changed = true;
            continue;
        }
        // batch bounds this call, MAX_PENDING all jobs out. With 6 pending and a batch of 4, two
        // are sent and further documents needing a job are deferred to a later pass.
        if (sent >= batch || pending_.size() >= MAX_PENDING) {
            ++deferred_;
            continue;
        }
        // Started with the first job that needs it; a failed start settles this document as
        // NO_WORKER until the generation moves.
        if (!supervisor_) {
            auto command = command_ ? std::optional(*command_) : [] {
                auto made = content_worker::WorkerCommand::installed_for("--content-worker");
                return made ? std::optional(std::move(*made)) : std::nullopt;
            }();
            if (command)
                if (auto s = content_worker::Supervisor::start(std::move(*command))) {
                    supervisor_.emplace(std::move(*s));
                    if (waker_) supervisor_->set_waker(waker_);
                }
            if (!supervisor_) {
                cache(path, r->opened, r->size, r->app, std::nullopt, NO_WORKER, {}, 1);
                changed = true;
                continue;
            }
        }
        const Cached* known = cached(path);
        std::optional<content_worker::FileVersion> stamp;
        std::uint8_t attempts = 1;
        if (known) {
            // A stamp goes along when the earlier answer can be renewed as it is: a kept text, or
            // one that exceeded the budget. Other results are asked for without one.
            if (known->status == 0 || known->over_budget) stamp = known->stamp;
            if (known->generation == generation_)
                attempts = static_cast<std::uint8_t>(std::min(known->attempts + 1, 255));
        }
        const std::uint64_t id = next_id_;
        next_id_ = step(next_id_);
        auto flag = tavrinel_base::CancelToken::make();
        auto result = supervisor_->jobs().try_send(content_worker::Job{stamp, r->path, id, flag, r->app});
        // Full is temporary, so the document is deferred; Closed settles it as failed for this
        // generation. Neither leaves a pending entry, which would hold a slot with no reply to
        // free it.
        if (result.status == tavrinel_base::SendStatus::Full) {
            ++deferred_;
        } else if (result.status == tavrinel_base::SendStatus::Closed) {
            cache(path, r->opened, r->size, r->app, std::nullopt, FAILED, {}, attempts);
            changed = true;
        } else {
            pending_[path] = Pending{id, generation_, flag, r->opened, r->size, r->app, attempts};
            ++sent;
            changed = true;
        }
    }
    // The signal is armed once a query is set and its work is done, and disarmed when work returns
    // or the query is empty; refresh_armed_ spares repeating the call on each pass.
    if (pending_.empty() && deferred_ == 0 && !query_.empty() && supervisor_ && !refresh_armed_ && !wanted.empty()) {
        supervisor_->arm_refresh(true);
        refresh_armed_ = true;
    } else if ((!pending_.empty() || deferred_ != 0 || query_.empty()) && refresh_armed_) {
        if (supervisor_) supervisor_->arm_refresh(false);
        refresh_armed_ = false;
    }
    return changed;
}

}  // namespace tavrinel_hub::content_index
