/*
 * Decodes baseline, extended and progressive Huffman JPEGs to RGBA at full, half, quarter or
 * eighth size, and reads the EXIF orientation. Decoder::run walks the markers: table segments fill
 * the decoder's state, a frame header fixes the geometry, and scans turn entropy-coded bits into
 * coefficients. Those coefficients pass through transform into per-component ring planes, then
 * through a Sampler to output resolution, and emit converts the rows to colour. A sequential frame
 * with one scan over its components does this an MCU row at a time during the scan; otherwise the
 * coefficients are kept and run produces the output after the last marker. Tables and the frame
 * must therefore come before the scan that uses them.
 */
#include "tavrinel-image/jpeg.h"

#include <algorithm>
#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-image/colour.h"
#include "tavrinel-image/idct.h"
#include "tavrinel-image/jpeg_tables.h"

namespace tavrinel_image::jpeg {

namespace {

using tavrinel_base::load_be16;
using Kind = ImageError::Kind;
using tables::ZIGZAG;

bool is_restart(std::uint8_t m) {
    return m >= 0xD0 && m <= 0xD7;
}

// Past entropy-coded bytes up to a marker other than a restart or a stuffed zero.
std::size_t skip_entropy(std::span<const std::uint8_t> data, std::size_t pos) {
    while (pos < data.size()) {
        const void* hit = std::memchr(data.data() + pos, 0xFF, data.size() - pos);
        if (!hit) return data.size();
        pos = static_cast<const std::uint8_t*>(hit) - data.data();
        // A lone 0xFF as the last byte has no marker code after it; its position is returned, and
        // callers find no complete marker there.
        if (pos + 1 >= data.size()) return pos;
        const std::uint8_t m = data[pos + 1];
        if (m == 0 || is_restart(m) || m == 0xFF) {
            // After 0xFF 0xFF only one byte is passed, because the second 0xFF may itself begin
            // the marker.
            pos += m == 0xFF ? 1 : 2;
            continue;
        }
        return pos;
    }
    return pos;
}

// One colour channel's geometry and coefficient store. The block counts are rounded up to whole
// MCUs, so they can reach past the picture's edge, and per_block is the number of coefficients
// stored for a block, which may be fewer than the 64 coded.
struct Component {
    std::vector<std::int16_t> coeffs;  // every block, or one MCU row's when decoding in strips
    std::uint64_t first_row = 0;       // block row of coeffs[0]
    std::uint64_t h = 1, v = 1, tq = 0;
    std::uint64_t blocks_w = 0, blocks_h = 0;
    std::uint64_t per_block = 64, block_size = 8;
    std::uint32_t need = 64;  // zig-zag positions from here on fall outside the kept corner
    std::int32_t dc_pred = 0;
    std::uint8_t id = 0;
};

struct Frame {
    std::uint32_t width = 0, height = 0;
    bool progressive = false;
    std::vector<Component> components;
    std::uint64_t hmax = 1, vmax = 1, mcus_x = 0, mcus_y = 0;
};

// One component's share in a scan. `c` points into the frame's component vector, which must not
// grow while the scan runs; `dc` and `ac` are table indices already reduced to 0 … 3.
struct ScanPart {
    Component* c;
    std::uint32_t dc, ac;
    bool skipping = false;  // coefficients past the kept corner are walked by skip()
};

// Samples of one component: a ring of the last rows transformed.
struct Plane {
    std::vector<std::uint8_t> samples;
    std::uint64_t width = 0, height = 0;
    std::uint64_t ring = 1;  // rows held

    // Rows wrap modulo `ring`, so row y shares its storage with row y + ring and is lost once that
    // one is written.
    std::uint8_t* row(std::uint64_t y) { return samples.data() + y % ring * width; }
    const std::uint8_t* row(std::uint64_t y) const { return samples.data() + y % ring * width; }
};

class Sampler;

class Decoder {
  public:
    // Out of line, where Sampler is complete: the members' clean-up needs it.
    Decoder(std::span<const std::uint8_t> data, std::uint32_t scale);
    ~Decoder();
    Result<Image> run();

  private:
    // `after` is the offset just past the segment, from which the scans ahead are counted.
    Result<void> frame(std::span<const std::uint8_t> seg, std::uint8_t marker, std::size_t after);
    Result<void> huffman(std::span<const std::uint8_t> seg);
    Result<void> quantisation(std::span<const std::uint8_t> seg);
    Result<std::size_t> scan(std::span<const std::uint8_t> seg, std::size_t after);
    Result<void> block(const ScanPart& part, std::int16_t* coef, std::uint32_t ss, std::uint32_t se, std::uint32_t ah,
                       std::uint32_t al, Bits& in);
    Result<void> ac_first(const ScanPart& part, std::int16_t* coef, std::uint32_t ss, std::uint32_t se,
                          std::uint32_t al, Bits& in);
    Result<void> ac_refine(const ScanPart& part, std::int16_t* coef, std::uint32_t ss, std::uint32_t se,
                           std::uint32_t al, Bits& in);
    void allocate();
    void start_output();
    void emit(std::uint64_t end);
    void strip_done(std::uint64_t mcu_row, bool last);

