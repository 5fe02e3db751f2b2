#pragma once
// Builds ZIP archives for tests at run time, with entries given as bytes or
// as long runs of zeros. A run is deflated by hand (one literal, then
// length-258 matches at distance 1), so a quarter-gigabyte entry costs about
// 1.6 MB and no compressor run.

#include "tavrinel-archive/crc32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zip_builder {

using Bytes = std::vector<uint8_t>;

class BitWriter {
  public:
    // Huffman codes go most significant bit first, everything else LSB first.
    void bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) put((value >> i) & 1);
    }
    void code(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) put((value >> i) & 1);
    }
    Bytes finish() && { return std::move(out_); }

  private:
    void put(uint32_t bit) {
        if (used_ == 0) out_.push_back(0);
        out_.back() |= static_cast<uint8_t>(bit << used_);
        used_ = (used_ + 1) & 7;
    }
    Bytes out_;
    int used_ = 0;
};

inline void literal(BitWriter& w, uint8_t c) {
    if (c < 144)
        w.code(0x30 + c, 8);
    else
        w.code(0x190 + (c - 144), 9);
}

// Raw DEFLATE of `prefix` followed by `size` copies of `fill`, in one
// fixed-Huffman block.
inline Bytes deflate_run(const Bytes& prefix, uint8_t fill, uint64_t size) {
    BitWriter w;
    w.bits(1, 1);  // final
    w.bits(1, 2);  // fixed codes
    for (uint8_t c : prefix) literal(w, c);
    uint64_t left = size;
    if (left > 0) {
        literal(w, fill);
        --left;
    }
    while (left >= 258) {
        w.code(0xC5, 8);  // length code 285 (258): 11000101
        w.code(0, 5);     // distance code 0 (1)
        left -= 258;
    }
    while (left-- > 0) literal(w, fill);
    w.code(0, 7);  // end of block (256)
    return std::move(w).finish();
}

inline Bytes deflate_zeros(uint64_t size) {
    return deflate_run({}, 0, size);
}

inline uint32_t crc_of_run(const Bytes& prefix, uint8_t fill, uint64_t size) {
    const Bytes block(1 << 20, fill);
    uint32_t crc = tavrinel_archive::crc32::crc32(prefix);
    while (size > 0) {
        const uint64_t n = size < block.size() ? size : block.size();
        crc = tavrinel_archive::crc32::update(crc, std::span<const uint8_t>(block.data(), n));
        size -= n;
    }
    return crc;
}

struct Entry {
    std::string name;
    Bytes data;                  // stored as is when zeros == 0
    uint64_t zeros = 0;          // otherwise `data` and this many `fill` bytes, deflated
    uint64_t declared_size = 0;  // 0: the true size
    uint8_t fill = 0;
    bool bad_crc = false;
};

inline void le(Bytes& out, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline Bytes build(const std::vector<Entry>& entries) {
    Bytes out, central;
    for (const Entry& e : entries) {
        const bool deflated = e.zeros > 0;
        const Bytes payload = deflated ? deflate_run(e.data, e.fill, e.zeros) : e.data;
        const uint64_t size = e.declared_size ? e.declared_size : e.data.size() + e.zeros;
        const uint32_t crc = (deflated ? crc_of_run(e.data, e.fill, e.zeros) : tavrinel_archive::crc32::crc32(e.data)) ^
                             (e.bad_crc ? 1u : 0u);
        const uint64_t offset = out.size();
        auto common = [&](Bytes& b) {
            le(b, 20, 2);                // version needed
            le(b, 0, 2);                 // flags
            le(b, deflated ? 8 : 0, 2);  // method
            le(b, 0, 4);                 // time and date
            le(b, crc, 4);
            le(b, payload.size(), 4);
            le(b, size, 4);
            le(b, e.name.size(), 2);
            le(b, 0, 2);  // extra
        };
        le(out, 0x04034b50, 4);
        common(out);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), payload.begin(), payload.end());
        le(central, 0x02014b50, 4);
        le(central, 20, 2);  // version made by
        common(central);
        le(central, 0, 2);  // comment
        le(central, 0, 2);  // disk
        le(central, 0, 2);  // internal attributes
        le(central, 0, 4);  // external attributes
        le(central, offset, 4);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    const uint64_t directory = out.size();
    out.insert(out.end(), central.begin(), central.end());
    le(out, 0x06054b50, 4);
    le(out, 0, 4);
    le(out, entries.size(), 2);
    le(out, entries.size(), 2);
    le(out, central.size(), 4);
    le(out, directory, 4);
    le(out, 0, 2);
    return out;
}

inline Bytes bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Stored entries from (name, text) pairs.
inline Bytes stored(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::vector<Entry> entries;
    for (const auto& [name, text] : parts) entries.push_back({.name = name, .data = bytes(text)});
    return build(entries);
}

}  // namespace zip_builder
