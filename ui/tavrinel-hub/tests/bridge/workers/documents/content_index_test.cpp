/*
 * Drives a ContentIndex through repeated index_some calls, the way a frame loop would, and checks
 * which documents get a job, which texts are kept and when a text counts as usable. A query starts
 * the work, index_some sends jobs and takes in replies, and cached or text_for shows the result.
 * Stub workers hold or fail the jobs where only the bookkeeping matters; the hub program itself
 * runs where a text must really be read. A refresh is brought forward through state shared with
 * the supervisor, under its mutex.
 */
#include "tavrinel-hub/bridge/workers/documents/content_index.h"

#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "tavrinel-ffi/sandbox/client.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::content_index;
using tavrinel_hub::content_worker::WorkerCommand;
using tavrinel_hub::recents::Recent;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

WorkerCommand real_worker() {
    return {TAVRINEL_HUB_PROGRAM, {"--content-worker"}, hub_test::TEST_DEADLINE};
}

// The fixed 100, size 1 and app 0 are also what the budget test passes to cache(), so an entry
// cached there matches the listed record.
Recent doc(const fs::path& p, std::uint8_t app = 0, std::uint64_t size = 1, bool exists = true) {
    return Recent{p, app, 100, size, false, exists};
}

// Calls index_some before each check, so done() sees replies just taken in. 3,000 rounds of 10 ms
// give about 30 seconds; after that it records a failure and returns false, which lets ASSERT_TRUE
// end the calling test.
bool index_until(ContentIndex& index, const std::vector<Recent>& docs, const std::function<bool()>& done) {
    for (int i = 0; i < 3'000; ++i) {
        index.index_some(docs, 3);
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "the index never got there";
    return false;
}

// The sleeping worker answers nothing, so jobs pile up: 12 documents give 3 sent and 9 deferred,
// then 6 and 6, then 8 and 4, where the limit of eight holds. The PDF and the missing file count
// in neither number.
TEST(ContentIndex, ThreeJobsAFrameAndEightOut) {
    ContentIndex index(hub_test::worker("sleep"));
    std::vector<Recent> docs;
    for (int i = 0; i < 12; ++i) docs.push_back(doc("/h/" + std::to_string(i) + ".docx"));
    docs.push_back(doc("/h/slides.pdf", 5));
    docs.push_back(doc("/h/gone.docx", 0, 1, false));
    ASSERT_NE(index.begin_query("  бюджет "), 0u);
    EXPECT_EQ(index.begin_query("бюджет"), 0u) << "the same text trimmed changes nothing";
    struct Frame {
        std::size_t pending;
        std::uint64_t deferred;
    };
    const Frame frames[] = {{3, 9}, {6, 6}, {8, 4}, {8, 4}};
    for (const auto& f : frames) {
        index.index_some(docs, 3);
        EXPECT_EQ(index.pending_count(), f.pending);
        EXPECT_EQ(index.deferred(), f.deferred);
    }
    ASSERT_NE(index.cached("/h/slides.pdf"), nullptr);
    EXPECT_EQ(index.cached("/h/slides.pdf")->status, 2) << "a PDF gets no job";
    EXPECT_EQ(index.cached("/h/gone.docx"), nullptr);
    // The one failure is the PDF, marked without a job; the missing file leaves no entry at all.
    EXPECT_EQ(index.failed_count(), 1u);
    EXPECT_FALSE(index.refresh_armed());
    index.cancel();
    EXPECT_EQ(index.pending_count(), 0u);
}

// A search that cannot read contents says why, until a text is read again.
TEST(ContentIndex, AWorkerWhoseParserCannotStartSaysWhy) {
    tavrinel_testing::TempDir dir("hub-content-no-parser");
    const fs::path file = dir.path() / "report.docx";
    std::ofstream(file) << "never decoded";
    ContentIndex index(hub_test::worker("content-no-parser"));
    ASSERT_NE(index.begin_query("отчёт"), 0u);
    const std::vector<Recent> docs{doc(file)};
    ASSERT_TRUE(index_until(index, docs, [&] { return index.unavailable().has_value(); }));
    // Only the start is compared, since the message may go on after the worker's reason.
    const std::string said = std::string(TEXT_UNAVAILABLE) + std::string(tavrinel_ffi::sandbox::message::NO_WORKER);
    EXPECT_TRUE(index.unavailable()->starts_with(said)) << *index.unavailable();
    EXPECT_EQ(index.cached(file.native())->status, 8);
}

TEST(ContentIndex, TextsComeAndAreConfirmed) {
    tavrinel_testing::TempDir dir("hub-content-index");
    std::ofstream(dir / "a.csv") << "бюджет;2026\n";
    std::ofstream(dir / "b.csv") << "другое\n";
    ContentIndex index(real_worker());
    std::vector<Recent> docs = {doc(dir / "a.csv", 1), doc(dir / "b.csv", 1)};
    index.begin_query("бюджет");
    // Both conditions matter: the replies must be in, and a refresh must be scheduled before its
    // time can be moved below.
    ASSERT_TRUE(index_until(index, docs, [&] { return index.pending_count() == 0 && index.refresh_armed(); }));
    ASSERT_NE(index.text_for(docs[0]), nullptr);
    EXPECT_EQ(*index.text_for(docs[0]), "бюджет;2026\n");
    auto stamp = index.cached((dir / "a.csv").native())->stamp;

    // The refresh: a new generation, every document confirmed by its stamp.
    auto shared = index.supervisor_shared();
    {
        std::lock_guard lock(shared->refresh_mutex);
        shared->refresh = std::chrono::steady_clock::now();
    }
    auto before = index.generation();
    ASSERT_TRUE(index_until(index, docs, [&] { return index.generation() != before; }));
    EXPECT_EQ(index.text_for(docs[0]), nullptr) << "not usable until confirmed";
    ASSERT_TRUE(index_until(index, docs, [&] { return index.pending_count() == 0 && index.text_for(docs[0]); }));
    EXPECT_EQ(index.cached((dir / "a.csv").native())->stamp, stamp);

    // An edited file: its record changed, so the text is taken again.
    std::ofstream(dir / "a.csv") << "новый бюджет\n";
    // Any size other than the cached 1 will do: the file really has 24 bytes, and it is the
    // changed record that makes the old text unusable.
    docs[0].size = 99;
    index.index_some(docs, 3);
    EXPECT_EQ(index.text_for(docs[0]), nullptr);
    ASSERT_TRUE(index_until(index, docs, [&] { return index.text_for(docs[0]) != nullptr; }));
    EXPECT_EQ(*index.text_for(docs[0]), "новый бюджет\n");

    // A reply to a job of an older query is dropped.
    docs[1].size = 50;
    index.index_some(docs, 3);
    // Only b.csv is asked again, because the record of a.csv still matches its text.
    ASSERT_EQ(index.pending_count(), 1u);
    index.begin_query("другое");
    EXPECT_EQ(index.pending_count(), 0u);
    // Gives the old job time to answer, so that a late reply could show up if it were accepted.
    std::this_thread::sleep_for(300ms);
    index.index_some({}, 0);
    EXPECT_EQ(index.cached((dir / "b.csv").native()), nullptr) << "a document no longer listed is forgotten";
}

// 31 MiB fits and 2 MiB more does not, so the second text is left out whole and text_bytes stays
// at 31 MiB.
TEST(ContentIndex, TheBudgetAndTheSecondChanged) {
    ContentIndex index(hub_test::worker("sleep"));
    index.begin_query("x");
    index.cache("/h/big.docx", 100, 1, 0, std::nullopt, 0, std::string(31u << 20, 'x'), 1);
    index.cache("/h/more.docx", 100, 1, 0, tavrinel_hub::content_worker::FileVersion{1, 2, 3, 0, 0}, 0,
                std::string(2u << 20, 'y'), 1);
    const Cached* more = index.cached("/h/more.docx");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->status, 3);
    EXPECT_TRUE(more->over_budget);
    EXPECT_TRUE(more->text.empty());
    EXPECT_EQ(index.text_bytes(), 31u << 20);

    // A file that changed while read is asked once more, not a third time.
    index.cache("/h/c.docx", 100, 1, 0, std::nullopt, 4, {}, 1);
    index.index_some({doc("/h/c.docx")}, 3);
    EXPECT_EQ(index.pending_count(), 1u);
    // Clears the job just sent, so the zero below means that no new one was started.
    index.cancel();
    // The last argument counts the tries: with 1 a status 4 earned another job, with 2 it stands.
    index.cache("/h/c.docx", 100, 1, 0, std::nullopt, 4, {}, 2);
    index.index_some({doc("/h/c.docx")}, 3);
    EXPECT_EQ(index.pending_count(), 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
