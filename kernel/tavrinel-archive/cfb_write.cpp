/*
 * Builds a whole compound file in memory from named streams, all placed directly under the root.
 * Streams are first collected; finishing then splits them into small and ordinary ones, counts
 * sectors, solves for the FAT's own size, numbers the sectors and builds the name tree, and only
 * after that writes bytes. The writing must follow the numbering: FAT, DIFAT, directory, mini FAT,
 * mini stream, then the larger streams in order of addition. Changing one order without the other
 * would make links point at the wrong sectors.
 */
#include "tavrinel-archive/cfb_write.h"

#include "tavrinel-base/byte_order.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace tavrinel_archive::cfb_write {

namespace {

constexpr uint64_t SECTOR = 512;
constexpr uint64_t MINI_SECTOR = 64;
// Streams of 4095 bytes take 64 mini sectors, those of 4096 take 8 ordinary ones. The header
// carries the same value, so a reader looks in the same place.
constexpr uint64_t MINI_CUTOFF = 4096;
constexpr uint64_t WORDS_PER_SECTOR = SECTOR / 4;
constexpr uint64_t ENTRIES_PER_DIR_SECTOR = SECTOR / 128;
constexpr uint64_t HEADER_DIFAT = 109;
constexpr uint64_t DIFAT_PER_SECTOR = WORDS_PER_SECTOR - 1;  // the last word links on

constexpr uint32_t FREE_SECT = 0xFFFFFFFF;
constexpr uint32_t END_OF_CHAIN = 0xFFFFFFFE;
constexpr uint32_t FAT_SECT = 0xFFFFFFFD;
constexpr uint32_t DIF_SECT = 0xFFFFFFFC;

constexpr uint8_t STREAM = 2;
constexpr uint8_t ROOT = 5;

// Gives 2 for (100, 64) and 0 for (0, 64), so an empty group takes no sectors.
uint64_t ceil_div(uint64_t a, uint64_t b) {
    return (a + b - 1) / b;
}

// Overwrites four bytes that must already exist, lowest byte first.
void put_at32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Chains `count` sectors from `first` in `fat`; returns the first sector or
// ENDOFCHAIN for an empty group.
uint32_t chain_group(std::vector<uint32_t>& fat, uint32_t first, uint64_t count) {
    // With `first` 5 and `count` 3, entry 5 gets 6, entry 6 gets 7 and entry 7 the end mark. The
    // entries must already be in `fat`.
    for (uint64_t i = 0; i < count; ++i)
        fat[first + i] = i + 1 == count ? END_OF_CHAIN : static_cast<uint32_t>(first + i + 1);
    return count == 0 ? END_OF_CHAIN : first;
}

// Fills one 128-byte directory entry.
void put_entry(std::vector<uint8_t>& out, size_t at, const std::u16string& name, uint8_t kind, uint8_t colour,
               uint32_t left, uint32_t right, uint32_t child, uint32_t start, uint64_t size) {
    // The terminator and the fields not set here rely on the caller having zeroed the entry. A
    // name may have at most 31 units, or no terminator fits before 0x40.
    for (size_t i = 0; i < name.size(); ++i) {
        out[at + 2 * i] = static_cast<uint8_t>(name[i]);
        out[at + 2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
    }
    // The terminator counts, so the 10 units of "Root Entry" give 22; an unused slot gets 0.
    uint16_t name_bytes = name.empty() && kind == 0 ? 0 : static_cast<uint16_t>((name.size() + 1) * 2);
    out[at + 0x40] = static_cast<uint8_t>(name_bytes);
    out[at + 0x41] = static_cast<uint8_t>(name_bytes >> 8);
    out[at + 0x42] = kind;
    out[at + 0x43] = colour;
    put_at32(out, at + 0x44, left);
    put_at32(out, at + 0x48, right);
    put_at32(out, at + 0x4C, child);
    put_at32(out, at + 0x74, start);
    put_at32(out, at + 0x78, static_cast<uint32_t>(size));
    put_at32(out, at + 0x7C, static_cast<uint32_t>(size >> 32));
}

}  // namespace

// The deepest level of the tree that `build` makes from `n` entries, with the top as 0: 3 entries
// give 1, 4 give 2. The split must stay the same as there, because the colours depend on it.
unsigned depth_of(size_t n) {
    if (n < 2) return 0;
    return 1 + std::max(depth_of(n / 2), depth_of(n - n / 2 - 1));
}

// The middle entry becomes the node and each half a subtree, so the tree keeps the sorted order
// and the recursion is only about log2 of the count deep. The values in `sorted` index `nodes`
// directly.
uint32_t build(std::span<const uint32_t> sorted, std::vector<TreeNode>& nodes, unsigned depth, unsigned height) {
    if (sorted.empty()) return NO_STREAM;
    size_t mid = sorted.size() / 2;
    uint32_t node = sorted[mid];
    nodes[node].left = build(sorted.first(mid), nodes, depth + 1, height);
    nodes[node].right = build(sorted.subspan(mid + 1), nodes, depth + 1, height);
    // The levels above the deepest are full. With only the deepest one red (0) and the rest black
    // (1), each way down passes the same number of black nodes and no red node has a red child.
    nodes[node].colour = depth == height ? 0 : 1;
    return node;
}

void CfbWriter::add(std::string_view name, std::vector<uint8_t> data) {
    size_t pos = 0, chars = 0, units = 0;
    while (pos < name.size() && chars < MAX_NAME_UNITS) {
        size_t next = pos;
        char32_t c = tavrinel_unicode::utf::next_utf8(name, next);
        size_t width = c >= 0x10000 ? 2 : 1;
        // The name is cut between characters: with one unit left, a character that needs a
        // surrogate pair is dropped whole, and so is everything after it.
        if (units + width > MAX_NAME_UNITS) break;
        units += width;
        ++chars;
        pos = next;
    }
    streams_.push_back({std::string(name.substr(0, pos)), std::move(data)});
}

std::vector<uint8_t> CfbWriter::finish() && {
    const size_t n = streams_.size();

    // Streams of 1..4095 bytes go to the mini stream, in order of addition.
    std::vector<uint8_t> mini_stream;
    std::vector<uint32_t> mini_fat;
    // Empty streams keep this start and take no sector.
    std::vector<uint32_t> starts(n, END_OF_CHAIN);
    uint64_t regular_sectors = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto& d = streams_[i].data;
        if (d.empty()) continue;
        if (d.size() >= MINI_CUTOFF) {
            regular_sectors += ceil_div(d.size(), SECTOR);
            continue;
        }
        // The size of `mini_fat` is also the next free mini sector, because the padding below
        // keeps 64 bytes of mini stream per entry. A 100-byte stream takes two entries and 128
        // bytes.
        uint32_t first = static_cast<uint32_t>(mini_fat.size());
        uint64_t count = ceil_div(d.size(), MINI_SECTOR);
        mini_fat.resize(mini_fat.size() + count);
        starts[i] = chain_group(mini_fat, first, count);
        mini_stream.insert(mini_stream.end(), d.begin(), d.end());
        mini_stream.resize(ceil_div(mini_stream.size(), MINI_SECTOR) * MINI_SECTOR, 0);
    }

