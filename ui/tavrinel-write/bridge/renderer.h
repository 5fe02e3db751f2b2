#pragma once
// The window's page pictures: a cache of rendered pages keyed by document,
// page, width and revision, filled by a small pool of worker threads (or, with
// no workers, synchronously inside `page`). Results reach the cache only in
// `begin_frame`, so a frame never sees the cache change under it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "tavrinel-raster/pixmap.h"
#include "tavrinel-write/bridge/doc.h"

namespace tavrinel_write::kernel {

using SharedPixmap = std::shared_ptr<const Pixmap>;

struct PageKey {
    std::uint64_t document = 0;  // the application's number of the tab's document
    std::uint32_t page = 0;
    std::uint32_t width = 0;     // device pixels
    std::uint64_t revision = 0;  // the document's edit revision when asked

    bool operator==(const PageKey&) const = default;
};

struct PageKeyHash {
    std::size_t operator()(const PageKey& key) const;
};

// One render request on its way to a worker; it keeps the document alive.
struct Job {
    SharedDoc doc;
    PageKey key;
    float zoom = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// After each begin_frame the cache holds at most this many pages: a few
// screens of pages and thumbnails at today's sizes. A picture of an earlier
// revision than its document's newest goes once a frame has not used it.
inline constexpr std::size_t CACHE_LIMIT = 48;
// The error log keeps the latest entries; older ones are only counted.
inline constexpr std::size_t ERROR_LOG_LIMIT = 256;
// A page that failed is not asked again for this long unless its document
// or width changed (a new key), so a page that always fails cannot keep the
// window busy.
inline constexpr std::chrono::milliseconds RETRY_AFTER{2000};
inline constexpr std::size_t MIN_WORKERS = 2;
inline constexpr std::size_t MAX_WORKERS = 4;
inline constexpr std::size_t WORKER_STACK = 2 * 1024 * 1024;
inline constexpr char THREAD_NAME[] = "tavrinel-render-";
inline constexpr char THREAD_FAILED_TEXT[] = "поток рендера / render thread";

class Renderer {
  public:
    using Wake = std::function<void()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The pool for a machine that reports `available` processors (0 when it
    // cannot tell): 2 to 4 workers.
    static std::size_t workers_for(unsigned available);

    // `threads` workers; 0 renders synchronously inside `page`. `wake` is
    // called on a worker after each result it queued.
    explicit Renderer(std::size_t threads, Wake wake = {});
    Renderer(Renderer&&) noexcept;
    Renderer& operator=(Renderer&&) noexcept;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    // Closes both queues; workers end after their current page, never joined.
    // Once it returns the wake callback is not called again.
    ~Renderer();

    // Once at the start of every frame: collects the finished results and
    // trims the cache.
    void begin_frame();
    // The cached page, or nothing; a miss queues the page (or, synchronous,
    // renders it at once). In synchronous mode the caller must not hold the
    // document's lock.
    std::optional<SharedPixmap> page(std::uint64_t document, const SharedDoc& doc, std::uint32_t page,
                                     std::uint32_t width, std::uint32_t height, float zoom, std::uint64_t revision);
    // Drops the cached pages of one document; queued jobs go on.
    void forget(std::uint64_t document);
    // The newest revision's widest cached picture of the page, for drawing
    // scaled while the wanted one renders; it counts as used this frame.
    std::optional<SharedPixmap> any_width(std::uint64_t document, std::uint32_t page);

    // Failure texts in arrival order, the latest ERROR_LOG_LIMIT of them.
    const std::deque<std::string>& errors() const { return errors_; }
    // How many older entries the log has let go.
    std::uint64_t errors_dropped() const { return errors_dropped_; }

    bool synchronous() const { return synchronous_; }
    std::size_t cached() const { return cache_.size(); }
    std::size_t in_flight() const { return in_flight_.size(); }
    // Jobs handed to the workers so far.
    std::uint64_t jobs_queued() const { return jobs_queued_; }
    // For tests: the clock that dates failures.
    void set_clock(Clock clock) { clock_ = std::move(clock); }

    struct Queues;

  private:
    struct Entry {
        SharedPixmap pixmap;
        std::uint64_t stamp = 0;
    };
    void close();
    void log(std::string text);
    // The picture, kept unless a newer revision of its page is.
    SharedPixmap store(const PageKey& key, Pixmap pixmap);
    void failed(const PageKey& key, std::string text);
    std::chrono::steady_clock::time_point now() const;

    std::shared_ptr<Queues> queues_;
    std::unordered_map<PageKey, Entry, PageKeyHash> cache_;
    std::unordered_set<PageKey, PageKeyHash> in_flight_;
    std::unordered_map<std::uint64_t, std::uint64_t> newest_;  // by document, the latest revision asked for
    std::unordered_map<PageKey, std::chrono::steady_clock::time_point, PageKeyHash> failures_;
    std::deque<std::string> errors_;
    std::uint64_t errors_dropped_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t jobs_queued_ = 0;
    bool synchronous_ = true;
    Clock clock_;
};

}  // namespace tavrinel_write::kernel
