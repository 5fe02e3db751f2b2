#include "tavrinel-archive/deflate.h"

#include "deflate_reference.h"
#include "references.h"
#include "tavrinel-archive/deflate_tables.h"
#include "tavrinel-archive/inflate.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace TAVRINEL_FILE_LOCAL {

using namespace archive_test;
using tavrinel_archive::deflate::BitWriter;
using tavrinel_archive::deflate::deflate;
using tavrinel_archive::deflate::fixed_lit;
using tavrinel_archive::deflate::detail::ScanPath;
namespace tables = tavrinel_archive::deflate_tables;

// The matcher written as plainly as the format allows: one chain slot per
// input byte, every candidate compared in full. The production matcher keeps
// a window-sized ring and skips hopeless candidates early; both must give
// the same bytes.
Bytes reference_deflate(const Bytes& in) {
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
            while (len < max && in[static_cast<size_t>(c) + len] == in[p + len]) ++len;
            if (len > best) {
                best = len;
                best_dist = p - static_cast<size_t>(c);
                if (len == max) break;
            }
            c = prev[static_cast<size_t>(c)];
        }
        if (best < 3) {
            insert(p);
            fixed_lit(out, in[p++]);
            continue;
        }
        unsigned li = 28;
        while (tables::LENGTH_BASE[li] > best) --li;
        fixed_lit(out, 257 + li);
        out.put(best - tables::LENGTH_BASE[li], tables::LENGTH_EXTRA[li]);
        unsigned di = 29;
        while (tables::DIST_BASE[di] > best_dist) --di;
        out.put(tables::reverse_bits(di, 5), 5);
        out.put(best_dist - tables::DIST_BASE[di], tables::DIST_EXTRA[di]);
        for (size_t q = p; q < p + best && in.size() - q >= 3; ++q) insert(q);
        p += best;
    }
    fixed_lit(out, 256);
    return std::move(out).finish();
}

std::string hex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%02x", x);
        s += buf;
    }
    return s;
}

// Exact bytes, so any change of the compressor's output is noticed.
TEST(Deflate, PinnedOutput) {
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
    for (const auto& c : cases) EXPECT_EQ(hex(deflate(c.input)), c.hex) << c.name;
}

TEST(Deflate, SameBytesAsThePlainMatcher) {
    const Bytes inputs[] = {text_corpus(300000), binary_corpus(100000), runs_corpus(200000), random_corpus(40000),
                            Bytes(70000, 0)};
    for (const auto& in : inputs) ASSERT_EQ(deflate(in), reference_deflate(in)) << "size " << in.size();
}

