#pragma once
// The system clock, random source and process id, as the identifier generator needs them.

#include <array>
#include <cstdint>

namespace tavrinel_file_platform::system {

// Nanoseconds since 1970-01-01 UTC from the precise wall clock; 0 before 1970.
unsigned __int128 now_ns();
// 128 bits from the system's random source.
std::array<std::uint8_t, 16> random_key();
std::uint32_t process_id();

}  // namespace tavrinel_file_platform::system
