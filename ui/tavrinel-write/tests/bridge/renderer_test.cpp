// The page renderer: its cache and in-flight set, results seen only from the
// next frame, eviction, the synchronous mode, failures and their retry, and
// the worker pool against the synchronous render under random use.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "bridge/support.h"
#include "tavrinel-write/bridge/renderer.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace kernel_test;
using kernel::Renderer;
using kernel::SharedDoc;
using namespace std::chrono_literals;

// A small page picture keeps thousands of renders quick.
constexpr std::uint32_t W = 40, H = 56;
constexpr float ZOOM = 40.0f / 595.0f;

SharedDoc shared(std::initializer_list<std::string> paragraphs) {
    return kernel::LockedDoc::make(typed(paragraphs));
}

std::uint64_t revision_of(const SharedDoc& doc) {
    return *doc->with([](kernel::KernelDoc& d) { return d.revision(); });
}

// Counts the wakes and lets a test wait for the next ones.
struct Wakes {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t count = 0;

    Renderer::Wake callback() {
        return [this] {
            std::lock_guard lock(mutex);
            ++count;
            changed.notify_all();
        };
    }
    bool wait_for(std::uint64_t wanted) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return count >= wanted; });
    }
    std::uint64_t seen() {
        std::lock_guard lock(mutex);
        return count;
    }
};

// A clock the test moves.
struct FakeClock {
    std::shared_ptr<std::chrono::steady_clock::time_point> now =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    Renderer::Clock clock() const {
        return [now = now] { return *now; };
    }
    void advance(std::chrono::milliseconds by) const { *now += by; }
};

TEST(KernelRenderer, WorkersForTheMachine) {
    struct Case {
        unsigned processors;
        std::size_t workers;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 4}, {16, 4}};
    for (const Case& c : cases) EXPECT_EQ(Renderer::workers_for(c.processors), c.workers) << c.processors;
}

TEST(KernelRenderer, ZeroSizesAskForNothing) {
    auto doc = shared({"Текст"});
    for (std::size_t threads : {0, 2}) {
        Renderer renderer(threads);
        EXPECT_FALSE(renderer.page(1, doc, 0, 0, H, ZOOM, 1)) << threads;
        EXPECT_FALSE(renderer.page(1, doc, 0, W, 0, ZOOM, 1)) << threads;
        EXPECT_EQ(renderer.jobs_queued(), 0u);
        EXPECT_EQ(renderer.in_flight(), 0u);
        EXPECT_TRUE(renderer.errors().empty());
    }
}

TEST(KernelRenderer, OneJobForManyAsksAndResultsWaitForTheFrame) {
    auto doc = shared({"Текст страницы"});
    Wakes wakes;
    Renderer renderer(2, wakes.callback());
    const std::uint64_t revision = revision_of(doc);
    renderer.begin_frame();
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(renderer.page(1, doc, 0, W, H, ZOOM, revision));
    EXPECT_EQ(renderer.jobs_queued(), 1u);
    ASSERT_TRUE(wakes.wait_for(1));
    // Delivered in the middle of a frame: not there until the next one.
    EXPECT_FALSE(renderer.page(1, doc, 0, W, H, ZOOM, revision));
    EXPECT_EQ(renderer.jobs_queued(), 1u);
    renderer.begin_frame();
    const auto page = renderer.page(1, doc, 0, W, H, ZOOM, revision);
    ASSERT_TRUE(page);
    EXPECT_EQ((*page)->width, W);
    EXPECT_EQ(renderer.in_flight(), 0u);
    EXPECT_EQ(wakes.seen(), 1u);
}

TEST(KernelRenderer, AnEditMissesWhileTheOldPictureStands) {
    auto doc = shared({"Текст"});
    Renderer renderer(0);
    const std::uint64_t old_revision = revision_of(doc);
    const auto old_page = renderer.page(3, doc, 0, W, H, ZOOM, old_revision);
    ASSERT_TRUE(old_page);
    ASSERT_TRUE(*doc->with([](kernel::KernelDoc& d) { return d.insert_text(" и ещё"); }));
    const std::uint64_t new_revision = revision_of(doc);
    ASSERT_NE(new_revision, old_revision);
    Wakes wakes;
    Renderer pool(2, wakes.callback());
    ASSERT_TRUE(pool.page(3, doc, 0, W, H, ZOOM, old_revision) == std::nullopt);
    ASSERT_TRUE(wakes.wait_for(1));
    pool.begin_frame();
    const auto cached_old = pool.page(3, doc, 0, W, H, ZOOM, old_revision);
    ASSERT_TRUE(cached_old);
    EXPECT_FALSE(pool.page(3, doc, 0, W, H, ZOOM, new_revision));
    EXPECT_EQ(pool.jobs_queued(), 2u);
    const auto interim = pool.any_width(3, 0);
    ASSERT_TRUE(interim);
    EXPECT_EQ(interim->get(), cached_old->get());
    ASSERT_TRUE(wakes.wait_for(2));
    pool.begin_frame();
    const auto fresh = pool.page(3, doc, 0, W, H, ZOOM, new_revision);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(pool.any_width(3, 0)->get(), fresh->get());
    // The newest revision wins over a wider picture of an older one.
    ASSERT_TRUE(pool.page(3, doc, 0, 2 * W, 2 * H, 2 * ZOOM, old_revision) == std::nullopt);
    ASSERT_TRUE(wakes.wait_for(3));
    pool.begin_frame();
    EXPECT_EQ(pool.any_width(3, 0)->get(), fresh->get());
    EXPECT_FALSE(pool.any_width(3, 1));
    EXPECT_FALSE(pool.any_width(4, 0));
}

