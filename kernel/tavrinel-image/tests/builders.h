// Small files written byte by byte, so each test shows the structure it probes.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace image_test {

using Bytes = std::vector<std::uint8_t>;

// Builds PNG, GIF and JPEG byte streams in memory without checking the values given, so a test can
// make a damaged file as easily as a whole one. The pieces append to a Bytes vector, big-endian
// for PNG and JPEG and little-endian for GIF. png_file and gif_file lay out a file from a spec
// struct, and the output of LzwWriter::blocks goes into GifSpec::data. JpegWriter leaves the order
// of segments and blocks to the caller, who ends with eoi so that a partly filled last byte
// reaches out.
inline void put_be32(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}
inline void put_be16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
inline void put_le16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// --- PNG ---

inline Bytes png_signature() {
    return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
}

inline void png_chunk(Bytes& out, std::string_view type, std::span<const std::uint8_t> body, bool good_crc = true) {
    put_be32(out, static_cast<std::uint32_t>(body.size()));
    // The CRC covers the type and the body but not the length, so its start is taken after the
    // length has gone out.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), body.begin(), body.end());
    std::uint32_t crc =
        static_cast<std::uint32_t>(::crc32(0, out.data() + start, static_cast<uInt>(out.size() - start)));
    // Flipping the lowest bit gives a mismatch whatever the true CRC is.
    put_be32(out, good_crc ? crc : crc ^ 1);
}

inline Bytes ihdr(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colour, std::uint8_t interlace = 0,
                  std::uint8_t compression = 0, std::uint8_t filter = 0) {
    Bytes b;
    put_be32(b, w);
    put_be32(b, h);
    // The file order is compression, filter, interlace, while the parameters put interlace before
    // the other two.
    for (std::uint8_t v : {depth, colour, compression, filter, interlace}) b.push_back(v);
    return b;
}

inline Bytes zlib(std::span<const std::uint8_t> raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
    out.resize(size);
    return out;
}

// A whole file: IHDR, optional PLTE and tRNS, one IDAT of the raw scanlines, IEND.
struct PngSpec {
    std::uint32_t width = 1, height = 1;
    std::uint8_t depth = 8, colour = 6, interlace = 0;
    Bytes raw;  // filtered scanlines, filter bytes included
    Bytes plte, trns;
    bool iend = true;
};

inline Bytes png_file(const PngSpec& s) {
    Bytes out = png_signature();
    png_chunk(out, "IHDR", ihdr(s.width, s.height, s.depth, s.colour, s.interlace));
    if (!s.plte.empty()) png_chunk(out, "PLTE", s.plte);
    if (!s.trns.empty()) png_chunk(out, "tRNS", s.trns);
    png_chunk(out, "IDAT", zlib(s.raw));
    if (s.iend) png_chunk(out, "IEND", {});
    return out;
}

// --- GIF ---

// LZW codes packed least significant bit first into sub-blocks of up to 255 bytes.
class LzwWriter {
  public:
    explicit LzwWriter(std::uint32_t min_code_size) : min_(min_code_size) { reset(); }

    // With a minimum code size of 2 the literals are 0 to 3, clear is 4, end is 5, the first free
    // entry is 6 and codes start 3 bits wide.
    std::uint32_t clear() const { return 1u << min_; }
    std::uint32_t end() const { return clear() + 1; }
    std::uint32_t width() const { return width_; }
    std::uint32_t next() const { return next_; }

    // A code as the decoder will read it; the writer follows the decoder's
    // dictionary growth so the widths match.
    void code(std::uint32_t c) {
        // The code goes out before any state changes, so a clear code still has the width in force
        // before it.
        put(c, width_);
        if (c == clear()) {
            reset();
            return;
        }
        if (c == end()) return;
        // The first code after a clear adds no entry, as the decoder has no previous string to
        // extend yet. With min_ 2, the second literal makes next_ 7 and the third makes it 8, so
        // the fourth is written 4 bits wide. Growth stops at 4096 entries and 12 bits.
        if (have_prev_ && next_ < 4096) {
            ++next_;
            if (next_ == (1u << width_) && width_ < 12) ++width_;
        }
        have_prev_ = true;
    }
    // Raw bits, for streams that stop in the middle of a code.
    void put(std::uint32_t value, std::uint32_t bits) {
        // Fewer than 8 bits are waiting here, so a 12-bit code fits easily. The value must fit in
        // the given bits, since higher ones would stay in acc_ and mix with the next code.
        acc_ |= std::uint64_t{value} << count_;
        count_ += bits;
        while (count_ >= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    // The sub-blocks with the terminator.
    Bytes blocks(bool terminator = true) {
        // The last partial byte gets zero bits at the top. Clearing the accumulator afterwards
        // keeps a second call from adding it again.
        if (count_) bytes_.push_back(static_cast<std::uint8_t>(acc_));
        count_ = 0;
        acc_ = 0;
        Bytes out;
        for (std::size_t i = 0; i < bytes_.size(); i += 255) {
            // 300 bytes come out as a sub-block of 255 and one of 45.
            const std::size_t n = std::min<std::size_t>(255, bytes_.size() - i);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), bytes_.begin() + static_cast<long>(i), bytes_.begin() + static_cast<long>(i + n));
        }
        if (terminator) out.push_back(0);
        return out;
    }

