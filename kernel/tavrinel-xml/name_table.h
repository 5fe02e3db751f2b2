// Names by their bytes, for one parse: each distinct element or attribute
// name is built once and every use takes a shared copy. A flat table with
// open addressing, since a large part looks a name up for every tag and
// attribute it has; names of up to eight bytes, the usual case, are compared
// as one packed word.
#pragma once

#include "tavrinel-base/byte_order.h"
#include "tavrinel-xml/name.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace tavrinel_xml {

class NameTable {
  public:
    // Keys are views the caller keeps alive as long as the table: into the
    // parsed text, or into the names' own buffers.
    const Name* find(std::string_view key) const {
        if (slots_.empty()) return nullptr;
        Key k = key_of(key);
        for (std::size_t i = home(k.hash);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.size == EMPTY) return nullptr;
            if (s.word == k.word && s.size == key.size() && (key.size() <= 8 || same_long(s, key))) return &s.name;
        }
    }
    // `key` must not be in the table yet. The reference lasts until the next
    // insertion.
    const Name& insert(std::string_view key, Name name);

    std::size_t size() const { return used_; }

    // Up to eight bytes packed so that, with the length, no two keys agree:
    // two overlapping four-byte loads, or the first, middle and last byte.
    static std::uint64_t pack(const char* p, std::size_t n) {
        if (n >= 4) {
            const auto* u = reinterpret_cast<const std::uint8_t*>(p);
            return tavrinel_base::load_le32(u) | (std::uint64_t{tavrinel_base::load_le32(u + n - 4)} << 32);
        }
        if (n == 0) return 0;
        auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
        return byte(0) | (byte(n / 2) << 8) | (byte(n - 1) << 16);
    }

    // Whether n bytes agree; names of eight to sixteen bytes ("table-cell",
    // most attribute names) as two overlapping words, sparing a library call.
    static bool same_bytes(const char* a, const char* b, std::size_t n) {
        if (n >= 8 && n <= 16) return load64(a) == load64(b) && load64(a + n - 8) == load64(b + n - 8);
        return std::memcmp(a, b, n) == 0;
    }

  private:
    static constexpr std::size_t EMPTY = ~std::size_t{0};

    struct Slot {
        std::uint64_t word = 0;  // the packed bytes, or the hash of a longer key
        std::size_t size = EMPTY;
        const char* data = nullptr;
        Name name;
    };

    struct Key {
        std::uint64_t word;
        std::uint64_t hash;
    };

    static Key key_of(std::string_view key) {
        if (key.size() > 8) {
            std::uint64_t h = long_hash(key);
            return {h, h};
        }
        std::uint64_t w = pack(key.data(), key.size());
        return {w, (w + key.size()) * 0x9E3779B97F4A7C15ull};
    }
    static std::uint64_t long_hash(std::string_view key);
    static bool same_long(const Slot& s, std::string_view key) { return same_bytes(s.data, key.data(), key.size()); }
    static std::uint64_t load64(const char* p) {
        return tavrinel_base::load_le64(reinterpret_cast<const std::uint8_t*>(p));
    }

    // Multiplicative hashing: the high bits are the well-mixed ones.
    std::size_t home(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> shift_); }
    void grow();

    std::vector<Slot> slots_;  // a power of two in size, at most half used
    std::size_t mask_ = 0;
    unsigned shift_ = 64;
    std::size_t used_ = 0;
};

}  // namespace tavrinel_xml
