#include "tavrinel-hub/bridge/workers/documents/preview_cache.h"

#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "documents.h"
#include "tavrinel-ffi/sandbox/client.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::preview;
using tavrinel_hub::content_worker::WorkerCommand;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

WorkerCommand real_worker() {
    return {TAVRINEL_HUB_PROGRAM, {"--preview-worker"}, hub_test::TEST_DEADLINE};
}

const Message* message(const Preview& p) {
    return std::get_if<Message>(&p);
}

bool shows_placeholder(const Preview& p) {
    return message(p) && message(p)->text == TEXT_PREPARING;
}

Page page(std::uint32_t w, std::uint32_t h) {
    return Page{*tavrinel_raster::pixmap::Pixmap::create(w, h), 1};
}

TEST(PreviewCache, OneJobAKeyThenTheFreshPreview) {
    Cache cache(real_worker());
    auto path = hub_test::documents().folder / "letter.docx";
    EXPECT_TRUE(shows_placeholder(cache.get(path, 0, 7, 8)));
    auto shared = cache.supervisor_shared();
    ASSERT_TRUE(shared);
    for (int i = 0; i < 50 && !std::holds_alternative<Page>(cache.get(path, 0, 7, 8)); ++i) {
        EXPECT_TRUE(cache.pending() || std::holds_alternative<Page>(cache.get(path, 0, 7, 8)));
        std::this_thread::sleep_for(100ms);
    }
    const auto& shown = cache.get(path, 0, 7, 8);
    ASSERT_TRUE(std::holds_alternative<Page>(shown));
    EXPECT_EQ(std::get<Page>(shown).pixmap.width(), 480u);
    EXPECT_EQ(cache.entries().size(), 1u);
    EXPECT_FALSE(cache.pending());
    // A refresh re-asks with the stamp and the entry is confirmed in place.
    {
        std::lock_guard lock(shared->refresh_mutex);
        ASSERT_TRUE(shared->refresh.has_value()) << "serving a fresh entry arms the refresh";
        shared->refresh = std::chrono::steady_clock::now();
    }
    auto before = cache.generation();
    for (int i = 0; i < 100 && cache.generation() == before; ++i) {
        cache.poll();
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(cache.generation(), before);
    EXPECT_TRUE(shows_placeholder(cache.get(path, 0, 7, 8)));
    for (int i = 0; i < 100 && cache.pending(); ++i) {
        cache.poll();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(std::holds_alternative<Page>(cache.get(path, 0, 7, 8)));
    EXPECT_EQ(cache.entries().front().generation, cache.generation());
    EXPECT_EQ(cache.entries().front().status, 0);
}

TEST(PreviewCache, AnotherItemCancelsTheFirstsJob) {
    Cache cache(hub_test::worker("sleep"));
    EXPECT_TRUE(shows_placeholder(cache.get("/h/a.docx", 0, 1, 1)));
    EXPECT_TRUE(cache.pending());
    // The first job may still sit in the one-slot queue: the next frame offers the second again.
    EXPECT_TRUE(shows_placeholder(cache.get("/h/b.docx", 0, 1, 1)));
    for (int i = 0; i < 100 && !cache.pending(); ++i) {
        std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(shows_placeholder(cache.get("/h/b.docx", 0, 1, 1)));
    }
    EXPECT_TRUE(cache.pending());
    cache.forget();
    EXPECT_FALSE(cache.pending());
}

TEST(PreviewCache, MessagesWithoutAWorker) {
    struct Case {
        fs::path path;
        std::uint8_t kind;
        const char* text;
    };
    const Case cases[] = {
        {"/h/table.csv", 1, TEXT_CSV},    {"/h/notes.TXT", 1, TEXT_CSV},    {"/h/.csv", 1, TEXT_NO_WORKER},
        {"/h/slides.kzp", 2, TEXT_LATER}, {"/h/a.docx", 0, TEXT_NO_WORKER},
    };
    for (const auto& c : cases) {
        Cache cache(WorkerCommand{"/nonexistent/program", {"--preview-worker"}, 1s});
        // The command is usable; a worker that cannot start answers 8 through the supervisor.
        const auto& shown = cache.get(c.path, c.kind, 0, 0);
        if (std::string(c.text) == TEXT_NO_WORKER) {
            for (int i = 0; i < 100 && shows_placeholder(cache.get(c.path, c.kind, 0, 0)); ++i)
                std::this_thread::sleep_for(10ms);
            ASSERT_TRUE(message(cache.get(c.path, c.kind, 0, 0))) << c.path;
            EXPECT_EQ(message(cache.get(c.path, c.kind, 0, 0))->text, c.text) << c.path;
        } else {
            ASSERT_TRUE(message(shown)) << c.path;
            EXPECT_EQ(message(shown)->text, c.text) << c.path;
        }
    }
}

// The message names the cause, not a damaged file.
TEST(PreviewCache, AWorkerWhoseParserCannotStartSaysWhy) {
    Cache cache(hub_test::worker("preview-no-parser"));
    auto path = hub_test::documents().folder / "letter.docx";
    for (int i = 0; i < 500 && shows_placeholder(cache.get(path, 0, 1, 1)); ++i) std::this_thread::sleep_for(20ms);
    const Message* shown = message(cache.get(path, 0, 1, 1));
    ASSERT_TRUE(shown);
    const std::string said =
        std::string(TEXT_NO_WORKER) + ": " + std::string(tavrinel_ffi::sandbox::message::NO_WORKER);
    EXPECT_TRUE(shown->text.starts_with(said)) << shown->text;
    EXPECT_EQ(cache.entries().front().status, 8);
}

TEST(PreviewCache, SixteenEntriesAndEightMebibytes) {
    Cache cache(std::nullopt);
    for (int i = 0; i < 17; ++i)
        cache.cache(Key{"/h/" + std::to_string(i) + ".docx", 0, 0, 0}, std::nullopt, Message{"m"}, 2, 1);
    ASSERT_EQ(cache.entries().size(), 16u);
    EXPECT_EQ(cache.entries().front().key.path, fs::path("/h/1.docx")) << "the 17th evicts the oldest";
    // Another entry for a stored path replaces it, whatever its other key parts.
    cache.cache(Key{"/h/5.docx", 1, 9, 9}, std::nullopt, Message{"n"}, 2, 1);
    EXPECT_EQ(cache.entries().size(), 16u);
    EXPECT_EQ(cache.entries().back().key.kind, 1);

    Cache pages(std::nullopt);
    for (int i = 0; i < 7; ++i)
        pages.cache(Key{"/p/" + std::to_string(i) + ".docx", 0, 0, 0}, std::nullopt, page(480, 640), 0, 1);
    // Seven full pages are 8,601,600 bytes: the oldest goes.
    EXPECT_EQ(pages.entries().size(), 6u);
    EXPECT_EQ(pages.bytes(), 6u * 1'228'800);
    EXPECT_EQ(pages.entries().front().key.path, fs::path("/p/1.docx"));
    pages.cache(Key{"/p/big.docx", 0, 0, 0}, std::nullopt, Message{std::string(8'388'609, 'x')}, 0, 1);
    EXPECT_EQ(pages.entries().size(), 1u) << "one preview past the budget is kept alone";
}

}  // namespace TAVRINEL_FILE_LOCAL
