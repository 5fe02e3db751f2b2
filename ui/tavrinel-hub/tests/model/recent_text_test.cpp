/*
 * Pins the age and size texts of recent documents at the values where the wording changes. Both
 * functions are handed their numbers, the current time included, so the results don't depend on
 * the clock.
 */
#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include "tavrinel-hub/model/recent.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::recents;

TEST(RecentTexts, WhenAtEveryBoundary) {
    // The texts count in UTC whatever zone the machine is in.
    ::setenv("TZ", "Asia/Vladivostok", 1);
    ::tzset();
    constexpr std::uint64_t NOW = 1'772'668'800;  // 2026-03-05 00:00:00 UTC
    struct Case {
        std::uint64_t time;
        const char* text;
    };
    // Ages here count elapsed seconds, not calendar days: NOW is midnight, yet NOW - 86'399,
    // already on the previous date, still reads "23 ч назад". Units are cut down, so 3'599 seconds
    // are 59 minutes.
    const Case cases[] = {
        {NOW + 1, "только что"},
        {NOW, "только что"},
        {NOW - 59, "только что"},
        {NOW - 60, "1 мин назад"},
        {NOW - 3'599, "59 мин назад"},
        {NOW - 3'600, "1 ч назад"},
        {NOW - 86'399, "23 ч назад"},
        {NOW - 86'400, "вчера"},
        {NOW - 172'799, "вчера"},
        {NOW - 172'800, "2 дн. назад"},
        {NOW - 604'799, "6 дн. назад"},
        {NOW - 604'800, "26.02.2026"},
        {0, "01.01.1970"},
        {951'782'400, "29.02.2000"},
    };
    for (const auto& c : cases) EXPECT_EQ(when(c.time, NOW), c.text) << c.time;
    // The last second of 2099; both times exceed a signed 32-bit number.
    EXPECT_EQ(when(4'102'444'799, 4'200'000'000), "31.12.2099");
    ::unsetenv("TZ");
    ::tzset();
}

TEST(RecentTexts, SizeAtEveryBoundary) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // Kilobytes are cut down, so 1'048'575 bytes stay at 1023. Megabytes are rounded to one
    // decimal and are the largest unit, even for 10'485'760'000 bytes.
    const Case cases[] = {
        {0, "0 Б"},
        {1'023, "1023 Б"},
        {1'024, "1 КБ"},
        {1'048'575, "1023 КБ"},
        {1'048'576, "1,0 МБ"},
        {1'572'864, "1,5 МБ"},
        // 1.25 and 1.75 MiB are exact: ties go up.
        {1'310'720, "1,3 МБ"},
        {1'835'008, "1,8 МБ"},
        {10'485'760'000, "10000,0 МБ"},
    };
    for (const auto& c : cases) EXPECT_EQ(size_text(c.bytes), c.text) << c.bytes;
}

}  // namespace TAVRINEL_FILE_LOCAL
