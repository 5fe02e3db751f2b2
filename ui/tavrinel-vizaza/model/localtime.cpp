/*
 * Turns a moment into a date text and a time text. Both entry points end in `local_text_seconds`:
 * file-time halves are first joined and rebased to seconds since 1970. The C library supplies the
 * local calendar fields, and `civil` takes over with UTC arithmetic when it cannot.
 */
#include "tavrinel-vizaza/model/localtime.h"

#include <time.h>

#include <cstdio>

namespace tavrinel_vizaza::localtime {

namespace {

// Days since 1970 to the proleptic Gregorian date (H. Hinnant's method).
void civil(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    // Counting from 1 March of year 0 puts the leap day at the end of a year. Day 0 becomes
    // 719468: era 4, year of era 369, day of year 306, `mp` 10, hence 1 January 1970.
    days += 719468;
    // Division truncates towards zero, so negative days are shifted first to round down.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year that began before them, so one is added.
    year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

std::pair<std::string, std::string> texts(std::int64_t year, unsigned month, unsigned day, unsigned hour,
                                          unsigned minute) {
    char date[48], time[16];
    std::snprintf(date, sizeof date, "%02u.%02u.%lld", day, month, static_cast<long long>(year));
    std::snprintf(time, sizeof time, "%02u:%02u", hour, minute);
    return {date, time};
}

}  // namespace

std::pair<std::string, std::string> local_text_seconds(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    // The zone is read again each time, so a changed TZ takes effect.
    tzset();
    const auto t = static_cast<time_t>(seconds);
    struct tm local {};
    // The comparison catches a `time_t` too narrow for the value, and `localtime_r` returns null
    // when the year does not fit.
    if (static_cast<std::int64_t>(t) == seconds && localtime_r(&t, &local) != nullptr)
        return texts(static_cast<std::int64_t>(local.tm_year) + 1900, static_cast<unsigned>(local.tm_mon + 1),
                     static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_hour),
                     static_cast<unsigned>(local.tm_min));
    // Past what the C library can express: the date in UTC is still right.
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civil(seconds / 86400, year, month, day);
    const auto rest = static_cast<unsigned>(seconds % 86400);
    return texts(year, month, day, rest / 3600, rest % 3600 / 60);
}

std::pair<std::string, std::string> local_text(std::uint32_t low, std::uint32_t high) {
    const std::uint64_t ticks = (std::uint64_t{high} << 32) | low;
    // The test comes before the subtraction because the unsigned difference would wrap for earlier
    // times.
    const std::uint64_t seconds = ticks >= UNIX_EPOCH_TICKS ? (ticks - UNIX_EPOCH_TICKS) / TICKS_PER_SECOND : 0;
    return local_text_seconds(static_cast<std::int64_t>(seconds));
}

}  // namespace tavrinel_vizaza::localtime
