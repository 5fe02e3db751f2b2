// The home page through the headless driver.
#include <gtest/gtest.h>

#include "main/hub_window.h"
#include "tavrinel-hub/model/home.h"
#include "tavrinel-hub/model/rows.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

constexpr std::uint64_t HOUR = 3600;

// The age is subtracted from the fixed clock, so a back of 0 means opened right now and a larger
// back means older. Both are unsigned, so a back beyond FIXED_CLOCK would wrap to a far future
// time.
recents::Recent doc(std::string path, std::uint64_t back, std::uint8_t kind = 0, bool pinned = false) {
    return recents::Recent{.path = std::move(path),
                           .app = kind,
                           .opened = FIXED_CLOCK - back,
                           .size = 10,
                           .pinned = pinned,
                           .exists = true};
}

// Compares whole names, so a strip card named "Продолжить: b.xlsx" does not add to the count for
// "b.xlsx". The comparison's bool adds 0 or 1.
std::size_t count(const Driven& d, std::string_view name) {
    std::size_t n = 0;
    for (const auto& node : d.driver->nodes()) n += node.name == name;
    return n;
}

bool starts(const Driven& d, std::string_view prefix) {
    for (const auto& node : d.driver->nodes())
        if (node.name.starts_with(prefix)) return true;
    return false;
}

// The greeting's band of the page, as drawn under "TZ" at a clock.
std::vector<tavrinel_raster::pixmap::Rgba> greeting_band(const char* tz, std::uint64_t clock) {
    // The time zone is process-wide state. tzset makes the C library reread TZ, so both calls have
    // to come before the frame that works out the local hour, and UTC is put back afterwards for
    // whatever runs next.
    Driven d(1440, 900, 1, [&](app::App& a) { a.fixed_clock = clock; });
    ::setenv("TZ", tz, 1);
    ::tzset();
    d.driver->frame();
    std::vector<tavrinel_raster::pixmap::Rgba> band;
    // Copies 448 × 36 pixels by value, so the band can be compared after the window that drew it
    // is gone.
    for (std::uint32_t y = 64; y < 100; ++y)
        for (std::uint32_t x = 252; x < 700; ++x) band.push_back(*d.driver->host().canvas()->pixel(x, y));
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    return band;
}

TEST(HomePage, GreetingByLocalHour) {
    struct Row {
        const char* tz;
        std::uint64_t utc, local;  // seconds into the UTC day and the local one
        const char* greeting;
    };
    // Twelve hours before the fixed clock. The table's seconds count from here, so its hours hold
    // only while FIXED_CLOCK is a noon in UTC.
    const std::uint64_t midnight = FIXED_CLOCK - 12 * HOUR;
    const Row rows[] = {
        {"UTC", 4 * HOUR + 59 * 60, 4 * HOUR + 59 * 60, "Доброй ночи"},
        {"UTC", 5 * HOUR, 5 * HOUR, "Доброе утро"},
        {"UTC", 23 * HOUR, 23 * HOUR, "Доброй ночи"},
        // 02:00 UTC is 05:00 in Moscow, 20:00 UTC is 23:00.
        {"Europe/Moscow", 2 * HOUR, 5 * HOUR, "Доброе утро"},
        {"Europe/Moscow", 20 * HOUR, 23 * HOUR, "Доброй ночи"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.tz) + " " + std::to_string(r.utc));
        ::setenv("TZ", r.tz, 1);
        ::tzset();
        // Checks the model alone first. UTC is restored before the bands are drawn, because
        // greeting_band sets the zone it needs by itself. For the Moscow row at 2 h the page drawn
        // in Moscow at 02:00 UTC must equal the page drawn in UTC at 05:00.
        EXPECT_EQ(home::greeting(rows::local_hour(midnight + r.utc)), std::string_view(r.greeting));
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // The page draws the greeting of the local hour: the same pixels as
        // in UTC at that hour.
        EXPECT_TRUE(greeting_band(r.tz, midnight + r.utc) == greeting_band("UTC", midnight + r.local));
    }
    // A greeting of another hour is drawn otherwise.
    EXPECT_FALSE(greeting_band("UTC", midnight + 2 * HOUR) == greeting_band("UTC", midnight + 5 * HOUR));
}

