// Constants of the built-in styles.
#pragma once

#include <cstdint>

namespace tavrinel_text_model::builtin {

inline constexpr std::int64_t kPoint = 12700;

struct HeadingRow {
  std::int64_t size;
  std::uint32_t color;
  bool italic;
  std::int64_t space_before;
};

// Headings 1 to 9.
inline constexpr HeadingRow kHeadings[9] = {
    {16 * kPoint, 0x2F5496, false, 12 * kPoint}, {13 * kPoint, 0x2F5496, false, 2 * kPoint},
    {12 * kPoint, 0x1F3763, false, 2 * kPoint},  {11 * kPoint, 0x2F5496, true, 2 * kPoint},
    {11 * kPoint, 0x2F5496, false, 2 * kPoint},  {11 * kPoint, 0x2F5496, false, 2 * kPoint},
    {11 * kPoint, 0x1F3763, true, 2 * kPoint},   {11 * kPoint, 0x272727, false, 2 * kPoint},
    {11 * kPoint, 0x272727, true, 2 * kPoint},
};

}  // namespace tavrinel_text_model::builtin