    std::span<const std::uint8_t> data_;
    std::uint32_t scale_;
    std::array<std::array<std::uint16_t, 64>, 4> quant_{};
    std::array<Huff, 4> dc_{}, ac_{};
    // MCUs between restart markers; 0 means none are expected.
    std::uint32_t restart_interval_ = 0;
    // The colour transform byte of an APP14 segment; empty when there was none, and then the
    // component count decides.
    std::optional<std::uint8_t> adobe_;
    std::optional<Frame> frame_;
    // Blocks still covered by the current end-of-band run. It carries over from block to block, so
    // it is cleared at the start of a scan and at restarts.
    std::uint32_t eobrun_ = 0;
    std::uint32_t scans_ = 0;
    // A sequential frame with a single scan is decoded an MCU row at a
    // time, each row transformed and converted while still in cache.
    bool strips_ = false;
    // Set once a strip scan has produced the picture; its coefficients are gone by then, so later
    // scans are passed over and run() returns the image as it stands.
    bool streamed_ = false;
    bool allocated_ = false;
    Image image_;
    // samplers_ holds references to these planes, so this vector must not be resized while the
    // samplers are in use.
    std::vector<Plane> planes_;
    std::vector<Sampler> samplers_;
    std::vector<std::uint8_t> rows_;
    std::uint64_t emitted_ = 0;
};

}  // namespace

// Builds canonical codes: codes of one length are consecutive, and the next length starts at the
// following code doubled. With two codes of length 2 and one of length 3 they are 00, 01 and then
// (0 + 2) << 1 = 100. Short codes also fill direct look-up tables; the longer ones are found
// through mincode_, maxcode_ and valptr_.
void Huff::define(std::span<const std::uint8_t, 16> counts, std::span<const std::uint8_t> values, bool skipping) {
    values_.assign(values.begin(), values.end());
    fast_.fill(0);
    maxcode_.fill(-1);
    std::int32_t code = 0, index = 0;
    for (std::uint32_t len = 1; len <= 16; ++len) {
        const std::int32_t n = counts[len - 1];
        valptr_[len] = index;
        mincode_[len] = code;
        // A length without codes keeps its maximum of −1, which no code read from the bits can be
        // at or below, so decode() passes on to the next length.
        if (n) maxcode_[len] = code + n - 1;
        if (len <= FAST_BITS) {
            for (std::int32_t i = 0; i < n; ++i) {
                const std::int32_t c = code + i;
                if (c >= (1 << len)) break;  // an over-full table: such codes cannot be read
                const std::uint32_t shift = FAST_BITS - len;
                for (std::uint32_t f = 0; f < (1u << shift); ++f) {
                    // A short code owns every index that begins with its bits, whatever follows
                    // them. An entry packs length and symbol; as the length is at least 1, an
                    // entry of 0 can mean "no short code".
                    fast_[(static_cast<std::uint32_t>(c) << shift) | f] =
                        static_cast<std::uint16_t>(len << 8 | values_[index + i]);
                }
            }
        }
        code = (code + n) << 1;
        index += n;
    }
    maxcode_[17] = 0x7FFFFFFF;
    defined_ = !values_.empty();
    fast_ac_.fill(0);
    for (std::uint32_t i = 0; i < (1u << FAST_BITS); ++i) {
        const std::uint16_t e = fast_[i];
        if (!e) continue;
        const std::uint32_t len = e >> 8, rs = e & 0xFF, run = rs >> 4, size = rs & 15;
        // No entry for symbols without value bits, nor where code and value together exceed the
        // window: those bits are not in the index.
        if (size == 0 || len + size > FAST_BITS) continue;
        // Shifts the code out at the top and keeps the `size` bits after it. Values with a leading
        // 0 bit are the negative ones: for size 3, raw 2 gives 2 − 8 + 1 = −5, while raw 5 stays
        // 5.
        const std::int32_t raw = static_cast<std::int32_t>((i << len) & ((1u << FAST_BITS) - 1)) >> (FAST_BITS - size);
        const std::int32_t value = raw < (1 << (size - 1)) ? raw - (1 << size) + 1 : raw;
        // The value sits above the low byte, which holds the run and the bits used. An arithmetic
        // shift right by 8 gets it back for negatives too: −5 · 256 + 0x27 = −1241, and −1241 >> 8
        // = −5.
        fast_ac_[i] = value * 256 + static_cast<std::int32_t>(run << 4 | (len + size));
    }
    // Symbols one after another inside the window: each from the bits left
    // after the one before, as long as code and value fit what remains.
    skip_.clear();
    if (!skipping) return;
    skip_.assign(1u << SKIP_BITS, 0);
    constexpr std::uint32_t mask = (1u << SKIP_BITS) - 1;
    for (std::uint32_t i = 0; i < (1u << SKIP_BITS); ++i) {
        std::uint32_t used = 0, advance = 0;
        bool end = false;
        while (used < SKIP_BITS) {
            // The index is the remaining bits padded with zeros below, so a match may rest on
            // padding; the length test that follows rejects any symbol reaching past the window's
            // real bits.
            const std::uint16_t e = fast_[((i << used) & mask) >> (SKIP_BITS - FAST_BITS)];
            const std::uint32_t len = e >> 8, rs = e & 0xFF, run = rs >> 4, size = rs & 15;
            if (!e || used + len + size > SKIP_BITS) break;
            // A valued symbol moves past its run and its own coefficient, 15/0 moves past sixteen
            // zeros, and an end of block moves nowhere and sets the end flag. Total advances stop
            // at 63, which keeps them apart from the 127 marker.
            const std::uint32_t step = size ? run + 1 : run == 15 ? 16 : 0;
            if (advance + step > 63) break;
            used += len + size;
            advance += step;
            if (size == 0 && run != 15) {
                end = true;
                break;
            }
        }
        // An advance of 127 marks "none": no block has room for it.
        skip_[i] = static_cast<std::uint16_t>(used ? advance << 5 | (end ? 16u : 0u) | used : 127u << 5);
    }
}

// Codes short enough for the table take one look-up. The rest are read bit by bit, comparing the
// code so far with the largest of its length; the first length that holds it gives the symbol's
// index. Refilling to at least 32 bits beforehand, where data remains, covers the sixteen a code
// can take.
Result<std::uint8_t> Huff::decode(Bits& in) const {
    if (!defined_) return invalid(message::HUFFMAN_CODE);
    if (in.count < 32) in.refill();
    const std::uint16_t e = fast_[in.acc >> (64 - FAST_BITS)];
    if (e) {
        const std::uint32_t len = e >> 8;
        in.acc <<= len;
        in.count -= len;
        return static_cast<std::uint8_t>(e & 0xFF);
    }
    std::int32_t code = 0;
    for (std::uint32_t len = 1; len <= 16; ++len) {
        code = (code << 1) | static_cast<std::int32_t>(in.acc >> 63);
        in.acc <<= 1;
        --in.count;
        if (code <= maxcode_[len]) {
            const std::int64_t at = std::int64_t{valptr_[len]} + code - mincode_[len];
            // Counts in a damaged table may describe more codes than a length can hold, so the
            // index is checked before it is used.
            if (at < 0 || at >= static_cast<std::int64_t>(values_.size())) return invalid(message::HUFFMAN_CODE);
            return values_[static_cast<std::size_t>(at)];
        }
    }
    return invalid(message::HUFFMAN_CODE);
}

void Bits::restart() {
    // A restart marker stands where the reader stopped, or a little further on
    // when the encoder padded; any other marker ends the scan's data.
    std::size_t p = pos;
    while (p + 1 < data.size()) {
        if (data[p] != 0xFF) {
            ++p;
            continue;
        }
        const std::uint8_t m = data[p + 1];
        if (is_restart(m)) {
            // Decoding resumes on the byte after the marker with an empty accumulator, since bits
            // left from before it are padding.
            pos = p + 2;
            acc = 0;
            count = 0;
            marker = false;
            return;
        }
        if (m == 0 || m == 0xFF) {
            p += m == 0 ? 2 : 1;
            continue;
        }
        break;
    }
    // The position stays on the marker that stopped the search, or at the end of the data, so the
    // caller can go on from there.
    pos = std::min(p, data.size());
    acc = 0;
    count = 0;
    marker = true;
}

namespace {

// Reads the frame header, counts the scans ahead to bound the work and choose strips, and then
// settles for every component how finely it is transformed and how many coefficients are stored.
// Storage is allocated here unless the frame is to be decoded in strips.
Result<void> Decoder::frame(std::span<const std::uint8_t> seg, std::uint8_t marker, std::size_t after) {
    if (seg.size() <= 5 || seg[0] != 8) return unsupported(message::PRECISION);
    Frame f;
    f.height = load_be16(seg.data() + 1);
    f.width = load_be16(seg.data() + 3);
    f.progressive = marker == 0xC2;
    if (f.width == 0 || f.height == 0 || std::uint64_t{f.width} * f.height > MAX_PIXELS) {
        return fail(Kind::TooLarge);
    }
    const std::uint32_t count = seg[5];
    if ((count != 1 && count != 3 && count != 4) || seg.size() < 6 + 3 * count) {
        return unsupported(message::COMPONENT_COUNT);
    }
    // Counted before anything is allocated: every scan walks every block.
    std::uint32_t scans = scans_;
    for (std::size_t p = after; p + 1 < data_.size();) {
        if (data_[p] != 0xFF) {
            ++p;
            continue;
        }
        const std::uint8_t m = data_[p + 1];
        if (m == 0xD9) break;
        if (m == 0xFF || m == 0x01 || is_restart(m) || m == 0) {
            p += m == 0xFF ? 1 : 2;
            continue;
        }
        if (p + 4 > data_.size()) break;
        const std::size_t next = p + 2 + load_be16(data_.data() + p + 2);
        // `scans` starts from those already read, so several frames in one stream share a single
        // allowance. scan() counts again as scans are really met.
        if (m == 0xDA && ++scans > MAX_SCANS) return invalid(message::TOO_MANY_SCANS);
        p = m == 0xDA ? skip_entropy(data_, next) : next;
    }
    if (std::uint64_t{scans} * f.width * f.height > MAX_SCAN_WORK) return invalid(message::TOO_MUCH_SCAN_WORK);
    // Exactly one scan lies ahead and the frame is sequential, so no later scan can add to a block
    // that has already been transformed.
    strips_ = marker != 0xC2 && scans == scans_ + 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* c = seg.data() + 6 + 3 * i;
        Component comp;
        comp.id = c[0];
        // Sampling factors are forced into 1 … 4, as zero would be divided by below.
        comp.h = std::clamp<std::uint64_t>(c[1] >> 4, 1, 4);
        comp.v = std::clamp<std::uint64_t>(c[1] & 15, 1, 4);
        comp.tq = c[2] % 4;
        f.hmax = std::max(f.hmax, comp.h);
        f.vmax = std::max(f.vmax, comp.v);
        f.components.push_back(comp);
    }
    // Rounded up to whole MCUs: 100 pixels with hmax 2 need (100 + 15) / 16 = 7 MCUs, so a
    // component with h = 2 gets 14 blocks a row.
    f.mcus_x = (f.width + 8 * f.hmax - 1) / (8 * f.hmax);
    f.mcus_y = (f.height + 8 * f.vmax - 1) / (8 * f.vmax);
    const std::uint64_t base = 8 / scale_;
    for (Component& c : f.components) {
        c.blocks_w = c.h * f.mcus_x;
        c.blocks_h = c.v * f.mcus_y;
        c.block_size = base;
        if (f.hmax % c.h == 0 && f.vmax % c.v == 0) {
            const std::uint64_t rh = f.hmax / c.h, rv = f.vmax / c.v, r = std::max(rh, rv);
            if (rh == rv) {
                // A component subsampled equally on both axes is transformed larger by the same
                // ratio, up to 8. For 4:2:0 at quarter size luma uses 2 × 2 and chroma min(8, 2 ·
                // 8 / 4) = 4 × 4, which puts both at output resolution with no resampling.
                c.block_size = std::min<std::uint64_t>(8, rh * 8 / scale_);
            } else if (r * base <= 8 && r % rh == 0 && r % rv == 0) {
                // Subsampled on one axis only (4:2:2, 4:4:0): transformed at
                // least as finely as the output on both, and box-reduced on
                // the finer one, so no sample mixes in its neighbour block.
                c.block_size = r * base;
            }
        }
        // One past the last zig-zag position inside the corner: row 3, column 3 is position 24,
        // giving 25, and row 1, column 1 is position 4, giving 5.
        c.need = c.block_size == 8 ? 64 : c.block_size == 4 ? 25 : c.block_size == 2 ? 5 : 1;
        if (c.block_size == 8) {
            c.per_block = 64;
        } else if (!f.progressive) {
            c.per_block = c.block_size * c.block_size;
        } else {
            // Progressive blocks stay whole, since refinement reads which earlier coefficients are
            // nonzero, even outside the corner. With just the DC term wanted one value is enough,
            // because scan() passes over the AC scans.
            c.per_block = c.block_size == 1 ? 1 : 64;
        }
    }
    frame_ = std::move(f);
    streamed_ = allocated_ = false;
    for (Component& c : frame_->components) c.coeffs.clear();
    if (!strips_) allocate();
    return {};
}

// Zeroed room for the entire frame. Zeros matter: the block decoders write just the coefficients
// that are coded, and refinement takes zero to mean "not yet seen".
void Decoder::allocate() {
    allocated_ = true;
    for (Component& c : frame_->components) {
        c.first_row = 0;
        c.coeffs.assign(c.blocks_w * c.blocks_h * c.per_block, 0);
    }
}

Result<void> Decoder::huffman(std::span<const std::uint8_t> seg) {
    std::size_t p = 0;
    // One segment may define several tables, one after another; a remainder too short for the
    // 17-byte head is ignored.
    while (seg.size() - p >= 17) {
        const std::uint8_t tc = seg[p];
        const std::span<const std::uint8_t, 16> counts(seg.data() + p + 1, 16);
        std::size_t total = 0;
        for (const std::uint8_t n : counts) total += n;
        p += 17;
        if (total > seg.size() - p) return fail(Kind::Truncated);
        Huff& table = (tc >> 4) ? ac_[(tc & 15) % 4] : dc_[(tc & 15) % 4];
        // The multi-symbol skip table is built for AC tables at reduced sizes, where coefficients
        // outside the kept corner can be walked without being stored.
        table.define(counts, seg.subspan(p, total), scale_ > 1 && (tc >> 4) != 0);
        p += total;
    }
    return {};
}

Result<void> Decoder::quantisation(std::span<const std::uint8_t> seg) {
    std::size_t p = 0;
    while (p < seg.size()) {
        const bool wide = (seg[p] >> 4) != 0;
        auto& table = quant_[(seg[p] & 15) % 4];
        ++p;
        const std::size_t bytes = wide ? 128 : 64;
        if (seg.size() - p < bytes) return fail(Kind::Truncated);
        for (std::size_t k = 0; k < 64; ++k) {
            // The file lists the steps in zig-zag order; they are stored by row and column, the
            // order in which the transform reads coefficients.
            table[ZIGZAG[k]] = wide ? load_be16(seg.data() + p + 2 * k) : seg[p + k];
        }
        p += bytes;
    }
    return {};
}

// Where a zig-zag position lands in a block keeping only its low corner.
struct Slot {
    std::array<std::int16_t, 64> index;
    explicit Slot(std::uint64_t size) {
        for (std::size_t k = 0; k < 64; ++k) {
            const std::uint64_t row = ZIGZAG[k] / 8, col = ZIGZAG[k] % 8;
            // For size 2, positions 0, 1, 2 and 4 land at 0, 1, 2 and 3, and position 3 (row 2,
            // column 0) gives −1: decoded, then dropped.
            index[k] = row < size && col < size ? static_cast<std::int16_t>(row * size + col) : -1;
        }
    }
};

// Goes through unsigned arithmetic, as DC differences from damaged data could overflow a signed
// sum, which is undefined.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int16_t shifted(std::int32_t v, std::uint32_t al) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(v) << (al & 15));
}

