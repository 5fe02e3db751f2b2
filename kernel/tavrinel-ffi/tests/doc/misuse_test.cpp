// Handles used against the rules: two threads inside one handle, and two
// threads each with its own, which must not see each other at all.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "doc/documents.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;

#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

// Calls that change, read and draw, as a word processor's threads would make them.
void hammer(TavrinelDoc* d, int rounds, std::set<int>& statuses) {
    // Room for 64 by 64 pixels of 4 bytes, 16384 bytes in all, with rows of 256 bytes. Each thread
    // has its own buffer, so the handle is the one thing they share.
    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    for (int i = 0; i < rounds; ++i) {
        // Statuses go into a set and repeats collapse, so at the end it holds the distinct answers
        // of all the rounds.
        statuses.insert(type(d, "ab"));
        statuses.insert(tavrinel_doc_key(d, 1, 0));
        statuses.insert(tavrinel_doc_render_page(d, 0, 0.25f, pixels.data(), 64 * 4, 64, 64));
        statuses.insert(tavrinel_doc_render_band(d, 0, 0.25f, 64, 64, 0, pixels.data(), 64 * 4));
        std::size_t bands = 0;
        // A null buffer with capacity 0 is a valid call that gets the number of bands through the
        // last argument.
        statuses.insert(tavrinel_doc_band_prints(d, 0, 0.25f, 64, 64, nullptr, 0, &bands));
        std::uint8_t changed = 0;
        statuses.insert(tavrinel_doc_undo(d, &changed));
        char text[4096];
        std::size_t length = 0;
        statuses.insert(tavrinel_doc_para_text(d, 0, text, sizeof text, &length));
        (void)tavrinel_doc_page_count(d);
        (void)tavrinel_doc_revision(d);
    }
}

TEST(DocMisuse, TwoThreadsInOneHandleAreTurnedAway) {
    REQUIRE_FONTS();
    Doc d = blank();
    // One set for each thread, read after both joins, so the sets themselves need no lock.
    std::set<int> a, b;
    std::thread one([&] { hammer(d.get(), 150, a); });
    std::thread two([&] { hammer(d.get(), 150, b); });
    one.join();
    two.join();
    for (const auto* s : {&a, &b})
        for (const int status : *s) EXPECT_TRUE(status == 0 || status == -5) << status;
    // The handle must still answer once both threads have left it.
    EXPECT_GE(tavrinel_doc_page_count(d.get()), 1u);
}

TEST(DocMisuse, ThreadsWithTheirOwnHandles) {
    REQUIRE_FONTS();
    // The same typing done on one thread first gives the dump that both threads must match.
    const std::string serial = [] {
        Doc d = blank();
        for (int i = 0; i < 30; ++i) type(d.get(), "words and more words ");
        return dump(*d);
    }();
    // Both threads may count a failure at the same time, so the counter is atomic.
    std::atomic<int> bad{0};
    // The length of the message picks the key: "a" gives 101 and "bb" gives 102. The two error
    // texts therefore differ, and one that crossed over to the other thread would be noticed.
    auto run = [&](const std::string& message) {
        Doc d = blank();
        for (int i = 0; i < 30; ++i) type(d.get(), "words and more words ");
        // Each thread's failure stays its own.
        tavrinel_doc_key(d.get(), 100 + static_cast<std::uint32_t>(message.size()), 0);
        const std::string own = last_error();
        if (own != "неизвестная клавиша / unknown key " + std::to_string(100 + message.size())) ++bad;
        if (dump(*d) != serial) ++bad;
    };
    std::thread one([&] { run("a"); });
    std::thread two([&] { run("bb"); });
    one.join();
    two.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(DocMisuse, FreedAndForgedHandlesAreNull) {
    REQUIRE_FONTS();
    Doc d = blank();
    TavrinelDoc* freed = nullptr;
    ASSERT_EQ(tavrinel_doc_new(&freed), 0);
    tavrinel_doc_free(freed);
    tavrinel_doc_free(freed);  // a second free does nothing
    // Zeroed stack memory that was never a document, aligned so that it can be looked at as a
    // handle.
    alignas(64) unsigned char forged_bytes[256] = {};
    auto* forged = reinterpret_cast<TavrinelDoc*>(forged_bytes);
    // Both pointers are not null, yet they must be answered as NULL is: zero from the calls that
    // return a value, and -3 with the null message from the one that returns a status.
    for (TavrinelDoc* handle : {freed, forged}) {
        EXPECT_EQ(tavrinel_doc_revision(handle), 0u);
        EXPECT_EQ(tavrinel_doc_page_count(handle), 0u);
        EXPECT_EQ(type(handle, "x"), -3);
        EXPECT_EQ(last_error(), "документ NULL / null document");
        tavrinel_doc_free(handle);
    }
    EXPECT_EQ(tavrinel_doc_page_count(d.get()), 1u) << "a live handle is untouched";
}

}  // namespace TAVRINEL_FILE_LOCAL
