/*
 * Moves 32-bit and 64-bit integers to and from byte buffers in a chosen byte order. Copying with
 * memcpy lets the pointer have any alignment; the caller must provide 4 or 8 accessible bytes. The
 * be functions swap and the le functions do not, which matches a little-endian host.
 */
#pragma once
// Byte-order loads and stores shared by the hashes and ciphers of this library.
#include <cstdint>
#include <cstring>

namespace tavrinel_cipher::endian {

// Bytes 01 02 03 04 arrive as 0x04030201 and are swapped to 0x01020304.
inline std::uint32_t load_be32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}
inline std::uint64_t load_be64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}
inline std::uint32_t load_le32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline std::uint64_t load_le64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void store_be32(std::uint8_t* p, std::uint32_t v) {
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}
inline void store_be64(std::uint8_t* p, std::uint64_t v) {
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}
inline void store_le32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
inline void store_le64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

}  // namespace tavrinel_cipher::endian
