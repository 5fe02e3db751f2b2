/*
 * Decodes the first image of a GIF onto a canvas the size of its logical screen. decode checks the
 * header and extension blocks, finds the palette, fills the canvas, then runs lzw_into, which
 * hands strings of palette indices to a lambda that places them as pixels. A single Reader moves
 * through all of this; it does no bounds checks in peek or advance, so each caller tests remaining
 * first. Decoding stops after that image's data, and bytes behind it are not looked at.
 */
#include "tavrinel-image/gif.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"

namespace tavrinel_image::gif {

namespace {

using tavrinel_base::load_le16;
using Kind = ImageError::Kind;

// 12-bit codes: the dictionary and the longest string it can spell.
constexpr std::uint32_t MAX_CODES = 4096;
constexpr std::uint32_t MAX_WIDTH = 12;

// Reads variable-width codes, low bits first, across sub-block borders and rebuilds the dictionary
// as it goes. Entry k spells the string of prefix[k] followed by suffix[k]. Success means that
// exactly `pixels` indices reached the sink and the reader stands behind the terminator.
// min_code_size must be small enough for root codes to fit a byte; decode admits 2 to 8.
template <typename Out>
Result<void> lzw_into(Reader& in, std::uint32_t min_code_size, std::uint64_t pixels, Out&& sink) {
    const std::uint32_t clear = 1u << min_code_size, end = clear + 1;
    std::array<std::uint16_t, MAX_CODES> prefix{};
    std::array<std::uint8_t, MAX_CODES> suffix{};
    std::array<std::uint8_t, MAX_CODES> stack{};
    std::uint32_t width = min_code_size + 1, next = clear + 2;
    std::optional<std::uint32_t> prev;
    std::uint8_t prev_first = 0;
    std::uint64_t written = 0;
    std::uint32_t acc = 0, bits = 0;
    std::size_t block_left = 0;

    for (;;) {
        // At most 11 bits are left when a byte is added, so acc holds no more than 19.
        while (bits < width) {
            if (block_left == 0) {
                if (in.remaining() == 0) return fail(Kind::Truncated);
                const std::size_t n = in.peek();
                in.advance(1);
                if (n == 0) {
                    // Some writers end the data before the end code is complete.
                    const std::uint32_t mask = (1u << bits) - 1;
                    // Accepted only if all pixels are out, the bits left agree with the low bits
                    // of the end code, and the file trailer follows. With end = 5 (binary 101) and
                    // two bits left, those must be 01.
                    if (written == pixels && (acc & mask) == (end & mask) && in.remaining() > 0 && in.peek() == 0x3B) {
                        return {};
                    }
                    return fail(Kind::Truncated);
                }
                if (n > in.remaining()) return fail(Kind::Truncated);
                block_left = n;
            }
            acc |= std::uint32_t{in.peek()} << bits;
            in.advance(1);
            --block_left;
            bits += 8;
        }
        const std::uint32_t code = acc & ((1u << width) - 1);
        acc >>= width;
        bits -= width;

        // Old entries needn't be erased: the checks against next keep them out of reach until they
        // are overwritten.
        if (code == clear) {
            width = min_code_size + 1;
            next = clear + 2;
            prev.reset();
            continue;
        }
        if (code == end) {
            if (written != pixels) return invalid(message::PIXEL_COUNT);
            in.advance(block_left);
            return in.skip_blocks();
        }
        if (code > next) return invalid(message::DICTIONARY_CODE);

        // The string is unwound backwards from the top of the stack.
        std::size_t top = MAX_CODES;
        std::uint32_t c = code;
        // The code names the entry about to be made: the previous string plus its own first index.
        // With clear = 4, codes 1 then 6 spell 1 and then 1 1. Without a previous string there is
        // nothing to extend.
        if (code == next) {
            if (!prev) return invalid(message::INITIAL_CODE);
            stack[--top] = prev_first;
            c = *prev;
        }
        // An entry's prefix is always a lower code than its own, so the chain descends to a root
        // below clear.
        while (c >= clear) {
            if (c < clear + 2 || c >= next || top <= 1) return invalid(message::DICTIONARY_CHAIN);
            stack[--top] = suffix[c];
            c = prefix[c];
        }
        if (top == 0) return invalid(message::STRING_LENGTH);
        stack[--top] = static_cast<std::uint8_t>(c);
        const std::size_t length = MAX_CODES - top;
        if (length == MAX_CODES) return invalid(message::STRING_LENGTH);
        // written never exceeds pixels, so the subtraction can't wrap, and the sink is never given
        // an index too many.
        if (length > pixels - written) return invalid(message::EXCESS_PIXELS);
        TAVRINEL_TRY(sink(std::span<const std::uint8_t>(stack.data() + top, length)));
        written += length;

        // The new entry is the previous string plus the first index of this one, so the first code
        // after a clear adds none. A full dictionary stays as it is until the next clear.
        if (next < MAX_CODES && prev) {
            prefix[next] = static_cast<std::uint16_t>(*prev);
            suffix[next] = stack[top];
            ++next;
            // Codes widen as soon as next no longer fits: with min_code_size 2 they start at 3
            // bits, and the third code after a clear brings next to 8 and the width to 4.
            if (next == (1u << width) && width < MAX_WIDTH) ++width;
        }
        prev = code;
        prev_first = stack[top];
    }
}

struct Table {
    std::size_t offset = 0, bytes = 0;  // in the file
};

// The low three flag bits give the size: 0 means 2 colours in 6 bytes, 7 means 256 in 768. Only
// the offset is kept, so it must be used with the same data the reader covers.
Result<Table> colour_table(Reader& in, std::uint8_t flags) {
    const std::size_t bytes = 3u << ((flags & 7) + 1);
    if (in.remaining() < bytes) return fail(Kind::Truncated);
    Table t{in.pos(), bytes};
    in.advance(bytes);
    return t;
}

}  // namespace

Result<void> Reader::skip_blocks() {
    for (;;) {
        if (remaining() == 0) return fail(Kind::Truncated);
        const std::size_t n = peek();
        advance(1);
        if (n == 0) return {};
        if (n > remaining()) return fail(Kind::Truncated);
        advance(n);
    }
}

Result<void> lzw(Reader& reader, std::uint32_t min_code_size, std::uint64_t pixels, const Sink& sink) {
    return lzw_into(reader, min_code_size, pixels, sink);
}

Result<Image> decode(std::span<const std::uint8_t> data) {
    if (data.size() < 6) return fail(Kind::Truncated);
    const std::string_view magic(reinterpret_cast<const char*>(data.data()), 6);
    if (magic != "GIF87a" && magic != "GIF89a") return fail(Kind::Unrecognized);
    if (data.size() < 10) return fail(Kind::Truncated);
    const std::uint32_t sw = load_le16(data.data() + 6), sh = load_le16(data.data() + 8);
    if (sw == 0 || sh == 0) return invalid(message::ZERO_SCREEN);
    // Multiplied in 64 bits and checked before the canvas is allocated.
    if (std::uint64_t{sw} * sh > MAX_PIXELS) return fail(Kind::TooLarge);
    if (data.size() < 13) return fail(Kind::Truncated);
    const std::uint8_t flags = data[10], background = data[11];
    Reader in(data, 13);
    std::optional<Table> global;
    if (flags & 0x80) TAVRINEL_TRY_SET(global, colour_table(in, flags));

    bool transparent = false;
    std::uint8_t transparent_index = 0;
    for (;;) {
        if (in.remaining() == 0) return fail(Kind::Truncated);
        const std::uint8_t introducer = in.peek();
        if (introducer == 0x3B) return invalid(message::NO_IMAGE);
        if (introducer == 0x2C) break;
        if (introducer != 0x21) return invalid(message::BLOCK_INTRODUCER);
        if (in.remaining() < 2) return fail(Kind::Truncated);
        const std::uint8_t label = in.peek(1);
        in.advance(2);
        // Size byte, flags, two delay bytes, transparent index and terminator: six bytes. A later
        // control block before the image replaces an earlier one.
        if (label == 0xF9) {
            if (in.remaining() < 1) return fail(Kind::Truncated);
            if (in.peek() != 4) return invalid(message::CONTROL_SIZE);
            if (in.remaining() < 6) return fail(Kind::Truncated);
            if (in.peek(5) != 0) return invalid(message::CONTROL_TERMINATOR);
            transparent = in.peek(1) & 1;
            transparent_index = in.peek(4);
            in.advance(6);
        } else if (label == 0x01) {
            return unsupported(message::PLAIN_TEXT);
        } else {
            TAVRINEL_TRY(in.skip_blocks());
        }
    }

    if (in.remaining() < 10) return fail(Kind::Truncated);
    const std::uint8_t* d = in.here() + 1;
    const std::uint32_t left = load_le16(d), top = load_le16(d + 2), iw = load_le16(d + 4), ih = load_le16(d + 6);
    const std::uint8_t image_flags = d[8];
    in.advance(10);
    // The whole rectangle must lie on the screen; the pixel writes below rely on it and check no
    // bounds themselves.
    if (iw == 0 || ih == 0 || left + iw > sw || top + ih > sh) return invalid(message::RECTANGLE);
    std::optional<Table> table = global;
    if (image_flags & 0x80) TAVRINEL_TRY_SET(table, colour_table(in, image_flags));
    if (!table) return unsupported(message::EXTERNAL_PALETTE);
    if (in.remaining() < 1) return fail(Kind::Truncated);
    const std::uint32_t min_code_size = in.peek();
    if (min_code_size < 2 || min_code_size > 8) return invalid(message::MIN_CODE_SIZE);
    in.advance(1);

    Image image;
    image.width = sw;
    image.height = sh;
    image.rgba.resize(std::size_t{sw} * sh * 4);
    std::array<std::uint8_t, 4> fill = {0, 0, 0, static_cast<std::uint8_t>(transparent ? 0 : 255)};
    // The background colour is used only if the global table has it: a 12-byte table has index 3
    // (9 + 3 ≤ 12) but not 4, which leaves black.
    if (global && 3u * background + 3 <= global->bytes) {
        std::memcpy(fill.data(), data.data() + global->offset + 3u * background, 3);
    }
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) std::memcpy(image.rgba.data() + i, fill.data(), 4);