// Each edit's picture of a page replaces the older revisions' at its width,
// so typing keeps one picture of the page, not one a keystroke; another
// width of an older revision stays until the frames let it go.
TEST(KernelRenderer, ANewRevisionReplacesTheOlderPicturesOfItsPage) {
    auto doc = shared({"Текст"});
    Renderer renderer(0);
    const std::uint64_t first = revision_of(doc);
    ASSERT_TRUE(renderer.page(1, doc, 0, W, H, ZOOM, first));
    ASSERT_TRUE(renderer.page(1, doc, 0, 2 * W, 2 * H, 2 * ZOOM, first));
    ASSERT_TRUE(renderer.page(2, doc, 0, W, H, ZOOM, first));
    for (int typed = 0; typed < 10; ++typed) {
        ASSERT_TRUE(*doc->with([](kernel::KernelDoc& d) { return d.insert_text("ы"); }));
        ASSERT_TRUE(renderer.page(1, doc, 0, W, H, ZOOM, revision_of(doc))) << typed;
        EXPECT_EQ(renderer.cached(), 3u) << typed;
    }
    EXPECT_TRUE(renderer.page(1, doc, 0, 2 * W, 2 * H, 2 * ZOOM, first));
    EXPECT_TRUE(renderer.page(2, doc, 0, W, H, ZOOM, first));
}

// Keys typed while a page renders start no second render of that page: the
// newest revision is asked for once the one in flight has landed, and a
// late picture of an older revision never displaces a newer one.
TEST(KernelRenderer, OneRenderOfAPageAtATime) {
    auto doc = shared({"Текст"});
    Wakes wakes;
    Renderer pool(3, wakes.callback());
    const std::uint64_t first = revision_of(doc);
    EXPECT_FALSE(pool.page(1, doc, 0, W, H, ZOOM, first));
    for (int typed = 0; typed < 5; ++typed) {
        ASSERT_TRUE(*doc->with([](kernel::KernelDoc& d) { return d.insert_text("ы"); }));
        EXPECT_FALSE(pool.page(1, doc, 0, W, H, ZOOM, revision_of(doc))) << typed;
    }
    // Another width and another document's page are other places: they go at once.
    EXPECT_FALSE(pool.page(1, doc, 0, 2 * W, 2 * H, 2 * ZOOM, revision_of(doc)));
    EXPECT_FALSE(pool.page(2, doc, 0, W, H, ZOOM, revision_of(doc)));
    EXPECT_EQ(pool.jobs_queued(), 3u);
    ASSERT_TRUE(wakes.wait_for(3));
    pool.begin_frame();
    EXPECT_EQ(pool.in_flight(), 0u);
    const std::uint64_t last = revision_of(doc);
    EXPECT_FALSE(pool.page(1, doc, 0, W, H, ZOOM, last));
    EXPECT_EQ(pool.jobs_queued(), 4u);
    ASSERT_TRUE(wakes.wait_for(4));
    pool.begin_frame();
    const auto fresh = pool.page(1, doc, 0, W, H, ZOOM, last);
    ASSERT_TRUE(fresh);
    // The page at both widths and the other document's, one picture each.
    EXPECT_EQ(pool.cached(), 3u);

    Renderer sync(0);
    ASSERT_TRUE(sync.page(1, doc, 0, W, H, ZOOM, last));
    const std::size_t kept = sync.cached();
    ASSERT_TRUE(sync.page(1, doc, 0, W, H, ZOOM, first));
    EXPECT_EQ(sync.cached(), kept);
    EXPECT_TRUE(sync.page(1, doc, 0, W, H, ZOOM, last));
}

