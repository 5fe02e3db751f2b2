#include "tavrinel-archive/deflate.h"

#include "tavrinel-archive/deflate_tables.h"
#include "tavrinel-archive/inflate.h"
#include "references.h"

#include <gtest/gtest.h>

namespace {

using namespace archive_test;
using tavrinel_archive::deflate::BitWriter;
using tavrinel_archive::deflate::deflate;
using tavrinel_archive::deflate::fixed_lit;
namespace tables = tavrinel_archive::deflate_tables;

// The matcher written as plainly as the format allows: one chain slot per
// input byte, every candidate compared in full. The production matcher keeps
// a window-sized ring and skips hopeless candidates early; both must give
// the same bytes.
Bytes reference_deflate(const Bytes& in)
{
    BitWriter out(16);
    out.put(0b011, 3);
    std::vector<int64_t> head(32768, -1), prev(in.size(), -1);
    auto hash = [&](size_t p) {
        uint32_t v = in[p] | (uint32_t{in[p + 1]} << 8) | (uint32_t{in[p + 2]} << 16);
        return (v * 0x9E3779B1u) >> 17;
    };
    auto insert = [&](size_t q) {
        auto h = hash(q);
        prev[q] = head[h];
        head[h] = static_cast<int64_t>(q);
    };
    size_t p = 0;
    while (p < in.size()) {
        if (in.size() - p < 3) {
            fixed_lit(out, in[p++]);
            continue;
        }
        size_t max = std::min<size_t>(258, in.size() - p), best = 0, best_dist = 0;
        int64_t c = head[hash(p)];
        for (int n = 0; n < 128 && c >= 0 && p - static_cast<size_t>(c) <= 32768; ++n) {
            size_t len = 0;
            while (len < max && in[static_cast<size_t>(c) + len] == in[p + len])
                ++len;
            if (len > best) {
                best = len;
                best_dist = p - static_cast<size_t>(c);
                if (len == max)
                    break;
            }
            c = prev[static_cast<size_t>(c)];
        }
        if (best < 3) {
            insert(p);
            fixed_lit(out, in[p++]);
            continue;
        }
        unsigned li = 28;
        while (tables::kLengthBase[li] > best)
            --li;
        fixed_lit(out, 257 + li);
        out.put(best - tables::kLengthBase[li], tables::kLengthExtra[li]);
        unsigned di = 29;
        while (tables::kDistBase[di] > best_dist)
            --di;
        out.put(tables::reverse_bits(di, 5), 5);
        out.put(best_dist - tables::kDistBase[di], tables::kDistExtra[di]);
        for (size_t q = p; q < p + best && in.size() - q >= 3; ++q)
            insert(q);
        p += best;
    }
    fixed_lit(out, 256);
    return std::move(out).finish();
}

std::string hex(const Bytes& b)
{
    std::string s;
    char buf[4];
    for (uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%02x", x);
        s += buf;
    }
    return s;
}

// Exact bytes, so any change of the compressor's output is noticed.
TEST(Deflate, PinnedOutput)
{
    struct Case {
        const char* name;
        Bytes input;
        const char* hex;
    };
    const Case cases[] = {
        {"empty", {}, "0300"},
        {"one byte", bytes_of("a"), "4b0400"},
        {"two bytes", bytes_of("ab"), "4b4c0200"},
        // A literal, then matches of 258 at distance 1, then the rest.
        {"run of 1000", Bytes(1000, 'a'), "4b1c05a360140c7b0000"},
        {"repeat at distance 3", bytes_of("abcabcabcabc"), "4b4c4a862300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(deflate(c.input)), c.hex) << c.name;
}

TEST(Deflate, SameBytesAsThePlainMatcher)
{
    const Bytes inputs[] = {text_corpus(300000), binary_corpus(100000), runs_corpus(200000), random_corpus(40000),
                            Bytes(70000, 0)};
    for (const auto& in : inputs)
        ASSERT_EQ(deflate(in), reference_deflate(in)) << "size " << in.size();
}

// zlib must inflate whatever we write, and our own inflate too.
TEST(Deflate, ZlibInflatesOurOutput)
{
    std::vector<Bytes> inputs = {{}, {0}, bytes_of("ab"), text_corpus(1 << 20), binary_corpus(500000),
                                 random_corpus(100000), runs_corpus(300000), Bytes(1 << 20, 0x55)};
    for (size_t n : {3u, 4u, 257u, 258u, 259u, 32768u, 32769u, 65536u})
        inputs.push_back(text_corpus(n, static_cast<uint32_t>(n)));
    for (const auto& in : inputs) {
        Bytes packed = deflate(in);
        ASSERT_EQ(packed[0] & 7, 3) << "one final fixed block";
        auto z = zlib_inflate(packed, in.size());
        ASSERT_TRUE(z.has_value()) << "zlib rejects size " << in.size();
        ASSERT_EQ(*z, in);
        auto ours = tavrinel_archive::inflate::inflate(packed, in.size(), in.size());
        ASSERT_TRUE(ours.has_value());
        ASSERT_EQ(*ours, in);
    }
}

} // namespace