[[gnu::always_inline]] inline Result<void> Decoder::block(const ScanPart& part, std::int16_t* coef, std::uint32_t ss,
                                                          std::uint32_t se, std::uint32_t ah, std::uint32_t al,
                                                          Bits& in) {
    Component& c = *part.c;
    if (!frame_->progressive) {
        // Tops up ahead of the look-up, since the table index and the value bits are taken
        // straight from the accumulator.
        if (in.count < 32) in.refill();
        std::uint32_t t;
        if (const std::uint16_t e = dc_[part.dc].fast(in)) {
            in.acc <<= e >> 8;
            in.count -= e >> 8;
            t = e & 0xFF;
        } else {
            TAVRINEL_TRY_SET(t, dc_[part.dc].decode(in));
        }
        // The stream holds the difference from the previous block of the same component, so blocks
        // must be decoded in scan order even when most of their coefficients are dropped.
        c.dc_pred = wrap_add(c.dc_pred, in.receive_extend(t));
        const bool full = c.per_block == 64;
        static const Slot corner2(2), corner4(4);
        const Slot* slot = c.block_size == 2 ? &corner2 : c.block_size == 4 ? &corner4 : nullptr;
        coef[0] = static_cast<std::int16_t>(c.dc_pred);
        const Huff& table = ac_[part.ac];
        const std::uint32_t need = c.need;
        const bool skipping = part.skipping;
        for (std::uint32_t k = 1; k < 64;) {
            // From `need` on nothing is stored, but the symbols must still be consumed to find
            // where the next block begins.
            if (k >= need && skipping) {
                // Several symbols a look-up, while they end before the block
                // does; near its end one at a time as below.
                bool end = false;
                for (;;) {
                    if (in.count < 32) in.refill();
                    const std::uint16_t e = table.skip(in);
                    // Also taken for the "none" entry, whose advance of 127 exceeds 63 at any k.
                    // No bits are consumed, and the single-symbol path below decodes from the same
                    // place.
                    if (k + (e >> 5) > 63) break;
                    in.acc <<= e & 15;
                    in.count -= e & 15;
                    k += e >> 5;
                    if (e & 16) {
                        end = true;
                        break;
                    }
                }
                if (end) break;
            }
            if (in.count < 32) in.refill();
            if (const std::int32_t f = table.fast_ac(in)) {
                const std::uint32_t used = f & 15;
                in.acc <<= used;
                in.count -= used;
                // Steps over the run of zeros to the coefficient's own position; a run that leaves
                // the block ends it before anything is written.
                k += (f >> 4) & 15;
                if (k > 63) break;
                const std::int16_t v = static_cast<std::int16_t>(f >> 8);
                if (full) {
                    coef[ZIGZAG[k]] = v;
                } else if (slot && slot->index[k] >= 0) {
                    coef[slot->index[k]] = v;
                }
                ++k;
                continue;
            }
            // End of block and long runs have no value and miss the table above.
            std::uint32_t rs;
            if (const std::uint16_t e = table.fast(in)) {
                in.acc <<= e >> 8;
                in.count -= e >> 8;
                rs = e & 0xFF;
            } else {
                TAVRINEL_TRY_SET(rs, table.decode(in));
            }
            const std::uint32_t r = rs >> 4, s = rs & 15;
            if (s == 0) {
                // Size 0 with run 15 stands for sixteen zeros; with any other run it ends the
                // block.
                if (r != 15) break;
                k += 16;
                continue;
            }
            k += r;
            if (k > 63) break;
            const std::int32_t v = in.receive_extend(s);
            if (full) {
                coef[ZIGZAG[k]] = static_cast<std::int16_t>(v);
            } else if (slot && slot->index[k] >= 0) {
                coef[slot->index[k]] = static_cast<std::int16_t>(v);
            }
            ++k;
        }
        return {};
    }
    if (ss == 0) {
        if (ah == 0) {
            TAVRINEL_LET(t, dc_[part.dc].decode(in));
            c.dc_pred = wrap_add(c.dc_pred, in.receive_extend(t));
            coef[0] = shifted(c.dc_pred, al);
        } else if (in.bit()) {
            // The first pass left the bits below its shift at zero, so setting one refines
            // negatives as well: −6 with bit 0 set is −5 in two's complement.
            coef[0] = static_cast<std::int16_t>(coef[0] | (1 << (al & 15)));
        }
        return {};
    }
    return ah == 0 ? ac_first(part, coef, ss, se, al, in) : ac_refine(part, coef, ss, se, al, in);
}

