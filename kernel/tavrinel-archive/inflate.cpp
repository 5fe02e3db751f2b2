#include "tavrinel-archive/inflate.h"

#include "tavrinel-archive/deflate_tables.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

namespace tavrinel_archive::inflate {

namespace {

namespace tables = tavrinel_archive::deflate_tables;
using tavrinel_base::load_le64;

// The first allocation never exceeds this, whatever the hint says: a forged
// size in a container header must not reserve gigabytes up front.
constexpr size_t MAX_INITIAL_CAPACITY = size_t{64} << 20;
// Smallest growth step, so tiny hints do not cause many reallocations.
constexpr size_t MIN_GROWTH = 32768;

constexpr unsigned LIT_CODES = 288;
constexpr unsigned DIST_CODES = 32;

std::unexpected<InflateError> truncated() {
    return std::unexpected(InflateError{InflateError::Kind::Truncated, {}});
}
std::unexpected<InflateError> too_large() {
    return std::unexpected(InflateError{InflateError::Kind::TooLarge, {}});
}
std::unexpected<InflateError> corrupt(std::string_view why) {
    return std::unexpected(InflateError{InflateError::Kind::Corrupt, why});
}

// The output buffer: sized ahead of the logical length so the hot loop
// writes through a pointer; it never grows beyond the limit. A vector is
// zeroed as it grows; the unzeroed form's bytes past the length are never read.
class Output {
  public:
    Output(size_t limit, size_t hint, bool zeroed) : limit_(limit), hint_(std::min(limit, hint)), zeroed_(zeroed) {
        grow(std::min(hint_, MAX_INITIAL_CAPACITY));
    }

    size_t size() const { return len_; }
    size_t room() const { return capacity_ - len_; }
    size_t limit() const { return limit_; }
    uint8_t* end() { return data_ + len_; }
    void advance(size_t n) { len_ += n; }

    // Makes room for `n` more bytes; the caller has checked the limit.
    void ensure(size_t n) {
        if (room() >= n) return;
        // Once the first allocation is filled the stream has shown it is as
        // long as it claims, so the next one goes straight to the hint: a
        // declared size then costs one copy, not a doubling ladder whose
        // last step holds one and a half times the output.
        size_t want = std::max({len_ + n, capacity_ * 2, MIN_GROWTH});
        if (hint_ > want) want = hint_;
        grow(std::min(want, limit_));
    }

    std::vector<uint8_t> take() && {
        buf_.resize(len_);
        return std::move(buf_);
    }
    Unzeroed take_unzeroed() && { return Unzeroed{std::move(raw_), len_}; }

  private:
    void grow(size_t n) {
        if (zeroed_) {
            buf_.resize(n);
            data_ = buf_.data();
        } else {
            std::unique_ptr<uint8_t[]> larger(new uint8_t[n]);
            if (len_ != 0) std::memcpy(larger.get(), data_, len_);
            raw_ = std::move(larger);
            data_ = raw_.get();
        }
        capacity_ = n;
    }

