#include "tavrinel-write/bridge/renderer.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace tavrinel_write::kernel {

namespace {

// What a worker hands back: the key and the picture or the failure text.
struct Done {
    PageKey key;
    Result<Pixmap> result;
};

// Linux keeps 15 bytes of a thread's name.
constexpr std::size_t THREAD_NAME_BYTES = 15;

// The same page of the same document at the same width, of any revision.
bool same_place(const PageKey& a, const PageKey& b) {
    return a.document == b.document && a.page == b.page && a.width == b.width;
}

}  // namespace

struct Renderer::Queues {
    // Jobs: one queue all workers take from.
    std::mutex job_mutex;
    std::condition_variable job_ready;
    std::deque<Job> jobs;
    bool closed = false;  // the renderer is gone
    // Results, collected by begin_frame.
    std::mutex done_mutex;
    std::deque<Done> done;
    bool collector_gone = false;
    // Held around each wake, so that once the renderer has gone no worker
    // is inside the callback or enters it again.
    std::mutex wake_mutex;
    Wake wake;
};

namespace {

void work(const std::shared_ptr<Renderer::Queues>& queues) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(queues->job_mutex);
            queues->job_ready.wait(lock, [&] { return queues->closed || !queues->jobs.empty(); });
            if (queues->closed) return;
            job = std::move(queues->jobs.front());
            queues->jobs.pop_front();
        }
        // Only the document's lock is held while rendering, so the other
        // workers take the next jobs meanwhile.
        auto rendered =
            job.doc->with([&](KernelDoc& doc) { return doc.render(job.key.page, job.zoom, job.width, job.height); });
        Done done{job.key, std::unexpected(Error{})};
        if (rendered) {
            done.result = std::move(*rendered);
        } else {
            done.result = std::unexpected(std::move(rendered).error());
        }
        {
            std::lock_guard lock(queues->done_mutex);
            if (queues->collector_gone) return;
            queues->done.push_back(std::move(done));
        }
        std::lock_guard lock(queues->wake_mutex);
        if (queues->wake) queues->wake();
    }
}

void* worker_main(void* arg) {
    std::unique_ptr<std::shared_ptr<Renderer::Queues>> queues(static_cast<std::shared_ptr<Renderer::Queues>*>(arg));
    work(*queues);
    return nullptr;
}

void start_worker(const std::shared_ptr<Renderer::Queues>& queues, std::size_t number) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, WORKER_STACK);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    auto* arg = new std::shared_ptr<Renderer::Queues>(queues);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, worker_main, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete arg;
        // Without its workers the window would never show a page.
        std::fprintf(stderr, "%s: %s\n", THREAD_FAILED_TEXT, std::strerror(rc));
        std::abort();
    }
    std::string name = THREAD_NAME + std::to_string(number);
    if (name.size() > THREAD_NAME_BYTES) name.resize(THREAD_NAME_BYTES);
    pthread_setname_np(thread, name.c_str());
}

}  // namespace

std::size_t PageKeyHash::operator()(const PageKey& key) const {
    auto mix = [](std::uint64_t h, std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        return h;
    };
    std::uint64_t h = mix(0, key.document);
    h = mix(h, (std::uint64_t{key.page} << 32) | key.width);
    h = mix(h, key.revision);
    return static_cast<std::size_t>(h);
}

std::size_t Renderer::workers_for(unsigned available) {
    if (available == 0) return MIN_WORKERS;
    return std::max(MIN_WORKERS, std::min<std::size_t>(available, MAX_WORKERS));
}

Renderer::Renderer(std::size_t threads, Wake wake) : queues_(std::make_shared<Queues>()), synchronous_(threads == 0) {
    queues_->wake = std::move(wake);
    for (std::size_t i = 0; i < threads; ++i) start_worker(queues_, i);
}

Renderer::Renderer(Renderer&&) noexcept = default;

Renderer& Renderer::operator=(Renderer&& other) noexcept {
    if (this != &other) {
        close();
        queues_ = std::move(other.queues_);
        cache_ = std::move(other.cache_);
        in_flight_ = std::move(other.in_flight_);
        newest_ = std::move(other.newest_);
        failures_ = std::move(other.failures_);
        errors_ = std::move(other.errors_);
        errors_dropped_ = other.errors_dropped_;
        frame_ = other.frame_;
        jobs_queued_ = other.jobs_queued_;
        synchronous_ = other.synchronous_;
        clock_ = std::move(other.clock_);
    }
    return *this;
}

Renderer::~Renderer() {
    close();
}

void Renderer::close() {
    if (!queues_) return;
    std::deque<Job> jobs;
    std::deque<Done> done;
    {
        std::lock_guard lock(queues_->job_mutex);
        queues_->closed = true;
        jobs.swap(queues_->jobs);
    }
    queues_->job_ready.notify_all();
    {
        std::lock_guard lock(queues_->done_mutex);
        queues_->collector_gone = true;
        done.swap(queues_->done);
    }
    {
        std::lock_guard lock(queues_->wake_mutex);
        queues_->wake = nullptr;
    }
    queues_.reset();
}