    const uint64_t mini_fat_sectors = ceil_div(mini_fat.size(), WORDS_PER_SECTOR);
    const uint64_t mini_stream_sectors = ceil_div(mini_stream.size(), SECTOR);
    // The extra entry is the root, so there is a directory sector even with no streams.
    const uint64_t dir_sectors = ceil_div(n + 1, ENTRIES_PER_DIR_SECTOR);
    const uint64_t r = regular_sectors + mini_fat_sectors + mini_stream_sectors + dir_sectors;

    // The FAT must also cover its own sectors and the DIFAT's.
    uint64_t f = 1, d = 0;
    // More FAT sectors mean more sectors to cover, so the counts are repeated until they settle.
    // With `r` at 127 one FAT sector covers all 128; with 128 the sum is 129 and `f` becomes 2.
    // The 110th FAT sector no longer fits the header's list and brings the first DIFAT sector.
    for (;;) {
        uint64_t f2 = ceil_div(d + r + f, WORDS_PER_SECTOR);
        uint64_t d2 = ceil_div(f2 > HEADER_DIFAT ? f2 - HEADER_DIFAT : 0, DIFAT_PER_SECTOR);
        if (f2 == f && d2 == d) break;
        f = f2;
        d = d2;
    }

    std::vector<uint32_t> fat(f * WORDS_PER_SECTOR, FREE_SECT);
    std::fill_n(fat.begin(), f, FAT_SECT);
    std::fill_n(fat.begin() + static_cast<ptrdiff_t>(f), d, DIF_SECT);
    // The FAT holds sectors 0 to f - 1 and the DIFAT the next `d`, so free numbers start here.
    uint32_t next = static_cast<uint32_t>(f + d);
    auto assign = [&](uint64_t count) {
        uint32_t first = chain_group(fat, next, count);
        next += static_cast<uint32_t>(count);
        return first;
    };
    const uint32_t dir_start = assign(dir_sectors);
    const uint32_t mini_fat_start = assign(mini_fat_sectors);
    const uint32_t mini_stream_start = assign(mini_stream_sectors);
    for (size_t i = 0; i < n; ++i)
        if (streams_[i].data.size() >= MINI_CUTOFF) starts[i] = assign(ceil_div(streams_[i].data.size(), SECTOR));

