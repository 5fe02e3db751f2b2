#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavrinel-unicode/range_table.h"

// A per-code-point byte in two stages (a block index per 256 code points,
// then shared 256-byte blocks), built once from a sorted range table. It
// answers exactly what the binary search over the ranges answers, in two
// loads instead of about ten comparisons; the hot loops (NFC, bidi, line
// breaking) use it.
namespace tavrinel_unicode {

class TwoStage {
  public:
    static constexpr char32_t LIMIT = 0x110000;

    TwoStage(const Range* ranges, std::size_t count, std::uint8_t fallback) : fallback_(fallback) {
        std::vector<std::uint8_t> flat(LIMIT, fallback);
        for (std::size_t i = 0; i < count; ++i) {
            for (char32_t c = ranges[i].first; c <= ranges[i].last && c < LIMIT; ++c) {
                flat[c] = ranges[i].value;
            }
        }
        build(flat);
    }

    // From any per-code-point values (used for derived flags).
    explicit TwoStage(const std::vector<std::uint8_t>& flat, std::uint8_t fallback) : fallback_(fallback) {
        build(flat);
    }

    std::uint8_t operator()(char32_t c) const {
        if (c >= LIMIT) {
            return fallback_;
        }
        return blocks_[(static_cast<std::size_t>(index_[c >> 8]) << 8) | (c & 0xFF)];
    }

  private:
    std::vector<std::uint16_t> index_;
    std::vector<std::uint8_t> blocks_;
    std::uint8_t fallback_;

    // Blocks holding one value throughout (most of the code space) share one
    // copy per value; the others are stored as they are.
    void build(const std::vector<std::uint8_t>& flat) {
        std::vector<int> uniform(256, -1);
        index_.resize(LIMIT >> 8);
        for (std::size_t block = 0; block < (LIMIT >> 8); ++block) {
            const std::uint8_t* bytes = flat.data() + (block << 8);
            bool same = true;
            for (std::size_t i = 1; i < 256 && same; ++i) {
                same = bytes[i] == bytes[0];
            }
            if (same && uniform[bytes[0]] >= 0) {
                index_[block] = static_cast<std::uint16_t>(uniform[bytes[0]]);
                continue;
            }
            auto next = static_cast<std::uint16_t>(blocks_.size() >> 8);
            blocks_.insert(blocks_.end(), bytes, bytes + 256);
            if (same) {
                uniform[bytes[0]] = next;
            }
            index_[block] = next;
        }
    }
};

}  // namespace tavrinel_unicode
