/*
 * Fills and enlarges the flat table that the header's find probes, and hashes its longer keys.
 * Insertion and growth walk forward from a key's home slot to the first empty one, the path a
 * lookup follows. At least half the slots stay empty, so each walk ends.
 */
#include "tavrinel-xml/name_table.h"

#include "tavrinel-xml/detail/scan.h"

#include <bit>
#include <utility>

namespace tavrinel_xml {

namespace {

constexpr std::uint64_t K0 = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t K1 = 0xC2B2AE3D27D4EB4Full;

std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    unsigned __int128 m = static_cast<unsigned __int128>(a ^ K0) * (b ^ K1);
    return static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64);
}

}  // namespace

// Keys past eight bytes ("{uri}local" forms, long attribute names): sixteen
// bytes a step, then the last sixteen (or all of a shorter key), overlapping
// what came before.
std::uint64_t NameTable::long_hash(std::string_view key) {
    const char* p = key.data();
    std::size_t n = key.size();
    std::uint64_t h = n * K1;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) h = mix(word_at(p + i) ^ h, word_at(p + i + 8));
    // A 20-byte key takes bytes 0 to 15 above and 4 to 19 here; a 9-byte one takes 0 to 7 and 1 to
    // 8.
    if (i < n) h = mix(word_at(p + (n >= 16 ? n - 16 : 0)) ^ h, word_at(p + n - 8));
    return mix(h, n) * K0;
}

const Name& NameTable::insert(std::string_view key, Name name) {
    // With 32 slots the 17th name gives 34 > 32 and doubles the table first.
    if (2 * (used_ + 1) > slots_.size()) grow();
    Key k = key_of(key);
    std::size_t i = home(k.hash);
    while (slots_[i].size != EMPTY) i = (i + 1) & mask_;
    slots_[i] = Slot{k.word, key.size(), key.data(), std::move(name)};
    ++used_;
    return slots_[i].name;
}

void NameTable::grow() {
    constexpr std::size_t FIRST = 32;
    std::size_t size = slots_.empty() ? FIRST : 2 * slots_.size();
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
    mask_ = size - 1;
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
    for (Slot& s : old) {
        if (s.size == EMPTY) continue;
        // Reads the key's bytes again, so they must still be alive.
        std::size_t i = home(key_of(std::string_view(s.data, s.size)).hash);
        while (slots_[i].size != EMPTY) i = (i + 1) & mask_;
        slots_[i] = std::move(s);
    }
}

}  // namespace tavrinel_xml
