#pragma once
// Tiny fonts written byte by byte, so each font-program test shows its case
// in a fixture small enough to read, and readers of the programs we make.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-font/face.h"

namespace pdf_test {

struct Writer {
    Bytes v;
    Writer& u8(unsigned x) {
        v.push_back(static_cast<std::uint8_t>(x));
        return *this;
    }
    Writer& u16(unsigned x) { return u8(x >> 8).u8(x); }
    Writer& i16(int x) { return u16(static_cast<unsigned>(x) & 0xFFFF); }
    Writer& u32(std::uint32_t x) { return u16(x >> 16).u16(x & 0xFFFF); }
    Writer& tag(std::string_view t) {
        for (char c : t) u8(static_cast<std::uint8_t>(c));
        return *this;
    }
    Writer& add(const Bytes& b) {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
    Writer& pad_to(std::size_t n) {
        v.resize(std::max(v.size(), n), 0);
        return *this;
    }
};

using Tables = std::vector<std::pair<std::string, Bytes>>;

// An SFNT file with the tables in the given order and no checksums (the face
// reader does not read them); base places it inside a collection.
inline Bytes sfnt(const Tables& tables, std::uint32_t version = 0x00010000, std::size_t base = 0) {
    Writer out;
    out.u32(version).u16(static_cast<unsigned>(tables.size())).u16(0).u16(0).u16(0);
    std::size_t at = base + 12 + 16 * tables.size();
    Writer body;
    for (const auto& [tag, data] : tables) {
        out.tag(tag)
            .u32(0)
            .u32(static_cast<std::uint32_t>(at + body.v.size()))
            .u32(static_cast<std::uint32_t>(data.size()));
        body.add(data).pad_to((body.v.size() + 3) & ~std::size_t{3});
    }
    return out.add(body.v).v;
}

inline Bytes head(bool long_loca = false, std::size_t length = 54) {
    Writer b;
    b.u32(0x00010000).pad_to(12).u32(0x5F0F3CF5).pad_to(18).u16(1000).pad_to(36);
    b.i16(-50).i16(-200).i16(950).i16(800).pad_to(50).u16(long_loca ? 1 : 0).u16(0);
    b.v.resize(length, 0);
    return b.v;
}

inline Bytes hhea(unsigned h_metrics) {
    return Writer().u32(0x00010000).i16(800).i16(-200).i16(0).pad_to(34).u16(h_metrics).v;
}

inline Bytes maxp(unsigned glyphs) {
    return Writer().u32(0x00005000).u16(glyphs).v;
}

inline Bytes loca(const std::vector<std::size_t>& offsets, bool long_format) {
    Writer b;
    for (std::size_t o : offsets)
        long_format ? b.u32(static_cast<std::uint32_t>(o)) : b.u16(static_cast<unsigned>(o / 2));
    return b.v;
}

// A simple glyph of the given length (one contour, its bytes arbitrary).
inline Bytes simple_glyph(std::size_t length, std::uint8_t fill) {
    Bytes b(length, fill);
    b[0] = 0, b[1] = 1;
    return b;
}

struct Component {
    std::uint16_t glyph = 0;
    std::uint16_t flags = 0;  // MORE_COMPONENTS is set for all but the last
};

// A composite glyph; each component's arguments and transform take the bytes
// its flags say.
inline Bytes composite_glyph(std::initializer_list<Component> parts) {
    Writer b;
    b.i16(-1).i16(0).i16(0).i16(100).i16(100);
    std::size_t i = 0;
    for (const Component& c : parts) {
        std::uint16_t flags = c.flags | (++i < parts.size() ? 0x20 : 0);
        b.u16(flags).u16(c.glyph);
        std::size_t extra = (flags & 1 ? 4 : 2) + (flags & 8 ? 2 : flags & 0x40 ? 4 : flags & 0x80 ? 8 : 0);
        for (std::size_t k = 0; k < extra; ++k) b.u8(0);
    }
    if (b.v.size() % 2) b.u8(0);
    return b.v;
}

// glyf and loca for the outlines, in the loca format asked for.
inline std::pair<Bytes, Bytes> outlines(const std::vector<Bytes>& glyphs, bool long_format) {
    Bytes glyf;
    std::vector<std::size_t> offsets;
    for (const Bytes& g : glyphs) {
        offsets.push_back(glyf.size());
        glyf.insert(glyf.end(), g.begin(), g.end());
        glyf.resize((glyf.size() + 1) & ~std::size_t{1}, 0);
    }
    offsets.push_back(glyf.size());
    return {glyf, loca(offsets, long_format)};
}

inline tavrinel_font::Face parse(Bytes bytes, std::uint32_t index = 0) {
    auto face = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt(std::move(bytes)), index);
    if (!face) throw std::runtime_error("fixture does not parse: " + face.error().display());
    return std::move(*face);
}

inline std::filesystem::path data_path(std::string_view name) {
    return std::filesystem::path(TAVRINEL_TEST_DATA) / name;
}

// The tables of an SFNT file by tag, as the directory records them.
struct Parsed {
    std::uint32_t version = 0;
    std::uint16_t search_range = 0, entry_selector = 0, range_shift = 0;
    struct Record {
        std::string tag;
        std::uint32_t checksum = 0, offset = 0, length = 0;
    };
    std::vector<Record> records;
    Bytes file;

    Bytes table(std::string_view tag) const {
        for (const Record& r : records)
            if (r.tag == tag) return {file.begin() + r.offset, file.begin() + r.offset + r.length};
        return {};
    }
    bool has(std::string_view tag) const {
        return std::any_of(records.begin(), records.end(), [&](const Record& r) { return r.tag == tag; });
    }
};

inline Parsed read_sfnt(const Bytes& file) {
    Parsed p;
    p.file = file;
    p.version = tavrinel_base::load_be32(file.data());
    std::uint16_t n = tavrinel_base::load_be16(file.data() + 4);
    p.search_range = tavrinel_base::load_be16(file.data() + 6);
    p.entry_selector = tavrinel_base::load_be16(file.data() + 8);
    p.range_shift = tavrinel_base::load_be16(file.data() + 10);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* r = file.data() + 12 + 16 * i;
        p.records.push_back({std::string(reinterpret_cast<const char*>(r), 4), tavrinel_base::load_be32(r + 4),
                             tavrinel_base::load_be32(r + 8), tavrinel_base::load_be32(r + 12)});
    }
    return p;
}

inline std::uint32_t sum_words(const Bytes& b) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < b.size(); i += 4) {
        std::uint8_t w[4] = {};
        std::copy_n(b.begin() + i, std::min<std::size_t>(4, b.size() - i), w);
        sum += tavrinel_base::load_be32(w);
    }
    return sum;
}

}  // namespace pdf_test
