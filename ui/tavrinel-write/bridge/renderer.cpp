#include "tavrinel-write/bridge/renderer.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "tavrinel-base/try.h"

namespace tavrinel_write::kernel {

namespace {

// What a worker hands back: the key it was asked for and the picture (of
// the revision it found) or the failure text.
struct Done {
    PageKey key;
    Result<PagePicture> result;
};

// Linux keeps 15 bytes of a thread's name.
constexpr std::size_t THREAD_NAME_BYTES = 15;

// The same page of the same document at the same width, of any revision.
bool same_place(const PageKey& a, const PageKey& b) {
    return a.document == b.document && a.page == b.page && a.width == b.width;
}

std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

const Band* band_with(const std::vector<Band>& bands, std::uint64_t print) {
    for (const Band& b : bands)
        if (b.pixels && b.print == print) return &b;
    return nullptr;
}

struct Head {
    std::uint64_t revision = 0;
    std::vector<std::uint64_t> prints;
    std::vector<std::uint64_t> strips;
};

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
}

// A band's print is made of its strips' with its place and the zoom, so one
// pass over the page's items gives both.
Result<Head> head_of(const SharedDoc& doc, std::uint32_t page, float zoom, std::uint32_t width, std::uint32_t height) {
    auto head = doc->with([&](KernelDoc& d) -> Result<Head> {
        TAVRINEL_LET(strips, d.strip_prints(page, zoom, width, height));
        Head out{d.revision(), std::vector<std::uint64_t>((std::size_t{height} + BAND_ROWS - 1) / BAND_ROWS),
                 std::move(strips)};
        constexpr std::size_t PER_BAND = BAND_ROWS / STRIP_ROWS;
        for (std::size_t b = 0; b < out.prints.size(); ++b) {
            std::uint64_t h = mix(mix(std::bit_cast<std::uint32_t>(zoom), std::uint64_t{width} << 32 | height), b);
            for (std::size_t i = b * PER_BAND; i < std::min(out.strips.size(), (b + 1) * PER_BAND); ++i)
                h = mix(h, out.strips[i]);
            out.prints[b] = h;
        }
        return out;
    });
    if (!head) return std::unexpected(std::move(head).error());
    return std::move(*head);
}

// The rows of `was` outside [top, bottom), as they were, and a new piece
// in their place.
std::vector<Piece> cut_in(const Band& was, std::uint32_t top, std::uint32_t bottom, std::uint64_t serial) {
    std::vector<Piece> whole;
    if (was.pieces.empty())
        whole.push_back({0, was.pixels->height(), was.serial});
    else
        whole = was.pieces;
    std::vector<Piece> out;
    for (const Piece& p : whole) {
        const std::uint32_t end = p.top + p.rows;
        if (p.top < top) out.push_back({p.top, std::min(end, top) - p.top, p.serial});
        if (end > top && p.top < bottom) {
            if (out.empty() || out.back().serial != serial) out.push_back({top, bottom - top, serial});
        }
        if (end > bottom) {
            const std::uint32_t from = std::max(p.top, bottom);
            out.push_back({from, end - from, p.serial});
        }
    }
    return out;
}

// One band drawn under the lock while the document is still at `revision`;
// nothing once an edit moved it on. With `was`, the band drawn before at the
// same place and size, only the strips whose prints differ are drawn again.
Result<std::optional<Band>> band_at(const SharedDoc& doc, const PageKey& key, float zoom, std::uint32_t height,
                                    const Head& head, std::uint32_t index, const Band* was = nullptr) {
    auto drawn = doc->with([&](KernelDoc& d) -> Result<std::optional<Band>> {
        if (d.revision() != head.revision) return std::nullopt;
        const std::uint64_t print = head.prints.at(index);
        const std::uint32_t rows = std::min(BAND_ROWS, height - std::min(height, index * BAND_ROWS));
        const std::size_t from = std::size_t{index} * (BAND_ROWS / STRIP_ROWS);
        const std::size_t count = (std::size_t{rows} + STRIP_ROWS - 1) / STRIP_ROWS;
        std::vector<std::uint64_t> strips;
        if (from + count <= head.strips.size())
            strips.assign(head.strips.begin() + static_cast<std::ptrdiff_t>(from),
                          head.strips.begin() + static_cast<std::ptrdiff_t>(from + count));
        if (was && !strips.empty() && was->pixels && was->pixels->width() == key.width &&
            was->pixels->height() == rows && was->strips.size() == strips.size()) {
            std::size_t first = 0, last = strips.size();
            while (first < last && strips[first] == was->strips[first]) ++first;
            while (last > first && strips[last - 1] == was->strips[last - 1]) --last;
            if (first == last) return Band{print, was->serial, was->pixels, std::move(strips), was->pieces};
            const auto top = static_cast<std::uint32_t>(first * STRIP_ROWS);
            const auto bottom = std::min(rows, static_cast<std::uint32_t>(last * STRIP_ROWS));
            // Past half the band, copying the rest costs more than drawing it.
            if (2 * (bottom - top) <= rows) {
                TAVRINEL_LET(part,
                             d.render_rows(key.page, zoom, key.width, height, index * BAND_ROWS + top, bottom - top));
                std::vector<std::uint8_t> bytes(was->pixels->data().begin(), was->pixels->data().end());
                const std::size_t row = std::size_t{key.width} * 4;
                std::ranges::copy(part.data(), bytes.begin() + static_cast<std::ptrdiff_t>(top * row));
                if (auto pixels = Pixmap::from_vec(std::move(bytes), key.width, rows)) {
                    const std::uint64_t serial = next_serial();
                    return Band{print, serial, std::make_shared<const Pixmap>(std::move(*pixels)), std::move(strips),
                                cut_in(*was, top, bottom, serial)};
                }
            }
        }
        TAVRINEL_LET(pixels, d.render_band(key.page, zoom, key.width, height, index));
        return Band{print, next_serial(), std::make_shared<const Pixmap>(std::move(pixels)), std::move(strips), {}};
    });
    if (!drawn) return std::unexpected(std::move(drawn).error());
    if (!*drawn) return std::unexpected(std::move(*drawn).error());
    return std::move(**drawn);
}

// The page as the document is now. The lock is taken band by band, so an
// edit never waits for more than one band; an edit that comes between starts
// the bands over at its revision, keeping those it left as they were. Bands
// whose fingerprints `known` holds are shared, not drawn (`drawn` counts the
// others). `closed` is asked between bands.
Result<PagePicture> draw_picture(const SharedDoc& doc, const PageKey& key, float zoom, std::uint32_t height,
                                 std::vector<Band> known, const std::function<bool()>& closed,
                                 std::uint64_t* drawn = nullptr) {
    // `known` comes in as the page's last picture, band by band.
    const std::vector<Band> before = known;
    for (;;) {
        TAVRINEL_LET(head, head_of(doc, key.page, zoom, key.width, height));
        PagePicture out{key.width, height, head.revision, std::vector<Band>(head.prints.size())};
        bool moved = false;
        for (std::uint32_t b = 0; b < head.prints.size() && !moved; ++b) {
            if (const Band* same = band_with(known, head.prints[b])) {
                out.bands[b] = *same;
                continue;
            }
            if (closed && closed()) return std::unexpected(Error{Error::Kind::Kernel, THREAD_FAILED_TEXT});
            TAVRINEL_LET(band, band_at(doc, key, zoom, height, head, b, b < before.size() ? &before[b] : nullptr));
            if (!band) {
                moved = true;
                break;
            }
            if (drawn) ++*drawn;
            out.bands[b] = *band;
            known.push_back(std::move(*band));
        }
        if (!moved) return out;
        // Only what the new revision may share goes on.
        std::erase_if(known,
                      [&](const Band& k) { return std::ranges::find(head.prints, k.print) == head.prints.end(); });
    }
}

}  // namespace