// Pages typed on and scrolled away from: a picture of a passed revision
// stays while a frame draws it, in place of its page's newer one, and goes
// after a frame that did not; pictures of the newest revision stay.
TEST(KernelRenderer, APassedRevisionGoesOnceNoFrameDrawsIt) {
    auto doc = shared({"Текст"});
    auto other = shared({"Другой"});
    Renderer renderer(0);
    renderer.begin_frame();
    const std::uint64_t first = revision_of(doc);
    ASSERT_TRUE(renderer.page(1, doc, 0, W, H, ZOOM, first));
    ASSERT_TRUE(renderer.page(1, doc, 0, 2 * W, 2 * H, 2 * ZOOM, first));
    ASSERT_TRUE(renderer.page(2, other, 0, W, H, ZOOM, revision_of(other)));
    ASSERT_TRUE(*doc->with([](kernel::KernelDoc& d) { return d.insert_text("ы"); }));
    const std::uint64_t typed = revision_of(doc);
    ASSERT_TRUE(renderer.page(1, doc, 0, W, H, ZOOM, typed));
    EXPECT_EQ(renderer.cached(), 3u);
    struct Step {
        bool draw_old;  // the frame draws the older picture
        std::size_t cached;
    } steps[] = {{true, 3}, {true, 3}, {false, 3}, {false, 2}, {false, 2}};
    for (const Step& step : steps) {
        renderer.begin_frame();
        EXPECT_EQ(renderer.cached(), step.cached);
        if (step.draw_old) EXPECT_TRUE(renderer.page(1, doc, 0, 2 * W, 2 * H, 2 * ZOOM, first));
        EXPECT_TRUE(renderer.page(1, doc, 0, W, H, ZOOM, typed));
    }
    EXPECT_TRUE(renderer.page(2, other, 0, W, H, ZOOM, revision_of(other)));
    EXPECT_EQ(renderer.cached(), 2u);
}

TEST(KernelRenderer, EvictionTakesOneOfTheOldest) {
    auto doc = shared({"Текст"});
    Renderer renderer(0);
    const std::uint64_t revision = revision_of(doc);
    // One entry per document number, so any_width tells which are left.
    renderer.begin_frame();
    for (std::uint64_t d = 0; d < 48; ++d) ASSERT_TRUE(renderer.page(d, doc, 0, W, H, ZOOM, revision));
    renderer.begin_frame();
    EXPECT_EQ(renderer.cached(), 48u);
    ASSERT_TRUE(renderer.page(0, doc, 0, W, H, ZOOM, revision));
    ASSERT_TRUE(renderer.page(48, doc, 0, W, H, ZOOM, revision));
    EXPECT_EQ(renderer.cached(), 49u);
    renderer.begin_frame();
    EXPECT_EQ(renderer.cached(), 48u);
    EXPECT_TRUE(renderer.any_width(0, 0));
    EXPECT_TRUE(renderer.any_width(48, 0));
    std::size_t gone = 0;
    for (std::uint64_t d = 1; d < 48; ++d) gone += renderer.any_width(d, 0) ? 0 : 1;
    EXPECT_EQ(gone, 1u);
    // A share handed out outlives its entry.
    const auto kept = renderer.any_width(5, 0);
    renderer.forget(5);
    if (kept) EXPECT_EQ((*kept)->width, W);
}

TEST(KernelRenderer, ForgetDropsOneDocumentsPagesAndLeavesJobs) {
    auto first = shared({"Первый"});
    auto second = shared({"Второй"});
    Wakes wakes;
    Renderer renderer(2, wakes.callback());
    renderer.page(1, first, 0, W, H, ZOOM, 1);
    renderer.page(2, second, 0, W, H, ZOOM, 1);
    ASSERT_TRUE(wakes.wait_for(2));
    renderer.begin_frame();
    EXPECT_EQ(renderer.cached(), 2u);
    renderer.forget(7);
    EXPECT_EQ(renderer.cached(), 2u);
    renderer.page(1, first, 0, W, H, ZOOM, 2);
    renderer.forget(1);
    EXPECT_EQ(renderer.cached(), 1u);
    EXPECT_FALSE(renderer.any_width(1, 0));
    // The queued job still delivers, and its picture is cached.
    ASSERT_TRUE(wakes.wait_for(3));
    renderer.begin_frame();
    EXPECT_TRUE(renderer.any_width(1, 0));
    EXPECT_TRUE(renderer.page(1, first, 0, W, H, ZOOM, 2));
}

