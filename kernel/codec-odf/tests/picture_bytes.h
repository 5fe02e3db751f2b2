// Picture headers built byte by byte, for tests that need a header exactly so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace picture_bytes {

using Bytes = std::vector<std::uint8_t>;

inline void be32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
inline void be16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
inline void append(Bytes& b, std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
}

// A chunk with a dummy CRC: the size reader never checks it.
inline void png_chunk(Bytes& b, std::string_view type, const Bytes& data) {
    be32(b, static_cast<std::uint32_t>(data.size()));
    append(b, type);
    b.insert(b.end(), data.begin(), data.end());
    be32(b, 0);
}

inline Bytes png_signature_and_ihdr(std::uint32_t w, std::uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    png_chunk(b, "IHDR", ihdr);
    return b;
}

inline Bytes phys(std::uint32_t x, std::uint32_t y, std::uint8_t unit) {
    Bytes d;
    be32(d, x);
    be32(d, y);
    d.push_back(unit);
    return d;
}

// A JPEG segment: FF, marker, 16-bit length over itself and the payload.
inline void jpeg_segment(Bytes& b, std::uint8_t marker, const Bytes& payload) {
    b.push_back(0xFF);
    b.push_back(marker);
    be16(b, static_cast<std::uint32_t>(payload.size() + 2));
    b.insert(b.end(), payload.begin(), payload.end());
}

inline Bytes jfif(std::uint8_t unit, std::uint16_t x, std::uint16_t y) {
    Bytes p;
    append(p, std::string_view("JFIF\0", 5));
    p.insert(p.end(), {1, 2, unit});
    be16(p, x);
    be16(p, y);
    p.insert(p.end(), {0, 0});
    return p;
}

inline Bytes sof(std::uint16_t w, std::uint16_t h) {
    Bytes p = {8};
    be16(p, h);
    be16(p, w);
    p.insert(p.end(), {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
    return p;
}

// SOS and a few entropy-coded bytes, then EOI.
inline void jpeg_scan(Bytes& b) {
    jpeg_segment(b, 0xDA, {1, 1, 0, 0, 63, 0});
    b.insert(b.end(), {0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD9});
}

inline Bytes gif(std::string_view version, std::uint16_t w, std::uint16_t h) {
    Bytes b;
    append(b, version);
    b.push_back(static_cast<std::uint8_t>(w));
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(h));
    b.push_back(static_cast<std::uint8_t>(h >> 8));
    b.insert(b.end(), {0, 0, 0, ';'});
    return b;
}

}  // namespace picture_bytes
