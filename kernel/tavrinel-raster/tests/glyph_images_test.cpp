// Glyph images: where a glyph lands, that a kept image draws the pixels of
// filling its outline, and the shared store's budget, order and threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "tavrinel-raster/glyph_images.h"

#include "support.h"

using namespace raster_test;
namespace gi = tavrinel_raster::glyph_images;

namespace TAVRINEL_FILE_LOCAL {

// The two axes are treated differently: x is rounded to the nearest quarter pixel, while y is
// floored and keeps its exact fraction.
TEST(GlyphImagePlace, WholePixelQuarterStepAndVerticalFraction) {
    struct Case {
        float tx, ty;
        std::int32_t x, y;
        std::uint32_t step;
        float y_fraction;
    };
    // For x, multiply by 4, round, then split: 10.2 gives 40.8, so 41, which is pixel 10 and step
    // 1. 10.9 gives 43.6, so 44, which carries into pixel 11 with step 0. -0.3 gives -1.2, so -1,
    // which is pixel -1 and step 3, because the split floors and a step is never negative. 10.875
    // sits halfway between two steps and goes up.
    const Case cases[] = {
        {10.0f, 5.0f, 10, 5, 0, 0.0f},   {10.1f, 5.25f, 10, 5, 0, 0.25f}, {10.2f, 5.5f, 10, 5, 1, 0.5f},
        {10.5f, 0.75f, 10, 0, 2, 0.75f}, {10.9f, 5.0f, 11, 5, 0, 0.0f},   {10.875f, 5.0f, 11, 5, 0, 0.0f},
        {-0.3f, -0.5f, -1, -1, 3, 0.5f}, {-2.0f, -3.0f, -2, -3, 0, 0.0f}, {1000.62f, 2.0f, 1000, 2, 2, 0.0f},
    };
    for (const Case& c : cases) {
        const auto p = gi::place(7, 3, {2, 0, 0, -2, c.tx, c.ty});
        ASSERT_TRUE(p) << c.tx;
        EXPECT_EQ(p->x, c.x) << c.tx;
        EXPECT_EQ(p->y, c.y) << c.ty;
        EXPECT_EQ(p->key.x_step, c.step) << c.tx;
        // The local transform carries the snapped offset, not the requested one, so every position
        // sharing a key rasterises to the same image.
        EXPECT_FLOAT_EQ(p->local.tx, static_cast<float>(c.step) / 4) << c.tx;
        EXPECT_FLOAT_EQ(p->local.ty, c.y_fraction) << c.ty;
        EXPECT_FLOAT_EQ(p->local.sx, 2.0f);
    }
    // Positions a float cannot hold to a quarter pixel, or not at all, are filled as outlines.
    for (float bad : {NAN, INFINITY, -INFINITY, 1e8f, -1e8f}) {
        // Neighbouring floats near 1e8 are 8 apart, so a quarter step has no meaning there. One
        // bad coordinate is enough to refuse the placement.
        EXPECT_FALSE(gi::place(7, 3, {1, 0, 0, 1, bad, 0})) << bad;
        EXPECT_FALSE(gi::place(7, 3, {1, 0, 0, 1, 0, bad})) << bad;
    }
}

TEST(GlyphImagePlace, KeysSeparateWhatDrawsDifferently) {
    const auto base = *gi::place(1, 2, {3, 0, 0, -3, 4.0f, 5.5f});
    // The whole pixel goes to x and y and stays out of the key: both positions have step 0 and
    // vertical fraction 0.5.
    EXPECT_EQ(base.key, gi::place(1, 2, {3, 0, 0, -3, 9.0f, 8.5f})->key) << "another whole pixel";
    EXPECT_EQ(base.key, gi::place(1, 2, {3, 0, 0, -3, 4.1f, 5.5f})->key) << "the same quarter";
    EXPECT_NE(base.key, gi::place(2, 2, {3, 0, 0, -3, 4.0f, 5.5f})->key) << "face";
    EXPECT_NE(base.key, gi::place(1, 3, {3, 0, 0, -3, 4.0f, 5.5f})->key) << "glyph";
    EXPECT_NE(base.key, gi::place(1, 2, {3.5f, 0, 0, -3.5f, 4.0f, 5.5f})->key) << "size";
    EXPECT_NE(base.key, gi::place(1, 2, {3, 0, 0.6f, -3, 4.0f, 5.5f})->key) << "slant";
    EXPECT_NE(base.key, gi::place(1, 2, {3, 0, 0, -3, 4.25f, 5.5f})->key) << "quarter";
    EXPECT_NE(base.key, gi::place(1, 2, {3, 0, 0, -3, 4.0f, 5.25f})->key) << "vertical fraction";
}

// A letter-like outline in units of 1/10 pixel at scale 1: a ring and a diagonal stem.
Path outline() {
    PathBuilder b;
    b.push_oval(*Rect::from_ltrb(0, 0, 90, 120));
    b.push_oval(*Rect::from_ltrb(25, 25, 65, 95));
    b.move_to(80, 0);
    b.line_to(100, 0);
    b.line_to(40, 150);
    b.line_to(20, 150);
    b.close();
    return *std::move(b).finish();
}

struct Compare {
    int max_difference = 0;
    // Starts true and can only be cleared, so two identical pixmaps pass.
    bool only_partial = true;  // every differing pixel is partly covered in one of the two
};

// Looks at alpha alone, and walks the size of the first pixmap, so the second must be at least as
// large.
Compare compare(const Pixmap& exact, const Pixmap& cached) {
    Compare out;
    for (std::uint32_t y = 0; y < exact.height(); ++y)
        for (std::uint32_t x = 0; x < exact.width(); ++x) {
            const int a = alpha(exact, x, y), b = alpha(cached, x, y);
            if (a == b) continue;
            out.max_difference = std::max(out.max_difference, std::abs(a - b));
            // 0 against 30 is an edge that moved a little; 0 against 255 means a pixel flipped
            // from empty to full, which no shift of an eighth of a pixel explains.
            if ((a == 0 || a == 255) && (b == 0 || b == 255)) out.only_partial = false;
        }
    return out;
}

TEST(GlyphImageComposite, MatchesTheFilledOutline) {
    const Path path = outline();
    struct Case {
        const char* name;
        float tx, ty;
        // 33 is 255 / 8 = 31.9 rounded up, plus the one level allowed for rounding.
        int bound;  // at most this far from the outline filled in place
    };
    // On a quarter step only float rounding separates the two; between steps
    // the glyph moves by at most an eighth of a pixel, 255 / 8 levels on its edges.
    const Case cases[] = {
        {"whole pixels", 10, 12, 1},
        {"quarter steps", 10.75f, 12.3f, 1},
        {"between steps", 10.125f, 12.3f, 33},
        {"just below the next pixel", 10.99f, 12.9f, 33},
        {"cut by the left and top edges", -5.6f, -4.2f, 33},
        {"cut by the right and bottom edges", 40.4f, 30.7f, 33},
    };
    for (const Case& c : cases) {
        // At this scale the outline is about 40 by 60 pixels, so on a canvas 40 pixels high every
        // case is also cut at the bottom.
        const Transform t{0.4f, 0, 0.08f, 0.4f, c.tx, c.ty};
        Pixmap exact = blank(48, 40), cached = blank(48, 40);
        exact.fill_path(path, black, FillRule::NonZero, t);
        // Splits t into a whole pixel, handed to composite, and a remainder that the image is made
        // with. 10.125 is the largest shift here: it becomes 10.25, an eighth of a pixel away.
        const auto placed = gi::place(1, 1, t);
        ASSERT_TRUE(placed);
        const auto image = gi::Image::of(path, placed->local);
        ASSERT_TRUE(image);
        auto target = cached.as_mut();
        gi::composite(target, *image, placed->x, placed->y, {0, 0, 0, 255});
        const Compare d = compare(exact, cached);
        EXPECT_LE(d.max_difference, c.bound) << c.name;
        EXPECT_TRUE(d.only_partial) << c.name;
    }
}

TEST(GlyphImageComposite, ThroughAMaskAndInTranslucentColour) {
    const Path path = outline();
    // 6.5 is already on a quarter step and y is never snapped, so the glyph does not move and a
    // difference of one level is all that rounding may cause.
    const Transform t{0.3f, 0, 0, 0.3f, 6.5f, 3.25f};
    auto mask = *tavrinel_raster::pixmap::Mask::create_at(4, 6, 20, 9);
    // A partial value, two thirds of 255, shows that the mask scales coverage and does not merely
    // clip it.
    std::fill(mask.data.begin(), mask.data.end(), std::uint8_t{170});
    const tavrinel_raster::scan::Color color{200, 40, 10, 150};
    Pixmap exact = blank(40, 60), cached = blank(40, 60);
    exact.fill({250, 250, 250, 255}), cached.fill({250, 250, 250, 255});
    exact.fill_path(path, {color, true}, FillRule::NonZero, t, &mask);
    const auto placed = *gi::place(1, 1, t);
    auto target = cached.as_mut();
    // composite takes a premultiplied colour where fill_path takes a straight one: red 200 at
    // alpha 150 goes in as about 118.
    gi::composite(target, *gi::Image::of(path, placed.local), placed.x, placed.y,
                  tavrinel_raster::pixmap::premultiply(color), &mask);
    int worst = 0;
    for (std::size_t i = 0; i < exact.data().size(); ++i)
        worst = std::max(worst, std::abs(int{exact.data()[i]} - int{cached.data()[i]}));
    EXPECT_LE(worst, 1);
    EXPECT_EQ(*cached.pixel(0, 0), (Rgba{250, 250, 250, 255})) << "outside the mask";
}

TEST(GlyphImage, EmptyOutlinesAndHugeGlyphs) {
    const Path path = outline();
    EXPECT_TRUE(gi::Image::of(path, {0.5f, 0, 0, 0.5f, 0, 0})) << "small";
    // Scale 40 makes the outline 4000 by 6000 pixels.
    EXPECT_FALSE(gi::Image::of(path, {40, 0, 0, 40, 0, 0})) << "past max_glyph_pixels";
    // Success with no rows differs from a refusal: an empty image can be kept, while a refused one
    // is tried again on each request.
    const auto flat = gi::Image::of(path, {0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(flat) << "a degenerate transform keeps an empty image";
    EXPECT_TRUE(flat->rows.empty());
}

gi::Key key(std::uint32_t glyph) {
    // The transform is fixed, so these keys differ by glyph alone.
    return gi::place(1, glyph, {1, 0, 0, 1, 0, 0})->key;
}

// An image whose bytes name its glyph, costing about `bytes`.
gi::Make maker(std::uint32_t glyph, std::size_t bytes, int* calls = nullptr) {
    // Captures by value, so the maker may outlive this call, but the counter behind `calls` must
    // outlive the maker.
    return [=]() -> std::optional<gi::Image> {
        if (calls) ++*calls;
        gi::Image image;
        image.rows.push_back({0, 0, 0, static_cast<std::uint32_t>(bytes)});
        // The glyph number is cut to one byte, so it identifies a glyph only below 256.
        image.bytes.assign(bytes, static_cast<std::uint8_t>(glyph));
        return image;
    };
}

TEST(GlyphImageStore, MakesOnceAndCountsHits) {
    gi::Store store;
    int calls = 0;
    const auto a = store.get(key(1), maker(1, 100, &calls));
    const auto again = store.get(key(1), maker(1, 100, &calls));
    // Compares pointers: both calls return the same image object, not equal copies.
    EXPECT_EQ(a, again);
    EXPECT_EQ(calls, 1);
    const auto b = store.get(key(2), maker(2, 100, &calls));
    EXPECT_NE(a, b);
    const gi::Stats s = store.stats();
    EXPECT_EQ(s.hits, 1u);
    EXPECT_EQ(s.misses, 2u);
    EXPECT_EQ(s.entries, 2u);
    EXPECT_EQ(s.bytes, a->cost() + b->cost());
}

TEST(GlyphImageStore, RefusedImagesAreMadeAgainAndNotKept) {
    gi::Store store;
    int calls = 0;
    const gi::Make none = [&]() -> std::optional<gi::Image> { return ++calls, std::nullopt; };
    EXPECT_EQ(store.get(key(1), none), nullptr);
    EXPECT_EQ(store.get(key(1), none), nullptr);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(store.stats().entries, 0u);
    // Counts attempts, not keys: one key refused twice gives 2.
    EXPECT_EQ(store.stats().refused, 2u);
}

TEST(GlyphImageStore, LeastRecentlyUsedGoFirstWithinTheBudget) {
    // Measured from a real image because cost() need not equal the byte count; three of these fill
    // the budget exactly.
    const std::size_t cost = maker(0, 1000)()->cost();
    gi::Store store(3 * cost, 1);
    for (std::uint32_t g : {1u, 2u, 3u}) store.get(key(g), maker(g, 1000));
    // A hit renews an entry: the order from oldest becomes 2, 3, 1, so adding 4 pushes out 2.
    store.get(key(1), maker(1, 1000));  // 2 is now the oldest
    store.get(key(4), maker(4, 1000));
    EXPECT_EQ(store.stats().evictions, 1u);
    EXPECT_LE(store.stats().bytes, 3 * cost);
    int calls = 0;
    // Must run before 2 is requested again, since making 2 anew pushes another entry out.
    for (std::uint32_t g : {1u, 3u, 4u}) store.get(key(g), maker(g, 1000, &calls));
    EXPECT_EQ(calls, 0) << "kept";
    store.get(key(2), maker(2, 1000, &calls));
    EXPECT_EQ(calls, 1) << "evicted";
    // An image larger than the whole budget is drawn but never kept.
    const auto big = store.get(key(9), maker(9, 10 * cost));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->bytes.size(), 10 * cost);
    EXPECT_LE(store.stats().bytes, 3 * cost);
}

TEST(GlyphImageStore, NamespacesNeverRepeat) {
    gi::Store store;
    const auto a = store.namespace_id(), b = store.namespace_id();
    EXPECT_NE(a, b);
    // With the low 32 bits clear, a face number can be added without running into another
    // namespace.
    EXPECT_EQ(a & 0xffffffffu, 0u) << "room for the caller's face number";
}

TEST(GlyphImageFront, AnswersRepeatsWithoutTheStore) {
    gi::Store store;
    gi::Front front(store);
    int calls = 0;
    const auto a = front.get(key(1), maker(1, 10, &calls));
    EXPECT_EQ(front.get(key(1), maker(1, 10, &calls)), a);
    EXPECT_EQ(front.hits(), 1u);
    // The repeat was answered by the front itself and never reached the store.
    EXPECT_EQ(store.stats().hits, 0u);
    gi::Front other(store);
    // A new front starts empty, so this request falls through to the store, which still has the
    // image; the maker is not called.
    EXPECT_EQ(other.get(key(1), maker(1, 10, &calls)), a) << "shared through the store";
    EXPECT_EQ(calls, 1);
}

// Threads drawing text at once under a budget far too small for their
// glyphs: every image they get is the one for their key, whatever was evicted.
TEST(GlyphImageStore, ThreadsEvictingEachOther) {
    // The 200 glyphs take 300 to 1693 bytes each, 199,300 in total, about three times this budget.
    gi::Store store(64 * 1024);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 rng(static_cast<unsigned>(t));
            // Each thread has its own front; only the store is shared.
            gi::Front front(store);
            for (int i = 0; i < 4000; ++i) {
                const std::uint32_t g = rng() % 200;
                const auto image =
                    (i % 2) ? front.get(key(g), maker(g, 300 + g * 7)) : store.get(key(g), maker(g, 300 + g * 7));
                // Size and first byte both depend on the glyph, so an image returned for the wrong
                // key shows up. Images have at least 300 bytes, so reading the first is valid.
                if (!image || image->bytes.size() != 300 + g * 7 || image->bytes[0] != static_cast<std::uint8_t>(g))
                    ++wrong;
                // Emptying the front sends later requests back to the store, keeping the threads
                // in contention.
                if (i % 500 == 0) front.clear();
            }
        });
    // All threads must finish before the counts are read and before the store they refer to is
    // destroyed.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(store.stats().bytes, 64u * 1024);
    // Without evictions the test would pass without having exercised what it is for.
    EXPECT_GT(store.stats().evictions, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
