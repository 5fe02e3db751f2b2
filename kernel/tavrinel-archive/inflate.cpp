#include "tavrinel-archive/inflate.h"

#include "tavrinel-archive/deflate_tables.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

namespace tavrinel_archive::inflate {

namespace {

namespace tables = tavrinel_archive::deflate_tables;

// The first allocation never exceeds this, whatever the hint says: a forged
// size in a container header must not reserve gigabytes up front.
constexpr size_t kMaxInitialCapacity = size_t{64} << 20;
// Smallest growth step, so tiny hints do not cause many reallocations.
constexpr size_t kMinGrowth = 32768;

constexpr unsigned kLitCodes = 288;
constexpr unsigned kDistCodes = 32;

std::unexpected<InflateError> truncated() { return std::unexpected(InflateError{InflateError::Kind::Truncated, {}}); }
std::unexpected<InflateError> too_large() { return std::unexpected(InflateError{InflateError::Kind::TooLarge, {}}); }
std::unexpected<InflateError> corrupt(std::string_view why)
{
    return std::unexpected(InflateError{InflateError::Kind::Corrupt, why});
}

uint64_t load_le64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = std::byteswap(v);
    return v;
}

// The output buffer: its vector is sized ahead of the logical length so the
// hot loop writes through a pointer; it never grows beyond the limit.
class Output {
public:
    Output(size_t limit, size_t hint) : limit_(limit)
    {
        buf_.resize(std::min({limit, hint, kMaxInitialCapacity}));
    }

    size_t size() const { return len_; }
    size_t room() const { return buf_.size() - len_; }
    size_t limit() const { return limit_; }
    uint8_t* end() { return buf_.data() + len_; }
    void advance(size_t n) { len_ += n; }

    // Makes room for `n` more bytes; the caller has checked the limit.
    void ensure(size_t n)
    {
        if (room() >= n)
            return;
        size_t want = std::max({len_ + n, buf_.size() * 2, kMinGrowth});
        buf_.resize(std::min(want, limit_));
    }

    std::vector<uint8_t> take() &&
    {
        buf_.resize(len_);
        return std::move(buf_);
    }

private:
    std::vector<uint8_t> buf_;
    size_t len_ = 0;
    size_t limit_;
};

void copy_match(uint8_t* dst, size_t dist, size_t length, size_t room)
{
    const uint8_t* src = dst - dist;
    if (dist >= 8 && length + 8 <= room) {
        // Chunks may run up to 7 bytes past the match; the room allows it
        // and later output overwrites them.
        for (size_t i = 0; i < length; i += 8)
            std::memcpy(dst + i, src + i, 8);
    } else if (dist == 1) {
        std::memset(dst, *src, length);
    } else {
        for (size_t i = 0; i < length; ++i)
            dst[i] = src[i];
    }
}

// Reads `n` bits, failing with Truncated when the input has fewer.
std::expected<uint32_t, InflateError> read_bits(BitReader& in, unsigned n)
{
    if (in.bits < n) {
        in.refill();
        if (in.bits < n)
            return truncated();
    }
    return in.take(n);
}

} // namespace

