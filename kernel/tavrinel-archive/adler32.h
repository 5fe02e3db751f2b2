#pragma once
// Adler-32, the checksum that closes a zlib stream (PNG image data, PDF
// Flate streams).

#include <cstdint>
#include <span>

namespace tavrinel_archive::adler32 {

// Sums modulo 65521; an empty input gives 1.
uint32_t adler32(std::span<const uint8_t> data);

}  // namespace tavrinel_archive::adler32
