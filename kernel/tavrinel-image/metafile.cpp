/*
 * Finds the bitmaps carried in the records of a WMF or EMF and turns the largest usable one into
 * RGBA. A walker steps through the records and hands bitmaps to a callback as Candidates; info
 * keeps the largest size it sees, while decode gathers them, sorts them by area and tries them in
 * turn. parse reads a header into a Dib, and pixels uses that to find the colour table and samples
 * and convert them. Candidates are views into the caller's buffer, which must stay unchanged until
 * the call returns.
 */
#include "tavrinel-image/metafile.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-image/dispatch.h"

namespace tavrinel_image::metafile {

namespace {

using tavrinel_base::load_le16;
using tavrinel_base::load_le32;
using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t PLACEABLE_KEY = 0x9AC6CDD7;
constexpr std::uint32_t EMF_SIGNATURE = 0x464D4520;  // " EMF"
constexpr std::size_t PLACEABLE_SIZE = 22;

// DIB compressions.
constexpr std::uint32_t BI_RGB = 0, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5, BI_ALPHABITFIELDS = 6;
// The colour table holds indices into the drawing's logical palette, which is not kept.
constexpr std::uint32_t DIB_PAL_COLORS = 1;

std::int32_t load_i32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(load_le32(p));
}

// One bitmap record's pieces: the header with what follows it in the record,
// and the pixels when they are placed apart.
struct Candidate {
    Bytes header;
    // Empty for WMF, where the pixels follow the colour table inside the header span and pixels
    // works out their start.
    Bytes bits;
    std::uint32_t usage = 0;
    std::uint64_t area = 0;
};

struct Dib {
    std::uint32_t header_size = 0;
    std::uint32_t width = 0, height = 0;
    bool top_down = false;
    std::uint16_t bpp = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t image_size = 0;
    std::uint32_t colours = 0;    // entries in the table
    std::uint32_t entry = 4;      // bytes a table entry
    std::uint32_t table_at = 0;   // from the header's start
    std::uint32_t masks[4] = {};  // red, green, blue, alpha
};

// Reads the header alone, without requiring the table or pixels to be there, so a bitmap can be
// sized even when its pixel data is cut short.
Result<Dib> parse(Bytes h) {
    if (h.size() < 12) return fail(ImageError::Kind::Truncated);
    Dib d;
    d.header_size = load_le32(h.data());
    if (d.header_size == 12) {
        d.width = load_le16(h.data() + 4);
        d.height = load_le16(h.data() + 6);
        d.bpp = load_le16(h.data() + 10);
        // This short form has three-byte table entries and no compression field, so compression
        // stays BI_RGB and the rows stay bottom-up.
        d.entry = 3;
        d.colours = d.bpp <= 8 ? 1u << d.bpp : 0;
        d.table_at = 12;
        if (d.width == 0 || d.height == 0) return invalid(message::BAD_DIB);
        return d;
    }
    if (d.header_size < 40 || d.header_size > h.size()) return invalid(message::BAD_DIB);
    const std::int32_t w = load_i32(h.data() + 4), hh = load_i32(h.data() + 8);
    // INT32_MIN is refused because its negation does not fit in 32 bits and would be undefined
    // below.
    if (w <= 0 || hh == 0 || hh == INT32_MIN) return invalid(message::BAD_DIB);
    d.width = static_cast<std::uint32_t>(w);
    d.top_down = hh < 0;
    d.height = static_cast<std::uint32_t>(hh < 0 ? -hh : hh);
    d.bpp = load_le16(h.data() + 14);
    d.compression = load_le32(h.data() + 16);
    d.image_size = load_le32(h.data() + 20);
    const std::uint32_t used = load_le32(h.data() + 32);
    d.table_at = d.header_size;
    if (d.compression == BI_BITFIELDS || d.compression == BI_ALPHABITFIELDS) {
        const std::uint32_t count = d.compression == BI_BITFIELDS ? 3 : 4;
        // Version 1 headers keep the masks after themselves, later ones inside; both at 40.
        constexpr std::uint32_t at = 40;
        // Masks placed after a 40-byte header push the colour table back, to 52 with three masks
        // and to 56 with four.
        if (d.header_size == 40) d.table_at += count * 4;
        if (h.size() < at + count * 4) return fail(ImageError::Kind::Truncated);
        for (std::uint32_t i = 0; i < count; ++i) d.masks[i] = load_le32(h.data() + at + i * 4);
        if (count == 3 && d.header_size >= 56) d.masks[3] = load_le32(h.data() + 52);
    }
    if (d.bpp <= 8) {
        // A count of zero means a full table, and an excessive one is cut to what an index can
        // reach: at 4 bits, both 0 and 300 give 16 entries.
        const std::uint32_t full = 1u << d.bpp;
        d.colours = used == 0 || used > full ? full : used;
    } else {
        // A table beside true-colour pixels is only a hint for palette devices.
        d.colours = std::min<std::uint32_t>(used, 256);
    }
    return d;
}

// Multiplying in 64 bits keeps two large sides from wrapping under the cap; pixels relies on this
// check before it allocates.
Result<Info> size_of(const Dib& d) {
    if (std::uint64_t{d.width} * d.height > MAX_PIXELS) return fail(ImageError::Kind::TooLarge);
    return Info{d.width, d.height, 1};
}

std::uint32_t shift_of(std::uint32_t mask) {
    std::uint32_t s = 0;
    while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++s;
    return s;
}

// Scales a masked field to 0..255 with rounding: value 0x4000 under mask 0x7C00 with shift 10 is
// 16 out of 31, and (16 * 255 + 15) / 31 gives 132. A zero mask returns early, since top would be
// a zero divisor.
std::uint8_t channel(std::uint32_t value, std::uint32_t mask, std::uint32_t shift) {
    if (mask == 0) return 0;
    const std::uint64_t top = mask >> shift;
    return static_cast<std::uint8_t>((((value & mask) >> shift) * 255 + top / 2) / top);
}

// Checks run from the outside in: the pixel cap, then the table's fit in the header span, because
// attached pixels start where the table ends, then the compression, and last the length of the
// samples.
Result<Image> pixels(const Dib& d, Bytes header, Bytes bits) {
    auto size = size_of(d);
    if (!size) return std::unexpected(size.error());
    const bool palette = d.bpp == 1 || d.bpp == 2 || d.bpp == 4 || d.bpp == 8;
    const std::uint64_t table_bytes = std::uint64_t{d.colours} * d.entry;
    if (header.size() < d.table_at + table_bytes) return fail(ImageError::Kind::Truncated);
    const Bytes table = header.subspan(d.table_at, static_cast<std::size_t>(table_bytes));
    if (bits.empty()) bits = header.subspan(static_cast<std::size_t>(d.table_at + table_bytes));

    if (d.compression == BI_JPEG || d.compression == BI_PNG) {
        if (d.image_size != 0 && d.image_size < bits.size()) bits = bits.first(d.image_size);
        const bool png = bits.size() >= 4 && bits[0] == 0x89 && bits[1] == 'P';
        const bool jpeg = bits.size() >= 2 && bits[0] == 0xFF && bits[1] == 0xD8;
        if ((d.compression == BI_PNG && !png) || (d.compression == BI_JPEG && !jpeg)) return invalid(message::BAD_DIB);
        return tavrinel_image::decode(bits);
    }
    const bool fields = d.compression == BI_BITFIELDS || d.compression == BI_ALPHABITFIELDS;
    const bool known = (d.compression == BI_RGB && (palette || d.bpp == 16 || d.bpp == 24 || d.bpp == 32)) ||
                       (fields && (d.bpp == 16 || d.bpp == 32));
    if (!known) return unsupported(message::DIB_KIND);

    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 = 12
    // bytes.
    const std::uint64_t stride = (std::uint64_t{d.width} * d.bpp + 31) / 32 * 4;
    if (bits.size() < stride * d.height) return fail(ImageError::Kind::Truncated);

    // Defaults for BI_RGB, five bits a channel at 16 bits and eight at 32. The alpha mask stays 0,
    // so the spare byte of a plain 32-bit pixel is ignored and the pixel is opaque.
    std::uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
    if (d.bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (fields) std::copy(std::begin(d.masks), std::end(d.masks), masks);
    std::uint32_t shifts[4];
    for (int i = 0; i < 4; ++i) shifts[i] = shift_of(masks[i]);

    Image out;
    out.width = d.width;
    out.height = d.height;
    out.rgba.resize(std::uint64_t{d.width} * d.height * 4);
    for (std::uint32_t row = 0; row < d.height; ++row) {
        const std::uint8_t* src = bits.data() + stride * row;
        // Without top_down the first stored row is the bottom one: at height 4, row 0 lands on y =
        // 3.
        const std::uint32_t y = d.top_down ? row : d.height - 1 - row;
        std::uint8_t* dst = out.rgba.data() + std::uint64_t{y} * d.width * 4;
        for (std::uint32_t x = 0; x < d.width; ++x, dst += 4) {
            dst[3] = 255;
            if (palette) {
                const std::uint64_t bit = std::uint64_t{x} * d.bpp;
                // The leftmost pixel sits in the high bits. At 4 bits, x = 3 starts at bit 12, so
                // byte 1 is shifted by 8 - 4 - 4 = 0 and masked with 15.
                const std::uint32_t index = (src[bit / 8] >> (8 - d.bpp - bit % 8)) & ((1u << d.bpp) - 1);
                // A table shorter than the depth allows leaves indices without an entry; those
                // pixels become black instead of reading past the table.
                if (index < d.colours) {
                    const std::uint8_t* c = table.data() + std::size_t{index} * d.entry;
                    dst[0] = c[2], dst[1] = c[1], dst[2] = c[0];
                } else {
                    dst[0] = dst[1] = dst[2] = 0;
                }
            } else if (d.bpp == 24) {
                const std::uint8_t* p = src + std::size_t{x} * 3;
                dst[0] = p[2], dst[1] = p[1], dst[2] = p[0];
            } else {
                const std::uint32_t v =
                    d.bpp == 16 ? load_le16(src + std::size_t{x} * 2) : load_le32(src + std::size_t{x} * 4);
                for (int i = 0; i < 3; ++i) dst[i] = channel(v, masks[i], shifts[i]);
                if (masks[3] != 0) dst[3] = channel(v, masks[3], shifts[3]);
            }
        }
    }
    return out;
}

// Calls `f` with each bitmap record's candidate; false when the records
// themselves are damaged before the first bitmap.
template <typename F>
Result<void> each_wmf(Bytes data, F&& f) {
    std::size_t pos = 0;
    if (data.size() >= 4 && load_le32(data.data()) == PLACEABLE_KEY) pos = PLACEABLE_SIZE;
    if (data.size() < pos + 18) return fail(ImageError::Kind::Truncated);
    // Sizes count 16-bit words here, so the smallest header, nine words, is 18 bytes.
    const std::uint16_t header_words = load_le16(data.data() + pos + 2);
    if (header_words < 9) return invalid(message::BAD_RECORD);
    pos += std::size_t{header_words} * 2;
    for (std::uint32_t n = 0; n < MAX_RECORDS && data.size() >= pos + 6; ++n) {
        const std::uint64_t bytes = std::uint64_t{load_le32(data.data() + pos)} * 2;
        const std::uint16_t function = load_le16(data.data() + pos + 4);
        if (function == 0) break;
        // The lower bound keeps pos moving forward, as a size of 0 would loop in place. Candidates
        // already handed to f stay valid after this error, and info and decode prefer them to it.
        if (bytes < 6 || bytes > data.size() - pos) return invalid(message::BAD_RECORD);
        const Bytes record = data.subspan(pos, static_cast<std::size_t>(bytes));
        // The usage field, where the record has one, lies before its bitmap;
        // it is read only once the record is known to hold the bitmap.
        std::size_t dib = 0, usage_at = 0;
        switch (function) {
            case 0x0F43:  // STRETCHDIB
                dib = 28, usage_at = 10;
                break;
            case 0x0B41:  // DIBSTRETCHBLT
                dib = 26;
                break;
            case 0x0940:  // DIBBITBLT
                dib = 22;
                break;
            case 0x0D33:  // SETDIBTODEV
                dib = 24, usage_at = 6;
                break;
            default:
                break;
        }
        // Records too short for a header at this offset are skipped without an error.
        if (dib != 0 && record.size() > dib + 12) {
            const std::uint32_t usage = usage_at != 0 ? load_le16(record.data() + usage_at) : 0;
            f(Candidate{record.subspan(dib), {}, usage, 0});
        }
        pos += static_cast<std::size_t>(bytes);
    }
    return {};
}

// The EMF header is itself a record, of type 1, so the walk starts at 0 and passes over it like
// other records without a bitmap. Each size is checked against what remains, so pos cannot exceed
// data.size() and the subtraction in the loop condition cannot wrap.
template <typename F>
Result<void> each_emf(Bytes data, F&& f) {
    std::size_t pos = 0;
    for (std::uint32_t n = 0; n < MAX_RECORDS && data.size() - pos >= 8; ++n) {
        const std::uint32_t type = load_le32(data.data() + pos);
        const std::uint32_t bytes = load_le32(data.data() + pos + 4);
        if (bytes < 8 || bytes % 4 != 0 || bytes > data.size() - pos) return invalid(message::BAD_RECORD);
        if (type == 14) break;  // EOF
        const Bytes record = data.subspan(pos, bytes);
        std::size_t at = 0, usage_at = 0;
        switch (type) {
            case 80:  // SETDIBITSTODEVICE
            case 81:  // STRETCHDIBITS
                at = 48, usage_at = 64;
                break;
            case 76:   // BITBLT
            case 77:   // STRETCHBLT
            case 114:  // ALPHABLEND
            case 116:  // TRANSPARENTBLT
                at = 84, usage_at = 80;
                break;
            default:
                break;
        }
        if (at != 0 && record.size() >= at + 16 && record.size() >= usage_at + 4) {
            const std::uint32_t off_bmi = load_le32(record.data() + at), cb_bmi = load_le32(record.data() + at + 4);
            const std::uint32_t off_bits = load_le32(record.data() + at + 8),
                                cb_bits = load_le32(record.data() + at + 12);
            // Offsets count from the record's start. In a record of 100 bytes, off 90 with cb 20
            // fails because only 10 remain; cb 0 also fails, which passes over records without a
            // source bitmap.
            const auto inside = [&](std::uint64_t off, std::uint64_t cb) {
                return cb > 0 && off <= record.size() && cb <= record.size() - off;
            };
            if (inside(off_bmi, cb_bmi) && inside(off_bits, cb_bits))
                f(Candidate{record.subspan(off_bmi, cb_bmi), record.subspan(off_bits, cb_bits),
                            load_le32(record.data() + usage_at), 0});
        }
        pos += bytes;
    }
    return {};
}

template <typename F>
Result<void> each(Bytes data, F&& f) {
    if (is_emf(data)) return each_emf(data, f);
    if (is_wmf(data)) return each_wmf(data, f);
    return fail(ImageError::Kind::Unrecognized);
}

// Empty when the header is damaged or the colours depend on a palette that is not available.
std::optional<std::uint64_t> area_of(const Candidate& c) {
    auto d = parse(c.header);
    if (!d || (c.usage == DIB_PAL_COLORS && d->bpp <= 8)) return std::nullopt;
    return std::uint64_t{d->width} * d->height;
}

}  // namespace

bool is_wmf(Bytes d) {
    if (d.size() >= 4 && load_le32(d.data()) == PLACEABLE_KEY) return true;
    // A header without the placeable prefix: in memory or on disk, nine words, version 1 or 3.
    if (d.size() < 18) return false;
    const std::uint16_t type = load_le16(d.data()), words = load_le16(d.data() + 2), version = load_le16(d.data() + 4);
    return (type == 1 || type == 2) && words == 9 && (version == 0x0100 || version == 0x0300);
}

bool is_emf(Bytes d) {
    return d.size() >= 44 && load_le32(d.data()) == 1 && load_le32(d.data() + 40) == EMF_SIGNATURE;
}

Result<Info> dib_info(Bytes header) {
    auto d = parse(header);
    if (!d) return std::unexpected(d.error());
    return size_of(*d);
}

Result<Image> decode_dib(Bytes header, Bytes bits) {
    auto d = parse(header);
    if (!d) return std::unexpected(d.error());
    return pixels(*d, header, bits);
}

// A walk error matters only when no usable bitmap came before it. On equal areas the first record
// wins, matching the stable sort in decode.
Result<Info> info(Bytes data) {
    std::optional<Info> best;
    std::uint64_t best_area = 0;
    auto walked = each(data, [&](const Candidate& c) {
        auto d = parse(c.header);
        if (!d || (c.usage == DIB_PAL_COLORS && d->bpp <= 8)) return;
        const std::uint64_t area = std::uint64_t{d->width} * d->height;
        if (area > best_area && area <= MAX_PIXELS) best = Info{d->width, d->height, 1}, best_area = area;
    });
    if (best) return *best;
    if (!walked) return std::unexpected(walked.error());
    return unsupported(message::NO_BITMAP);
}

// All candidates are gathered before the first is decoded, because the largest may come last.
Result<Image> decode(Bytes data) {
    std::vector<Candidate> found;
    auto walked = each(data, [&](Candidate c) {
        if (auto area = area_of(c)) {
            c.area = *area;
            found.push_back(c);
        }
    });
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.area > b.area; });
    std::optional<ImageError> first_error;
    for (std::size_t i = 0; i < found.size() && i < MAX_TRIES; ++i) {
        auto image = decode_dib(found[i].header, found[i].bits);
        if (image) return image;
        // The error kept is that of the largest candidate rather than of the last one tried.
        if (!first_error) first_error = image.error();
    }
    if (first_error) return std::unexpected(*first_error);
    if (!walked) return std::unexpected(walked.error());
    return unsupported(message::NO_BITMAP);
}

}  // namespace tavrinel_image::metafile
