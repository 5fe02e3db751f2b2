/*
 * Lays out a font file in one pass over sorted tables: header, directory, then the padded table
 * bytes. The directory is written before the data, so its offsets are computed ahead with the same
 * padding the data later gets. The head table's adjustment field ties the steps together: it is
 * zeroed before any checksum is taken and filled in only when the whole file is in place.
 */
#include "tavrinel-pdf/font/sfnt.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>

#include "tavrinel-base/byte_order.h"

namespace tavrinel_pdf::font {

namespace {

// The checkSumAdjustment constant: the whole file must sum to it.
constexpr std::uint32_t sfnt_magic = 0xB1B0AFBA;
constexpr std::size_t head_adjustment = 8;

// Adds up big-endian 32-bit words modulo 2^32. A tail of one to three bytes counts as if padded
// with zeros, so a table's sum is the same with or without its padding: a lone last byte 01 adds
// 0x01000000.
std::uint32_t checksum(const std::uint8_t* p, std::size_t n) {
    std::uint32_t sum = 0;
    std::size_t whole = n & ~std::size_t{3};
    for (std::size_t i = 0; i < whole; i += 4) sum += tavrinel_base::load_be32(p + i);
    if (whole < n) {
        std::uint8_t last[4] = {};
        std::memcpy(last, p + whole, n - whole);
        sum += tavrinel_base::load_be32(last);
    }
    return sum;
}

bool is_head(const Table& t) {
    return std::memcmp(t.tag.data(), "head", 4) == 0;
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
std::size_t padded(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

}  // namespace

std::vector<std::uint8_t> build_sfnt(std::uint32_t version, TableList tables) {
    std::stable_sort(tables.begin(), tables.end(),
                     [](const Table& a, const Table& b) { return std::memcmp(a.tag.data(), b.tag.data(), 4) < 0; });
    // The directory checksum of head is defined with this field as zero, and the whole-file sum
    // below also needs it empty, so any old value must go first.
    for (Table& t : tables)
        if (is_head(t) && t.bytes.size() >= 12) std::fill_n(t.bytes.begin() + head_adjustment, 4, 0);

    auto count = static_cast<std::uint16_t>(tables.size());
    // These fields help readers search the directory by halves. Ten tables give power 8,
    // search_range 128, entry_selector 3 and range_shift 160 - 128 = 32; no tables give zeros.
    std::uint16_t power = count == 0 ? 0 : std::bit_floor(count);
    std::uint16_t search_range = static_cast<std::uint16_t>(16 * power);
    std::uint16_t entry_selector = power == 0 ? 0 : static_cast<std::uint16_t>(std::countr_zero(power));
    std::uint16_t range_shift = static_cast<std::uint16_t>(16 * count - search_range);

    std::size_t total = 12 + 16 * std::size_t{count};
    for (const Table& t : tables) total += padded(t.bytes.size());
    std::vector<std::uint8_t> out;
    out.reserve(total);
    tavrinel_base::append_be<std::uint32_t>(out, version);
    tavrinel_base::append_be<std::uint16_t>(out, count);
    tavrinel_base::append_be<std::uint16_t>(out, search_range);
    tavrinel_base::append_be<std::uint16_t>(out, entry_selector);
    tavrinel_base::append_be<std::uint16_t>(out, range_shift);

    // Header and directory take a multiple of four bytes, so every table starts aligned. The step
    // must match the padding of the data loop below, or the recorded offsets would miss their
    // tables; the recorded length is the unpadded one.
    std::size_t offset = 12 + 16 * std::size_t{count};
    for (const Table& t : tables) {
        out.insert(out.end(), t.tag.begin(), t.tag.end());
        tavrinel_base::append_be<std::uint32_t>(out, checksum(t.bytes.data(), t.bytes.size()));
        tavrinel_base::append_be<std::uint32_t>(out, static_cast<std::uint32_t>(offset));
        tavrinel_base::append_be<std::uint32_t>(out, static_cast<std::uint32_t>(t.bytes.size()));
        offset += padded(t.bytes.size());
    }
    // The adjustment goes into the last head table; one too short to hold
    // it (never a parsed face's) is left as it is.
    std::optional<std::size_t> head_at;
    for (const Table& t : tables) {
        if (is_head(t)) head_at = t.bytes.size() >= 12 ? std::optional(out.size()) : std::nullopt;
        out.insert(out.end(), t.bytes.begin(), t.bytes.end());
        out.resize(padded(out.size()), 0);
    }
    // The checksum is an argument, so it is taken while the field still holds zero; the
    // subtraction wraps modulo 2^32 as intended.
    if (head_at)
        tavrinel_base::store_be32(out.data() + *head_at + head_adjustment,
                                  sfnt_magic - checksum(out.data(), out.size()));
    return out;
}

}  // namespace tavrinel_pdf::font
