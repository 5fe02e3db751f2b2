// File times as the date and time the user reads, in the local time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tavrinel-vizaza/model/localtime.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_vizaza::localtime::local_text;
using tavrinel_vizaza::localtime::UNIX_EPOCH_TICKS;

// TZ for the test's length, given back after.
class Zone {
  public:
    explicit Zone(const char* tz) {
        // A copy is kept because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
    }
    ~Zone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
    }

  private:
    // Has no value when TZ was not set, which tells the destructor to remove the variable rather
    // than set it.
    std::optional<std::string> old_;
};

// Splits the 64-bit time into the low and high halves, in the order local_text takes them; the
// first cast keeps just the low 32 bits.
std::pair<std::string, std::string> at(std::uint64_t ticks) {
    return local_text(static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32));
}

// File time ticks are 100 nanoseconds long, so ten million make a second.
constexpr std::uint64_t SECOND = 10000000;

struct Row {
    std::uint64_t ticks;
    const char* date;
    const char* time;
};

TEST(LocalText, InUtc) {
    Zone utc("UTC");
    // Times before 1970 are shown as its first minute, both for zero and for one tick too early.
    // Seconds are cut, not rounded: 86399 seconds is 23:59:59 and reads "23:59".
    const Row rows[] = {
        {UNIX_EPOCH_TICKS, "01.01.1970", "00:00"},
        {UNIX_EPOCH_TICKS + 86399 * SECOND, "01.01.1970", "23:59"},
        {0, "01.01.1970", "00:00"},
        {UNIX_EPOCH_TICKS - 1, "01.01.1970", "00:00"},
        {UNIX_EPOCH_TICKS + SECOND - 1, "01.01.1970", "00:00"},
        // 29 February 2024 12:30 UTC.
        {UNIX_EPOCH_TICKS + 1709209800ull * SECOND, "29.02.2024", "12:30"},
        {UNIX_EPOCH_TICKS + 1709251199ull * SECOND, "29.02.2024", "23:59"},
        {UNIX_EPOCH_TICKS + 1709251200ull * SECOND, "01.03.2024", "00:00"},
        // 31 December 2099 09:05.
        {UNIX_EPOCH_TICKS + 4102391100ull * SECOND, "31.12.2099", "09:05"},
    };
    for (const Row& r : rows) {
        const auto [date, time] = at(r.ticks);
        EXPECT_EQ(date, r.date) << r.ticks;
        EXPECT_EQ(time, r.time) << r.ticks;
    }
}

TEST(LocalText, TheLocalZoneMovesTheDay) {
    Zone moscow("Europe/Moscow");
    // Moscow kept UTC+3 in 1970.
    const auto [date, time] = at(UNIX_EPOCH_TICKS + 86399 * SECOND);
    // 23:59:59 UTC plus three hours is 02:59:59 on the next day.
    EXPECT_EQ(date, "02.01.1970");
    EXPECT_EQ(time, "02:59");
    // A date inserted after 21:00 UTC in Moscow is the next day there.
    const auto [d2, t2] = at(UNIX_EPOCH_TICKS + 1709236800ull * SECOND);  // 29.02.2024 20:00 UTC
    // 20:00 UTC is still the same day in Moscow, at 23:00; one hour later it is midnight and the
    // leap day has passed into March.
    EXPECT_EQ(d2, "29.02.2024");
    EXPECT_EQ(t2, "23:00");
    const auto [d3, t3] = at(UNIX_EPOCH_TICKS + 1709240400ull * SECOND);  // 21:00 UTC
    EXPECT_EQ(d3, "01.03.2024");
    EXPECT_EQ(t3, "00:00");
}

TEST(LocalText, TheLargestFileTimeStillReads) {
    Zone utc("UTC");
    // All bits set is some 58,000 years of ticks, so the year has five digits. The exact date is
    // left open, but the time must still have the five characters of "HH:MM".
    const auto [date, time] = at(~std::uint64_t{0});
    EXPECT_FALSE(date.empty());
    EXPECT_EQ(time.size(), 5u);
}

}  // namespace TAVRINEL_FILE_LOCAL
