// A hash of short texts (format codes, formula keys) for the caches that
// look them up on every entry or render: eight bytes at a time, the last
// word read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavrinel_calc {

inline std::size_t text_hash(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    if (s.size() >= 8)
        std::memcpy(&tail, s.data() + s.size() - 8, 8);  // overlaps the last word
    else
        for (char c : s) tail = tail << 8 | static_cast<unsigned char>(c);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return std::size_t(h ^ (h >> 29));
}

}  // namespace tavrinel_calc
