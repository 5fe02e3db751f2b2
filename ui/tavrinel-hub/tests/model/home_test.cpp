/*
 * Pins the texts of the home page: greeting, plural of the document count, date line and tips. The
 * date line joins two of these concerns, since it turns a UTC time into the local calendar day and
 * then applies the plural rule to the count.
 */
#include "tavrinel-hub/model/home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace tavrinel_hub {
namespace TAVRINEL_FILE_LOCAL {

TEST(HomeTexts, GreetingByLocalHour) {
    struct Row {
        int hour;
        std::string_view text;
    };
    // The hours sit on both sides of each change: 4 and 5, 11 and 12, 17 and 18, 22 and 23. Night
    // wraps around midnight, from 23 to 4.
    const Row rows[] = {{0, "Доброй ночи"},   {4, "Доброй ночи"},   {5, "Доброе утро"},
                        {11, "Доброе утро"},  {12, "Добрый день"},  {17, "Добрый день"},
                        {18, "Добрый вечер"}, {22, "Добрый вечер"}, {23, "Доброй ночи"}};
    for (const Row& r : rows) EXPECT_EQ(home::greeting(r.hour), r.text) << r.hour;
}

TEST(HomeTexts, DocumentPlurals) {
    struct Row {
        std::uint64_t n;
        std::string_view word;
    };
    // The last two digits are looked at before the last one: 21 takes "документ", but 11 and 111
    // take "документов".
    const Row rows[] = {{0, "документов"},  {1, "документ"},    {2, "документа"},   {5, "документов"},
                        {11, "документов"}, {21, "документ"},   {22, "документа"},  {112, "документов"},
                        {14, "документов"}, {104, "документа"}, {111, "документов"}};
    for (const Row& r : rows) EXPECT_EQ(home::documents_word(r.n), r.word) << r.n;
}

TEST(HomeTexts, DateLineByLocalCalendar) {
    // 2026-05-13 22:30 UTC: a Wednesday in UTC, Thursday the 14th in Moscow.
    const std::uint64_t t = 1'778'711'400;
    ::setenv("TZ", "UTC", 1);
    EXPECT_EQ(home::date_line(t, 0), "Среда, 13 мая · сегодня изменено 0 документов");
    ::setenv("TZ", "Europe/Moscow", 1);
    // The same instant as above, three hours later on the Moscow clock: 01:30 on the next day.
    EXPECT_EQ(home::date_line(t, 21), "Четверг, 14 мая · сегодня изменено 21 документ");
    ::setenv("TZ", "UTC", 1);
}

TEST(HomeTexts, TipsWithCtrlF) {
    EXPECT_EQ(home::tip_text(0), "Нажмите Ctrl+F и начните печатать — список документов сузится сразу.");
    // Tip numbers wrap around instead of running off the end.
    EXPECT_EQ(home::tip_text(6), home::tip_text(1));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_hub