TEST(KernelRenderer, SynchronousModeRendersInPlaceAndLogsFailures) {
    auto doc = shared({"Текст"});
    Renderer renderer(0);
    EXPECT_TRUE(renderer.synchronous());
    const auto page = renderer.page(1, doc, 0, W, H, ZOOM, 1);
    ASSERT_TRUE(page);
    EXPECT_EQ(renderer.page(1, doc, 0, W, H, ZOOM, 1)->get(), page->get());
    EXPECT_FALSE(renderer.page(1, doc, 9, W, H, ZOOM, 1));
    ASSERT_EQ(renderer.errors().size(), 1u);
    EXPECT_EQ(renderer.errors()[0], "нет страницы 9 из 1 / page out of range");
    EXPECT_EQ(renderer.jobs_queued(), 0u);
    EXPECT_EQ(renderer.in_flight(), 0u);
}

TEST(KernelRenderer, AFailingPageWaitsBeforeItIsTriedAgain) {
    auto doc = shared({"Текст"});
    FakeClock clock;
    Wakes wakes;
    Renderer renderer(2, wakes.callback());
    renderer.set_clock(clock.clock());
    renderer.page(1, doc, 9, W, H, ZOOM, 1);
    ASSERT_TRUE(wakes.wait_for(1));
    renderer.begin_frame();
    EXPECT_EQ(renderer.in_flight(), 0u);
    ASSERT_EQ(renderer.errors().size(), 1u);
    // Asked every frame, it is not queued again and wakes no one.
    for (int frame = 0; frame < 50; ++frame) {
        renderer.begin_frame();
        EXPECT_FALSE(renderer.page(1, doc, 9, W, H, ZOOM, 1));
        clock.advance(10ms);
    }
    EXPECT_EQ(renderer.jobs_queued(), 1u);
    EXPECT_EQ(wakes.seen(), 1u);
    // A new revision or width is another page at once.
    renderer.page(1, doc, 9, W, H, ZOOM, 2);
    renderer.page(1, doc, 9, W + 1, H, ZOOM, 1);
    EXPECT_EQ(renderer.jobs_queued(), 3u);
    ASSERT_TRUE(wakes.wait_for(3));
    renderer.begin_frame();
    // Two seconds on, the same key is tried again.
    clock.advance(2000ms);
    renderer.page(1, doc, 9, W, H, ZOOM, 1);
    EXPECT_EQ(renderer.jobs_queued(), 4u);
    ASSERT_TRUE(wakes.wait_for(4));
    renderer.begin_frame();
    EXPECT_EQ(renderer.errors().size(), 4u);
}

TEST(KernelRenderer, TheErrorLogKeepsItsLatestEntries) {
    auto doc = shared({"Текст"});
    Renderer renderer(0);
    for (std::uint32_t page = 1; page <= 300; ++page) EXPECT_FALSE(renderer.page(1, doc, page, W, H, ZOOM, 1));
    ASSERT_EQ(renderer.errors().size(), kernel::ERROR_LOG_LIMIT);
    EXPECT_EQ(renderer.errors_dropped(), 300u - kernel::ERROR_LOG_LIMIT);
    EXPECT_EQ(renderer.errors().back(), "нет страницы 300 из 1 / page out of range");
    EXPECT_EQ(renderer.errors().front(), "нет страницы 45 из 1 / page out of range");
}

TEST(KernelRenderer, APoisonedDocumentStopsOnlyItsPages) {
    auto broken = shared({"Сломан"});
    auto fine = shared({"Цел"});
    {
        auto guard = broken->lock();
        ASSERT_TRUE(guard);
        guard->poison();
    }
    Wakes wakes;
    Renderer pool(2, wakes.callback());
    Renderer sync(0);
    EXPECT_FALSE(sync.page(1, broken, 0, W, H, ZOOM, 1));
    EXPECT_TRUE(sync.page(2, fine, 0, W, H, ZOOM, 1));
    ASSERT_EQ(sync.errors().size(), 1u);
    EXPECT_EQ(sync.errors()[0], kernel::POISONED_TEXT);
    pool.page(1, broken, 0, W, H, ZOOM, 1);
    pool.page(2, fine, 0, W, H, ZOOM, 1);
    ASSERT_TRUE(wakes.wait_for(2));
    pool.begin_frame();
    EXPECT_TRUE(pool.page(2, fine, 0, W, H, ZOOM, 1));
    ASSERT_EQ(pool.errors().size(), 1u);
    EXPECT_EQ(pool.errors()[0], kernel::POISONED_TEXT);
}

