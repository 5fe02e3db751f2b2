/*
 * Decodes a PNG to straight RGBA, optionally shrinking it by a factor while the rows are produced.
 * scan splits the file into chunks, decompress joins and inflates the image data, and inflated
 * wraps both for the two entry points. decode_reduced then goes pass by pass: unfilter undoes the
 * row filters in place, an Expander converts each row, and the pixels go to the full image or to a
 * Reducer. After inflating, check looks only at pass lengths and filter bytes. The chunk spans
 * point into the input, which must outlive them.
 */
#include "tavrinel-image/png.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "tavrinel-archive/crc32.h"
#include "tavrinel-archive/inflate.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"

namespace tavrinel_image::png {

namespace {

using tavrinel_base::load_be16;
using tavrinel_base::load_be32;
using Rgba = std::array<std::uint8_t, 4>;

constexpr std::array<std::uint8_t, 8> SIGNATURE = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Room the inflater may use beyond what the header announces.
constexpr std::uint64_t INFLATE_SLACK = 1024;

struct Header {
    std::uint32_t width = 0, height = 0;
    std::uint8_t depth = 0, colour = 0;
    bool adam7 = false;
};

// A pass takes the pixels at x0 + i * dx and y0 + j * dy. The ADAM7 entries are in file order and
// together reach each pixel once; a non-interlaced image is a single pass with step 1.
struct Pass {
    std::uint32_t x0, y0, dx, dy;
};
constexpr std::array<Pass, 7> ADAM7 = {
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
constexpr std::array<Pass, 1> SINGLE = {{{0, 0, 1, 1}}};

std::uint32_t channels(std::uint8_t colour) {
    switch (colour) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

bool accepted(std::uint8_t colour, std::uint8_t depth) {
    switch (colour) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        default:
            return false;
    }
}

// Rounds up to whole bytes: 5 pixels of 2 bits are 10 bits, so 2 bytes. The 64-bit width keeps the
// product from wrapping.
std::uint64_t row_bytes(std::uint64_t width, std::uint32_t bpp) {
    return (width * bpp + 7) / 8;
}

struct Chunks {
    std::optional<Header> header;
    std::vector<Rgba> palette;
    std::optional<std::span<const std::uint8_t>> trns;
    std::vector<std::span<const std::uint8_t>> idat;
};

// Expects at least 8 bytes, the signature, which it skips without looking at; inflated guarantees
// that. A file that ends without IEND is accepted, and fewer than 12 trailing bytes are ignored.
Result<Chunks> scan(std::span<const std::uint8_t> data) {
    Chunks out;
    std::size_t pos = 8;
    while (data.size() - pos >= 12) {
        const std::uint32_t length = load_be32(data.data() + pos);
        // Twelve bytes are the length, type and checksum around the body. Subtracting them from
        // the remainder, which the loop keeps at 12 or more, avoids an overflowing sum and puts
        // the checksum read below in bounds.
        if (length > data.size() - pos - 12) return fail(ImageError::Kind::Truncated);
        const std::uint8_t* type = data.data() + pos + 4;
        const std::span<const std::uint8_t> body = data.subspan(pos + 8, length);
        // An upper-case first letter marks a critical chunk. Only those are verified, so a
        // checksum mismatch in an ancillary chunk such as tRNS is let through.
        if (type[0] >= 'A' && type[0] <= 'Z') {
            const std::uint32_t stored = load_be32(body.data() + length);
            if (tavrinel_archive::crc32::crc32(data.subspan(pos + 4, length + 4)) != stored) {
                return invalid(message::CHUNK_CRC);
            }
        }
        pos += std::size_t{length} + 12;
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        if (name == "IHDR") {
            if (length < 13) continue;
            Header h{load_be32(body.data()), load_be32(body.data() + 4), body[8], body[9], body[12] == 1};
            if (h.width == 0 || h.height == 0 || std::uint64_t{h.width} * h.height > MAX_PIXELS) {
                return fail(ImageError::Kind::TooLarge);
            }
            if (!accepted(h.colour, h.depth) || body[10] != 0 || body[11] != 0) {
                return unsupported(message::COLOUR_TYPE);
            }
            out.header = h;
        } else if (name == "PLTE") {
            // A later PLTE replaces an earlier one. Alpha starts at 255 and decode_reduced sets it
            // from tRNS afterwards, so the order of the two chunks does not matter.
            out.palette.clear();
            for (std::size_t i = 0; i + 3 <= length; i += 3)
                out.palette.push_back({body[i], body[i + 1], body[i + 2], 255});
        } else if (name == "tRNS") {
            out.trns = body;
        } else if (name == "IDAT") {
            out.idat.push_back(body);
        } else if (name == "IEND") {
            break;
        }
    }
    return out;
}

// Expands one unfiltered row of `count` pixels to straight RGBA8.
class Expander {
  public:
    // Keeps a reference to the palette, which must outlive the expander. Colour keys are stored at
    // 16 bits and compared with the samples before scaling; a tRNS body too short for its colour
    // type sets no key.
    Expander(const Header& h, const std::vector<Rgba>& palette, std::optional<std::span<const std::uint8_t>> trns)
        : h_(h), palette_(palette) {
        if (trns && h.colour == 0 && trns->size() >= 2) grey_key_ = load_be16(trns->data());
        if (trns && h.colour == 2 && trns->size() >= 6) {
            rgb_key_ = std::array<std::uint16_t, 3>{load_be16(trns->data()), load_be16(trns->data() + 2),
                                                    load_be16(trns->data() + 4)};
        }
    }

    void row(const std::uint8_t* in, std::uint64_t count, std::uint8_t* out) const {
        switch (h_.colour) {
            case 0:
                grey(in, count, out);
                break;
            case 2:
                truecolour(in, count, out);
                break;
            case 3:
                indexed(in, count, out);
                break;
            case 4:
                for (std::uint64_t i = 0; i < count; ++i, out += 4) {
                    const std::uint8_t* p = in + i * (h_.depth == 16 ? 4 : 2);
                    const std::uint8_t g = p[0], a = h_.depth == 16 ? p[2] : p[1];
                    out[0] = out[1] = out[2] = g;
                    out[3] = a;
                }
                break;
            default:
                if (h_.depth == 8) {
                    std::memcpy(out, in, count * 4);
                } else {
                    // Samples are big-endian, so the even byte is the high one: 16-bit values are
                    // cut to 8 bits, not rounded.
                    for (std::uint64_t i = 0; i < count * 4; ++i) out[i] = in[i * 2];
                }
        }
    }

  private:
    // Packed samples start at the high bits: at depth 2, i = 5 is bit 10, so byte 1 is shifted by
    // 8 - 2 - 2 = 4 and masked with 3.
    std::uint32_t sample(const std::uint8_t* in, std::uint64_t i) const {
        const std::uint32_t d = h_.depth;
        if (d == 8) return in[i];
        if (d == 16) return load_be16(in + 2 * i);
        const std::uint64_t bit = i * d;
        return (in[bit / 8] >> (8 - d - bit % 8)) & ((1u << d) - 1);
    }

    void grey(const std::uint8_t* in, std::uint64_t count, std::uint8_t* out) const {
        const std::uint32_t d = h_.depth, max = (1u << d) - 1;
        for (std::uint64_t i = 0; i < count; ++i, out += 4) {
            const std::uint32_t s = sample(in, i);
            const std::uint8_t v =
                d == 16 ? static_cast<std::uint8_t>(s >> 8) : static_cast<std::uint8_t>(s * 255 / max);
            out[0] = out[1] = out[2] = v;
            // The key is matched on the full sample, so 16-bit greys that differ only in the low
            // byte stay distinct.
            out[3] = grey_key_ && *grey_key_ == s ? 0 : 255;
        }
    }

    void truecolour(const std::uint8_t* in, std::uint64_t count, std::uint8_t* out) const {
        for (std::uint64_t i = 0; i < count; ++i, out += 4) {
            std::array<std::uint16_t, 3> s;
            if (h_.depth == 8) {
                s = {in[3 * i], in[3 * i + 1], in[3 * i + 2]};
                for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>(s[k]);
            } else {
                const std::uint8_t* p = in + 6 * i;
                s = {load_be16(p), load_be16(p + 2), load_be16(p + 4)};
                for (int k = 0; k < 3; ++k) out[k] = p[2 * k];
            }
            out[3] = rgb_key_ && *rgb_key_ == s ? 0 : 255;
        }
    }

    void indexed(const std::uint8_t* in, std::uint64_t count, std::uint8_t* out) const {
        static constexpr Rgba BLACK = {0, 0, 0, 255};
        for (std::uint64_t i = 0; i < count; ++i, out += 4) {
            const std::uint32_t index = sample(in, i);
            // An index past the palette gives opaque black instead of reading out of bounds; with
            // no PLTE at all the whole image turns black.
            const Rgba& c = index < palette_.size() ? palette_[index] : BLACK;
            std::memcpy(out, c.data(), 4);
        }
    }

    Header h_;
    const std::vector<Rgba>& palette_;
    std::optional<std::uint32_t> grey_key_;
    std::optional<std::array<std::uint16_t, 3>> rgb_key_;
};

// The rows are read once, in place, and dropped: their buffer is not zeroed first.
Result<tavrinel_archive::inflate::Unzeroed> decompress(const Chunks& chunks, std::uint64_t expected) {
    std::vector<std::uint8_t> joined;
    std::span<const std::uint8_t> stream;
    // One IDAT is used where it lies; several are joined first, as the compressed stream runs
    // across chunk borders. With none, the stream is empty and the size test below refuses it.
    if (chunks.idat.size() == 1) {
        stream = chunks.idat.front();
    } else {
        std::size_t total = 0;
        for (auto part : chunks.idat) total += part.size();
        joined.reserve(total);
        for (auto part : chunks.idat) joined.insert(joined.end(), part.begin(), part.end());
        stream = joined;
    }
    // The low four bits of the first byte name the method, and 8 is deflate. The two header bytes
    // are then dropped and the inflater gets what follows.
    if (stream.size() < 2 || (stream[0] & 0x0F) != 8) return invalid(message::ZLIB_HEADER);
    auto raw = tavrinel_archive::inflate::inflate_unzeroed(stream.subspan(2), expected + INFLATE_SLACK, expected);
    if (!raw) return invalid(message::IDAT_DATA);
    return std::move(*raw);
}

// Paeth from the second pixel on, with a row above: p − a, p − b and p − c
// as differences of the neighbours, and the choice without branches (the
// winner changes from byte to byte in a photograph). `Step` fixes the pixel
// size where it is known; 0 takes `bpp`.
template <std::size_t Step>
void paeth_rest(std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::size_t bpp = Step) {
    const std::size_t step = Step ? Step : bpp;
    for (std::size_t i = step; i < n; ++i) {
        const int a = cur[i - step], b = prev[i], c = prev[i - step];
        // For a = 10, b = 20, c = 12 the distances are 8, 2 and 6, so b is chosen. On a tie a wins
        // over b, and b over c; another order would decode some rows wrongly.
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int near_b = pb <= pc ? b : c;
        const int pred = pa <= pb && pa <= pc ? a : near_b;
        cur[i] = static_cast<std::uint8_t>(cur[i] + pred);
    }
}

}  // namespace

// Rebuilds rows in place, leaving each filter byte where it is. left is the distance in bytes to
// the pixel on the left and must be at least 1, even for packed pixels. Each interlace pass needs
// its own call, because the first row of a pass has no row above. On a bad filter byte the earlier
// rows have already been changed.
Result<void> unfilter(std::span<std::uint8_t> rows, std::uint64_t row_count, std::uint64_t width,
                      std::uint32_t bits_per_pixel, std::uint32_t left) {
    const std::uint64_t n = row_bytes(width, bits_per_pixel);
    if (rows.size() / (n + 1) < row_count) return invalid(message::SHORT_ROW);
    const std::size_t bpp = left;
    std::uint8_t* prev = nullptr;
    for (std::uint64_t r = 0; r < row_count; ++r) {
        std::uint8_t* line = rows.data() + r * (n + 1);
        const std::uint8_t filter = line[0];
        std::uint8_t* cur = line + 1;
        switch (filter) {
            case 0:
                break;
            case 1:
                for (std::size_t i = bpp; i < n; ++i) cur[i] = static_cast<std::uint8_t>(cur[i] + cur[i - bpp]);
                break;
            case 2:
                if (prev) {
                    for (std::size_t i = 0; i < n; ++i) cur[i] = static_cast<std::uint8_t>(cur[i] + prev[i]);
                }
                break;
            case 3:
                if (!prev) {
                    for (std::size_t i = bpp; i < n; ++i)
                        cur[i] = static_cast<std::uint8_t>(cur[i] + (cur[i - bpp] >> 1));
                    break;
                }
                for (std::size_t i = 0; i < std::min<std::size_t>(bpp, n); ++i)
                    cur[i] = static_cast<std::uint8_t>(cur[i] + (prev[i] >> 1));
                // The sum is wider than a byte on purpose: 200 and 100 average to 150, while an
                // 8-bit sum would wrap to 44 and give 22.
                for (std::size_t i = bpp; i < n; ++i)
                    cur[i] = static_cast<std::uint8_t>(cur[i] + ((unsigned{cur[i - bpp]} + prev[i]) >> 1));
                break;
            case 4:
                // With no row above the predictor is always the left byte, and
                // for the first pixel always the byte above.
                if (!prev) {
                    for (std::size_t i = bpp; i < n; ++i) cur[i] = static_cast<std::uint8_t>(cur[i] + cur[i - bpp]);
                    break;
                }
                for (std::size_t i = 0; i < std::min<std::size_t>(bpp, n); ++i)
                    cur[i] = static_cast<std::uint8_t>(cur[i] + prev[i]);
                switch (bpp) {
                    case 3:
                        paeth_rest<3>(cur, prev, n);
                        break;
                    case 4:
                        paeth_rest<4>(cur, prev, n);
                        break;
                    default:
                        paeth_rest<0>(cur, prev, n, bpp);
                }
                break;
            default:
                return invalid(message::FILTER_TYPE);
        }
        prev = cur;
    }
    return {};
}

namespace {

// A file's chunks and its image data inflated, filters not yet undone.
struct Inflated {
    Chunks chunks;
    Header h;
    std::uint32_t bpp = 0;
    tavrinel_archive::inflate::Unzeroed raw;
};

Result<Inflated> inflated(std::span<const std::uint8_t> data) {
    if (data.size() < 8 || !std::equal(SIGNATURE.begin(), SIGNATURE.end(), data.begin())) {
        return fail(ImageError::Kind::Unrecognized);
    }
    if (data.size() < 20) return invalid(message::NO_IHDR);
    TAVRINEL_LET(chunks, scan(data));
    if (!chunks.header) return invalid(message::NO_IHDR);
    const Header h = *chunks.header;
    const std::uint32_t bpp = channels(h.colour) * h.depth;
    const std::uint64_t rb = row_bytes(h.width, bpp);
    // The Adam7 figure is an upper bound, as each pass adds its own filter bytes and row padding.
    // An 8 by 8 image of 8 bits a pixel takes 79 bytes over its seven passes, and the formula
    // allows 176.
    const std::uint64_t expected = h.adam7 ? (rb + 7) * h.height + 56 : (rb + 1) * h.height;
    TAVRINEL_LET(raw, decompress(chunks, expected));
    return Inflated{std::move(chunks), h, bpp, std::move(raw)};
}

// A pass's width and height in pixels and its row length in bytes with
// the filter byte.
struct PassShape {
    std::uint64_t width, height, row;
};
// The caller must have skipped passes that start outside the image, or the subtractions would
// wrap. Rounding up counts a partial step: width 13 with x0 = 4 and dx = 8 gives (13 - 4 + 7) / 8
// = 2 columns, x = 4 and x = 12. The row is then at least 2 bytes, so callers can divide by it.
PassShape pass_shape(const Pass& p, const Header& h, std::uint32_t bpp) {
    const std::uint64_t pw = (h.width - p.x0 + p.dx - 1) / p.dx, ph = (h.height - p.y0 + p.dy - 1) / p.dy;
    return {pw, ph, row_bytes(pw, bpp) + 1};
}

}  // namespace

// Shares inflated and the pass arithmetic with decode_reduced; a rule changed in one must be
// changed in the other for their answers to agree.
Result<void> check(std::span<const std::uint8_t> data) {
    TAVRINEL_LET(in, inflated(data));
    const Header& h = in.h;
    const std::span<const std::uint8_t> raw = in.raw.bytes();
    const std::span<const Pass> passes = h.adam7 ? std::span<const Pass>(ADAM7) : std::span<const Pass>(SINGLE);
    std::size_t offset = 0;
    // What decode_reduced refuses, in its order: a pass cut short, then a row
    // of the pass with an unknown filter.
    for (const Pass& p : passes) {
        if (p.x0 >= h.width || p.y0 >= h.height) continue;
        const auto [pw, ph, prb] = pass_shape(p, h, in.bpp);
        if ((raw.size() - offset) / prb < ph) return fail(ImageError::Kind::Truncated);
        for (std::uint64_t j = 0; j < ph; ++j)
            if (raw[offset + j * prb] > 4) return invalid(message::FILTER_TYPE);
        offset += prb * ph;
    }
    return {};
}

Result<Image> decode_reduced(std::span<const std::uint8_t> data, std::uint32_t reduction) {
    const std::uint32_t factor = std::max<std::uint32_t>(reduction, 1);
    TAVRINEL_LET(in, inflated(data));
    Chunks& chunks = in.chunks;
    const Header h = in.h;
    const std::uint32_t bpp = in.bpp;
    const std::span<std::uint8_t> raw = in.raw.bytes();
    if (h.colour == 3 && chunks.trns) {
        // Entries beyond the shorter of the two lists are left alone, so colours without a tRNS
        // byte stay opaque.
        for (std::size_t i = 0; i < chunks.palette.size() && i < chunks.trns->size(); ++i) {
            chunks.palette[i][3] = (*chunks.trns)[i];
        }
    }

    const Expander expand(h, chunks.palette, chunks.trns);
    Image full;
    std::optional<Reducer> reducer;
    if (factor == 1) {
        full.width = h.width;
        full.height = h.height;
        full.rgba.assign(std::size_t{h.width} * h.height * 4, 0);
    } else {
        reducer.emplace(h.width, h.height, factor);
    }
    std::vector<std::uint8_t> line(std::size_t{h.width} * 4);
    const std::span<const Pass> passes = h.adam7 ? std::span<const Pass>(ADAM7) : std::span<const Pass>(SINGLE);
    std::size_t offset = 0;
    for (const Pass& p : passes) {
        if (p.x0 >= h.width || p.y0 >= h.height) continue;
        const auto [pw, ph, prb] = pass_shape(p, h, bpp);
        if ((raw.size() - offset) / prb < ph) return fail(ImageError::Kind::Truncated);
        const std::span<std::uint8_t> rows(raw.data() + offset, prb * ph);
        // The left distance is rounded up to a whole byte: 1 for packed pixels, 3 for 8-bit RGB, 8
        // for 16-bit RGBA.
        TAVRINEL_TRY(unfilter(rows, ph, pw, bpp, (bpp + 7) / 8));
        offset += prb * ph;
        for (std::uint64_t j = 0; j < ph; ++j) {
            const std::uint64_t y = p.y0 + j * p.dy;
            const std::uint8_t* src = rows.data() + j * prb + 1;
            // A step of 1 means the row spans the full width from x = 0, so it can be written
            // straight to its place. That holds for the single pass and the last ADAM7 pass; the
            // others must scatter their pixels.
            if (p.dx == 1) {
                std::uint8_t* out = reducer ? line.data() : full.rgba.data() + y * h.width * 4;
                expand.row(src, pw, out);
                if (reducer) reducer->add_row(y, line.data());
                continue;
            }
            expand.row(src, pw, line.data());
            for (std::uint64_t i = 0; i < pw; ++i) {
                const std::uint64_t x = p.x0 + i * p.dx;
                if (reducer) {
                    reducer->add(x, y, line.data() + i * 4);
                } else {
                    std::memcpy(full.rgba.data() + (y * h.width + x) * 4, line.data() + i * 4, 4);
                }
            }
        }
    }
    if (reducer) return std::move(*reducer).finish();
    return full;
}

}  // namespace tavrinel_image::png
