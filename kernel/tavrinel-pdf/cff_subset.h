#pragma once
// Rewriting a CID-keyed CFF table in place so that unused glyphs keep their
// ids with a lone endchar. Only the Top DICT, CharStrings and FDArray INDEXes
// are replaced; every other structure keeps its bytes and relative place, and
// the offsets that point past a replaced structure are corrected. Whatever is
// not plainly of that shape is refused, and the caller embeds the whole font.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace tavrinel_pdf::cff_subset {

using Bytes = std::span<const std::uint8_t>;

struct Index {
    Bytes data;  // the whole table
    std::size_t start = 0, end = 0;
    std::uint32_t count = 0;
    std::uint8_t off_size = 0;  // 0 for an empty INDEX
    std::size_t offsets_start = 0, data_start = 0;

    static std::optional<Index> parse(Bytes data, std::size_t at);
    std::optional<Bytes> get(std::uint32_t i) const;
};

struct Operand {
    bool integer = true;
    std::int32_t value = 0;          // unused for a real number
    std::size_t start = 0, end = 0;  // the span within the DICT bytes
};

struct Entry {
    std::vector<Operand> operands;
    std::uint16_t op = 0;  // 12 x as 1200 + x
};

// One operand to be rewritten as a 5-byte integer.
struct Field {
    std::size_t start = 0, end = 0;
    std::uint32_t value = 0;
};

struct Dict {
    std::vector<Entry> entries;
    Bytes bytes;

    static std::optional<Dict> parse(Bytes bytes);
    const Entry* find(std::uint16_t op) const;
    // The operator's n operands, all non-negative integers.
    std::optional<std::vector<std::uint32_t>> values(std::uint16_t op, std::size_t n) const;
    // The Private DICT offset operand.
    std::optional<Field> field() const;
};

struct Edit {
    std::size_t start = 0, end = 0;
    std::vector<std::uint8_t> bytes;
};

struct Range {
    std::size_t start = 0, end = 0;
};

using Mapping = std::function<std::optional<std::uint32_t>(std::uint32_t)>;

std::optional<std::vector<std::uint8_t>> relocate(Bytes dict, std::vector<Field> fields, const Mapping& map);
std::optional<std::vector<std::uint8_t>> index(std::span<const Bytes> items);
std::optional<Range> identity_charset(Bytes cff, std::size_t at, std::uint32_t num_glyphs);
std::optional<Range> fd_select(Bytes cff, std::size_t at, std::uint32_t num_glyphs, std::uint32_t fd_count);

std::optional<std::vector<std::uint8_t>> subset(Bytes cff, const std::set<std::uint16_t>& used,
                                                std::uint16_t num_glyphs);

}  // namespace tavrinel_pdf::cff_subset
