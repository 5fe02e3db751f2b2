// Enter into a cell with dependents off the screen: the frame after it paints
// the cells on screen while the rest waits, the rest is computed on a copy
// off the window thread, and no reader meanwhile gets a value not computed.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrinel-vizaza/main/headless.h"

namespace TAVRINEL_FILE_LOCAL {

namespace key = tavrinel_vizaza::headless::key;
using tavrinel_vizaza::headless::Headless;

constexpr std::uint32_t ROWS = 3000;

std::unique_ptr<Headless> window() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    auto made = Headless::create(800, 500, 1);
    EXPECT_TRUE(made) << made.error();
    return std::move(*made);
}

// A1, B1:B3000 = A1 * row, and C1 = the last of them.
void fill(tavrinel_vizaza::book::Book& book) {
    auto batch = book.batch();
    ASSERT_TRUE(book.set_input(0, 0, 0, "1"));
    for (std::uint32_t r = 0; r < ROWS; ++r) ASSERT_TRUE(book.set_input(0, r, 1, "=A1*" + std::to_string(r + 1)));
    ASSERT_TRUE(book.set_input(0, 0, 2, "=B3000+1"));
    ASSERT_TRUE(batch.end());
}

TEST(RecalcFirst, TheFrameAfterEnterPaintsTheViewAndTheRestComesFromACopy) {
    struct Case {
        const char* typed;
        std::string b2, last, c1;
    };
    const Case cases[] = {{"5", "10", "15000", "15001"}, {"-1", "-2", "-3000", "-2999"}};
    auto h = window();
    fill(h->app().book);
    h->frame();
    for (const Case& c : cases) {
        h->app().anchor = h->app().cursor = {0, 0};
        h->type_text(c.typed);
        h->key(key::ENTER);
        auto& book = h->app().book;
        // The frame painted after Enter read only cells computed already.
        EXPECT_EQ(book.text(0, 1, 1), c.b2) << c.typed;
        EXPECT_EQ(book.text(0, 0, 2), c.c1) << c.typed;
        ASSERT_TRUE(h->finish_job()) << c.typed;
        EXPECT_FALSE(book.recalculation_waits()) << c.typed;
        EXPECT_EQ(book.text(0, ROWS - 1, 1), c.last) << c.typed;
    }
}

TEST(RecalcFirst, AReadOffTheViewWhileTheRestWaitsGetsNoValueNotAStaleOne) {
    auto h = window();
    fill(h->app().book);
    h->frame();
    // The copy's computation waits until released: what a reader gets meanwhile.
    h->app().hold_recalc = true;
    h->type_text("4");
    h->key(key::ENTER);
    auto& book = h->app().book;
    ASSERT_TRUE(book.recalculation_waits());
    ASSERT_TRUE(h->app().recalc_job);
    // B2001 is off the view and no viewed cell reads it (C1 reads B3000).
    EXPECT_EQ(book.waiting_cells(0, 2000, 1, 2000, 1), std::vector<std::uint8_t>{1});
    EXPECT_EQ(book.text(0, 2000, 1), "");
    EXPECT_EQ(book.input(0, 2000, 1), "=A1*2001");
    // Reading computed nothing here.
    EXPECT_TRUE(book.recalculation_waits());
    h->app().recalc_job->shared->held = false;
    ASSERT_TRUE(h->finish_job());
    EXPECT_EQ(book.text(0, 2000, 1), "8004");
    EXPECT_EQ(book.text(0, ROWS - 1, 1), "12000");
}

// A key typed while the rest is computed lands in the next frame; the
// copy computed before it is dropped and the values end as one
// recalculation of both inputs gives them.
TEST(RecalcFirst, AKeyTypedWhileTheRestIsComputedLandsAtOnce) {
    auto h = window();
    fill(h->app().book);
    h->frame();
    h->app().hold_recalc = true;
    h->type_text("2");
    h->key(key::ENTER);
    ASSERT_TRUE(h->app().recalc_job);
    h->app().anchor = h->app().cursor = {0, 0};
    h->type_text("3");
    EXPECT_TRUE(h->app().cell_editor);
    h->key(key::ENTER);
    auto& book = h->app().book;
    EXPECT_EQ(book.input(0, 0, 0), "3");
    // Nothing was computed for it here: B2 waits, shown as waiting, never
    // with the value of the first input.
    EXPECT_EQ(book.waiting_cells(0, 1, 1, 1, 1), std::vector<std::uint8_t>{1});
    EXPECT_EQ(book.text(0, 1, 1), "");
    h->app().hold_recalc = false;
    if (h->app().recalc_job) h->app().recalc_job->shared->held = false;
    ASSERT_TRUE(h->finish_job());
    EXPECT_FALSE(book.recalculation_waits());
    EXPECT_EQ(book.text(0, 1, 1), "6");
    EXPECT_EQ(book.text(0, ROWS - 1, 1), "9000");
    EXPECT_EQ(book.text(0, 0, 2), "9001");
}

// A workbook opened from the window shows its stored values while the copy
// is computed: the status bar shows the progress with its stop, the grid
// takes a key, "Пересчитать" starts it again, and the values come.
TEST(RecalcFirst, AnOpenedWorkbookAnswersWhileItsRecalculationRuns) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vizaza-recalc-open-" + std::to_string(::getpid()) + ".xlsx"))
            .string();
    {
        auto made = window();
        fill(made->app().book);
        ASSERT_TRUE(made->app().book.save_xlsx(path));
    }
    auto h = window();
    h->app().hold_recalc = true;
    ASSERT_FALSE(h->app().open_path(path));
    h->frame();
    auto& app = h->app();
    ASSERT_TRUE(app.recalc_job);
    const auto stop = h->click_named("Остановить пересчёт");
    ASSERT_TRUE(stop) << stop.error();
    h->frame();
    for (int i = 0; i < 5'000 && app.recalc_job; ++i) {
        ::usleep(1000);
        h->frame();
    }
    EXPECT_FALSE(app.recalc_job);
    EXPECT_TRUE(app.book.recalculation_waits());
    // Stopped, the window still edits: the key lands in a cell that waits for nothing.
    app.anchor = app.cursor = {0, 5};
    h->type_text("8");
    EXPECT_TRUE(app.cell_editor);
    h->key(key::ESCAPE);
    app.hold_recalc = false;
    const auto again = h->click_named("Пересчитать");
    ASSERT_TRUE(again) << again.error();
    ASSERT_TRUE(h->finish_job());
    EXPECT_FALSE(app.book.recalculation_waits());
    EXPECT_EQ(app.book.text(0, ROWS - 1, 1), "3000");
    EXPECT_EQ(app.book.text(0, 0, 2), "3001");
    std::filesystem::remove(path);
}

}  // namespace TAVRINEL_FILE_LOCAL
