// Enter into a cell with dependents off the screen: the frame after it paints
// the cells on screen while the rest waits, and the next frame computes the
// rest.
#include <gtest/gtest.h>

#include <string>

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

TEST(RecalcFirst, TheFrameAfterEnterPaintsTheViewAndTheNextComputesTheRest) {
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
        EXPECT_TRUE(book.recalculation_waits()) << c.typed;
        EXPECT_EQ(book.text(0, 1, 1), c.b2) << c.typed;
        EXPECT_EQ(book.text(0, 0, 2), c.c1) << c.typed;
        EXPECT_TRUE(book.recalculation_waits()) << c.typed;
        h->frame();
        EXPECT_FALSE(book.recalculation_waits()) << c.typed;
        EXPECT_EQ(book.text(0, ROWS - 1, 1), c.last) << c.typed;
    }
}

TEST(RecalcFirst, AReadOffTheViewBeforeTheRestGetsTheComputedValue) {
    auto h = window();
    fill(h->app().book);
    h->frame();
    h->type_text("4");
    h->key(key::ENTER);
    auto& book = h->app().book;
    ASSERT_TRUE(book.recalculation_waits());
    EXPECT_EQ(book.text(0, ROWS - 1, 1), "12000");
    EXPECT_EQ(book.input(0, 2000, 1), "=A1*2001");
    EXPECT_FALSE(book.recalculation_waits());
}

}  // namespace TAVRINEL_FILE_LOCAL