std::chrono::steady_clock::time_point Renderer::now() const {
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

void Renderer::log(std::string text) {
    errors_.push_back(std::move(text));
    if (errors_.size() > ERROR_LOG_LIMIT) {
        errors_.pop_front();
        ++errors_dropped_;
    }
}

SharedPixmap Renderer::store(const PageKey& key, Pixmap pixmap) {
    auto shared = std::make_shared<const Pixmap>(std::move(pixmap));
    // A picture older than one kept of its page is never asked for again.
    if (std::ranges::any_of(cache_, [&](const auto& kept) {
            return same_place(kept.first, key) && kept.first.revision > key.revision;
        }))
        return shared;
    // An older revision of the page at this width is never asked for again:
    // typing would otherwise fill the cache with pictures of one page.
    std::erase_if(cache_,
                  [&](const auto& kept) { return same_place(kept.first, key) && kept.first.revision < key.revision; });
    cache_[key] = Entry{shared, frame_};
    return shared;
}

void Renderer::failed(const PageKey& key, std::string text) {
    log(std::move(text));
    failures_[key] = now();
}

void Renderer::begin_frame() {
    ++frame_;
    if (!queues_) return;
    std::deque<Done> done;
    {
        std::lock_guard lock(queues_->done_mutex);
        done.swap(queues_->done);
    }
    for (Done& d : done) {
        in_flight_.erase(d.key);
        if (d.result) {
            store(d.key, std::move(*d.result));
        } else {
            failed(d.key, std::move(d.result.error().text));
        }
    }
    // Pages typed on and scrolled away from would otherwise keep their last
    // picture until the limit, each a megabyte or more that no frame shows:
    // a revision once passed is only drawn while its page's newer one renders.
    std::erase_if(cache_, [&](const auto& kept) {
        const auto newest = newest_.find(kept.first.document);
        return newest != newest_.end() && kept.first.revision < newest->second && kept.second.stamp + 1 < frame_;
    });
    if (cache_.size() > CACHE_LIMIT) {
        std::vector<std::pair<std::uint64_t, PageKey>> by_age;
        by_age.reserve(cache_.size());
        for (const auto& [key, entry] : cache_) by_age.emplace_back(entry.stamp, key);
        std::stable_sort(by_age.begin(), by_age.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const std::size_t excess = cache_.size() - CACHE_LIMIT;
        for (std::size_t i = 0; i < excess; ++i) cache_.erase(by_age[i].second);
    }
    if (!failures_.empty()) {
        const auto t = now();
        std::erase_if(failures_, [&](const auto& f) { return t - f.second >= RETRY_AFTER; });
    }
}

std::optional<SharedPixmap> Renderer::page(std::uint64_t document, const SharedDoc& doc, std::uint32_t page,
                                           std::uint32_t width, std::uint32_t height, float zoom,
                                           std::uint64_t revision) {
    const PageKey key{document, page, width, revision};
    std::uint64_t& newest = newest_[document];
    newest = std::max(newest, revision);
    if (auto hit = cache_.find(key); hit != cache_.end()) {
        hit->second.stamp = frame_;
        return hit->second.pixmap;
    }
    if (width == 0 || height == 0 || !doc) return std::nullopt;
    if (in_flight_.contains(key)) return std::nullopt;
    if (auto failure = failures_.find(key); failure != failures_.end()) {
        if (now() - failure->second < RETRY_AFTER) return std::nullopt;
        failures_.erase(failure);
    }
    if (synchronous_) {
        auto rendered = doc->with([&](KernelDoc& d) { return d.render(page, zoom, width, height); });
        if (!rendered) {
            failed(key, std::move(rendered.error().text));
            return std::nullopt;
        }
        if (!*rendered) {
            failed(key, std::move(rendered->error().text));
            return std::nullopt;
        }
        return store(key, std::move(**rendered));
    }
    if (!queues_) return std::nullopt;
    // While an earlier revision of the page renders, the next waits for it:
    // typing faster than pages render would otherwise have every worker
    // making a picture of the same page, each a megabyte or more, all but
    // the last never shown.
    if (std::ranges::any_of(in_flight_, [&](const PageKey& k) { return same_place(k, key); })) return std::nullopt;
    in_flight_.insert(key);
    {
        std::lock_guard lock(queues_->job_mutex);
        if (queues_->closed) return std::nullopt;
        queues_->jobs.push_back(Job{doc, key, zoom, width, height});
        ++jobs_queued_;
    }
    queues_->job_ready.notify_one();
    return std::nullopt;
}

void Renderer::forget(std::uint64_t document) {
    newest_.erase(document);
    std::erase_if(cache_, [&](const auto& entry) { return entry.first.document == document; });
    std::erase_if(failures_, [&](const auto& failure) { return failure.first.document == document; });
}

std::optional<SharedPixmap> Renderer::any_width(std::uint64_t document, std::uint32_t page) {
    Entry* best = nullptr;
    PageKey best_key;
    for (auto& [key, entry] : cache_) {
        if (key.document != document || key.page != page) continue;
        if (!best || key.revision > best_key.revision ||
            (key.revision == best_key.revision && key.width >= best_key.width)) {
            best = &entry;
            best_key = key;
        }
    }
    if (!best) return std::nullopt;
    best->stamp = frame_;
    return best->pixmap;
}

}  // namespace tavrinel_write::kernel