TEST(HomePage, SpaceOnlyQueryShowsTheNormalView) {
    Driven d;
    d.recents->rows = {doc("/d/a.docx", HOUR)};
    // Spaces alone count as no query, so the strip stays and no result count appears. The next
    // query shows that outer spaces and letter case are ignored: " A.DOCX " finds a.docx.
    d.app().query = "   ";
    d.driver->frame();
    EXPECT_FALSE(starts(d, "Найдено"));
    EXPECT_TRUE(d.has("Продолжить: a.docx"));
    d.app().query = " A.DOCX ";
    d.driver->frame();
    EXPECT_TRUE(d.has("Найдено: 1"));
    d.app().query = "нет такого";
    d.driver->frame();
    EXPECT_TRUE(d.has("По запросу «нет такого» ничего не найдено"));
}

TEST(HomePage, OtherKindsAloneLeaveTheBodyEmpty) {
    Driven d;
    // Kinds 5 and 2 get neither a strip card, a group nor a row here, although the list itself is
    // not empty. The second window, with no documents whatever, is the one checked for the hint
    // line.
    d.recents->rows = {doc("/d/a.pdf", HOUR, 5), doc("/d/b.slides", HOUR, 2)};
    d.driver->frame();
    EXPECT_FALSE(starts(d, "Недавних документов"));
    EXPECT_FALSE(starts(d, "Продолжить"));
    EXPECT_FALSE(starts(d, "Группа"));
    EXPECT_FALSE(d.has("a.pdf"));
    Driven empty;
    empty.driver->frame();
    EXPECT_TRUE(empty.has("Недавних документов пока нет — нажмите «Создать» или перетащите файл на окно"));
}

TEST(HomePage, NarrowPageGivesMinimumCardsThatFit) {
    Driven d(900, 700);  // page 680 wide, no right column
    // Document i was opened i hours ago, so 0.docx is the newest. Five are given and the strip
    // takes four.
    for (int i = 0; i < 5; ++i) d.recents->rows.push_back(doc("/d/" + std::to_string(i) + ".docx", i * HOUR));
    d.driver->frame();
    std::vector<tavrinel_ui::geom::Rect> cards;
    for (const auto& n : d.driver->nodes())
        if (n.name.starts_with("Продолжить: ")) cards.push_back(n.rect);
    ASSERT_EQ(cards.size(), 4u);
    for (const auto& c : cards) EXPECT_FLOAT_EQ(c.w, 120);
    // The right edge of the last card may reach 220 + 680 − 31 = 869 at most. Without this check,
    // cards held at the 120 minimum could run off the page unnoticed.
    EXPECT_LE(cards.back().x + cards.back().w, 220 + 680 - 31);
}

// A positive dy is the wheel turned towards the user: down the list, and
// a negative one back up, kept inside the list's extent.
TEST(HomePage, TheWheelTowardsTheUserScrollsDownTheList) {
    Driven d(900, 500);
    for (int i = 0; i < 40; ++i) d.recents->rows.push_back(doc("/d/" + std::to_string(i) + ".docx", i * HOUR));
    d.driver->frame();
    d.driver->frame();
    auto& a = d.app();
    // The pointer is moved over the list first, since the wheel event carries no position of its
    // own. Both events wait in the queue until pump handles them.
    const auto wheel = [&](double dy) {
        d.driver->host().post(tavrinel_platform::event::MouseMove{500, 400});
        d.driver->host().post(tavrinel_platform::event::Wheel{0, dy});
        d.driver->host().pump();
    };
    ASSERT_EQ(a.home_scroll, 0);
    wheel(-40);
    EXPECT_EQ(a.home_scroll, 0) << "up at the top moves nothing";
    wheel(40);
    EXPECT_FLOAT_EQ(a.home_scroll, 40);
    // Far more than the list can scroll. The exact end is not fixed here, so the result is only
    // bounded: beyond the 40 already reached and well short of the million asked for. The opposite
    // turn must land on exactly 0.
    wheel(1e6);
    EXPECT_GT(a.home_scroll, 40);
    EXPECT_LT(a.home_scroll, 1e6f) << "no scrolling past the last row";
    wheel(-1e6);
    EXPECT_EQ(a.home_scroll, 0);
}

TEST(HomePage, PinnedSheetOpenedLastInStripAndPinnedGroupOnly) {
    Driven d;
    // b.xlsx is both pinned and the newest. It leads the strip by its time, and in the list below
    // it belongs to the pinned group without a second row under its date, which would make the
    // count 2.
    d.recents->rows = {doc("/d/b.xlsx", 0, 1, true), doc("/d/a.docx", HOUR)};
    d.driver->frame();
    EXPECT_TRUE(d.has("Продолжить: b.xlsx"));
    const auto first = d.rect_of("Продолжить: b.xlsx");
    const auto second = d.rect_of("Продолжить: a.docx");
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->x, second->x);
    EXPECT_EQ(count(d, "b.xlsx"), 1u);  // one row: the pinned group's
    EXPECT_TRUE(d.has("Группа: Закреплённые"));
    EXPECT_EQ(count(d, "a.docx"), 1u);
}