  private:
    void reset() {
        width_ = min_ + 1;
        next_ = clear() + 2;
        have_prev_ = false;
    }
    std::uint32_t min_, width_ = 0, next_ = 0;
    bool have_prev_ = false;
    std::uint64_t acc_ = 0;
    std::uint32_t count_ = 0;
    Bytes bytes_;
};

// Indices as literal codes after a clear, then the end code.
inline Bytes lzw_literals(std::uint32_t min_code_size, std::span<const std::uint8_t> indices) {
    LzwWriter w(min_code_size);
    w.code(w.clear());
    for (std::uint8_t i : indices) {
        // A full dictionary is started over, which brings the width back to min_code_size + 1.
        // Each index must be below the clear code, or it would be read as a command or a
        // dictionary entry.
        if (w.next() == 4096) w.code(w.clear());
        w.code(i);
    }
    w.code(w.end());
    return w.blocks();
}

struct GifSpec {
    std::uint32_t screen_w = 2, screen_h = 2;
    Bytes global;  // RGB triples; empty for none (size must be a power of two ≥ 2)
    std::uint8_t background = 0;
    Bytes before_image;  // extensions
    std::uint32_t left = 0, top = 0, w = 2, h = 2;
    bool interlaced = false;
    Bytes local;
    std::uint8_t min_code_size = 2;
    Bytes data;  // sub-blocks with terminator
    Bytes after = {0x3B};
};

// The size field n stands for 2^(n + 1) entries of 3 bytes. For 12 bytes, n = 0 covers only 6 and
// n = 1 covers 12, so the result is 1, meaning 4 colours. Six bytes or fewer give 0.
inline std::uint8_t table_bits(std::size_t bytes) {
    std::uint8_t n = 0;
    while ((3u << (n + 1)) < bytes) ++n;
    return n;
}

inline Bytes gif_file(const GifSpec& s) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    put_le16(out, s.screen_w);
    put_le16(out, s.screen_h);
    out.push_back(s.global.empty() ? 0 : static_cast<std::uint8_t>(0x80 | table_bits(s.global.size())));
    out.push_back(s.background);
    out.push_back(0);
    out.insert(out.end(), s.global.begin(), s.global.end());
    out.insert(out.end(), s.before_image.begin(), s.before_image.end());
    out.push_back(0x2C);
    put_le16(out, s.left);
    put_le16(out, s.top);
    put_le16(out, s.w);
    put_le16(out, s.h);
    std::uint8_t flags = s.interlaced ? 0x40 : 0;
    if (!s.local.empty()) flags |= static_cast<std::uint8_t>(0x80 | table_bits(s.local.size()));
    out.push_back(flags);
    out.insert(out.end(), s.local.begin(), s.local.end());
    out.push_back(s.min_code_size);
    out.insert(out.end(), s.data.begin(), s.data.end());
    out.insert(out.end(), s.after.begin(), s.after.end());
    return out;
}

// A complete graphic control extension with zero delay. It goes in GifSpec::before_image, since it
// applies to the image that follows it.
inline Bytes graphic_control(bool transparent, std::uint8_t index) {
    return {0x21, 0xF9, 4, static_cast<std::uint8_t>(transparent ? 1 : 0), 0, 0, index, 0};
}

// --- JPEG ---

// Baseline or progressive files whose 8 × 8 blocks are flat: DC-only Huffman
// tables (categories 0 to 11 as 4-bit codes, the AC end-of-block as a 1-bit
// code) and a DC quantiser of 8, so a block's level is about 128 + its DC.
class JpegWriter {
  public:
    Bytes out = {0xFF, 0xD8};

