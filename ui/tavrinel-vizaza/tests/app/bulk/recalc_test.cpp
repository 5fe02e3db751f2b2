// A workbook opened from the window: the values its file stores are shown
// at once, marked, while its recalculation runs on a copy off the window
// thread; the window answers meanwhile, saves, stops and restarts that
// recalculation, and a command that reads values waits for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "tavrinel-vizaza/app/bars/status_bar.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace vz = tavrinel_vizaza::app;

// A1 2, B1 =A1*3, C1 =B1+1 saved: what a stored open shows for B1 and C1.
fs::path saved_book() {
    App made = blank_app();
    EXPECT_TRUE(made.book.set_input(0, 0, 0, "2"));
    EXPECT_TRUE(made.book.set_input(0, 0, 1, "=A1*3"));
    EXPECT_TRUE(made.book.set_input(0, 0, 2, "=B1+1"));
    const fs::path p = scratch(".xlsx");
    EXPECT_TRUE(made.book.save_xlsx(p.string()));
    return p;
}

// Opened with its copy's recalculation held until `release`.
App opened_held(const fs::path& path) {
    App a = blank_app();
    a.hold_recalc = true;
    EXPECT_FALSE(a.open_path(path.string()));
    return a;
}

void release(App& a) {
    a.hold_recalc = false;
    if (a.recalc_job) a.recalc_job->shared->held = false;
}

// The frames' poll until the copy's values are taken back.
void finish(App& a, vz::Requests& requests) {
    for (int i = 0; i < 20'000 && (a.recalc_job || a.values_wait()) && !a.recalc_stopped; ++i) {
        ::usleep(1000);
        a.poll_recalc(requests);
    }
}

void finish(App& a) {
    vz::Requests requests;
    finish(a, requests);
}

std::vector<std::uint8_t> marks(const App& a) {
    return a.book.waiting_cells(0, 0, 0, 0, 2);
}

TEST(RecalcOffTheWindow, AnOpenShowsTheStoredValuesAtOnceAndTakesTheComputedOnes) {
    const fs::path path = saved_book();
    App a = opened_held(path);
    // The open returned with the copy still held: nothing computed here.
    ASSERT_TRUE(a.recalc_job);
    EXPECT_TRUE(a.values_wait());
    EXPECT_EQ(marks(a), (std::vector<std::uint8_t>{0, 1, 1}));
    {
        const auto shown = a.book.show_stored();
        EXPECT_EQ(a.book.text(0, 0, 1), "6");
        EXPECT_EQ(a.book.text(0, 0, 2), "7");
    }
    // Any other reader of a waiting value gets nothing, never a stale one.
    EXPECT_EQ(a.book.text(0, 0, 1), "");
    // The selection's sum would leave the waiting cells out: none is shown.
    a.anchor = {0, 0};
    a.cursor = {0, 2};
    EXPECT_TRUE(a.selection_stats().waiting);
    // "Готово" is not beside the progress.
    EXPECT_EQ(vz::status_bar::shown_mode(a), "");
    release(a);
    finish(a);
    EXPECT_EQ(vz::status_bar::shown_mode(a), "Готово");
    EXPECT_FALSE(a.recalc_job);
    EXPECT_FALSE(a.values_wait());
    EXPECT_EQ(a.book.text(0, 0, 1), "6");
    EXPECT_EQ(a.book.text(0, 0, 2), "7");
    EXPECT_FALSE(a.selection_stats().waiting);
    EXPECT_FALSE(a.dirty);
    fs::remove(path);
}

// While the copy is computed the window edits and saves: an input waits
// with the rest and the copy computed before it is dropped; the saved file
// holds the input and opens with the values it gives.
TEST(RecalcOffTheWindow, TheWindowEditsAndSavesWhileTheCopyIsComputed) {
    const fs::path path = saved_book();
    App a = opened_held(path);
    ASSERT_TRUE(a.recalc_job);
    const std::uint64_t first = a.recalc_job->generation;
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "5"));
    EXPECT_TRUE(a.values_wait());
    const fs::path out = scratch(".xlsx");
    ASSERT_TRUE(a.save_at(out.string(), 0)) << out;
    release(a);
    finish(a);
    EXPECT_FALSE(a.values_wait());
    EXPECT_NE(a.book.generation(), first);
    EXPECT_EQ(a.book.text(0, 0, 1), "15");
    EXPECT_EQ(a.book.text(0, 0, 2), "16");
    auto back = book::Book::open(out.string());
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->input(0, 0, 0), "5");
    EXPECT_EQ(back->text(0, 0, 2), "16");
    fs::remove(path);
    fs::remove(out);
}