    // Directory tree over entries 1..n, ordered by (length, units) of the
    // upper-cased UTF-16 names.
    std::vector<std::u16string> names(n), keys(n);
    for (size_t i = 0; i < n; ++i) {
        names[i] = tavrinel_unicode::utf::to_utf16(streams_[i].name);
        keys[i] = tavrinel_unicode::casing::to_upper_utf16(names[i]);
    }
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 1u);
    // Length decides first, so "ZZ" comes before "AAA"; equal keys keep their order of addition.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const auto& ka = keys[a - 1];
        const auto& kb = keys[b - 1];
        if (ka.size() != kb.size()) return ka.size() < kb.size();
        return ka < kb;
    });
    // Slot 0 belongs to the root, so stream `i` is entry i + 1.
    std::vector<TreeNode> nodes(n + 1);
    const uint32_t top = build(order, nodes, 0, depth_of(n));

    // Header.
    std::vector<uint8_t> out(SECTOR, 0);
    constexpr std::array<uint8_t, 8> SIGNATURE = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(SIGNATURE.begin(), SIGNATURE.end(), out.begin());
    constexpr std::array<uint8_t, 8> VERSIONS = {0x3E, 0x00, 0x03, 0x00, 0xFE, 0xFF, 0x09, 0x00};
    std::copy(VERSIONS.begin(), VERSIONS.end(), out.begin() + 0x18);
    out[0x20] = 6;  // mini-sector shift
    put_at32(out, 0x2C, static_cast<uint32_t>(f));
    put_at32(out, 0x30, dir_start);
    put_at32(out, 0x38, static_cast<uint32_t>(MINI_CUTOFF));
    put_at32(out, 0x3C, mini_fat_start);
    put_at32(out, 0x40, static_cast<uint32_t>(mini_fat_sectors));
    put_at32(out, 0x44, d == 0 ? END_OF_CHAIN : static_cast<uint32_t>(f));
    put_at32(out, 0x48, static_cast<uint32_t>(d));
    // The FAT comes first in the file, so its sector `i` is simply number `i`.
    for (uint64_t i = 0; i < HEADER_DIFAT; ++i)
        put_at32(out, 0x4C + 4 * i, i < f ? static_cast<uint32_t>(i) : FREE_SECT);

    uint64_t total = SECTOR * (1 + f + d + r);
    out.reserve(total);
    for (uint32_t v : fat) tavrinel_base::append_le<uint32_t>(out, v);
    for (uint64_t k = 0; k < d; ++k) {
        for (uint64_t i = 0; i < DIFAT_PER_SECTOR; ++i) {
            // Goes on after the header's 109: DIFAT sector 0 starts with FAT sector 109, DIFAT
            // sector 1 with 236.
            uint64_t fat_sector = HEADER_DIFAT + DIFAT_PER_SECTOR * k + i;
            tavrinel_base::append_le<uint32_t>(out, fat_sector < f ? static_cast<uint32_t>(fat_sector) : FREE_SECT);
        }
        tavrinel_base::append_le<uint32_t>(out, k + 1 == d ? END_OF_CHAIN : static_cast<uint32_t>(f + k + 1));
    }

    size_t dir_at = out.size();
    out.resize(out.size() + dir_sectors * SECTOR, 0);
    // Unused slots are written as well, because the zeros left by the resize would read as links
    // to entry 0.
    for (uint64_t slot = 0; slot < dir_sectors * ENTRIES_PER_DIR_SECTOR; ++slot) {
        size_t at = dir_at + slot * 128;
        if (slot == 0)
            put_entry(out, at, u"Root Entry", ROOT, 1, NO_STREAM, NO_STREAM, n == 0 ? NO_STREAM : top,
                      mini_stream.empty() ? END_OF_CHAIN : mini_stream_start, mini_stream.size());
        else if (slot <= n)
            put_entry(out, at, names[slot - 1], STREAM, nodes[slot].colour, nodes[slot].left, nodes[slot].right,
                      NO_STREAM, starts[slot - 1], streams_[slot - 1].data.size());
        else
            put_entry(out, at, {}, 0, 0, NO_STREAM, NO_STREAM, NO_STREAM, 0, 0);
    }

    for (uint32_t v : mini_fat) tavrinel_base::append_le<uint32_t>(out, v);
    // Four 0xFF bytes make one entry equal to `FREE_SECT`.
    out.resize(out.size() + (mini_fat_sectors * WORDS_PER_SECTOR - mini_fat.size()) * 4, 0xFF);
    out.insert(out.end(), mini_stream.begin(), mini_stream.end());
    // Everything before the mini stream is a multiple of 512 bytes, so rounding the whole output
    // pads just its last sector.
    out.resize(ceil_div(out.size(), SECTOR) * SECTOR, 0);
    for (const auto& s : streams_) {
        // Must pick the same streams in the same order as the loop that assigned their sectors,
        // since the directory already holds those starts.
        if (s.data.size() < MINI_CUTOFF) continue;
        out.insert(out.end(), s.data.begin(), s.data.end());
        out.resize(ceil_div(out.size(), SECTOR) * SECTOR, 0);
    }
    return out;
}

}  // namespace tavrinel_archive::cfb_write