    // Maps stream order to image rows. Interlaced with ih = 10 it gives 0 8, 4, 2 6, 1 3 5 7 9,
    // each row once.
    std::vector<std::uint32_t> rows(ih);
    if (image_flags & 0x40) {
        std::size_t k = 0;
        for (auto [start, step] : {std::pair{0u, 8u}, {4u, 8u}, {2u, 4u}, {1u, 2u}}) {
            for (std::uint32_t r = start; r < ih; r += step) rows[k++] = r;
        }
    } else {
        for (std::uint32_t r = 0; r < ih; ++r) rows[r] = r;
    }

    // Colours as RGBA once, so each pixel is one copy.
    const std::size_t entries = table->bytes / 3;
    std::vector<std::array<std::uint8_t, 4>> colours(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* c = data.data() + table->offset + 3 * i;
        const bool clear = transparent && i == transparent_index;
        colours[i] = {c[0], c[1], c[2], static_cast<std::uint8_t>(clear ? 0 : 255)};
    }
    std::uint32_t column = 0, row = 0;
    std::uint8_t* line = image.rgba.data() + (std::size_t{top + rows[0]} * sw + left) * 4;
    auto place = [&](std::span<const std::uint8_t> indices) -> Result<void> {
        for (const std::uint8_t index : indices) {
            // The code size can allow indices beyond the table, such as 8-bit indices with 2
            // colours.
            if (index >= entries) return invalid(message::PALETTE_INDEX);
            std::memcpy(line + std::size_t{column} * 4, colours[index].data(), 4);
            if (++column == iw) {
                column = 0;
                // After the last row there is no rows[row] to read, so line stays put.
                if (++row < ih) line = image.rgba.data() + (std::size_t{top + rows[row]} * sw + left) * 4;
            }
        }
        return {};
    };
    TAVRINEL_TRY(lzw_into(in, min_code_size, std::uint64_t{iw} * ih, place));
    return image;
}

}  // namespace tavrinel_image::gif
