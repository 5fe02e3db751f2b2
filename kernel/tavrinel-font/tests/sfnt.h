/*
 * Provides a chainable big-endian byte buffer and, on top of it, builders for the font tables the
 * tests need. A test usually starts from basics, appends its own tables, lets sfnt lay them out
 * behind a directory and hands the bytes to parse. The builders write what they are given without
 * checking it, which is what lets a test describe a damaged font. Checksums and binary-search
 * fields are left 0.
 */
#pragma once
// Builds tiny fonts byte by byte, so each test can show one fault with a
// fixture small enough to read.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-font/face.h"

namespace font_test {

struct Bytes {
    std::vector<std::uint8_t> v;

    Bytes& u8(unsigned x) {
        // Keeps the low 8 bits and drops the rest. The wider writers rely on this: u16(0x1234)
        // passes 0x12 and then 0x1234, which is stored as 0x34.
        v.push_back(static_cast<std::uint8_t>(x));
        return *this;
    }
    Bytes& u16(unsigned x) { return u8(x >> 8).u8(x); }
    // Masks to two's complement, so -40 is written as FF D8.
    Bytes& i16(int x) { return u16(static_cast<unsigned>(x) & 0xFFFF); }
    Bytes& u24(unsigned x) { return u8(x >> 16).u16(x & 0xFFFF); }
    Bytes& u32(std::uint32_t x) { return u16(x >> 16).u16(x & 0xFFFF); }
    Bytes& tag(std::string_view t) {
        // Writes as many bytes as the string has; a real table tag must be exactly four
        // characters.
        for (char c : t) u8(static_cast<std::uint8_t>(c));
        return *this;
    }
    Bytes& add(const Bytes& b) {
        v.insert(v.end(), b.v.begin(), b.v.end());
        return *this;
    }
    Bytes& add(std::initializer_list<std::uint8_t> b) {
        v.insert(v.end(), b);
        return *this;
    }
    Bytes& pad_to(std::size_t n) {
        // Only ever grows the buffer: with more than n bytes already written it does nothing.
        v.resize(std::max(v.size(), n), 0);
        return *this;
    }
    std::size_t size() const { return v.size(); }
};

using Tables = std::vector<std::pair<std::string, Bytes>>;

// An SFNT file with the tables in the given order, each four-byte aligned.
inline Bytes sfnt(const Tables& tables, std::uint32_t version = 0x00010000, std::size_t base = 0) {
    Bytes out;
    out.u32(version).u16(static_cast<unsigned>(tables.size())).u16(0).u16(0).u16(0);
    // Table offsets count from the start of the file, so base is where this font will sit inside a
    // collection. With base 20 and four tables the first table is at 20 + 12 + 64 = 96.
    std::size_t at = base + 12 + 16 * tables.size();
    Bytes body;
    for (const auto& [tag, data] : tables) {
        out.tag(tag)
            .u32(0)
            .u32(static_cast<std::uint32_t>(at + body.size()))
            .u32(static_cast<std::uint32_t>(data.size()));
        body.add(data);
        // Padding comes after the directory entry, which therefore holds the unpadded length: a
        // 6-byte table is listed as 6 and takes up 8.
        body.pad_to((body.size() + 3) & ~std::size_t{3});
    }
    return out.add(body);
}

inline Bytes head(unsigned units_per_em = 1000, bool long_loca = false) {
    Bytes b;
    // The padding places each field at its fixed offset: units per em at 18, the style bits at 44
    // and the loca format at 50.
    b.pad_to(18).u16(units_per_em).pad_to(44).u16(0).pad_to(50).u16(long_loca ? 1 : 0).u16(0);
    return b;
}

inline Bytes hhea(unsigned h_metrics) {
    Bytes b;
    // The metric count sits at offset 34 and must match the number of long entries in "hmtx";
    // basics takes both from the same list.
    b.u32(0x00010000).i16(800).i16(-200).i16(0).pad_to(34).u16(h_metrics);
    return b;
}

inline Bytes maxp(unsigned glyphs) {
    // This is version 0.5, which ends after the glyph count.
    return Bytes().u32(0x00005000).u16(glyphs);
}

inline Bytes hmtx(std::initializer_list<std::pair<unsigned, int>> long_metrics,
                  std::initializer_list<int> extra_lsb = {}) {
    Bytes b;
    // Glyphs beyond the last long entry share its advance, so one entry serves a face of 50
    // glyphs.
    for (auto [advance, lsb] : long_metrics) b.u16(advance).i16(lsb);
    for (int lsb : extra_lsb) b.i16(lsb);
    return b;
}

// The required tables of a face with the given glyph count and metrics.
inline Tables basics(unsigned glyphs, std::initializer_list<std::pair<unsigned, int>> metrics) {
    return {{"head", head()},
            {"hhea", hhea(static_cast<unsigned>(metrics.size()))},
            {"maxp", maxp(glyphs)},
            {"hmtx", hmtx(metrics)}};
}

inline tavrinel_font::Face parse(const Bytes& b, std::uint32_t index = 0) {
    auto f = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt(b.v), index);
    // A font that does not parse ends the whole test program. Tests that expect a refusal have to
    // call Face::parse themselves.
    if (!f) std::abort();
    return *f;
}

