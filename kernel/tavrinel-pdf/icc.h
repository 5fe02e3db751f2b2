#pragma once
// The sRGB display profile of every file's output intent, built in code: an
// ICC version 2.1 matrix/TRC profile of 2,536 bytes (D50 white, the sRGB
// primaries adapted to D50, one 1,024-entry tone curve for all three channels).
#include <cstdint>
#include <vector>

namespace tavrinel_pdf::icc {

std::vector<std::uint8_t> srgb_profile();

// The profile's tags, each as its bytes.
std::vector<std::uint8_t> desc();
// The copyright tag.
std::vector<std::uint8_t> text();
std::vector<std::uint8_t> xyz(double x, double y, double z);
std::vector<std::uint8_t> trc();

}  // namespace tavrinel_pdf::icc
