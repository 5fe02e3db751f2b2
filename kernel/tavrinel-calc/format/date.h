// Date serials (days since the 1900 base, with its 29 February 1900) and
// reading of date and time text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrinel_calc::date {

enum class DateSystem : std::uint8_t { Date1900 = 0, Date1904 = 1 };

// 1904 serials are 1900 serials minus this.
inline constexpr double OFFSET_1904 = 1462;
// The day after 9999-12-31 in each system: serials read from text stay below.
inline constexpr double LIMIT_1900 = 2958466;
inline constexpr double LIMIT_1904 = 2957004;

inline double serial_limit(DateSystem s) {
    return s == DateSystem::Date1904 ? LIMIT_1904 : LIMIT_1900;
}

struct Ymd {
    std::int64_t year;
    std::uint32_t month;
    std::uint32_t day;
    friend bool operator==(const Ymd&, const Ymd&) = default;
};

std::int64_t serial(std::int64_t year, std::uint32_t month, std::uint32_t day);
Ymd from_serial(std::int64_t serial);
std::optional<std::uint32_t> month_name(std::string_view word);
std::optional<double> parse_date(std::string_view text);
std::optional<double> parse_time(std::string_view text);
std::optional<double> parse_date_time_in(std::string_view text, DateSystem system);

// Unicode White_Space trimming, shared by the readers of typed text.
std::string_view trim_space(std::string_view text);

}  // namespace tavrinel_calc::date