TEST(KernelRenderer, PoolPicturesEqualTheSynchronousOnes) {
    auto doc = shared({"Первая страница с текстом, который переносится на несколько строк подряд.", "Второй абзац"});
    ASSERT_TRUE(*doc->with([](kernel::KernelDoc& d) { return d.key(3, 2); }));
    ASSERT_TRUE(*doc->with([](kernel::KernelDoc& d) { return d.insert_text("Вторая страница"); }));
    const std::uint64_t revision = revision_of(doc);
    Wakes wakes;
    Renderer pool(4, wakes.callback());
    Renderer sync(0);
    const std::uint32_t widths[] = {W, 120, 300};
    std::uint64_t asked = 0;
    for (std::uint32_t page = 0; page < 2; ++page)
        for (std::uint32_t width : widths) {
            pool.page(9, doc, page, width, width * 1414 / 1000, width / 595.0f, revision);
            ++asked;
        }
    ASSERT_TRUE(wakes.wait_for(asked));
    pool.begin_frame();
    for (std::uint32_t page = 0; page < 2; ++page)
        for (std::uint32_t width : widths) {
            const std::uint32_t height = width * 1414 / 1000;
            const auto a = pool.page(9, doc, page, width, height, width / 595.0f, revision);
            const auto b = sync.page(9, doc, page, width, height, width / 595.0f, revision);
            ASSERT_TRUE(a && b) << page << " " << width;
            ASSERT_EQ((*a)->height, height);
            EXPECT_TRUE(std::ranges::equal((*a)->joined().data(), (*b)->joined().data())) << page << " " << width;
        }
    EXPECT_EQ(wakes.seen(), asked);
}

// An A4 page at zoom 2 (seven bands of 256 rows) of `lines` short
// paragraphs, the caret at the end of the last; 30 of them reach the sixth band.
constexpr std::uint32_t BW = 1190, BH = 1684;
constexpr float BZOOM = 2.0f;

SharedDoc lines_doc(int lines) {
    kernel::KernelDoc doc = blank_doc();
    for (int i = 0; i < lines; ++i) {
        if (i > 0) EXPECT_TRUE(doc.key(3, 0));
        EXPECT_TRUE(doc.insert_text("Строка " + std::to_string(i + 1)));
    }
    return kernel::LockedDoc::make(std::move(doc));
}

void edit(const SharedDoc& doc, const std::function<kernel::Result<void>(kernel::KernelDoc&)>& step) {
    auto done = doc->with(step);
    EXPECT_TRUE(done && *done);
}

std::size_t shared_bands(const kernel::PagePicture& a, const kernel::PagePicture& b) {
    std::size_t same = 0;
    for (std::size_t i = 0; i < std::min(a.bands.size(), b.bands.size()); ++i)
        same += a.bands[i].serial == b.bands[i].serial ? 1 : 0;
    return same;
}

// The whole page as the kernel draws it in one call.
std::vector<std::uint8_t> whole(const SharedDoc& doc) {
    auto drawn = doc->with([](kernel::KernelDoc& d) { return d.render(0, BZOOM, BW, BH); });
    EXPECT_TRUE(drawn && *drawn);
    const auto data = (**drawn).data();
    return {data.begin(), data.end()};
}

std::vector<std::uint8_t> joined(const kernel::PagePicture& picture) {
    const kernel::Pixmap pixmap = picture.joined();
    return {pixmap.data().begin(), pixmap.data().end()};
}

// A letter typed draws the band under its line and shares the others with
// the picture before; the bands together are the page drawn whole.
TEST(KernelRenderer, AnEditDrawsTheBandsItReachedAndSharesTheRest) {
    auto doc = lines_doc(30);
    Renderer sync(0);
    const auto first = sync.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc));
    ASSERT_TRUE(first);
    ASSERT_EQ((*first)->bands.size(), 7u);
    EXPECT_EQ(sync.bands_drawn_here(), 7u);
    edit(doc, [](kernel::KernelDoc& d) { return d.insert_text("ж"); });
    const auto typed = sync.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc));
    ASSERT_TRUE(typed);
    const std::size_t drawn = sync.bands_drawn_here() - 7;
    EXPECT_GE(drawn, 1u);
    EXPECT_LE(drawn, 2u);
    EXPECT_EQ(shared_bands(**first, **typed), 7u - drawn);
    EXPECT_EQ((*typed)->revision, revision_of(doc));
    EXPECT_EQ(joined(**typed), whole(doc));
    // A new revision the page looks the same in (a letter deleted and typed again) draws no band.
    edit(doc, [](kernel::KernelDoc& d) { return d.key(1, 0); });
    edit(doc, [](kernel::KernelDoc& d) { return d.insert_text("ж"); });
    const auto again = sync.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc));
    ASSERT_TRUE(again);
    EXPECT_EQ(sync.bands_drawn_here(), 7u + drawn);
    EXPECT_EQ(shared_bands(**typed, **again), 7u);
}

// The rows of each band as its pieces say, top to bottom with no gap.
void expect_whole_pieces(const kernel::PagePicture& picture) {
    for (std::size_t b = 0; b < picture.bands.size(); ++b) {
        const kernel::Band& band = picture.bands[b];
        if (band.pieces.empty()) continue;
        std::uint32_t row = 0;
        for (const kernel::Piece& p : band.pieces) {
            EXPECT_EQ(p.top, row) << "band " << b;
            EXPECT_GT(p.rows, 0u) << "band " << b;
            row += p.rows;
        }
        EXPECT_EQ(row, band.pixels->height()) << "band " << b;
    }
}