std::string InflateError::display() const
{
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

void BitReader::refill()
{
    if (bits > 56)
        return;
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

std::expected<Huffman, InflateError> Huffman::from_lengths(std::span<const uint8_t> lengths)
{
    Huffman h;
    for (uint8_t l : lengths)
        ++h.counts_[l];
    h.counts_[0] = 0;
    int left = 1;
    for (unsigned len = 1; len <= 15; ++len) {
        left = left * 2 - h.counts_[len];
        if (left < 0)
            return corrupt(reason::kOverSubscribed);
    }

    std::array<uint16_t, 16> offset{};
    for (unsigned len = 1; len < 15; ++len)
        offset[len + 1] = offset[len] + h.counts_[len];
    std::array<uint32_t, 16> next_code{};
    uint32_t code = 0;
    for (unsigned len = 1; len <= 15; ++len) {
        code = (code + h.counts_[len - 1]) << 1;
        next_code[len] = code;
    }
    for (unsigned sym = 0; sym < lengths.size(); ++sym) {
        unsigned len = lengths[sym];
        if (len == 0)
            continue;
        h.symbols_[offset[len]++] = static_cast<uint16_t>(sym);
        uint32_t c = next_code[len]++;
        if (len > kFastBits)
            continue;
        uint16_t entry = static_cast<uint16_t>(len | (sym << 4));
        for (uint32_t i = deflate_tables::reverse_bits(c, len); i < (1u << kFastBits); i += 1u << len)
            h.fast_[i] = entry;
    }
    return h;
}

std::expected<unsigned, InflateError> Huffman::decode_slow(BitReader& in) const
{
    int code = 0, first = 0, index = 0;
    for (unsigned len = 1; len <= 15; ++len) {
        if (in.bits == 0) {
            in.refill();
            if (in.bits == 0)
                return truncated();
        }
        code |= static_cast<int>(in.take(1));
        int count = counts_[len];
        if (code - first < count)
            return symbols_[index + (code - first)];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return corrupt(reason::kInvalidCode);
}

namespace {

// Decodes one Huffman block up to and including its end-of-block symbol.
std::expected<void, InflateError> block(BitReader& in, const Huffman& lit, const Huffman& dist, Output& out)
{
    for (;;) {
        auto sym = lit.decode(in);
        if (!sym)
            return std::unexpected(sym.error());
        if (*sym < 256) {
            if (out.size() == out.limit())
                return too_large();
            out.ensure(1);
            *out.end() = static_cast<uint8_t>(*sym);
            out.advance(1);
            continue;
        }
        if (*sym == 256)
            return {};
        if (*sym >= 286)
            return corrupt(reason::kLiteralCode);

        unsigned li = *sym - 257;
        auto extra = read_bits(in, tables::kLengthExtra[li]);
        if (!extra)
            return std::unexpected(extra.error());
        size_t length = tables::kLengthBase[li] + *extra;

        auto dsym = dist.decode(in);
        if (!dsym)
            return std::unexpected(dsym.error());
        // Distance symbols 30 and 31 never get a code: HDIST is at most 30
        // and the fixed distance code leaves them out.
        auto dextra = read_bits(in, tables::kDistExtra[*dsym]);
        if (!dextra)
            return std::unexpected(dextra.error());
        size_t distance = tables::kDistBase[*dsym] + *dextra;

        if (distance > out.size())
            return corrupt(reason::kDistanceTooFar);
        if (length > out.limit() - out.size())
            return too_large();
        out.ensure(length);
        copy_match(out.end(), distance, length, out.room());
        out.advance(length);
    }
}

std::expected<void, InflateError> stored_block(BitReader& in, Output& out)
{
    // Hand the whole bytes still in the accumulator back to the input.
    in.take(in.bits % 8);
    in.pos -= in.bits / 8;
    in.acc = 0;
    in.bits = 0;
    if (in.size - in.pos < 4)
        return truncated();
    const uint8_t* p = in.data + in.pos;
    uint16_t len = static_cast<uint16_t>(p[0] | (p[1] << 8));
    uint16_t nlen = static_cast<uint16_t>(p[2] | (p[3] << 8));
    in.pos += 4;
    if (len != static_cast<uint16_t>(~nlen))
        return corrupt(reason::kStoredLength);
    if (len > out.limit() - out.size())
        return too_large();
    if (in.size - in.pos < len)
        return truncated();
    if (len == 0)
        return {};
    out.ensure(len);
    std::memcpy(out.end(), in.data + in.pos, len);
    out.advance(len);
    in.pos += len;
    return {};
}

std::expected<void, InflateError> dynamic_block(BitReader& in, Output& out)
{
    auto header = read_bits(in, 14);
    if (!header)
        return std::unexpected(header.error());
    unsigned hlit = *header & 31, hdist = (*header >> 5) & 31, hclen = *header >> 10;
    if (hlit >= 30 || hdist >= 30)
        return corrupt(reason::kCodeCounts);

    std::array<uint8_t, 19> cl_lengths{};
    for (unsigned i = 0; i < hclen + 4; ++i) {
        auto l = read_bits(in, 3);
        if (!l)
            return std::unexpected(l.error());
        cl_lengths[tables::kCodeLengthOrder[i]] = static_cast<uint8_t>(*l);
    }
    auto cl = Huffman::from_lengths(cl_lengths);
    if (!cl)
        return std::unexpected(cl.error());

    const unsigned nlit = hlit + 257, total = nlit + hdist + 1;
    std::array<uint8_t, kLitCodes + kDistCodes> lengths{};
    for (unsigned n = 0; n < total;) {
        auto sym = cl->decode(in);
        if (!sym)
            return std::unexpected(sym.error());
        if (*sym < 16) {
            lengths[n++] = static_cast<uint8_t>(*sym);
            continue;
        }
        uint8_t value = 0;
        unsigned repeat;
        if (*sym == 16) {
            if (n == 0)
                return corrupt(reason::kRepeatAtStart);
            value = lengths[n - 1];
            auto r = read_bits(in, 2);
            if (!r)
                return std::unexpected(r.error());
            repeat = 3 + *r;
        } else {
            auto r = read_bits(in, *sym == 17 ? 3 : 7);
            if (!r)
                return std::unexpected(r.error());
            repeat = (*sym == 17 ? 3 : 11) + *r;
        }
        if (repeat > total - n)
            return corrupt(reason::kTooManyLengths);
        std::fill_n(lengths.begin() + n, repeat, value);
        n += repeat;
    }
    if (lengths[256] == 0)
        return corrupt(reason::kNoEndOfBlock);

    auto lit = Huffman::from_lengths(std::span(lengths).first(nlit));
    if (!lit)
        return std::unexpected(lit.error());
    auto dist = Huffman::from_lengths(std::span(lengths).subspan(nlit, hdist + 1));
    if (!dist)
        return std::unexpected(dist.error());
    return block(in, *lit, *dist, out);
}

struct FixedCodes {
    Huffman lit;
    Huffman dist;
};

FixedCodes make_fixed_codes()
{
    std::array<uint8_t, 30> dist_lengths;
    dist_lengths.fill(5);
    return {*Huffman::from_lengths(tables::kFixedLitLengths), *Huffman::from_lengths(dist_lengths)};
}

} // namespace

std::expected<std::vector<uint8_t>, InflateError>
inflate(std::span<const uint8_t> input, size_t limit, size_t size_hint)
{
    BitReader in{input.data(), input.size()};
    Output out(limit, size_hint);
    std::optional<FixedCodes> fixed;
    for (;;) {
        auto header = read_bits(in, 3);
        if (!header)
            return std::unexpected(header.error());
        bool final = *header & 1;
        std::expected<void, InflateError> r;
        switch (*header >> 1) {
        case 0:
            r = stored_block(in, out);
            break;
        case 1:
            if (!fixed)
                fixed = make_fixed_codes();
            r = block(in, fixed->lit, fixed->dist, out);
            break;
        case 2:
            r = dynamic_block(in, out);
            break;
        default:
            return corrupt(reason::kBlockType3);
        }
        if (!r)
            return std::unexpected(r.error());
        if (final)
            return std::move(out).take();
    }
}

} // namespace tavrinel_archive::inflate
