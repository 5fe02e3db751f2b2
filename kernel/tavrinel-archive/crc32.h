#pragma once
// CRC-32 of ISO-HDLC / IEEE 802.3, the checksum of ZIP and PNG.

#include <cstdint>
#include <span>

namespace tavrinel_archive::crc32 {

// CRC-32 of `data`; an empty input gives 0.
uint32_t crc32(std::span<const uint8_t> data);

// Continues a CRC: `crc32(a + b) == update(crc32(a), b)`.
uint32_t update(uint32_t crc, std::span<const uint8_t> data);

// The portable table-driven path alone, so tests can hold the fast path
// against it on the same inputs.
uint32_t update_portable(uint32_t crc, std::span<const uint8_t> data);

namespace detail {
// Carry-less-multiply folding over the pre-inverted register; `len` is a
// multiple of 16 and at least 64. Returns the pre-inverted register.
uint32_t fold_pclmul(uint32_t state, const uint8_t* data, size_t len);
}  // namespace detail

}  // namespace tavrinel_archive::crc32