    void segment(std::uint8_t marker, const Bytes& body) {
        out.push_back(0xFF);
        out.push_back(marker);
        // The length counts its own two bytes but not the marker.
        put_be16(out, static_cast<std::uint32_t>(body.size() + 2));
        out.insert(out.end(), body.begin(), body.end());
    }
    void quant(std::uint8_t table = 0, std::uint8_t dc = 8) {
        Bytes b = {table};
        b.push_back(dc);
        for (int i = 1; i < 64; ++i) b.push_back(1);
        segment(0xDB, b);
    }
    void tables() {
        Bytes dc = {0x00};
        // All twelve codes have length 4 and are numbered in order by the canonical rule, so the
        // code for category s is s itself. block relies on this when it writes s as 4 bits.
        for (int len = 1; len <= 16; ++len) dc.push_back(len == 4 ? 12 : 0);
        for (int s = 0; s < 12; ++s) dc.push_back(static_cast<std::uint8_t>(s));
        segment(0xC4, dc);
        // The single AC code has length 1 and is therefore 0; its symbol 0x00 is end-of-block.
        Bytes ac = {0x10, 1};
        for (int len = 2; len <= 16; ++len) ac.push_back(0);
        ac.push_back(0x00);
        segment(0xC4, ac);
    }
    // Components as (id, sampling byte, quantiser table).
    void frame(std::uint8_t marker, std::uint32_t w, std::uint32_t h,
               std::vector<std::array<std::uint8_t, 3>> components) {
        Bytes b = {8};
        put_be16(b, h);
        put_be16(b, w);
        b.push_back(static_cast<std::uint8_t>(components.size()));
        for (auto& c : components) b.insert(b.end(), c.begin(), c.end());
        segment(marker, b);
    }
    void scan_header(std::vector<std::uint8_t> ids, std::uint8_t ss = 0, std::uint8_t se = 63, std::uint8_t ahal = 0) {
        Bytes b = {static_cast<std::uint8_t>(ids.size())};
        for (auto id : ids) {
            b.push_back(id);
            // Selects DC table 0 and AC table 0, the two that tables writes.
            b.push_back(0x00);
        }
        b.push_back(ss);
        b.push_back(se);
        b.push_back(ahal);
        segment(0xDA, b);
    }
    // One block: a DC difference, then end-of-block unless `dc_only`.
    void block(std::int32_t diff, bool dc_only = false) {
        std::uint32_t s = 0;
        // The category is the bit length of the magnitude. The table ends at category 11, so
        // differences run from -2047 to 2047.
        for (std::uint32_t m = diff < 0 ? -diff : diff; m; m >>= 1) ++s;
        bits(s, 4);
        // A negative difference is stored as diff + 2^s - 1. For -3, s is 2 and the bits are 00;
        // for 3 they are 11.
        if (s) bits(diff > 0 ? static_cast<std::uint32_t>(diff) : static_cast<std::uint32_t>(diff + (1 << s) - 1), s);
        if (!dc_only) bits(0, 1);
    }
    void bits(std::uint32_t value, std::uint32_t n) {
        for (std::uint32_t i = n; i-- > 0;) {
            acc_ = static_cast<std::uint8_t>((acc_ << 1) | ((value >> i) & 1));
            if (++count_ == 8) flush_byte();
        }
    }
    // Pads the last byte with ones, as encoders do.
    void end_entropy() {
        while (count_) bits(1, 1);
    }
    void restart(int n) {
        // Padding comes first because a marker starts on a byte boundary. After it the decoder
        // predicts DC from 0, so the next block's difference is its full DC value.
        end_entropy();
        out.push_back(0xFF);
        out.push_back(static_cast<std::uint8_t>(0xD0 + (n & 7)));
    }
    void eoi() {
        end_entropy();
        out.push_back(0xFF);
        out.push_back(0xD9);
    }

  private:
    void flush_byte() {
        out.push_back(acc_);
        // Inside entropy data 0xFF is followed by a zero byte, or the decoder would take it for
        // the start of a marker.
        if (acc_ == 0xFF) out.push_back(0);
        acc_ = 0;
        count_ = 0;
    }
    std::uint8_t acc_ = 0;
    std::uint32_t count_ = 0;
};

// An APP1 segment with an EXIF IFD0 holding one orientation entry.
inline Bytes exif_orientation(std::uint16_t value, bool big_endian) {
    Bytes tiff;
    auto u16 = [&](std::uint32_t v) {
        if (big_endian)
            put_be16(tiff, v);
        else
            put_le16(tiff, v);
    };
    auto u32 = [&](std::uint32_t v) {
        if (big_endian)
            put_be32(tiff, v);
        else {
            put_le16(tiff, v & 0xFFFF);
            put_le16(tiff, v >> 16);
        }
    };
    tiff.push_back(big_endian ? 'M' : 'I');
    tiff.push_back(big_endian ? 'M' : 'I');
    u16(42);
    // Offset of the IFD from the start of the TIFF header, which is itself 8 bytes long.
    u32(8);
    u16(1);
    u16(0x0112);
    u16(3);
    u32(1);
    // A 16-bit value sits in the first two bytes of its 4-byte field in either byte order, so the
    // padding follows it.
    u16(value);
    u16(0);
    u32(0);
    // The prefix lies before the TIFF header and does not count in its offsets. The result has no
    // marker or length; JpegWriter::segment adds them.
    Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return payload;
}

}  // namespace image_test