Pixmap PagePicture::joined() const {
    std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4, 0);
    std::size_t at = 0;
    for (const Band& band : bands) {
        if (!band.pixels) continue;
        const auto data = band.pixels->data();
        const std::size_t n = std::min(data.size(), bytes.size() - std::min(at, bytes.size()));
        std::copy_n(data.begin(), n, bytes.begin() + static_cast<std::ptrdiff_t>(at));
        at += data.size();
    }
    auto out = Pixmap::from_vec(std::move(bytes), width, height);
    return out ? std::move(*out) : *Pixmap::create(1, 1);
}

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
        const auto closed = [&] {
            std::lock_guard lock(queues->job_mutex);
            return queues->closed;
        };
        Done done{job.key, draw_picture(job.doc, job.key, job.zoom, job.height, std::move(job.known), closed)};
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
        tried_here_ = std::move(other.tried_here_);
        newest_ = std::move(other.newest_);
        failures_ = std::move(other.failures_);
        errors_ = std::move(other.errors_);
        errors_dropped_ = other.errors_dropped_;
        frame_ = other.frame_;
        jobs_queued_ = other.jobs_queued_;
        bands_here_ = other.bands_here_;
        frame_bands_ = other.frame_bands_;
        frame_time_ = other.frame_time_;
        band_time_ = other.band_time_;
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