// A letter typed draws again only its line's strips of the band under it:
// the band's other rows keep the piece of the picture before, and the page
// is still the page drawn whole.
TEST(KernelRenderer, ALetterDrawsOnlyItsLinesRows) {
    auto doc = lines_doc(30);
    Renderer sync(0);
    const auto first = sync.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc));
    ASSERT_TRUE(first);
    edit(doc, [](kernel::KernelDoc& d) { return d.insert_text("ж"); });
    const auto typed = sync.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc));
    ASSERT_TRUE(typed);
    EXPECT_EQ(joined(**typed), whole(doc));
    expect_whole_pieces(**typed);
    std::size_t redrawn = 0, rows = 0;
    for (std::size_t b = 0; b < (*typed)->bands.size(); ++b) {
        const kernel::Band& band = (*typed)->bands[b];
        if (band.serial == (*first)->bands[b].serial) continue;
        ++redrawn;
        ASSERT_FALSE(band.pieces.empty()) << "band " << b << " drawn whole";
        for (const kernel::Piece& p : band.pieces) {
            if (p.serial == band.serial)
                rows += p.rows;
            else
                EXPECT_EQ(p.serial, (*first)->bands[b].serial) << "band " << b;
        }
    }
    EXPECT_GE(redrawn, 1u);
    EXPECT_GT(rows, 0u);
    // One line at zoom 2 is some 40 rows, with its strips' rounding.
    EXPECT_LE(rows, 72u);
    // A second letter on the line: the rows drawn before it stay the first picture's.
    edit(doc, [](kernel::KernelDoc& d) { return d.insert_text("ж"); });
    const auto second = sync.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc));
    ASSERT_TRUE(second);
    EXPECT_EQ(joined(**second), whole(doc));
    expect_whole_pieces(**second);
}

// Letters, Enter, Backspace and clicks anywhere on the page, in the frame's
// drawing and the synchronous one: after each, the picture made of kept and
// redrawn rows is the page drawn whole.
TEST(KernelRenderer, RowsDrawnAgainMakeThePageUnderRandomEdits) {
    std::mt19937 random(213);
    for (const bool frame : {false, true}) {
        auto doc = lines_doc(24);
        Wakes wakes;
        Renderer renderer(frame ? 1 : 0, wakes.callback());
        // Time stands still: only the count of bands limits a frame.
        const FakeClock clock;
        renderer.set_clock(clock.clock());
        if (frame) {
            renderer.begin_frame();
            EXPECT_FALSE(renderer.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc), true));
            ASSERT_TRUE(wakes.wait_for(1));
        }
        for (int step = 0; step < 60; ++step) {
            switch (random() % 6) {
                case 0:
                    edit(doc, [](kernel::KernelDoc& d) { return d.key(3, 0); });
                    break;
                case 1:
                    edit(doc, [](kernel::KernelDoc& d) { return d.key(1, 0); });
                    break;
                case 2: {
                    const auto y = static_cast<std::int64_t>(random() % 9'000'000);
                    const auto x = static_cast<std::int64_t>(random() % 6'000'000);
                    edit(doc, [&](kernel::KernelDoc& d) { return d.click(0, x, y, 1, false); });
                    break;
                }
                default:
                    edit(doc, [&](kernel::KernelDoc& d) { return d.insert_text(step % 2 ? "ж" : "W"); });
            }
            if (frame) renderer.begin_frame();
            const auto got = renderer.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc), frame);
            if (!got) {
                // Over the frame's budget: the worker draws it.
                ASSERT_TRUE(frame) << "step " << step;
                continue;
            }
            ASSERT_EQ(joined(**got), whole(doc)) << "step " << step;
            expect_whole_pieces(**got);
        }
    }
}