Result<void> Decoder::ac_first(const ScanPart& part, std::int16_t* coef, std::uint32_t ss, std::uint32_t se,
                               std::uint32_t al, Bits& in) {
    // This block lies inside an end-of-band run started earlier: it has no coded coefficients in
    // this band and takes no bits.
    if (eobrun_ > 0) {
        --eobrun_;
        return {};
    }
    const Huff& table = ac_[part.ac];
    for (std::uint32_t k = ss; k <= se; ++k) {
        if (in.count < 32) in.refill();
        // Code and value in one look-up, as block() does.
        if (const std::int32_t f = table.fast_ac(in); f && k + ((f >> 4) & 15) <= 63) {
            in.acc <<= f & 15;
            in.count -= f & 15;
            // The loop's own ++k then steps past the coefficient written here.
            k += (f >> 4) & 15;
            coef[ZIGZAG[k]] = shifted(f >> 8, al);
            continue;
        }
        TAVRINEL_LET(rs, table.decode(in));
        const std::uint32_t r = rs >> 4, s = rs & 15;
        if (s) {
            k += r;
            if (k > 63) break;
            coef[ZIGZAG[k]] = shifted(in.receive_extend(s), al);
        } else if (r < 15) {
            // The run includes the current block, hence the − 1. For r = 3 with extra bits 5, 8 −
            // 1 + 5 = 12 further blocks are left empty.
            eobrun_ = (1u << r) - 1;
            if (r) eobrun_ += in.bits(r);
            break;
        } else {
            // Fifteen here and one from the loop make the sixteen zeros.
            k += 15;
        }
    }
    return {};
}

// Adds one bit of precision to the band. Coefficients already nonzero take a correction bit each
// as the walk passes them, while new ones appear with magnitude 1 << al at places found by
// counting the remaining zeros.
Result<void> Decoder::ac_refine(const ScanPart& part, std::int16_t* coef, std::uint32_t ss, std::uint32_t se,
                                std::uint32_t al, Bits& in) {
    const std::int32_t p1 = 1 << (al & 15), m1 = -p1;
    auto refine = [&](std::int16_t& v) {
        // Moves the value away from zero by p1: with p1 = 1, 4 becomes 5 and −4 becomes −5. The
        // bit is read before the test, so the stream stays in step even when that bit of the value
        // is already set.
        if (in.bit() && (v & p1) == 0) v = static_cast<std::int16_t>(v >= 0 ? v + p1 : v + m1);
    };
    std::uint32_t k = ss;
    if (eobrun_ == 0) {
        for (; k <= se; ++k) {
            TAVRINEL_LET(rs, ac_[part.ac].decode(in));
            std::int32_t r = rs >> 4, s = rs & 15;
            if (s) {
                // The new coefficient's sign comes before the correction bits of the nonzero
                // coefficients it skips, so it is read now and stored after the walk.
                s = in.bit() ? p1 : m1;
            } else if (r != 15) {
                // Unlike ac_first(), the current block stays in the count: the tail below still
                // refines the rest of its band and then takes it off.
                eobrun_ = 1u << r;
                if (r) eobrun_ += in.bits(static_cast<std::uint32_t>(r));
                break;
            }
            // Only zero coefficients use up the run; nonzero ones are refined in passing. The walk
            // stops on the zero after r others, which is where a new value goes, or for 15/0 on
            // the sixteenth zero, which stays zero.
            while (k <= se) {
                std::int16_t& v = coef[ZIGZAG[k]];
                if (v != 0) {
                    refine(v);
                } else if (--r < 0) {
                    break;
                }
                ++k;
            }
            if (s && k <= se) coef[ZIGZAG[k]] = static_cast<std::int16_t>(s);
        }
    }
    if (eobrun_ > 0) {
        // Starts at `ss` for a block inside a run, or where the end-of-band symbol was met, so no
        // coefficient is refined twice in one scan.
        for (; k <= se; ++k) {
            std::int16_t& v = coef[ZIGZAG[k]];
            if (v != 0) refine(v);
        }
        --eobrun_;
    }
    return {};
}