TEST(HomePage, SecondRemovalReplacesTheNoticeAndRestoreRepins) {
    Driven d;
    d.recents->rows = {doc("/d/p.docx", 0, 0, true), doc("/d/a.docx", HOUR)};
    d.driver->frame();
    // Removes a document as a user does, with one click to open the row's menu and one on its
    // item. The nodes are walked again after the first click because the item appears only once
    // the menu is open. A failed ASSERT here leaves the lambda alone, and the test carries on
    // after the call.
    const auto remove = [&](const char* name) {
        // The row's more button: the last node of that name.
        std::optional<tavrinel_ui::geom::Rect> more, item;
        for (const auto& n : d.driver->nodes())
            if (n.name == std::string("Действия: ") + name) more = n.rect;
        ASSERT_TRUE(more);
        d.driver->click(more->x + more->w / 2, more->y + more->h / 2);
        for (const auto& n : d.driver->nodes())
            if (n.name == "Убрать из списка") item = n.rect;
        ASSERT_TRUE(item);
        d.driver->click(item->x + item->w / 2, item->y + item->h / 2);
    };
    remove("a.docx");
    EXPECT_TRUE(d.has("Убрано из списка: a.docx")) << d.names();
    // There is one notice at a time, so this removal takes the place of the first and a.docx can
    // no longer be brought back from it. That is why the restore below adds p.docx and nothing
    // else.
    remove("p.docx");
    EXPECT_FALSE(d.has("Убрано из списка: a.docx"));
    EXPECT_TRUE(d.has("Убрано из списка: p.docx"));
    ASSERT_TRUE(d.driver->click_named("Вернуть"));
    EXPECT_EQ(d.recents->added, std::vector<fs::path>{"/d/p.docx"});
    // Guards the back() below, which is undefined on an empty vector. The last pin call must set
    // p.docx to true, because it was pinned when removed and adding it again is a separate step.
    ASSERT_FALSE(d.recents->pins.empty());
    EXPECT_EQ(d.recents->pins.back(), std::pair(fs::path("/d/p.docx"), true));
    EXPECT_FALSE(d.app().removed);
    EXPECT_FALSE(starts(d, "Убрано из списка"));
}

TEST(HomePage, NoticeGoneAfterEightSeconds) {
    Driven d;
    // The pair holds the removed document and the time at which its notice ends, on the driver's
    // clock. Advancing by 8000 lands exactly on that time, so the end itself already counts as
    // over.
    d.app().removed = std::pair{doc("/d/a.docx", 0), d.driver->now() + 8000};
    d.driver->frame();
    EXPECT_TRUE(d.has("Убрано из списка: a.docx"));
    d.driver->advance(8000);
    d.driver->frame();
    EXPECT_FALSE(d.app().removed);
    EXPECT_FALSE(starts(d, "Убрано из списка"));
}

TEST(HomePage, RightColumnFromWidth1180) {
    struct Row {
        double width;
        bool column;
    };
    // The two widths sit on either side of the limit, which is inclusive: 1180 has the column and
    // 1179 does not.
    for (const Row r : {Row{1180, true}, Row{1179, false}}) {
        Driven d(r.width, 800);
        d.driver->frame();
        EXPECT_EQ(starts(d, "Совет дня: "), r.column) << r.width;
    }
}

TEST(HomePage, TipCardWrapsAndNextAdvances) {
    // Starts at the last of the five tips, so the first click is the one that wraps, from 4 to 0.
    // Five rounds then go through tips 4, 0, 1, 2 and 3, and each card is measured before the
    // click.
    Driven d(1440, 900, 1, [](app::App& a) { a.tip = 4; });
    d.driver->frame();
    for (std::uint64_t k = 0; k < 5; ++k) {
        std::optional<tavrinel_ui::geom::Rect> card;
        for (const auto& n : d.driver->nodes())
            if (n.name.starts_with("Совет дня: ")) card = n.rect;
        ASSERT_TRUE(card);
        // The card is 50 high plus 18 for each line of text, so one line gives 68 and four give
        // 122. A result that is not whole would mean the height did not follow the wrapped text.
        const float lines = (card->h - 50) / 18;
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, 4);
        EXPECT_FLOAT_EQ(lines, std::round(lines));
        const std::uint64_t before = d.app().tip;
        ASSERT_TRUE(d.driver->click_named("Следующий совет"));
        EXPECT_EQ(d.app().tip, (before + 1) % 5);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
