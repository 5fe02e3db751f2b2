#pragma once
// The wall clock NOW and TODAY read, replaceable so that their results can
// be checked against a fixed time.

#include <cstdint>

namespace tavrinel_calc::functions::time {

// A moment as seconds and nanoseconds since 1970-01-01 00:00 UTC.
struct Instant {
    std::int64_t seconds = 0;
    std::uint32_t nanos = 0;
};

using Clock = Instant (*)();

Instant system_clock();
// Makes `clock` the one NOW and TODAY read (every thread); gives back the previous one.
Clock set_clock(Clock clock);
Instant read_clock();

// The date serial of a moment on the local wall clock (time zone and
// daylight saving of the process's TZ setting), as NOW gives it.
double local_serial(Instant t);

}  // namespace tavrinel_calc::functions::time