// Decodes one scan and returns the offset at which run() resumes its marker search. Component
// blocks go to the frame-wide store or, in strips, to a one-row store that is transformed after
// each MCU row.
Result<std::size_t> Decoder::scan(std::span<const std::uint8_t> seg, std::size_t after) {
    if (!frame_) return invalid(message::SCAN_BEFORE_FRAME);
    if (seg.empty()) return fail(Kind::Truncated);
    const std::uint32_t count = seg[0];
    if (count == 0 || seg.size() < 2 * count + 4) return invalid(message::SCAN_HEADER);
    if (++scans_ > MAX_SCANS) return invalid(message::TOO_MANY_SCANS);
    Frame& f = *frame_;
    if (std::uint64_t{scans_} * f.width * f.height > MAX_SCAN_WORK) return invalid(message::TOO_MUCH_SCAN_WORK);
    std::vector<ScanPart> parts;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t id = seg[1 + 2 * i], sel = seg[2 + 2 * i];
        auto it =
            std::find_if(f.components.begin(), f.components.end(), [&](const Component& c) { return c.id == id; });
        if (it == f.components.end()) return invalid(message::SCAN_COMPONENT);
        const std::uint32_t ac = static_cast<std::uint32_t>(sel & 15) % 4;
        // Walking by the skip table needs both a corner smaller than the block and an AC table
        // that was built with one.
        parts.push_back({&*it, static_cast<std::uint32_t>(sel >> 4) % 4, ac, it->need < 64 && ac_[ac].skipping()});
    }
    // The end of the band is held to 63, the last valid zig-zag position, because the progressive
    // loops index ZIGZAG with it.
    const std::uint32_t ss = seg[1 + 2 * count], se = std::min<std::uint32_t>(seg[2 + 2 * count], 63);
    const std::uint32_t ah = seg[3 + 2 * count] >> 4, al = seg[3 + 2 * count] & 15;
    if (f.progressive && ss != 0) {
        const bool dc_only =
            std::any_of(parts.begin(), parts.end(), [](const ScanPart& p) { return p.c->block_size == 1; });
        if (count > 1) return invalid(message::MULTI_AC_SCAN);
        // Such a component stores a single coefficient a block, so its AC data is stepped over;
        // decoding it would write past that one.
        if (dc_only) return skip_entropy(data_, after);
    }

    if (streamed_) return skip_entropy(data_, after);
    // A lone component goes in strips of one block row: with sampling
    // factors above 1 its scan order is not the MCU rows'.
    const bool strips =
        strips_ && count == f.components.size() && (count > 1 || (parts[0].c->h == 1 && parts[0].c->v == 1));
    if (strips_ && !strips) {
        // A scan unsuitable for strips, for instance one naming only some of the components, needs
        // room for the whole frame; run() then makes the output at the end.
        strips_ = false;
        allocate();
    }
    if (strips) {
        for (Component& c : f.components) c.coeffs.assign(c.blocks_w * c.v * c.per_block, 0);
        start_output();
    }

    Bits in{data_, after};
    eobrun_ = 0;
    for (ScanPart& p : parts) p.c->dc_pred = 0;
    std::array<std::int16_t, 64> scratch{};
    auto at = [&](Component& c, std::uint64_t bx, std::uint64_t by) -> std::int16_t* {
        // A block outside the component's grid is still decoded, into scratch, so that the bits
        // after it are read from the right place.
        if (bx >= c.blocks_w || by >= c.blocks_h) {
            scratch.fill(0);
            return scratch.data();
        }
        return c.coeffs.data() + ((by - c.first_row) * c.blocks_w + bx) * c.per_block;
    };
    // Before MCU row `my` in strips: its blocks start from zero.
    auto begin_row = [&](std::uint64_t my) {
        if (!strips) return;
        for (Component& c : f.components) {
            c.first_row = my * c.v;
            // The same storage serves every row, and a coefficient the new row doesn't code would
            // otherwise keep the previous row's value.
            std::fill(c.coeffs.begin(), c.coeffs.end(), std::int16_t{0});
        }
    };
    std::uint64_t mcu = 0;
    auto next_mcu = [&] {
        // Tested before an MCU is decoded, never before the first, so no marker is looked for
        // after the last. In a one-component scan an MCU is a single block.
        if (restart_interval_ && mcu && mcu % restart_interval_ == 0) {
            in.restart();
            eobrun_ = 0;
            for (ScanPart& p : parts) p.c->dc_pred = 0;
        }
        ++mcu;
    };
    if (count == 1) {
        Component& c = *parts[0].c;
        // A lone component's scan holds just the blocks that touch the picture, without padding to
        // whole MCUs. At width 100 with h = hmax = 2 that is 13 blocks a row, while the store has
        // 14; the last stays zero.
        const std::uint64_t w = (f.width * c.h + f.hmax - 1) / f.hmax, h = (f.height * c.v + f.vmax - 1) / f.vmax;
        const std::uint64_t bw = (w + 7) / 8, bh = (h + 7) / 8;
        for (std::uint64_t by = 0; by < bh; ++by) {
            begin_row(by);
            for (std::uint64_t bx = 0; bx < bw; ++bx) {
                next_mcu();
                TAVRINEL_TRY(block(parts[0], at(c, bx, by), ss, se, ah, al, in));
            }
            if (strips) strip_done(by, by + 1 == bh);
        }
    } else {
        for (std::uint64_t my = 0; my < f.mcus_y; ++my) {
            begin_row(my);
            for (std::uint64_t mx = 0; mx < f.mcus_x; ++mx) {
                next_mcu();
                for (const ScanPart& p : parts) {
                    for (std::uint64_t y = 0; y < p.c->v; ++y) {
                        for (std::uint64_t x = 0; x < p.c->h; ++x) {
                            TAVRINEL_TRY(block(p, at(*p.c, mx * p.c->h + x, my * p.c->v + y), ss, se, ah, al, in));
                        }
                    }
                }
            }
            if (strips) strip_done(my, my + 1 == f.mcus_y);
        }
    }
    if (strips) streamed_ = true;
    return in.pos;
}