// A stop holds until asked again or the book changes; the stored values
// stay shown and marked meanwhile.
TEST(RecalcOffTheWindow, AStopHoldsUntilRestartedOrTheBookChanges) {
    struct Case {
        const char* how;
        bool edit;
    } cases[] = {{"restarted", false}, {"an edit", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const fs::path path = saved_book();
        App a = opened_held(path);
        ASSERT_TRUE(a.recalc_job);
        a.stop_recalc();
        vz::Requests requests;
        for (int i = 0; i < 5'000 && a.recalc_job; ++i) {
            ::usleep(1000);
            a.poll_recalc(requests);
        }
        EXPECT_FALSE(a.recalc_job);
        EXPECT_TRUE(a.recalc_stopped);
        EXPECT_TRUE(a.values_wait());
        EXPECT_EQ(marks(a), (std::vector<std::uint8_t>{0, 1, 1}));
        // The frames go on without starting it again.
        a.hold_recalc = false;
        a.poll_recalc(requests);
        EXPECT_FALSE(a.recalc_job);
        if (c.edit) {
            ASSERT_TRUE(a.book.set_input(0, 0, 0, "4"));
            a.poll_recalc(requests);
        } else {
            a.restart_recalc();
        }
        ASSERT_TRUE(a.recalc_job);
        finish(a);
        EXPECT_FALSE(a.values_wait());
        EXPECT_EQ(a.book.text(0, 0, 2), c.edit ? "13" : "7");
        fs::remove(path);
    }
}

// A command that reads values waits for the recalculation, the card shown
// meanwhile, and runs once it ends; a stop drops it with its notice. A save
// does not wait.
TEST(RecalcOffTheWindow, ACommandThatReadsValuesWaitsForTheRecalculation) {
    const fs::path path = saved_book();
    {
        App a = opened_held(path);
        a.anchor = a.cursor = {0, 2};
        vz::Requests requests;
        a.run(vz::cmd::Copy{}, requests);
        ASSERT_TRUE(a.after_recalc);
        EXPECT_FALSE(requests.clipboard);
        release(a);
        finish(a, requests);
        a.poll_recalc(requests);
        EXPECT_FALSE(a.after_recalc);
        ASSERT_TRUE(requests.clipboard);
        EXPECT_EQ(requests.clipboard->substr(0, 1), "7") << *requests.clipboard;
    }
    {
        App a = opened_held(path);
        vz::Requests requests;
        a.run(vz::cmd::Copy{}, requests);
        ASSERT_TRUE(a.after_recalc);
        a.stop_recalc();
        EXPECT_FALSE(a.after_recalc);
        ASSERT_TRUE(a.notice);
        EXPECT_EQ(a.notice->text, vz::RECALC_DROPPED_TEXT);
        EXPECT_FALSE(requests.clipboard);
    }
    fs::remove(path);
}

}  // namespace TAVRINEL_FILE_LOCAL

namespace TAVRINEL_FILE_LOCAL {

// A book too large to scan before the first frame: 150 × 150 numbers, with
// A1 and B1 reading each other and C1 and D1 too.
fs::path large_book_with_cycles() {
    App made = blank_app();
    {
        auto batch = made.book.batch();
        for (std::uint32_t r = 0; r < 150; ++r)
            for (std::uint32_t c = 0; c < 150; ++c) EXPECT_TRUE(made.book.set_input(0, r, c, std::to_string(r + c)));
        EXPECT_TRUE(batch.end());
    }
    for (const auto& [col, input] : {std::pair{0u, "=B1"}, {1u, "=A1"}, {2u, "=D1"}, {3u, "=C1"}})
        EXPECT_TRUE(made.book.set_input(0, 0, col, input));
    const fs::path p = scratch(".xlsx");
    EXPECT_TRUE(made.book.save_xlsx(p.string()));
    return p;
}

bool scanned(App& a) {
    for (int i = 0; i < 60'000 && a.cycle_scan; ++i) {
        if (a.take_cycle_scan()) return true;
        ::usleep(1000);
    }
    return false;
}

TEST(CycleScanOffTheWindow, ALargeBookOpensAtOnceAndItsCyclesAreReportedWhenFound) {
    const fs::path path = large_book_with_cycles();
    App a = opened_held(path);
    // The scan waits with the held copy: the open returned before it, the book shown.
    ASSERT_TRUE(a.cycle_scan);
    EXPECT_FALSE(a.new_cycle);
    EXPECT_TRUE(a.cycle_cells.empty());
    EXPECT_TRUE(a.values_wait());
    release(a);
    ASSERT_TRUE(scanned(a));
    EXPECT_EQ(a.cycle_cells, (std::vector<vz::SheetCell>{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}));
    EXPECT_TRUE(a.new_cycle);
    EXPECT_EQ(a.circular_status(), "Циклические ссылки: A1");
    finish(a);
    fs::remove(path);
}

TEST(CycleScanOffTheWindow, EditsMadeWhileItRunsAreCheckedWithWhatItFound) {
    const fs::path path = large_book_with_cycles();
    App a = opened_held(path);
    ASSERT_TRUE(a.cycle_scan);
    // D1 typed over breaks one cycle, E1 makes a new one, as the frames see them.
    ASSERT_FALSE(a.input_cell(0, 3, "5"));
    ASSERT_FALSE(a.input_cell(0, 4, "=E1*2"));
    a.check_cycles_after_edits();
    EXPECT_EQ(a.cycle_cells, (std::vector<vz::SheetCell>{{0, 0, 4}}));
    release(a);
    ASSERT_TRUE(scanned(a));
    EXPECT_EQ(a.cycle_cells, (std::vector<vz::SheetCell>{{0, 0, 0}, {0, 0, 1}, {0, 0, 4}}));
    EXPECT_EQ(a.cycles_revision, a.edit_revision);
    finish(a);
    fs::remove(path);
}

// Another book opened while the scan runs: the first book's cells never reach it.
TEST(CycleScanOffTheWindow, AScanOfABookNoLongerShownIsDropped) {
    const fs::path path = large_book_with_cycles();
    const fs::path plain = saved_book();
    App a = opened_held(path);
    ASSERT_TRUE(a.cycle_scan);
    a.hold_recalc = false;
    EXPECT_FALSE(a.open_path(plain.string()));
    for (int i = 0; i < 200; ++i) {
        vz::Requests requests;
        a.poll_recalc(requests);
        a.take_cycle_scan();
        ::usleep(1000);
    }
    EXPECT_TRUE(a.cycle_cells.empty());
    EXPECT_FALSE(a.new_cycle);
    finish(a);
    fs::remove(path);
    fs::remove(plain);
}

}  // namespace TAVRINEL_FILE_LOCAL