// zlib must inflate whatever we write, and our own inflate too.
TEST(Deflate, ZlibInflatesOurOutput) {
    std::vector<Bytes> inputs = {{},
                                 {0},
                                 bytes_of("ab"),
                                 text_corpus(1 << 20),
                                 binary_corpus(500000),
                                 random_corpus(100000),
                                 runs_corpus(300000),
                                 Bytes(1 << 20, 0x55)};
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

// The inputs on which the compressor's bytes are held fixed: text,
// binaries, runs, random bytes, the smallest inputs, matches at the 258-byte
// edges, a vocabulary that keeps changing (busy buckets come and go), and
// repeats that run into the end of the input.
struct Named {
    std::string name;
    Bytes data;
};

std::vector<Named> fixed_output_corpus() {
    std::vector<Named> c = {{"empty", {}},
                            {"one byte", {0x41}},
                            {"two bytes", bytes_of("ab")},
                            {"three bytes", bytes_of("abc")},
                            {"text", text_corpus(400000)},
                            {"binary", binary_corpus(300000)},
                            {"random", random_corpus(60000)},
                            {"runs", runs_corpus(200000)},
                            {"zeros", Bytes(70000, 0)},
                            {"drifting vocabulary", drifting_corpus(600000, 8192)}};
    for (size_t run : {257u, 258u, 259u, 260u, 516u, 517u}) {
        Bytes b = bytes_of("xyz");
        b.insert(b.end(), run, 'a');
        c.push_back({"run of " + std::to_string(run), b});
    }
    for (size_t block : {257u, 258u, 259u}) {
        Bytes one = random_corpus(block, static_cast<uint32_t>(block));
        Bytes b;
        for (int i = 0; i < 3; ++i) b.insert(b.end(), one.begin(), one.end());
        c.push_back({"block of " + std::to_string(block) + " three times", b});
    }
    for (size_t tail : {4u, 9u, 11u, 12u, 20u}) {
        Bytes b = text_corpus(50000, static_cast<uint32_t>(tail));
        b.insert(b.end(), b.begin() + 1000, b.begin() + 1000 + static_cast<long>(tail));
        c.push_back({"text ending in a repeat of " + std::to_string(tail), b});
    }
    // Every ring taken by words that repeat at once, then a bucket whose
    // fourth bytes vary, so it keeps a chain past 128 candidates: the one
    // candidate sharing four bytes lies beyond them, and the nearest
    // three-byte match wins.
    {
        Bytes b;
        std::mt19937 rng(7);
        for (uint32_t i = 0; i < 700; ++i)
            for (int twice = 0; twice < 2; ++twice)
                for (int k = 0; k < 3; ++k) b.push_back(static_cast<uint8_t>(i >> (4 * k) | 0x80));
        auto stretch = [&](uint8_t fourth) {
            for (uint8_t x : {uint8_t{'a'}, uint8_t{'b'}, uint8_t{'c'}, fourth}) b.push_back(x);
            for (int k = 0; k < 6; ++k) b.push_back(static_cast<uint8_t>(rng() % 64));
        };
        stretch('Q');
        for (int i = 0; i < 200; ++i) stretch(static_cast<uint8_t>('R' + rng() % 20));
        // Bytes found nowhere before, so a search starts at the last "abc".
        b.push_back(0x7E);
        b.push_back(0x7D);
        stretch('Q');
        c.push_back({"four-byte match beyond the newest 128 of a chain bucket", b});
    }
    // Candidates far enough apart that their bucket keeps a chain, agreeing
    // all the way to the end: the nearest wins.
    for (size_t tail : {8u, 9u}) {
        Bytes word = bytes_of("ABCDEFGHI"), b;
        word.resize(tail);
        for (uint32_t i = 0; i < 3; ++i) {
            Bytes gap(300, static_cast<uint8_t>(i + 1));
            b.insert(b.end(), gap.begin(), gap.end());
            b.insert(b.end(), word.begin(), word.end());
        }
        c.push_back({"word of " + std::to_string(tail) + " at the end, three times far apart", b});
    }
    return c;
}

std::vector<ScanPath> available_paths() {
    std::vector<ScanPath> paths;
    for (ScanPath p : {ScanPath::Portable, ScanPath::Avx2, ScanPath::Avx512})
        if (tavrinel_archive::deflate::detail::available(p)) paths.push_back(p);
    return paths;
}

TEST(Deflate, SameBytesAsBeforeOnEveryScanPath) {
    for (const auto& [name, in] : fixed_output_corpus()) {
        Bytes want = deflate_reference(in);
        ASSERT_EQ(deflate(in), want) << name;
        for (ScanPath path : available_paths())
            ASSERT_EQ(tavrinel_archive::deflate::detail::deflate_with(in, path), want)
                << name << " on path " << static_cast<int>(path);
    }
}

// Inputs spanning many of the chunks below, among them ones whose parses
// stay out of step across chunk starts: a run of one byte and a repeated
// block match 258 bytes at a time, so a chunk's own parse never meets the
// one entering it; runs of zeros between texts part them until the text
// resumes.
std::vector<Named> chunked_corpus() {
    std::vector<Named> c = {{"text", text_corpus(600000)},
                            {"binary", binary_corpus(400000)},
                            {"random", random_corpus(100000)},
                            {"runs", runs_corpus(300000)},
                            {"drifting vocabulary", drifting_corpus(500000, 8192)},
                            {"zeros", Bytes(300000, 0)}};
    Bytes block = random_corpus(1000, 77), repeated;
    while (repeated.size() < 300000) repeated.insert(repeated.end(), block.begin(), block.end());
    c.push_back({"block of 1000 repeated", repeated});
    Bytes text = text_corpus(240000, 5), parted;
    for (size_t i = 0; i < text.size(); i += 30000) {
        parted.insert(parted.end(), text.begin() + static_cast<long>(i), text.begin() + static_cast<long>(i + 30000));
        parted.insert(parted.end(), 20000, 0);
    }
    c.push_back({"texts parted by zero runs", parted});
    return c;
}

// One thread stands for a machine where no thread can be started.
TEST(Deflate, ChunksMatchedApartGiveTheSameBytes) {
    using tavrinel_archive::deflate::detail::deflate_in_chunks;
    struct Split {
        size_t chunk;
        unsigned threads;
    };
    const Split splits[] = {{8192, 1}, {8192, 8}, {65536, 3}, {100000, 16}};
    for (const auto& [name, in] : chunked_corpus()) {
        const Bytes want = deflate_reference(in);
        for (const Split& s : splits)
            ASSERT_EQ(deflate_in_chunks(in, s.chunk, s.threads), want)
                << name << ", chunks of " << s.chunk << " on " << s.threads << " threads";
    }
    // The smallest inputs, the match edges and the endings, in as many
    // chunks as they hold (the large ones are like those above).
    for (const auto& [name, in] : fixed_output_corpus())
        if (in.size() <= 100000) ASSERT_EQ(deflate_in_chunks(in, 8192, 4), deflate_reference(in)) << name;
}

// Large enough for deflate to take the chunked path where threads are to be
// had.
TEST(Deflate, LargeInputGivesTheSameBytes) {
    const Bytes in = text_corpus(1200000, 11);
    if (std::thread::hardware_concurrency() >= 2)
        EXPECT_GT(tavrinel_archive::deflate::detail::threads_for(in.size()), 1u);
    ASSERT_EQ(deflate(in), deflate_reference(in));
}

// Sets of inputs as a package has them: large ones split into chunks of a
// size planned for the lot (over rounds that end inside an input when the
// threads are few), small and empty ones whole beside them.
TEST(Deflate, InputsDeflatedTogetherGiveWhatEachGivesAlone) {
    using tavrinel_archive::deflate::detail::deflate_all_on;
    const Bytes large = text_corpus(1500000, 21), larger = binary_corpus(2600000, 22);
    const Bytes small = text_corpus(40000, 23), tiny = bytes_of("<a/>"), empty;
    const Bytes repeated(1100000, 'x');
    // More chunks than two threads take in one round.
    const Bytes huge = text_corpus(8800000, 24);
    struct Case {
        const char* what;
        std::vector<const Bytes*> inputs;
    };
    const Case cases[] = {
        {"none", {}},
        {"small ones alone", {&tiny, &small, &empty}},
        {"one large", {&large}},
        {"two large", {&large, &larger}},
        {"one over several rounds", {&small, &huge, &tiny}},
        {"large among small and empty", {&tiny, &large, &empty, &small, &repeated, &small}},
    };
    for (const Case& c : cases) {
        std::vector<std::span<const uint8_t>> inputs;
        for (const Bytes* in : c.inputs) inputs.emplace_back(*in);
        std::vector<Bytes> want;
        for (const Bytes* in : c.inputs) want.push_back(deflate_reference(*in));
        for (const unsigned threads : {1u, 2u, 3u, 16u})
            ASSERT_EQ(deflate_all_on(inputs, threads), want) << c.what << " on " << threads << " threads";
    }
    const std::vector<std::span<const uint8_t>> inputs = {small, large, empty};
    ASSERT_EQ(tavrinel_archive::deflate::deflate_all(inputs),
              (std::vector<Bytes>{deflate(small), deflate(large), deflate(empty)}));
}

// The vector scans against the portable one on rings built to hit their
// edges: slots no position reaches (which must not count even when nothing
// else agrees), every agreement from none to all eight bytes, caps below
// eight, and ties across the two halves of the ring.
TEST(Deflate, VectorScansAgreeWithThePortableScan) {
    using tavrinel_archive::deflate::detail::Bits128;
    using tavrinel_archive::deflate::detail::Level;
    namespace detail = tavrinel_archive::deflate::detail;
    const Bits128 all = ~Bits128{0};
    struct Case {
        const char* name;
        unsigned shared;  // leading bytes of `want` the planted prints share
        Bits128 live;
        unsigned cap;
    };
    const Case cases[] = {
        {"all live, none shared", 0, all, 8},
        {"all live, four shared", 4, all, 8},
        {"all live, all shared", 8, all, 8},
        {"cap below the agreement", 6, all, 2},
        {"cap zero", 3, all, 0},
        {"newest half live", 5, all >> 64, 8},
        {"wrapped live run", 7, (all >> 100) << 90 | (all >> 118), 8},
        {"one live slot", 2, Bits128{1} << 77, 8},
        {"none live", 3, 0, 8},
    };
    const uint64_t want = 0x0123456789ABCDEFull;
    std::mt19937_64 rng(15);
    for (const auto& c : cases) {
        for (int round = 0; round < 20; ++round) {
            uint64_t prints[128];
            for (auto& print : prints) {
                // Random prints share few bytes; some share `shared` or
                // more, and some are planted in dead slots to share all.
                uint64_t noise = rng();
                unsigned keep = static_cast<unsigned>(rng() % 3 == 0 ? c.shared + rng() % 2 : rng() % 3);
                uint64_t mask = keep >= 8 ? 0 : ~uint64_t{0} >> (8 * keep);
                print = (want & ~mask) | (noise & mask);
            }
            for (int i = 0; i < 128; i += 9)
                if (((c.live >> i) & 1) == 0) prints[i] = want;
            // Byte by byte, from the first (most significant) one.
            Level plain;
            unsigned counts[128] = {};
            for (int i = 0; i < 128; ++i) {
                if (((c.live >> i) & 1) == 0) continue;
                unsigned n = 0;
                while (n < 8 && ((prints[i] ^ want) >> (56 - 8 * n) & 0xFF) == 0) ++n;
                counts[i] = 1 + std::min(n, c.cap);
                plain.count = std::max(plain.count, counts[i]);
            }
            for (int i = 0; i < 128; ++i)
                if (counts[i] != 0 && counts[i] == plain.count) plain.slots |= Bits128{1} << i;
            const Level want_level = detail::best_level_portable(prints, c.live, want, c.cap);
            ASSERT_EQ(want_level.count, plain.count) << c.name;
            ASSERT_TRUE(want_level.slots == plain.slots) << c.name;
            for (ScanPath path : available_paths()) {
                Level got = path == ScanPath::Avx2     ? detail::best_level_avx2(prints, c.live, want, c.cap)
                            : path == ScanPath::Avx512 ? detail::best_level_avx512(prints, c.live, want, c.cap)
                                                       : want_level;
                ASSERT_EQ(got.count, want_level.count) << c.name << " on path " << static_cast<int>(path);
                ASSERT_TRUE(got.slots == want_level.slots) << c.name << " on path " << static_cast<int>(path);
            }
        }
    }
}

// Python's zlib and our inflate read every output back, the chunked
// corpus as matched in chunks.
TEST(Deflate, EveryOutputInflatesToItsInput) {
    TAVRINEL_REQUIRE_REFERENCE(have_tool("/usr/bin/python3"), "python3");
    auto corpus = fixed_output_corpus();
    const size_t chunked_from = corpus.size();
    for (auto& named : chunked_corpus()) corpus.push_back(std::move(named));
    std::string list = temp_path("deflate-list");
    std::ofstream names(list);
    for (size_t i = 0; i < corpus.size(); ++i) {
        const Bytes& in = corpus[i].data;
        Bytes packed =
            i < chunked_from ? deflate(in) : tavrinel_archive::deflate::detail::deflate_in_chunks(in, 8192, 4);
        auto ours = tavrinel_archive::inflate::inflate(packed, in.size(), in.size());
        ASSERT_TRUE(ours.has_value()) << corpus[i].name;
        ASSERT_EQ(*ours, in) << corpus[i].name;
        std::string base = temp_path("deflate-" + std::to_string(i));
        write_file(base + ".in", in);
        write_file(base + ".z", packed);
        names << base << "\n";
    }
    names.close();
    auto [status, out] = python(R"(
import sys, zlib
bad = []
for base in open(sys.argv[1]).read().split():
    packed = open(base + ".z", "rb").read()
    d = zlib.decompressobj(-15)
    if d.decompress(packed) + d.flush() != open(base + ".in", "rb").read() or not d.eof:
        bad.append(base)
print("bad", len(bad))
)",
                                "'" + list + "'");
    for (size_t i = 0; i < corpus.size(); ++i) {
        std::string base = temp_path("deflate-" + std::to_string(i));
        std::remove((base + ".in").c_str());
        std::remove((base + ".z").c_str());
    }
    std::remove(list.c_str());
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "bad 0\n");
}

}  // namespace TAVRINEL_FILE_LOCAL