// Block rows [first, end) of the component's coefficients into the plane.
void transform(const Component& c, const std::array<std::uint16_t, 64>& q, std::uint64_t first, std::uint64_t end,
               Plane& p) {
    const std::uint64_t n = c.block_size;
    // Kept corners are stored n wide; full blocks and progressive ones 8 wide.
    const std::uint64_t stride = c.per_block == 64 ? 8 : n;
    const bool wide = n == 8 && idct::have_avx2();
    for (std::uint64_t by = first; by < end; ++by) {
        // The ring's length is a multiple of n, so the n rows of a block never wrap part-way and
        // can be written with a plain stride.
        std::uint8_t* const row = p.row(by * n);
        const std::int16_t* const coefs = c.coeffs.data() + (by - c.first_row) * c.blocks_w * c.per_block;
        for (std::uint64_t bx = 0; bx < c.blocks_w; ++bx) {
            const std::int16_t* coef = coefs + bx * c.per_block;
            std::uint8_t* out = row + bx * n;
            if (n == 1) {
                // What the portable form does for one coefficient, without the call.
                *out = idct::flat(coef[0], q[0]);
                continue;
            }
            if (n == 2) {
                idct::two(coef, stride, q, out, p.width);
                continue;
            }
            // The AVX2 form declines blocks whose sums could leave 32 bits, having written
            // nothing, and the portable form then does the whole block.
            if (!wide || !idct::full_avx2(coef, q, out, p.width)) idct::portable(coef, stride, q, n, out, p.width);
        }
    }
}

// Samples of one component at output resolution, one row at a time.
class Sampler {
  public:
    // Chooses among three ways by comparing the plane's density, gh_ and gv_, with the frame's
    // largest factors. Equal on both axes reads the plane directly; whole multiples average boxes;
    // the rest is interpolated. 4:2:0 chroma at full size has gh_ = 1 against hmax = 2 and is
    // interpolated, while 4:2:2 chroma at half size, transformed at 8 × 8, has gh_ = 2 and gv_ = 2
    // against 2 and 1, so pairs of rows are averaged.
    Sampler(const Component& c, const Plane& plane, const Frame& f, std::uint64_t scale, std::uint64_t out_w,
            std::uint64_t out_h)
        : plane_(plane) {
        const std::uint64_t base = 8 / scale;
        gh_ = c.block_size * c.h / base;
        gv_ = c.block_size * c.v / base;
        hmax_ = f.hmax;
        vmax_ = f.vmax;
        direct_ = gh_ == f.hmax && gv_ == f.vmax;
        if (direct_) return;
        if (gh_ >= f.hmax && gv_ >= f.vmax && gh_ % f.hmax == 0 && gv_ % f.vmax == 0) {
            kx_ = gh_ / f.hmax;
            ky_ = gv_ / f.vmax;
            return;
        }
        const std::int64_t last_x =
            static_cast<std::int64_t>(std::min((gh_ * out_w + f.hmax - 1) / f.hmax, plane.width)) - 1;
        // The last plane row the picture really covers. Clamping to it keeps the padding that
        // fills the final MCU from bleeding into the bottom edge.
        last_y_ = static_cast<std::int64_t>(std::min((gv_ * out_h + f.vmax - 1) / f.vmax, plane.height)) - 1;
        xs_.resize(out_w);
        columns_ = static_cast<std::uint64_t>(std::max<std::int64_t>(last_x, 0)) + 1;
        // One column either side for the doubling step's edges.
        mixed_.resize(columns_ + 2);
        for (std::uint64_t x = 0; x < out_w; ++x) {
            // The centre of output pixel x in 256ths of a plane sample, less half a sample. At gh_
            // = 1 and hmax = 2, x = 1 gives 768 / 4 − 128 = 64, a quarter of the way from sample 0
            // to 1; x = 0 gives −64, which clamps both neighbours to sample 0.
            const std::int64_t px = static_cast<std::int64_t>(gh_ * (512 * x + 256) / (2 * f.hmax)) - 128;
            xs_[x] = {
                static_cast<std::uint32_t>(std::clamp<std::int64_t>(px >> 8, 0, std::max<std::int64_t>(last_x, 0))),
                static_cast<std::uint32_t>(
                    std::clamp<std::int64_t>((px >> 8) + 1, 0, std::max<std::int64_t>(last_x, 0))),
                static_cast<std::int32_t>(px & 255)};
        }
        // Twice as wide with the neighbours' 1 : 3 weights, the edges
        // repeated: one step over the mixed columns does every column.
        doubled_ = true;
        // Compares every precomputed column with the doubling pattern, so the fast path is used
        // just where it gives the same neighbours and weights; one mismatch leaves the general
        // loop in row().
        for (std::uint64_t x = 0; x < out_w && doubled_; ++x) {
            const std::int64_t j = static_cast<std::int64_t>(x / 2), a = x % 2 ? j : j - 1;
            const std::int64_t last = static_cast<std::int64_t>(columns_) - 1;
            doubled_ = a + 1 <= static_cast<std::int64_t>(columns_) &&
                       xs_[x].x0 == std::clamp<std::int64_t>(a, 0, last) &&
                       xs_[x].x1 == std::clamp<std::int64_t>(a + 1, 0, last) && xs_[x].fx == (x % 2 ? 64 : 192);
        }
        avx2_ = idct::have_avx2();
    }

    // The last plane row that output row y reads.
    std::uint64_t last_row(std::uint64_t y) const {
        // Must agree with what row() and box() read, since strip_done() relies on it to hold a row
        // back until its samples exist.
        if (direct_) return y;
        if (kx_ != 0) return std::min(ky_ * y + ky_ - 1, plane_.height - 1);
        const std::int64_t py = static_cast<std::int64_t>(gv_ * (512 * y + 256) / (2 * vmax_)) - 128;
        return static_cast<std::uint64_t>(
            std::clamp<std::int64_t>((py >> 8) + 1, 0, std::max<std::int64_t>(last_y_, 0)));
    }

    // Row y: the plane's own row where no resampling is needed, else `out`
    // filled with out_w samples.
    const std::uint8_t* row(std::uint64_t y, std::uint64_t out_w, std::uint8_t* out) const {
        // The pointer leads into the ring, so it must be used before later strips overwrite that
        // row.
        if (direct_) return plane_.row(y);
        if (kx_ != 0) return box(y, out_w, out);
        const std::int64_t py = static_cast<std::int64_t>(gv_ * (512 * y + 256) / (2 * vmax_)) - 128;
        const std::int64_t top = std::max<std::int64_t>(last_y_, 0);
        const std::uint8_t* r0 = plane_.row(std::clamp<std::int64_t>(py >> 8, 0, top));
        const std::uint8_t* r1 = plane_.row(std::clamp<std::int64_t>((py >> 8) + 1, 0, top));
        // (a·(256 − fy) + fy·b) with a and b the horizontal mixes equals the
        // horizontal mix of the vertical mixes, so each plane column is mixed
        // vertically once. Every term stays below 2^25: 32 bits hold the sums.
        const std::int32_t fy = static_cast<std::int32_t>(py & 255);
        std::int32_t* m = mixed_.data() + 1;
        (avx2_ ? colour::mix_rows_avx2 : colour::mix_rows_portable)(r0, r1, fy, columns_, m);
        if (doubled_) {
            // Repeats the edge columns, so the first and last outputs mix a sample with itself.
            m[-1] = m[0];
            m[columns_] = m[columns_ - 1];
            (avx2_ ? colour::double_row_avx2 : colour::double_row_portable)(m, out_w, out);
            return out;
        }
        for (std::uint64_t x = 0; x < out_w; ++x) {
            const Column& c = xs_[x];
            // The vertical and horizontal weights each sum to 256, hence the shift by 16, with
            // 32768 to round to nearest.
            out[x] = static_cast<std::uint8_t>((m[c.x0] * (256 - c.fx) + m[c.x1] * c.fx + 32768) >> 16);
        }
        return out;
    }