SharedPagePicture Renderer::store(const PageKey& key, SharedPagePicture picture) {
    // A picture older than one kept of its page is never asked for again.
    if (std::ranges::any_of(cache_, [&](const auto& kept) {
            return same_place(kept.first, key) && kept.first.revision > key.revision;
        }))
        return picture;
    // An older revision of the page at this width is never asked for again:
    // typing would otherwise fill the cache with pictures of one page.
    std::erase_if(cache_,
                  [&](const auto& kept) { return same_place(kept.first, key) && kept.first.revision < key.revision; });
    cache_[key] = Entry{picture, frame_};
    return picture;
}

void Renderer::failed(const PageKey& key, std::string text) {
    log(std::move(text));
    failures_[key] = now();
}

void Renderer::begin_frame() {
    ++frame_;
    frame_bands_ = 0;
    frame_time_ = {};
    std::erase_if(tried_here_, [&](const PageKey& key) {
        const auto newest = newest_.find(key.document);
        return newest == newest_.end() || key.revision < newest->second;
    });
    if (!queues_) return;
    std::deque<Done> done;
    {
        std::lock_guard lock(queues_->done_mutex);
        done.swap(queues_->done);
    }
    for (Done& d : done) {
        in_flight_.erase(d.key);
        if (d.result) {
            // Kept under the revision asked for; the picture knows the one
            // it shows, which edits after the ask may have moved on.
            store(d.key, std::make_shared<const PagePicture>(std::move(*d.result)));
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

const PagePicture* Renderer::latest(const PageKey& key) const {
    const PagePicture* best = nullptr;
    std::uint64_t revision = 0;
    for (const auto& [kept, entry] : cache_) {
        if (!same_place(kept, key) || (best && kept.revision < revision)) continue;
        best = entry.picture.get();
        revision = kept.revision;
    }
    return best;
}

std::optional<SharedPagePicture> Renderer::draw_here(const PageKey& key, const SharedDoc& doc, float zoom,
                                                     std::uint32_t height, std::vector<Band>& known) {
    const PagePicture* before = latest(key);
    // Typed before the page's first picture landed: tried again once it has.
    if (!before || before->height != height) return std::nullopt;
    if (!tried_here_.insert(key).second) return std::nullopt;
    known = before->bands;
    if (frame_bands_ >= NOW_BANDS || frame_time_ >= NOW_TIME) return std::nullopt;
    const auto start = now();
    const auto spent = [&] { return frame_time_ + (now() - start); };
    auto head = head_of(doc, key.page, zoom, key.width, height);
    if (!head || head->revision != key.revision) {
        frame_time_ = spent();
        return std::nullopt;
    }
    PagePicture out{key.width, height, head->revision, std::vector<Band>(head->prints.size())};
    std::vector<std::uint32_t> missing;
    for (std::uint32_t b = 0; b < head->prints.size(); ++b) {
        if (const Band* same = band_with(known, head->prints[b]))
            out.bands[b] = *same;
        else
            missing.push_back(b);
    }
    const auto count = static_cast<std::chrono::steady_clock::duration::rep>(missing.size());
    bool whole = frame_bands_ + missing.size() <= NOW_BANDS && spent() + band_time_ * count <= NOW_TIME;
    for (std::uint32_t b : missing) {
        if (!whole || spent() >= NOW_TIME) {
            whole = false;
            break;
        }
        const auto band_start = now();
        auto band = band_at(doc, key, zoom, height, *head, b, b < before->bands.size() ? &before->bands[b] : nullptr);
        band_time_ = now() - band_start;
        if (!band || !*band) {
            whole = false;
            break;
        }
        ++frame_bands_;
        ++bands_here_;
        out.bands[b] = **band;
        // Drawn all the same: the workers take it up.
        known.push_back(std::move(**band));
    }
    frame_time_ = spent();
    if (!whole) return std::nullopt;
    return store(key, std::make_shared<const PagePicture>(std::move(out)));
}

std::optional<SharedPagePicture> Renderer::page(std::uint64_t document, const SharedDoc& doc, std::uint32_t page,
                                                std::uint32_t width, std::uint32_t height, float zoom,
                                                std::uint64_t revision, bool now) {
    const PageKey key{document, page, width, revision};
    std::uint64_t& newest = newest_[document];
    newest = std::max(newest, revision);
    if (auto hit = cache_.find(key); hit != cache_.end()) {
        hit->second.stamp = frame_;
        return hit->second.picture;
    }
    if (width == 0 || height == 0 || !doc) return std::nullopt;
    if (in_flight_.contains(key)) return std::nullopt;
    if (auto failure = failures_.find(key); failure != failures_.end()) {
        if (this->now() - failure->second < RETRY_AFTER) return std::nullopt;
        failures_.erase(failure);
    }
    if (synchronous_) {
        std::vector<Band> known;
        if (const PagePicture* before = latest(key); before && before->height == height) known = before->bands;
        auto drawn = draw_picture(doc, key, zoom, height, std::move(known), {}, &bands_here_);
        if (!drawn) {
            failed(key, std::move(drawn.error().text));
            return std::nullopt;
        }
        return store(key, std::make_shared<const PagePicture>(std::move(*drawn)));
    }
    std::vector<Band> known;
    if (now)
        if (auto made = draw_here(key, doc, zoom, height, known)) return made;
    if (!queues_) return std::nullopt;
    // While an earlier revision of the page renders, the next waits for it:
    // typing faster than pages render would otherwise have every worker
    // making a picture of the same page, each a megabyte or more, all but
    // the last never shown.
    if (std::ranges::any_of(in_flight_, [&](const PageKey& k) { return same_place(k, key); })) return std::nullopt;
    if (known.empty())
        if (const PagePicture* before = latest(key); before && before->height == height) known = before->bands;
    in_flight_.insert(key);
    {
        std::lock_guard lock(queues_->job_mutex);
        if (queues_->closed) return std::nullopt;
        queues_->jobs.push_back(Job{doc, key, zoom, width, height, std::move(known)});
        ++jobs_queued_;
    }
    queues_->job_ready.notify_one();
    return std::nullopt;
}

void Renderer::forget(std::uint64_t document) {
    newest_.erase(document);
    std::erase_if(cache_, [&](const auto& entry) { return entry.first.document == document; });
    std::erase_if(failures_, [&](const auto& failure) { return failure.first.document == document; });
    std::erase_if(tried_here_, [&](const PageKey& key) { return key.document == document; });
}

std::optional<SharedPagePicture> Renderer::any_width(std::uint64_t document, std::uint32_t page) {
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
    return best->picture;
}

}  // namespace tavrinel_write::kernel
