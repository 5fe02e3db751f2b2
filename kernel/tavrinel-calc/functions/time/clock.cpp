/*
 * Supplies the current moment through a replaceable function pointer held in an atomic, so one
 * thread can swap the clock while others read it, and turns a moment into a local date serial.
 */
#include "tavrinel-calc/functions/time/clock.h"

#include <atomic>
#include <ctime>

namespace tavrinel_calc::functions::time {

namespace {

// The serial of 1970-01-01.
static constexpr double UNIX_EPOCH_SERIAL = 25569;

std::atomic<Clock> current{system_clock};

}  // namespace

Instant system_clock() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return {std::int64_t(ts.tv_sec), std::uint32_t(ts.tv_nsec)};
}

Clock set_clock(Clock clock) {
    return current.exchange(clock);
}

Instant read_clock() {
    return current.load()();
}

double local_serial(Instant t) {
    // Moments before 1970 all give the serial of 1970-01-01, without the zone offset.
    if (t.seconds < 0) return UNIX_EPOCH_SERIAL;
    std::time_t utc = std::time_t(t.seconds);
    std::tm local{};
    tzset();  // a changed TZ setting applies from the next reading
    std::int64_t offset = localtime_r(&utc, &local) ? std::int64_t(local.tm_gmtoff) : 0;
    double seconds = double(t.seconds + offset) + double(t.nanos) / 1e9;
    return UNIX_EPOCH_SERIAL + seconds / 86400;
}

}  // namespace tavrinel_calc::functions::time