// With `now` a frame draws a typed key's bands itself and gets the new
// picture at once, also for Enter moving every line below it; bands past
// the frame's budget go to the workers, which draw them and share the blank
// ones, while the old picture stands.
TEST(KernelRenderer, AFrameDrawsAKeysBandsItselfAndTheWorkersTheRest) {
    auto doc = lines_doc(18);
    Wakes wakes;
    Renderer pool(2, wakes.callback());
    // Time stands still: only the count of bands limits the frame.
    const FakeClock clock;
    pool.set_clock(clock.clock());
    pool.begin_frame();
    EXPECT_FALSE(pool.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc), true)) << "nothing to start from";
    // A key typed while the first picture renders waits for it, then is drawn in a frame, not rendered again.
    edit(doc, [](kernel::KernelDoc& d) { return d.insert_text("ё"); });
    pool.begin_frame();
    EXPECT_FALSE(pool.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc), true));
    ASSERT_TRUE(wakes.wait_for(1));
    pool.begin_frame();
    const auto first = pool.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc), true);
    ASSERT_TRUE(first);
    EXPECT_EQ(pool.jobs_queued(), 1u);

    edit(doc, [](kernel::KernelDoc& d) { return d.insert_text("ж"); });
    pool.begin_frame();
    const auto typed = pool.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc), true);
    ASSERT_TRUE(typed) << "drawn in the frame";
    EXPECT_EQ(pool.jobs_queued(), 1u);
    EXPECT_EQ(joined(**typed), whole(doc));
    EXPECT_GE(shared_bands(**first, **typed), 5u);
    // Asked again in the frame: the cached one.
    EXPECT_EQ(pool.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc), true)->get(), typed->get());

    // A paragraph before the first moves every line down: drawn in the frame all the same.
    edit(doc, [](kernel::KernelDoc& d) { return d.move(11, false); });
    edit(doc, [](kernel::KernelDoc& d) { return d.key(3, 0); });
    pool.begin_frame();
    const std::uint64_t here = pool.bands_drawn_here();
    const auto moved = pool.page(1, doc, 0, BW, BH, BZOOM, revision_of(doc), true);
    ASSERT_TRUE(moved) << "drawn in the frame";
    EXPECT_GE(pool.bands_drawn_here(), here + 3);
    EXPECT_EQ(pool.jobs_queued(), 1u);
    EXPECT_EQ(joined(**moved), whole(doc));
    EXPECT_GE(shared_bands(**typed, **moved), 2u) << "the blank bands at the bottom";
}

// The frame's budget: bands drawn here in one frame stop at NOW_BANDS, no
// band is started once NOW_TIME is spent, and no page whose bands, at the
// time the last band took, would pass it.
TEST(KernelRenderer, AFramesOwnBandsKeepToItsBudget) {
    SharedDoc docs[] = {lines_doc(30), lines_doc(30), lines_doc(30)};
    Wakes wakes;
    Renderer pool(2, wakes.callback());
    const FakeClock still;
    pool.set_clock(still.clock());
    for (std::uint64_t d = 0; d < 3; ++d) pool.page(d, docs[d], 0, BW, BH, BZOOM, revision_of(docs[d]));
    ASSERT_TRUE(wakes.wait_for(3));
    // Enter before the first line moves every line of each page: three pages pass NOW_BANDS.
    for (const SharedDoc& doc : docs) {
        edit(doc, [](kernel::KernelDoc& d) { return d.move(11, false); });
        edit(doc, [](kernel::KernelDoc& d) { return d.key(3, 0); });
    }
    pool.begin_frame();
    std::size_t now = 0;
    for (std::uint64_t d = 0; d < 3; ++d)
        now += pool.page(d, docs[d], 0, BW, BH, BZOOM, revision_of(docs[d]), true) ? 1 : 0;
    EXPECT_LE(pool.bands_drawn_here(), kernel::NOW_BANDS);
    EXPECT_GE(now, 1u);
    EXPECT_LT(now, 3u);
    EXPECT_EQ(pool.jobs_queued(), 3u + (3 - now));

    // A clock that moves 5 ms at each look: the frame spends its time on the first look.
    auto doc = lines_doc(30);
    Renderer slow(2, wakes.callback());
    auto t = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    slow.set_clock([t] { return *t += 5ms; });
    slow.page(9, doc, 0, BW, BH, BZOOM, revision_of(doc));
    const std::uint64_t seen = wakes.seen();
    ASSERT_TRUE(wakes.wait_for(seen + 1));
    edit(doc, [](kernel::KernelDoc& d) { return d.insert_text("ж"); });
    slow.begin_frame();
    EXPECT_FALSE(slow.page(9, doc, 0, BW, BH, BZOOM, revision_of(doc), true));
    EXPECT_EQ(slow.bands_drawn_here(), 0u);
    EXPECT_EQ(slow.jobs_queued(), 2u);

    // A clock that moves 1.5 ms at each look: a letter's one band fits and
    // takes 1.5 ms; Enter's bands at that would pass 4 ms, so none is started.
    auto typed = lines_doc(30);
    Renderer timed(2, wakes.callback());
    auto at = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    timed.set_clock([at] { return *at += 1500us; });
    timed.page(10, typed, 0, BW, BH, BZOOM, revision_of(typed));
    const std::uint64_t before = wakes.seen();
    ASSERT_TRUE(wakes.wait_for(before + 1));
    edit(typed, [](kernel::KernelDoc& d) { return d.insert_text("ж"); });
    timed.begin_frame();
    EXPECT_TRUE(timed.page(10, typed, 0, BW, BH, BZOOM, revision_of(typed), true));
    EXPECT_EQ(timed.bands_drawn_here(), 1u);
    edit(typed, [](kernel::KernelDoc& d) { return d.move(11, false); });
    edit(typed, [](kernel::KernelDoc& d) { return d.key(3, 0); });
    timed.begin_frame();
    EXPECT_FALSE(timed.page(10, typed, 0, BW, BH, BZOOM, revision_of(typed), true));
    EXPECT_EQ(timed.bands_drawn_here(), 1u);
    EXPECT_EQ(timed.jobs_queued(), 2u);
}

