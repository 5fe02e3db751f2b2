#pragma once
// The window's page pictures: a cache of rendered pages keyed by document,
// page, width and revision, filled by a small pool of worker threads (or, with
// no workers, synchronously inside `page`). A picture is made of bands of
// BAND_ROWS rows, each known by the kernel's fingerprint of what paints it:
// a new revision shares the bands an edit did not reach with the picture
// before it, and only the others are drawn. Results reach the cache only in
// `begin_frame` or inside `page`, so a frame never sees the cache change
// under it between its asks.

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
#include <vector>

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

// Rows of a band that came unchanged from one drawing: a frame shows a
// piece it showed before as it was, and only new pieces again.
struct Piece {
    std::uint32_t top = 0, rows = 0;  // in the band
    std::uint64_t serial = 0;
};

// One band of a page picture: BAND_ROWS rows of it (the last band fewer).
struct Band {
    std::uint64_t print = 0;   // the kernel's fingerprint of what paints it
    std::uint64_t serial = 0;  // this band's alone, so a frame tells a new band from a kept one unread
    SharedPixmap pixels;
    // The kernel's prints of its strips of STRIP_ROWS rows, for the band
    // after it to draw again only the strips that differ.
    std::vector<std::uint64_t> strips;
    // Top to bottom, its rows whole; none for a band drawn as one.
    std::vector<Piece> pieces;
};

// A page's picture: its bands top to bottom, all of one revision.
struct PagePicture {
    std::uint32_t width = 0, height = 0;
    // The document's revision its pixels show: the one asked for or, drawn
    // after later edits, a newer one.
    std::uint64_t revision = 0;
    std::vector<Band> bands;

    // The whole picture in one pixmap.
    Pixmap joined() const;
};

using SharedPagePicture = std::shared_ptr<const PagePicture>;

// One render request on its way to a worker; it keeps the document alive.
struct Job {
    SharedDoc doc;
    PageKey key;
    float zoom = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The bands of the page's last picture at this width, drawn again only
    // where the new fingerprints differ.
    std::vector<Band> known;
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
// A frame draws a key's bands itself while they fit its budget: Enter moves
// every line below it, on its page and the next, which at scale 2 is up to
// sixteen bands, and 4 ms leaves a 60 Hz frame its other work. A miss starts
// only when its bands, at the time the last band drawn here took, fit what
// is left; past either the workers draw the rest and the frame shows the
// picture before.
inline constexpr std::size_t NOW_BANDS = 16;
inline constexpr std::chrono::microseconds NOW_TIME{4000};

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
    // Closes both queues; workers end after their current band, never joined.
    // Once it returns the wake callback is not called again.
    ~Renderer();

    // Once at the start of every frame: collects the finished results, trims
    // the cache and gives the frame its budget for drawing bands itself.
    void begin_frame();
    // The cached page, or nothing; a miss queues the page (or, synchronous,
    // renders it at once). With `now`, a miss whose page has a picture at
    // this width and differs from it in a few bands draws them here within
    // the frame's budget (NOW_BANDS, NOW_TIME) and answers the new picture.
    // In synchronous mode, or with `now`, the caller must not hold the
    // document's lock.
    std::optional<SharedPagePicture> page(std::uint64_t document, const SharedDoc& doc, std::uint32_t page,
                                          std::uint32_t width, std::uint32_t height, float zoom, std::uint64_t revision,
                                          bool now = false);
    // Drops the cached pages of one document; queued jobs go on.
    void forget(std::uint64_t document);
    // The newest revision's widest cached picture of the page, for drawing
    // scaled while the wanted one renders; it counts as used this frame.
    std::optional<SharedPagePicture> any_width(std::uint64_t document, std::uint32_t page);

    // Failure texts in arrival order, the latest ERROR_LOG_LIMIT of them.
    const std::deque<std::string>& errors() const { return errors_; }
    // How many older entries the log has let go.
    std::uint64_t errors_dropped() const { return errors_dropped_; }

    bool synchronous() const { return synchronous_; }
    std::size_t cached() const { return cache_.size(); }
    std::size_t in_flight() const { return in_flight_.size(); }
    // Jobs handed to the workers so far.
    std::uint64_t jobs_queued() const { return jobs_queued_; }
    // Bands drawn inside `page` (synchronous mode or `now`) so far.
    std::uint64_t bands_drawn_here() const { return bands_here_; }
    // For tests: the clock that dates failures and times the frame's budget.
    void set_clock(Clock clock) { clock_ = std::move(clock); }

    struct Queues;

  private:
    struct Entry {
        SharedPagePicture picture;
        std::uint64_t stamp = 0;
    };
    void close();
    void log(std::string text);
    // The picture, kept unless a newer revision of its page is.
    SharedPagePicture store(const PageKey& key, SharedPagePicture picture);
    void failed(const PageKey& key, std::string text);
    std::chrono::steady_clock::time_point now() const;
    // The newest picture kept of the page at this width, of any revision.
    const PagePicture* latest(const PageKey& key) const;
    // The bands a miss may draw in this frame: none (nothing to start from,
    // too many, or over the budget) or the picture made here.
    std::optional<SharedPagePicture> draw_here(const PageKey& key, const SharedDoc& doc, float zoom,
                                               std::uint32_t height, std::vector<Band>& known);

    std::shared_ptr<Queues> queues_;
    std::unordered_map<PageKey, Entry, PageKeyHash> cache_;
    std::unordered_set<PageKey, PageKeyHash> in_flight_;
    // Keys a frame has tried to draw itself: each once.
    std::unordered_set<PageKey, PageKeyHash> tried_here_;
    std::unordered_map<std::uint64_t, std::uint64_t> newest_;  // by document, the latest revision asked for
    std::unordered_map<PageKey, std::chrono::steady_clock::time_point, PageKeyHash> failures_;
    std::deque<std::string> errors_;
    std::uint64_t errors_dropped_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t jobs_queued_ = 0;
    std::uint64_t bands_here_ = 0;
    // What the frame has spent drawing bands itself.
    std::size_t frame_bands_ = 0;
    std::chrono::steady_clock::duration frame_time_{};
    // What the last band drawn inside `page` took: the cost a miss's bands are judged by.
    std::chrono::steady_clock::duration band_time_{};
    bool synchronous_ = true;
    Clock clock_;
};

}  // namespace tavrinel_write::kernel
