// The Recent and Pinned pages through the headless driver.
#include <gtest/gtest.h>

#include "main/hub_window.h"
#include "tavrinel-platform/keys.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_ui::ui::Id;

constexpr std::uint64_t DAY = 86'400;

// The pinned flag comes before the kind, so a table that is not pinned needs both, as in
// doc("/d/a.xlsx", 0, false, 1). Passing the kind third would compile and pin the document
// instead.
recents::Recent doc(std::string path, std::uint64_t back, bool pinned = false, std::uint8_t kind = 0) {
    return recents::Recent{.path = std::move(path),
                           .app = kind,
                           .opened = FIXED_CLOCK - back,
                           .size = 10,
                           .pinned = pinned,
                           .exists = true};
}

// Returns the group titles in node order with the prefix cut off. The prefix length is counted in
// bytes, as substr needs for UTF-8 text.
std::vector<std::string> groups(const Driven& d) {
    std::vector<std::string> out;
    for (const auto& n : d.driver->nodes())
        if (n.name.starts_with("Группа: ")) out.push_back(n.name.substr(std::string("Группа: ").size()));
    return out;
}

TEST(RecentPage, EmptyListMessages) {
    struct Row {
        app::Page page;
        std::string query;
        std::optional<std::uint8_t> filter;
        bool with_rows;
        std::string line;
    };
    // The rows also fix which message wins. The third hides its one table behind a filter for kind
    // 0. In the last both a query and a filter are set, and the query's message is shown. A query
    // of spaces is quoted as typed.
    const Row rows[] = {
        {app::Page::Recent, "", std::nullopt, false, "Недавних файлов пока нет — нажмите «Создать» на Главной"},
        {app::Page::Pinned, "", std::nullopt, false, "Закреплённых файлов нет — нажмите ☆ у файла в списке недавних"},
        {app::Page::Recent, "", 0, true, "Файлов этого вида в списке нет — нажмите «Все»"},
        {app::Page::Recent, "   ", std::nullopt, false, "По запросу «   » ничего не найдено"},
        {app::Page::Pinned, "zzz", 1, true, "По запросу «zzz» ничего не найдено"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        Driven d(1440, 900, 1, [&](app::App& a) {
            a.page = r.page;
            a.query = r.query;
            a.kind_filter = r.filter;
        });
        if (r.with_rows) d.recents->rows = {doc("/d/a.xlsx", 0, false, 1)};
        d.driver->frame();
        EXPECT_TRUE(d.has(r.line)) << d.names();
    }
}

TEST(RecentPage, GroupsInAgeOrderPinnedFirst) {
    Driven d(1440, 900, 1, [](app::App& a) { a.page = app::Page::Recent; });
    // p1 is 90 days old and would fall under the last heading by age, but being pinned puts it in
    // the first. The others are spread so that no heading stays empty: 0, 1, 3, 8 and 45 days.
    d.recents->rows = {
        doc("/d/p1.docx", 90 * DAY, true), doc("/d/p2.docx", 0, true), doc("/d/a.docx", 0),       doc("/d/b.docx", DAY),
        doc("/d/c.docx", 3 * DAY),         doc("/d/e.docx", 8 * DAY),  doc("/d/f.docx", 45 * DAY)};
    d.driver->frame();
    const std::vector<std::string> want = {"Закреплённые",     "Сегодня",           "Вчера",
                                           "Последние 7 дней", "Последние 30 дней", "Ранее"};
    EXPECT_EQ(groups(d), want);
}

TEST(RecentPage, PinnedSearchListsPinnedMatchesWithoutHeaders) {
    Driven d(1440, 900, 1, [](app::App& a) {
        a.page = app::Page::Pinned;
        a.query = "план";
    });
    // One file passes both conditions. Of the others, one matches the query but is not pinned, and
    // one is pinned but does not match, so dropping either condition would leave two files.
    d.recents->rows = {doc("/d/план-1.docx", 0, true), doc("/d/план-2.docx", 0), doc("/d/другое.docx", 0, true)};
    d.driver->frame();
    // Stops the test here if the list is empty, since files[0] below would then be out of range.
    ASSERT_EQ(d.app().files.size(), 1u);
    EXPECT_EQ(d.app().files[0].path, fs::path("/d/план-1.docx"));
    EXPECT_TRUE(groups(d).empty());
    EXPECT_TRUE(d.has("план-1.docx"));
}

TEST(RecentPage, LastOfTwoHundredStaysInView) {
    Driven d(1440, 900, 1, [](app::App& a) { a.page = app::Page::Recent; });
    for (int i = 0; i < 200; ++i) d.recents->rows.push_back(doc("/d/f" + std::to_string(i) + ".docx", 0));
    d.driver->frame();
    // The selection starts on row 0, so 199 presses reach the last index. All times are equal, and
    // the rows are expected to keep the order in which they were given.
    for (int i = 0; i < 199; ++i) d.driver->key(tavrinel_platform::key::Down);
    EXPECT_EQ(d.app().selected, 199u);
    const auto last = d.rect_of("f199.docx");
    ASSERT_TRUE(last);
    // The list area ends 8 above the status bar (top 874).
    EXPECT_LE(last->y + last->h, 874 - 8);
    // A row takes 42, so with one more the list would pass its end at 866. Together with the check
    // above, this puts the last row's bottom edge above 824 and no lower than 866, so the list has
    // not scrolled too far either.
    EXPECT_GT(last->y + last->h + 42, 874 - 8);
    EXPECT_FALSE(d.has("f0.docx"));
    EXPECT_TRUE(groups(d).empty());  // the header lies above the start
}

TEST(RecentPage, ChipFiltersAndResetsTheSelection) {
    Driven d(1440, 900, 1, [](app::App& a) { a.page = app::Page::Recent; });
    d.recents->rows = {doc("/d/a.docx", 0), doc("/d/b.xlsx", 0, false, 1), doc("/d/c.xlsx", 0, false, 1)};
    d.driver->frame();
    // The filter leaves two files, so an index of 2 would point past the end if the click did not
    // put it back to 0.
    d.app().selected = 2;
    ASSERT_TRUE(d.driver->click_named("Таблицы"));
    EXPECT_EQ(d.app().kind_filter, 1);
    EXPECT_EQ(d.app().selected, 0u);
    EXPECT_EQ(d.app().files.size(), 2u);
    // The filter narrows the home page's list too.
    d.app().page = app::Page::Home;
    d.driver->frame();
    EXPECT_EQ(d.app().files.size(), 2u);
    d.app().page = app::Page::Recent;
    d.driver->frame();
    // Clears the filter again after the trip through the home page, and the list is back to three
    // files.
    ASSERT_TRUE(d.driver->click_named("Все"));
    EXPECT_FALSE(d.app().kind_filter);
    EXPECT_EQ(d.app().files.size(), 3u);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
