#pragma once
// The date and time texts of a file time, as the file information panel,
// the date and time inserts and the header and footer fields show them.
#include <cstdint>
#include <string>
#include <utility>

namespace tavrinel_vizaza::localtime {

// 1 January 1970 in 100-nanosecond steps since 1 January 1601.
inline constexpr std::uint64_t UNIX_EPOCH_TICKS = 116444736000000000ull;
inline constexpr std::uint64_t TICKS_PER_SECOND = 10000000ull;

// A 64-bit count of 100-ns steps since 1601 in its two 32-bit halves, read
// in the local time zone (TZ honoured): "DD.MM.YYYY" and "HH:MM". Times
// before 1970 read as the first second of 1970.
std::pair<std::string, std::string> local_text(std::uint32_t low, std::uint32_t high);

// The same for seconds since 1970, as the file system reports them.
std::pair<std::string, std::string> local_text_seconds(std::int64_t seconds);

}  // namespace tavrinel_vizaza::localtime