    std::vector<uint8_t> buf_;
    std::unique_ptr<uint8_t[]> raw_;
    uint8_t* data_ = nullptr;
    size_t capacity_ = 0;
    size_t len_ = 0;
    size_t limit_;
    size_t hint_;
    bool zeroed_;
};

void copy_match(uint8_t* dst, size_t dist, size_t length, size_t room) {
    const uint8_t* src = dst - dist;
    if (dist >= 8 && length + 8 <= room) {
        // Chunks may run up to 7 bytes past the match; the room allows it
        // and later output overwrites them.
        for (size_t i = 0; i < length; i += 8) std::memcpy(dst + i, src + i, 8);
    } else if (dist == 1) {
        std::memset(dst, *src, length);
    } else {
        for (size_t i = 0; i < length; ++i) dst[i] = src[i];
    }
}

// Reads `n` bits, failing with Truncated when the input has fewer.
std::expected<uint32_t, InflateError> read_bits(BitReader& in, unsigned n) {
    if (in.bits < n) {
        in.refill();
        if (in.bits < n) return truncated();
    }
    return in.take(n);
}

}  // namespace

std::string InflateError::display() const {
    switch (kind) {
        case Kind::Truncated:
            return "поток DEFLATE оборван / truncated DEFLATE stream";
        case Kind::Corrupt:
            return "повреждённый DEFLATE: " + std::string(reason) + " / corrupt DEFLATE";
        case Kind::TooLarge:
            return "распакованные данные больше предела / output too large";
    }
    return {};
}

void BitReader::refill() {
    if (bits > 56) return;
    if (size - pos >= 8) {
        acc |= load_le64(data + pos) << bits;
        pos += (63 - bits) >> 3;
        bits |= 56;
        return;
    }
    while (bits <= 56 && pos < size) {
        acc |= uint64_t{data[pos++]} << bits;
        bits += 8;
    }
}

std::expected<Huffman, InflateError> Huffman::from_lengths(std::span<const uint8_t> lengths) {
    Huffman h;
    for (uint8_t l : lengths) ++h.counts_[l];
    h.counts_[0] = 0;
    int left = 1;
    for (unsigned len = 1; len <= 15; ++len) {
        left = left * 2 - h.counts_[len];
        if (left < 0) return corrupt(reason::OVER_SUBSCRIBED);
    }

    std::array<uint16_t, 16> offset{};
    for (unsigned len = 1; len < 15; ++len) offset[len + 1] = offset[len] + h.counts_[len];
    std::array<uint32_t, 16> next_code{};
    uint32_t code = 0;
    for (unsigned len = 1; len <= 15; ++len) {
        code = (code + h.counts_[len - 1]) << 1;
        next_code[len] = code;
    }
    for (unsigned len = 1; len <= FAST_BITS; ++len) {
        h.long_index_ += h.counts_[len];
        h.long_first_ = (h.long_first_ + h.counts_[len]) << 1;
    }
    for (unsigned sym = 0; sym < lengths.size(); ++sym) {
        unsigned len = lengths[sym];
        if (len == 0) continue;
        h.symbols_[offset[len]++] = static_cast<uint16_t>(sym);
        uint32_t c = next_code[len]++;
        if (len > FAST_BITS) continue;
        uint16_t entry = static_cast<uint16_t>(len | (sym << 4));
        for (uint32_t i = deflate_tables::reverse_bits(c, len); i < (1u << FAST_BITS); i += 1u << len)
            h.fast_[i] = entry;
    }
    return h;
}

namespace {

constexpr std::array<uint16_t, 1u << Huffman::FAST_BITS> make_reversed() {
    std::array<uint16_t, 1u << Huffman::FAST_BITS> t{};
    for (uint32_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<uint16_t>(deflate_tables::reverse_bits(i, Huffman::FAST_BITS));
    return t;
}
constexpr auto REVERSED = make_reversed();

}  // namespace

uint32_t Huffman::reversed_prefix(uint64_t bits) {
    return REVERSED[bits & ((1u << FAST_BITS) - 1)];
}

std::expected<unsigned, InflateError> Huffman::decode_slow(BitReader& in) const {
    int code = 0, first = 0, index = 0;
    for (unsigned len = 1; len <= 15; ++len) {
        if (in.bits == 0) {
            in.refill();
            if (in.bits == 0) return truncated();
        }
        code |= static_cast<int>(in.take(1));
        int count = counts_[len];
        if (code - first < count) return symbols_[index + (code - first)];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return corrupt(reason::INVALID_CODE);
}

namespace {

enum class Step { More, EndOfBlock };

// Decodes a distance and copies the match of `length`, every bound checked.
std::expected<Step, InflateError> careful_match(BitReader& in, const Huffman& dist, Output& out, size_t length) {
    TAVRINEL_LET(dsym, dist.decode(in));
    // Distance symbols 30 and 31 never get a code: HDIST is at most 30
    // and the fixed distance code leaves them out.
    TAVRINEL_LET(dextra, read_bits(in, tables::DIST_EXTRA[dsym]));
    size_t distance = tables::DIST_BASE[dsym] + dextra;

    if (distance > out.size()) return corrupt(reason::DISTANCE_TOO_FAR);
    if (length > out.limit() - out.size()) return too_large();
    out.ensure(length);
    copy_match(out.end(), distance, length, out.room());
    out.advance(length);
    return Step::More;
}

// Decodes one symbol (and its match) with every bound checked.
std::expected<Step, InflateError> careful_step(BitReader& in, const Huffman& lit, const Huffman& dist, Output& out) {
    TAVRINEL_LET(sym, lit.decode(in));
    if (sym < 256) {
        if (out.size() == out.limit()) return too_large();
        out.ensure(1);
        *out.end() = static_cast<uint8_t>(sym);
        out.advance(1);
        return Step::More;
    }
    if (sym == 256) return Step::EndOfBlock;
    if (sym >= 286) return corrupt(reason::LITERAL_CODE);
    unsigned li = sym - 257;
    TAVRINEL_LET(extra, read_bits(in, tables::LENGTH_EXTRA[li]));
    return careful_match(in, dist, out, tables::LENGTH_BASE[li] + extra);
}

// Input bytes and output room that let the fast loop skip bound checks:
// a refill reads 8 bytes, a match writes up to 258 bytes plus 8 of slack.
constexpr size_t FAST_INPUT = 16;
constexpr size_t FAST_OUTPUT = 258 + 8;

// The hot loop: state in locals (stores through the output pointer could
// otherwise alias the reader's fields), one refill per symbol, no limit
// checks while input and output room last. Codes longer than the fast
// table are finished by the careful path. Returns the end of the block,
// an error, or nothing when it ran short of input or room.
std::expected<std::optional<Step>, InflateError> fast_steps(BitReader& in, const Huffman& lit, const Huffman& dist,
                                                            Output& out) {
    const uint8_t* ip = in.data + in.pos;
    const uint8_t* const in_stop = in.data + in.size - FAST_INPUT;
    uint64_t acc = in.acc;
    unsigned bits = in.bits;
    uint8_t* const base = out.end() - out.size();
    uint8_t* op = out.end();
    const size_t room = std::min(out.room(), out.limit() - out.size());
    uint8_t* const out_stop = op + (room - FAST_OUTPUT);

    auto sync = [&] {
        in.pos = static_cast<size_t>(ip - in.data);
        in.acc = acc;
        in.bits = bits;
        out.advance(static_cast<size_t>(op - out.end()));
    };
    auto finish = [&](std::expected<Step, InflateError> r) -> std::expected<std::optional<Step>, InflateError> {
        if (!r) return std::unexpected(r.error());
        if (*r == Step::EndOfBlock) return Step::EndOfBlock;
        return std::nullopt;
    };

    while (ip <= in_stop && op <= out_stop) {
        acc |= load_le64(ip) << bits;
        ip += (63 - bits) >> 3;
        bits |= 56;

        uint16_t e = lit.fast_entry(acc);
        unsigned sym;
        if (e != 0) {
            acc >>= (e & 15u);
            bits -= (e & 15u);
            sym = e >> 4;
        } else {
            unsigned len = lit.decode_long(acc, sym);
            if (len == 0) {
                sync();
                return finish(careful_step(in, lit, dist, out));
            }
            acc >>= len;
            bits -= len;
        }
        if (sym < 256) {
            *op++ = static_cast<uint8_t>(sym);
            // A second literal fits in the bits left (at least 41).
            e = lit.fast_entry(acc);
            if (e != 0 && (e >> 4) < 256) {
                acc >>= (e & 15u);
                bits -= (e & 15u);
                *op++ = static_cast<uint8_t>(e >> 4);
            }
            continue;
        }
        if (sym == 256) {
            sync();
            return Step::EndOfBlock;
        }
        if (sym >= 286) {
            sync();
            return corrupt(reason::LITERAL_CODE);
        }
        unsigned li = sym - 257;
        unsigned n = tables::LENGTH_EXTRA[li];
        size_t length = tables::LENGTH_BASE[li] + static_cast<size_t>(acc & ((uint64_t{1} << n) - 1));
        acc >>= n;
        bits -= n;

        // Up to 20 bits are spent; the rest covers a distance code and its
        // extra bits.
        e = dist.fast_entry(acc);
        unsigned dsym;
        if (e != 0) {
            acc >>= (e & 15u);
            bits -= (e & 15u);
            dsym = e >> 4;
        } else {
            unsigned len = dist.decode_long(acc, dsym);
            if (len == 0) {
                sync();
                return finish(careful_match(in, dist, out, length));
            }
            acc >>= len;
            bits -= len;
        }
        n = tables::DIST_EXTRA[dsym];
        size_t distance = tables::DIST_BASE[dsym] + static_cast<size_t>(acc & ((uint64_t{1} << n) - 1));
        acc >>= n;
        bits -= n;
        if (distance > static_cast<size_t>(op - base)) {
            sync();
            return corrupt(reason::DISTANCE_TOO_FAR);
        }
        copy_match(op, distance, length, FAST_OUTPUT);
        op += length;
    }
    sync();
    return std::nullopt;
}

// Decodes one Huffman block up to and including its end-of-block symbol.
std::expected<void, InflateError> block(BitReader& in, const Huffman& lit, const Huffman& dist, Output& out) {
    for (;;) {
        if (in.size - in.pos >= FAST_INPUT && out.limit() - out.size() >= FAST_OUTPUT) {
            out.ensure(FAST_OUTPUT);
            TAVRINEL_LET(r, fast_steps(in, lit, dist, out));
            if (r == Step::EndOfBlock) return {};
        }
        TAVRINEL_LET(step, careful_step(in, lit, dist, out));
        if (step == Step::EndOfBlock) return {};
    }
}

std::expected<void, InflateError> stored_block(BitReader& in, Output& out) {
    // Hand the whole bytes still in the accumulator back to the input.
    in.take(in.bits % 8);
    in.pos -= in.bits / 8;
    in.acc = 0;
    in.bits = 0;
    if (in.size - in.pos < 4) return truncated();
    const uint8_t* p = in.data + in.pos;
    uint16_t len = tavrinel_base::load_le16(p);
    uint16_t nlen = tavrinel_base::load_le16(p + 2);
    in.pos += 4;
    if (len != static_cast<uint16_t>(~nlen)) return corrupt(reason::STORED_LENGTH);
    if (len > out.limit() - out.size()) return too_large();
    if (in.size - in.pos < len) return truncated();
    if (len == 0) return {};
    out.ensure(len);
    std::memcpy(out.end(), in.data + in.pos, len);
    out.advance(len);
    in.pos += len;
    return {};
}

std::expected<void, InflateError> dynamic_block(BitReader& in, Output& out) {
    TAVRINEL_LET(header, read_bits(in, 14));
    unsigned hlit = header & 31, hdist = (header >> 5) & 31, hclen = header >> 10;
    if (hlit >= 30 || hdist >= 30) return corrupt(reason::CODE_COUNTS);

    std::array<uint8_t, 19> cl_lengths{};
    for (unsigned i = 0; i < hclen + 4; ++i) {
        TAVRINEL_LET(l, read_bits(in, 3));
        cl_lengths[tables::CODE_LENGTH_ORDER[i]] = static_cast<uint8_t>(l);
    }
    TAVRINEL_LET(cl, Huffman::from_lengths(cl_lengths));

    const unsigned nlit = hlit + 257, total = nlit + hdist + 1;
    std::array<uint8_t, LIT_CODES + DIST_CODES> lengths{};
    for (unsigned n = 0; n < total;) {
        TAVRINEL_LET(sym, cl.decode(in));
        if (sym < 16) {
            lengths[n++] = static_cast<uint8_t>(sym);
            continue;
        }
        uint8_t value = 0;
        unsigned repeat;
        if (sym == 16) {
            if (n == 0) return corrupt(reason::REPEAT_AT_START);
            value = lengths[n - 1];
            TAVRINEL_LET(r, read_bits(in, 2));
            repeat = 3 + r;
        } else {
            TAVRINEL_LET(r, read_bits(in, sym == 17 ? 3 : 7));
            repeat = (sym == 17 ? 3 : 11) + r;
        }
        if (repeat > total - n) return corrupt(reason::TOO_MANY_LENGTHS);
        std::fill_n(lengths.begin() + n, repeat, value);
        n += repeat;
    }
    if (lengths[256] == 0) return corrupt(reason::NO_END_OF_BLOCK);

    TAVRINEL_LET(lit, Huffman::from_lengths(std::span(lengths).first(nlit)));
    TAVRINEL_LET(dist, Huffman::from_lengths(std::span(lengths).subspan(nlit, hdist + 1)));
    return block(in, lit, dist, out);
}

struct FixedCodes {
    Huffman lit;
    Huffman dist;
};

FixedCodes make_fixed_codes() {
    std::array<uint8_t, 30> dist_lengths;
    dist_lengths.fill(5);
    return {*Huffman::from_lengths(tables::FIXED_LIT_LENGTHS), *Huffman::from_lengths(dist_lengths)};
}

}  // namespace

namespace {

std::expected<void, InflateError> run(std::span<const uint8_t> input, Output& out) {
    BitReader in{input.data(), input.size()};
    std::optional<FixedCodes> fixed;
    for (;;) {
        TAVRINEL_LET(header, read_bits(in, 3));
        bool final = header & 1;
        std::expected<void, InflateError> r;
        switch (header >> 1) {
            case 0:
                r = stored_block(in, out);
                break;
            case 1:
                if (!fixed) fixed = make_fixed_codes();
                r = block(in, fixed->lit, fixed->dist, out);
                break;
            case 2:
                r = dynamic_block(in, out);
                break;
            default:
                return corrupt(reason::BLOCK_TYPE3);
        }
        if (!r) return std::unexpected(r.error());
        if (final) return {};
    }
}

}  // namespace

std::expected<std::vector<uint8_t>, InflateError> inflate(std::span<const uint8_t> input, size_t limit,
                                                          size_t size_hint) {
    Output out(limit, size_hint, true);
    TAVRINEL_TRY(run(input, out));
    return std::move(out).take();
}

std::expected<Unzeroed, InflateError> inflate_unzeroed(std::span<const uint8_t> input, size_t limit, size_t size_hint) {
    Output out(limit, size_hint, false);
    TAVRINEL_TRY(run(input, out));
    return std::move(out).take_unzeroed();
}

}  // namespace tavrinel_archive::inflate
