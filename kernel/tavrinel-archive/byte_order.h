#pragma once
// Little-endian fields of the container formats. Reads are bounded: a field
// that would lie beyond the end of the input reads as 0, which is what the
// ZIP and compound-file readers want for damaged headers. The loads by
// pointer are for the bit streams, which know their bytes are there.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace tavrinel_archive::byte_order {

template <typename T>
T read_le(std::span<const uint8_t> data, uint64_t pos)
{
    if (pos > data.size() || data.size() - pos < sizeof(T))
        return 0;
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<T>(static_cast<T>(data[pos + i]) << (8 * i));
    return v;
}

inline uint16_t u16(std::span<const uint8_t> d, uint64_t pos) { return read_le<uint16_t>(d, pos); }
inline uint32_t u32(std::span<const uint8_t> d, uint64_t pos) { return read_le<uint32_t>(d, pos); }
inline uint64_t u64(std::span<const uint8_t> d, uint64_t pos) { return read_le<uint64_t>(d, pos); }

inline uint64_t load_le64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = std::byteswap(v);
    return v;
}

template <typename T>
void put_le(std::vector<uint8_t>& out, T v)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
}

inline void put16(std::vector<uint8_t>& out, uint16_t v) { put_le(out, v); }
inline void put32(std::vector<uint8_t>& out, uint32_t v) { put_le(out, v); }
inline void put64(std::vector<uint8_t>& out, uint64_t v) { put_le(out, v); }

} // namespace tavrinel_archive::byte_order