// A worker draws the page as the document is when it gets there and says
// which revision that is; the picture is kept under the revision asked for.
TEST(KernelRenderer, APictureKnowsTheRevisionItShows) {
    auto doc = lines_doc(3);
    const std::uint64_t asked = revision_of(doc);
    Wakes wakes;
    Renderer pool(2, wakes.callback());
    {
        // The worker waits for the lock while the document moves on.
        auto guard = doc->lock();
        ASSERT_TRUE(guard);
        EXPECT_FALSE(pool.page(1, doc, 0, BW, BH, BZOOM, asked));
        ASSERT_TRUE((*guard)->insert_text("ж"));
    }
    ASSERT_TRUE(wakes.wait_for(1));
    pool.begin_frame();
    const auto got = pool.page(1, doc, 0, BW, BH, BZOOM, asked);
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)->revision, revision_of(doc));
    EXPECT_NE((*got)->revision, asked);
    EXPECT_EQ(joined(**got), whole(doc));
}

TEST(KernelRenderer, NoWakeOnceTheRendererIsGone) {
    auto doc = shared({"Текст"});
    auto gone = std::make_shared<std::atomic<bool>>(false);
    auto late = std::make_shared<std::atomic<int>>(0);
    auto renderer = std::make_unique<Renderer>(3, [gone, late] {
        if (*gone) ++*late;
    });
    for (std::uint32_t i = 0; i < 12; ++i) renderer->page(1, doc, 0, 200 + i, 280, 200.0f / 595.0f, 1);
    std::this_thread::sleep_for(5ms);
    renderer.reset();
    *gone = true;
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(*late, 0);
}

TEST(KernelRenderer, RandomUseFromTwoDocuments) {
    SharedDoc docs[] = {shared({"Первый документ"}), shared({"Второй документ", "с двумя абзацами"})};
    Wakes wakes;
    auto renderer = std::make_unique<Renderer>(3, wakes.callback());
    std::mt19937 random(105);
    std::uint64_t collected = 0, failures = 0;
    for (int step = 0; step < 10000; ++step) {
        const std::size_t which = random() % 2;
        const SharedDoc& doc = docs[which];
        switch (random() % 8) {
            case 0:
                ASSERT_TRUE(*doc->with([](kernel::KernelDoc& d) { return d.insert_text("а"); }));
                break;
            case 1:
                renderer->forget(which);
                break;
            case 2:
            case 3: {
                const std::size_t before = renderer->in_flight();
                const std::size_t errors = renderer->errors().size() + renderer->errors_dropped();
                renderer->begin_frame();
                collected += before - renderer->in_flight();
                failures += renderer->errors().size() + renderer->errors_dropped() - errors;
                break;
            }
            default: {
                const std::uint32_t page = random() % 3;  // page 2 never exists: a failure
                const std::uint32_t width = 8 + random() % 24;
                const auto got =
                    renderer->page(which, doc, page, width, width * 3 / 2, width / 595.0f, revision_of(doc));
                if (got) ASSERT_EQ((*got)->width, width);
            }
        }
    }
    // Whatever is still in flight arrives, and each delivery woke once.
    const std::uint64_t queued = renderer->jobs_queued();
    ASSERT_TRUE(wakes.wait_for(queued));
    const std::size_t before = renderer->in_flight();
    renderer->begin_frame();
    collected += before - renderer->in_flight();
    EXPECT_EQ(renderer->in_flight(), 0u);
    EXPECT_EQ(collected, queued);
    EXPECT_EQ(wakes.seen(), queued);
    EXPECT_GT(failures, 0u);
    EXPECT_LE(renderer->cached(), kernel::CACHE_LIMIT);
    // Gone with jobs queued: the workers end on their own.
    for (std::uint32_t i = 0; i < 20; ++i) renderer->page(0, docs[0], 0, 8 + i, 12, 0.02f, 99999);
    renderer.reset();
}

}  // namespace TAVRINEL_FILE_LOCAL