// A "cmap" table whose records point at the given subtables.
inline Bytes cmap_table(const std::vector<std::tuple<unsigned, unsigned, Bytes>>& records) {
    Bytes b;
    b.u16(0).u16(static_cast<unsigned>(records.size()));
    // Subtable offsets count from the start of the table: 4 bytes of header and 8 per record, so a
    // single record puts its subtable at 12.
    std::size_t at = 4 + 8 * records.size();
    Bytes body;
    for (const auto& [platform, encoding, sub] : records) {
        b.u16(platform).u16(encoding).u32(static_cast<std::uint32_t>(at + body.size()));
        body.add(sub);
    }
    return b.add(body);
}

// Format 4 from segments (start, end, delta, range offset 0).
inline Bytes cmap4(std::initializer_list<std::tuple<unsigned, unsigned, int>> segments) {
    Bytes b;
    unsigned n = static_cast<unsigned>(segments.size());
    // The segment count is stored doubled. Segments are written as given, so the closing 0xFFFF
    // segment is up to the caller.
    b.u16(4).u16(0).u16(0).u16(2 * n).u16(0).u16(0).u16(0);
    for (auto [s, e, d] : segments) b.u16(e);
    // The format has a reserved word between the end codes and the start codes.
    b.u16(0);
    for (auto [s, e, d] : segments) b.u16(s);
    for (auto [s, e, d] : segments) b.i16(d);
    // A range offset of 0 makes the glyph the code plus the delta, modulo 65536.
    for (std::size_t i = 0; i < n; ++i) b.u16(0);
    return b;
}

// Format 12 from groups (start, end, first glyph).
inline Bytes cmap12(std::initializer_list<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> groups,
                    unsigned format = 12) {
    Bytes b;
    // Format 13 has the same layout, so passing 13 is enough to build one; its third number is
    // then the glyph shared by the whole group.
    b.u16(format)
        .u16(0)
        .u32(static_cast<std::uint32_t>(16 + 12 * groups.size()))
        .u32(0)
        .u32(static_cast<std::uint32_t>(groups.size()));
    for (auto [s, e, g] : groups) b.u32(s).u32(e).u32(g);
    return b;
}

// A "name" table from records (platform, encoding, language, id, raw string).
inline Bytes name_table(const std::vector<std::tuple<unsigned, unsigned, unsigned, unsigned, Bytes>>& records) {
    Bytes b, strings;
    // The last field is where the strings begin, after 6 bytes of header and 12 per record. Each
    // record's own offset counts from there.
    b.u16(0).u16(static_cast<unsigned>(records.size())).u16(static_cast<unsigned>(6 + 12 * records.size()));
    for (const auto& [p, e, l, id, s] : records) {
        b.u16(p).u16(e).u16(l).u16(id).u16(static_cast<unsigned>(s.size())).u16(static_cast<unsigned>(strings.size()));
        strings.add(s);
    }
    return b.add(strings);
}

inline Bytes utf16(std::u16string_view s) {
    Bytes b;
    // Writes code units, so a character outside the basic plane takes two words.
    for (char16_t c : s) b.u16(c);
    return b;
}

}  // namespace font_test