  private:
    struct Column {
        std::uint32_t x0, x1;
        std::int32_t fx;
    };

    // The mean of the kx × ky plane samples under each output pixel.
    const std::uint8_t* box(std::uint64_t y, std::uint64_t out_w, std::uint8_t* out) const {
        std::array<const std::uint8_t*, 8> rows{};
        // Boxes reaching below the plane repeat its last row, as last_row() also assumes.
        for (std::uint64_t k = 0; k < ky_; ++k) rows[k] = plane_.row(std::min(ky_ * y + k, plane_.height - 1));
        const std::uint32_t n = static_cast<std::uint32_t>(kx_ * ky_);
        for (std::uint64_t x = 0; x < out_w; ++x) {
            // Starting from half the divisor rounds the mean: samples 10 and 13 give (1 + 23) / 2
            // = 12.
            std::uint32_t sum = n / 2;
            for (std::uint64_t k = 0; k < ky_; ++k) {
                for (std::uint64_t i = 0; i < kx_; ++i) sum += rows[k][kx_ * x + i];
            }
            out[x] = static_cast<std::uint8_t>(sum / n);
        }
        return out;
    }

    const Plane& plane_;
    std::uint64_t kx_ = 0, ky_ = 0;  // box factors, 0 when resampling
    std::uint64_t columns_ = 0;      // plane columns the output reaches
    // Scratch that row() overwrites although it is const, so one sampler cannot serve two threads
    // at once.
    mutable std::vector<std::int32_t> mixed_;
    std::uint64_t gh_ = 1, gv_ = 1, hmax_ = 1, vmax_ = 1;
    std::int64_t last_y_ = 0;
    bool direct_ = true;
    bool doubled_ = false, avx2_ = false;
    std::vector<Column> xs_;
};

// Sizes the picture, planes and samplers from the frame and rewinds the output. It must run before
// the first strip_done() of a pass, and it discards any picture already begun.
void Decoder::start_output() {
    const Frame& f = *frame_;
    image_ = Image{};
    image_.width = static_cast<std::uint32_t>((f.width + scale_ - 1) / scale_);
    image_.height = static_cast<std::uint32_t>((f.height + scale_ - 1) / scale_);
    const std::uint64_t w = image_.width, h = image_.height;
    image_.rgba.resize(w * h * 4);
    planes_.assign(f.components.size(), Plane{});
    samplers_.clear();
    for (std::size_t i = 0; i < f.components.size(); ++i) {
        const Component& c = f.components[i];
        Plane& p = planes_[i];
        p.width = c.blocks_w * c.block_size;
        p.height = c.blocks_h * c.block_size;
        // Three MCU rows: the one just decoded and the rows either side
        // that vertical resampling reads.
        p.ring = std::min(p.height, 3 * c.v * c.block_size);
        p.samples.resize(p.width * p.ring);
    }
    // A second loop, because a sampler reads its plane's dimensions on construction and keeps a
    // reference to it.
    for (std::size_t i = 0; i < f.components.size(); ++i) {
        samplers_.emplace_back(f.components[i], planes_[i], f, scale_, w, h);
    }
    rows_.assign(w * f.components.size(), 0);
    emitted_ = 0;
}

// Transforms one MCU row into the rings and emits the output rows that have become complete. Calls
// must come in order from row 0, as the rings keep just three MCU rows.
void Decoder::strip_done(std::uint64_t mcu_row, bool last) {
    const Frame& f = *frame_;
    for (std::size_t i = 0; i < f.components.size(); ++i) {
        const Component& c = f.components[i];
        const std::uint64_t first = mcu_row * c.v;
        transform(c, quant_[c.tq], first, std::min(first + c.v, c.blocks_h), planes_[i]);
    }
    // No more samples will come, and the samplers clamp at the last plane row, so the remaining
    // output can all be written.
    if (last) return emit(image_.height);
    // Output rows whose every plane row is decoded now.
    std::uint64_t end = emitted_;
    for (;; ++end) {
        if (end >= image_.height) break;
        bool ready = true;
        for (std::size_t i = 0; i < f.components.size() && ready; ++i) {
            const Component& c = f.components[i];
            // Interpolation looks one plane row ahead. In 4:2:0 at full size, the first MCU row
            // gives chroma rows 0 … 7; output row 14 reads up to row 7 and goes out, but row 15
            // needs row 8 and waits for the next strip.
            ready = samplers_[i].last_row(end) < (mcu_row + 1) * c.v * c.block_size;
        }
        if (!ready) break;
    }
    emit(end);
}

// Converts output rows up to `end`.
void Decoder::emit(std::uint64_t end) {
    const Frame& f = *frame_;
    const std::uint64_t w = image_.width;
    const std::size_t n = f.components.size();
    // Without the marker's byte, three components are taken as YCbCr, and four as CMYK with no
    // transform.
    const std::uint8_t transform_kind = adobe_ ? *adobe_ : (n == 3 ? 1 : 0);
    const bool avx2 = idct::have_avx2();
    for (std::uint64_t y = emitted_; y < end; ++y) {
        std::array<const std::uint8_t*, 4> at{};
        for (std::size_t i = 0; i < n; ++i) at[i] = samplers_[i].row(y, w, rows_.data() + i * w);
        const std::uint8_t* s0 = at[0];
        // Absent components point at the first one, so the pointers are valid for any count.
        const std::uint8_t* s1 = at[n > 1 ? 1 : 0];
        const std::uint8_t* s2 = at[n > 2 ? 2 : 0];
        const std::uint8_t* s3 = at[n > 3 ? 3 : 0];
        std::uint8_t* out = image_.rgba.data() + y * w * 4;
        if (n == 1) {
            for (std::uint64_t x = 0; x < w; ++x, out += 4) out[0] = out[1] = out[2] = s0[x], out[3] = 255;
        } else if (n == 3 && transform_kind == 0) {
            for (std::uint64_t x = 0; x < w; ++x, out += 4)
                out[0] = s0[x], out[1] = s1[x], out[2] = s2[x], out[3] = 255;
        } else if (n == 3) {
            (avx2 ? colour::ycc_row_avx2 : colour::ycc_row_portable)(s0, s1, s2, w, out);
        } else if (transform_kind == 2) {
            // YCCK carries the Adobe inverted C, M and Y as YCbCr of their complements.
            for (std::uint64_t x = 0; x < w; ++x, out += 4) {
                colour::ycc_to_rgb(s0[x], s1[x], s2[x], out);
                for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>((255 - out[k]) * s3[x] / 255);
                out[3] = 255;
            }
        } else {
            for (std::uint64_t x = 0; x < w; ++x, out += 4) {
                // The samples are treated as inverted, 255 meaning no ink, so ink and black simply
                // multiply: 200 with black 128 gives 25600 / 255 = 100.
                out[0] = static_cast<std::uint8_t>(s0[x] * s3[x] / 255);
                out[1] = static_cast<std::uint8_t>(s1[x] * s3[x] / 255);
                out[2] = static_cast<std::uint8_t>(s2[x] * s3[x] / 255);
                out[3] = 255;
            }
        }
    }
    emitted_ = std::max(emitted_, end);
}

