/*
 * Makes the texts of a recent-document row: its folder name, its age and its size, and finds the
 * user's usual folders. Ages and dates come from plain arithmetic on seconds since 1970, so the
 * results depend on no time zone.
 */
#include "tavrinel-hub/model/recent.h"

#include <cstdio>
#include <cstdlib>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::recents {

std::string lossy_text(std::string_view bytes) {
    if (tavrinel_unicode::utf::valid_utf8(bytes)) return std::string(bytes);
    std::string shown;
    // next_utf8 moves i forward itself, so the loop has no step of its own.
    for (std::size_t i = 0; i < bytes.size();)
        tavrinel_unicode::utf::append_utf8(shown, tavrinel_unicode::utf::next_utf8(bytes, i));
    return shown;
}

std::vector<std::filesystem::path> usual_dirs() {
    const char* home = std::getenv("HOME");
    // A variable set to an empty text counts as unset, or the folders would become relative paths.
    if (home == nullptr || *home == '\0') home = std::getenv("USERPROFILE");
    if (home == nullptr || *home == '\0') return {};
    const std::filesystem::path root(home);
    return {root / "Documents", root / "Downloads", root / "Desktop"};
}

namespace {

// The proleptic Gregorian date of a day count since 1970-01-01.
struct Date {
    std::int64_t year;
    unsigned month, day;
};
// Counts in 400-year eras of 146,097 days from 0000-03-01, so that a leap day ends its year. Day 0
// becomes 719,468: era 4, year 369 of it, day 306 from March, which is 1 January; the last line
// then adds the year for January and February, giving 1970.
Date civil_from_days(std::int64_t z) {
    z += 719'468;
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const auto doe = static_cast<unsigned>(z - era * 146'097);
    const unsigned yoe = (doe - doe / 1'460 + doe / 36'524 - doe / 146'096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

}  // namespace

std::string when(std::uint64_t time, std::uint64_t now) {
    constexpr std::uint64_t MINUTE = 60, HOUR = 3'600, DAY = 86'400, WEEK = 604'800;
    // A time ahead of now gets age 0; the unsigned subtraction would wrap to a huge age.
    const std::uint64_t age = time > now ? 0 : now - time;
    if (age < MINUTE) return "только что";
    if (age < HOUR) return std::to_string(age / MINUTE) + " мин назад";
    if (age < DAY) return std::to_string(age / HOUR) + " ч назад";
    // Yesterday here means 24 to 48 hours ago, whatever the calendar day.
    if (age < 2 * DAY) return "вчера";
    if (age < WEEK) return std::to_string(age / DAY) + " дн. назад";
    const Date d = civil_from_days(static_cast<std::int64_t>(time / DAY));
    char text[32];
    std::snprintf(text, sizeof text, "%02u.%02u.%lld", d.day, d.month, static_cast<long long>(d.year));
    return text;
}

std::string Recent::folder() const {
    return lossy_text(path.parent_path().filename().native());
}

std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t KIB = 1024, MIB = 1024 * 1024;
    if (bytes < KIB) return std::to_string(bytes) + " Б";
    // Whole kibibytes are cut, not rounded: 2,047 bytes read as 1.
    if (bytes < MIB) return std::to_string(bytes / KIB) + " КБ";
    // Tenths of a mebibyte, half up, without overflow near the top of the range.
    std::uint64_t tenths = bytes / MIB * 10 + ((bytes % MIB) * 10 + MIB / 2) / MIB;
    // A fraction that rounds up to ten tenths carries over: one byte short of 2 MiB gives 10 + 10
    // = 20 tenths, shown as "2,0".
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " МБ";
}

}  // namespace tavrinel_hub::recents
