// Little- and big-endian loads and stores. The pointer forms are for code that
// knows its bytes are there; the span forms read a field past the end as 0,
// which is what readers of damaged headers want.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace tavrinel_base {

// Copies through memcpy, so `p` needs no alignment, but sizeof(T) bytes must be readable there.
// The bytes 34 12 load as the uint16_t 0x1234 on a host of either order.
template <typename T>
T load_le(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) v = std::byteswap(v);
    return v;
}

// Mirrors load_le with the swap on little-endian hosts: the bytes 12 34 load as 0x1234.
template <typename T>
T load_be(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    if constexpr (std::endian::native == std::endian::little && sizeof(T) > 1) v = std::byteswap(v);
    return v;
}

// T also sets how many bytes are written, so `p` needs room for sizeof(T). The swap changes only
// the local copy of `v`.
template <typename T>
void store_le(uint8_t* p, T v) {
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) v = std::byteswap(v);
    std::memcpy(p, &v, sizeof(T));
}

template <typename T>
void store_be(uint8_t* p, T v) {
    if constexpr (std::endian::native == std::endian::little && sizeof(T) > 1) v = std::byteswap(v);
    std::memcpy(p, &v, sizeof(T));
}

inline uint16_t load_le16(const uint8_t* p) {
    return load_le<uint16_t>(p);
}
inline uint32_t load_le32(const uint8_t* p) {
    return load_le<uint32_t>(p);
}
inline uint64_t load_le64(const uint8_t* p) {
    return load_le<uint64_t>(p);
}
inline uint16_t load_be16(const uint8_t* p) {
    return load_be<uint16_t>(p);
}
inline uint32_t load_be32(const uint8_t* p) {
    return load_be<uint32_t>(p);
}
inline uint64_t load_be64(const uint8_t* p) {
    return load_be<uint64_t>(p);
}

// The fixed parameter type converts the argument first: a plain 5 writes two bytes here, but
// sizeof(int) through store_le.
inline void store_le16(uint8_t* p, uint16_t v) {
    store_le(p, v);
}
inline void store_le32(uint8_t* p, uint32_t v) {
    store_le(p, v);
}
inline void store_le64(uint8_t* p, uint64_t v) {
    store_le(p, v);
}
inline void store_be16(uint8_t* p, uint16_t v) {
    store_be(p, v);
}
inline void store_be32(uint8_t* p, uint32_t v) {
    store_be(p, v);
}
inline void store_be64(uint8_t* p, uint64_t v) {
    store_be(p, v);
}

// Bounded read: a field that would lie beyond the end reads as 0.
template <typename T>
T read_le(std::span<const uint8_t> data, uint64_t pos) {
    // Testing `pos` first keeps the subtraction from wrapping, and no sum with `pos` can overflow.
    // With 10 bytes, a uint32_t at 8 has 2 left, so it reads as 0, not as a partial value.
    if (pos > data.size() || data.size() - pos < sizeof(T)) return 0;
    return load_le<T>(data.data() + pos);
}

template <typename T>
T read_be(std::span<const uint8_t> data, uint64_t pos) {
    // A caller that must tell a missing field from a stored 0 has to check the length itself.
    if (pos > data.size() || data.size() - pos < sizeof(T)) return 0;
    return load_be<T>(data.data() + pos);
}

// The width appended is that of the deduced T, so a field's size depends on the argument's exact
// type; cast or name T to fix it.
template <typename T>
void append_le(std::vector<uint8_t>& out, T v) {
    uint8_t b[sizeof(T)];
    store_le(b, v);
    out.insert(out.end(), b, b + sizeof(T));
}

template <typename T>
void append_be(std::vector<uint8_t>& out, T v) {
    uint8_t b[sizeof(T)];
    store_be(b, v);
    // Growing `out` may reallocate, which invalidates pointers and spans into it.
    out.insert(out.end(), b, b + sizeof(T));
}

}  // namespace tavrinel_base