// Expects the two-byte start marker to have been checked by decode_reduced(). It moves the
// finished image out, so a Decoder serves one call.
Result<Image> Decoder::run() {
    std::size_t pos = 2;
    const std::size_t size = data_.size();
    for (;;) {
        while (pos < size && data_[pos] != 0xFF) ++pos;
        while (pos < size && data_[pos] == 0xFF) ++pos;
        if (pos >= size) break;
        const std::uint8_t m = data_[pos++];
        if (m == 0xD9) break;
        // These markers stand alone, with no length field to read.
        if (m == 0x01 || is_restart(m)) continue;
        if (size - pos < 2) return fail(Kind::Truncated);
        const std::size_t length = load_be16(data_.data() + pos);
        // The length counts its own two bytes, so anything below 2 is malformed and would make the
        // subtraction below wrap.
        if (length < 2 || length > size - pos) return fail(Kind::Truncated);
        const std::span<const std::uint8_t> seg = data_.subspan(pos + 2, length - 2);
        const std::size_t next = pos + length;
        switch (m) {
            case 0xC0:
            case 0xC1:
            case 0xC2:
                TAVRINEL_TRY(frame(seg, m, next));
                break;
            case 0xC3:
            case 0xC5:
            case 0xC6:
            case 0xC7:
            case 0xC9:
            case 0xCA:
            case 0xCB:
            case 0xCD:
            case 0xCE:
            case 0xCF:
                return unsupported(message::MODE);
            case 0xC4:
                TAVRINEL_TRY(huffman(seg));
                break;
            case 0xDB:
                TAVRINEL_TRY(quantisation(seg));
                break;
            case 0xDD:
                if (seg.size() >= 2) restart_interval_ = load_be16(seg.data());
                break;
            case 0xEE:
                if (seg.size() >= 12 && std::memcmp(seg.data(), "Adobe", 5) == 0) adobe_ = seg[11];
                break;
            case 0xDA: {
                TAVRINEL_LET(resume, scan(seg, next));
                // The entropy data after a scan header has no length, so the search goes on from
                // where scan() stopped instead of from `next`.
                pos = resume;
                continue;
            }
            default:
                break;
        }
        pos = next;
    }
    if (!frame_) return invalid(message::NO_FRAME);
    if (!streamed_) {
        // A frame whose scan never came decodes from zero coefficients.
        if (!allocated_) allocate();
        // Transformed and converted an MCU row at a time all the same.
        start_output();
        const std::uint64_t rows = frame_->mcus_y;
        // A frame has at least one MCU row, since zero dimensions are refused, so the final call
        // with `last` set always comes and flushes the output.
        for (std::uint64_t my = 0; my < rows; ++my) strip_done(my, my + 1 == rows);
    }
    return std::move(image_);
}

Decoder::Decoder(std::span<const std::uint8_t> data, std::uint32_t scale) : data_(data), scale_(scale) {}
Decoder::~Decoder() = default;

}  // namespace

Result<Image> decode_reduced(std::span<const std::uint8_t> data, std::uint32_t reduction) {
    if (data.size() < 2 || data[0] != 0xFF || data[1] != 0xD8) return fail(Kind::Unrecognized);
    // Rounded down to a supported scale: 3 becomes 2, 5 becomes 4, and 0 becomes 1. Above 8 it
    // stays 8, so the result can be larger than asked for and callers should go by its own
    // dimensions.
    const std::uint32_t scale = reduction >= 8 ? 8 : reduction >= 4 ? 4 : reduction >= 2 ? 2 : 1;
    return Decoder(data, scale).run();
}

// Walks the segments ahead of the first scan for an EXIF block and reads the orientation from its
// first directory. Damaged segment structure ends the search with no value, while an unusable EXIF
// block is passed over and the next segment tried.
std::optional<std::uint8_t> orientation(std::span<const std::uint8_t> data) {
    if (data.size() < 6 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
    std::size_t pos = 2;
    while (data.size() - pos >= 4) {
        if (data[pos] != 0xFF) return std::nullopt;
        const std::uint8_t m = data[pos + 1];
        if (m == 0xD8 || m == 0xFF) {
            ++pos;
            continue;
        }
        if (m == 0xD9 || m == 0xDA) return std::nullopt;
        const std::size_t length = load_be16(data.data() + pos + 2);
        if (length < 2 || length > data.size() - pos - 2) return std::nullopt;
        const std::span<const std::uint8_t> payload = data.subspan(pos + 4, length - 2);
        // Advanced before the payload is examined, so each `continue` below moves on to the next
        // segment.
        pos += 2 + length;
        // Fourteen bytes are the 6-byte identifier and the 8-byte TIFF header, which keeps the
        // fixed reads at offsets 0 to 7 in bounds.
        if (m != 0xE1 || payload.size() < 14 || std::memcmp(payload.data(), "Exif\0\0", 6) != 0) continue;
        const std::span<const std::uint8_t> tiff = payload.subspan(6);
        const bool le = tiff[0] == 'I' && tiff[1] == 'I';
        const bool be = tiff[0] == 'M' && tiff[1] == 'M';
        auto u16 = [&](std::size_t at) {
            return le ? tavrinel_base::load_le16(tiff.data() + at) : tavrinel_base::load_be16(tiff.data() + at);
        };
        auto u32 = [&](std::size_t at) {
            return le ? tavrinel_base::load_le32(tiff.data() + at) : tavrinel_base::load_be32(tiff.data() + at);
        };
        if ((!le && !be) || u16(2) != 42) continue;
        // Held in 64 bits so that adding to an offset near 2^32 cannot wrap past the bounds
        // checks.
        const std::uint64_t ifd = u32(4);
        if (ifd + 2 > tiff.size()) continue;
        const std::uint32_t entries = std::min<std::uint32_t>(u16(ifd), 256);
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint64_t e = ifd + 2 + 12 * std::uint64_t{i};
            // The value is read at bytes 8 and 9 of the 12-byte entry, so ten bytes must be
            // present.
            if (e + 10 > tiff.size()) break;
            if (u16(e) == 0x0112 && u16(e + 2) == 3) {
                const std::uint16_t value = u16(e + 8);
                if (value >= 1 && value <= 8) return static_cast<std::uint8_t>(value);
                break;
            }
        }
    }
    return std::nullopt;
}

}  // namespace tavrinel_image::jpeg
