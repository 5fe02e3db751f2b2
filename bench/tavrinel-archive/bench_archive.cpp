// Inflate, deflate and CRC-32 side by side with zlib and libdeflate on a
// text and a binary corpus (and deflate on a text repeated four times).
#include "tavrinel-archive/crc32.h"
#include "tavrinel-archive/deflate.h"
#include "tavrinel-archive/inflate.h"

#include "references.h"

#include <benchmark/benchmark.h>

namespace {

using namespace archive_test;
namespace ar = tavrinel_archive;

// A text of about 385 KB written out four times, as a document saved with
// its earlier versions: after the first copy nearly every match is 258 long.
Bytes repeated_text() {
    // 385 << 10 is 394,240 bytes, so the four copies come to about 1.58 million.
    Bytes one = text_corpus(385 << 10, 9);
    Bytes four;
    for (int i = 0; i < 4; ++i) four.insert(four.end(), one.begin(), one.end());
    return four;
}

// The first call builds all three corpora, whichever one is asked for, and they then live until
// the program ends, so the references stay valid. The benchmarks call this before their loops,
// which keeps the generation out of the timings. Any index other than 0 or 1 gives the repeated
// text.
const Bytes& corpus(int which) {
    static const Bytes text = text_corpus(16 << 20);
    static const Bytes binary = binary_corpus(16 << 20);
    static const Bytes repeated = repeated_text();
    return which == 0 ? text : which == 1 ? binary : repeated;
}

// The indexes must stay in step with corpus(), or rows are labelled with the wrong input.
const char* corpus_name(int which) {
    return which == 0 ? "text" : which == 1 ? "binary" : "text four times";
}

// Streams as zlib's default level writes them: dynamic blocks, the common case.
const Bytes& packed(int which) {
    // Only the first two corpora are packed, so the index must be 0 or 1; the inflate benchmarks
    // are registered with just those arguments.
    static const Bytes p[2] = {zlib_deflate(corpus(0), 6), zlib_deflate(corpus(1), 6)};
    return p[which];
}

// n is the uncompressed size in both directions, the output of inflate and the input of deflate,
// so their rates compare directly. Call it after the loop, when the iteration count is final.
void set_bytes(benchmark::State& state, size_t n, int which) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
    state.SetLabel(corpus_name(which));
}

void BM_inflate_ours(benchmark::State& state) {
    int w = static_cast<int>(state.range(0));
    const Bytes& in = packed(w);
    size_t n = corpus(w).size();
    for (auto _ : state) {
        // The output is created and freed within each iteration, so its allocation is part of the
        // time, as in the two reference versions.
        auto out = ar::inflate::inflate(in, n, n);
        benchmark::DoNotOptimize(out->data());
    }
    set_bytes(state, n, w);
}

void BM_inflate_zlib(benchmark::State& state) {
    int w = static_cast<int>(state.range(0));
    const Bytes& in = packed(w);
    size_t n = corpus(w).size();
    for (auto _ : state) {
        Bytes out(n);
        // Zeroed fields matter: null zalloc and zfree make zlib use its own default allocator.
        z_stream zs{};
        // Negative window bits mean raw deflate with no zlib header or checksum, here with the
        // full 32 KB window. Set-up and tear-down lie inside the loop and are timed.
        inflateInit2(&zs, -15);
        // next_in is not a pointer to const unless ZLIB_CONST is defined; inflate only reads
        // through it.
        zs.next_in = const_cast<uint8_t*>(in.data());
        zs.avail_in = static_cast<uInt>(in.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(n);
        // The buffer holds the whole output, so one call with Z_FINISH can complete the stream.
        inflate(&zs, Z_FINISH);
        inflateEnd(&zs);
        benchmark::DoNotOptimize(out.data());
    }
    set_bytes(state, n, w);
}

void BM_inflate_libdeflate(benchmark::State& state) {
    int w = static_cast<int>(state.range(0));
    const Bytes& in = packed(w);
    size_t n = corpus(w).size();
    // Allocated once and reused for all iterations, so unlike the zlib version this one does not
    // time its set-up.
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        Bytes out(n);
        // With a null pointer for the actual size, libdeflate reports success only if the stream
        // yields exactly n bytes.
        libdeflate_deflate_decompress(d, in.data(), in.size(), out.data(), n, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_decompressor(d);
    set_bytes(state, n, w);
}

// As callers get it: matched in chunks on every hardware thread when the
// input is large enough.
void BM_deflate_ours(benchmark::State& state) {
    int w = static_cast<int>(state.range(0));
    const Bytes& in = corpus(w);
    size_t out_size = 0;
    for (auto _ : state) {
        auto out = ar::deflate::deflate(in);
        out_size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    set_bytes(state, in.size(), w);
    // Compressed size over original size, so lower is better: 0.25 means a quarter of the input.
    state.counters["ratio"] = static_cast<double>(out_size) / static_cast<double>(in.size());
    // The thread count for an input of this size, shown beside the rate because the rate depends
    // on it.
    state.counters["threads"] = ar::deflate::detail::threads_for(in.size());
}

// The same bytes from the sequential parse on the calling thread alone.
void BM_deflate_ours_one_thread(benchmark::State& state) {
    namespace detail = ar::deflate::detail;
    int w = static_cast<int>(state.range(0));
    const Bytes& in = corpus(w);
    // Takes the widest scan the machine offers, AVX-512 before AVX2 before portable code, and
    // settles it before timing starts.
    const detail::ScanPath path = detail::available(detail::ScanPath::Avx512) ? detail::ScanPath::Avx512
                                  : detail::available(detail::ScanPath::Avx2) ? detail::ScanPath::Avx2
                                                                              : detail::ScanPath::Portable;
    size_t out_size = 0;
    for (auto _ : state) {
        auto out = detail::deflate_with(in, path);
        out_size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    set_bytes(state, in.size(), w);
    state.counters["ratio"] = static_cast<double>(out_size) / static_cast<double>(in.size());
}

// Shared by the registered wrappers below, which fix the level so that the benchmark argument is
// free to choose the corpus.
void deflate_zlib(benchmark::State& state, int level) {
    int w = static_cast<int>(state.range(0));
    const Bytes& in = corpus(w);
    size_t out_size = 0;
    for (auto _ : state) {
        auto out = zlib_deflate(in, level);
        out_size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    set_bytes(state, in.size(), w);
    state.counters["ratio"] = static_cast<double>(out_size) / static_cast<double>(in.size());
}

void BM_deflate_zlib_level1(benchmark::State& state) {
    deflate_zlib(state, 1);
}
void BM_deflate_zlib_level6(benchmark::State& state) {
    deflate_zlib(state, 6);
}

void BM_crc32_ours(benchmark::State& state) {
    const Bytes& in = corpus(1);
    // DoNotOptimize keeps the checksum alive; without it the compiler could drop a call whose
    // result is unused.
    for (auto _ : state) benchmark::DoNotOptimize(ar::crc32::crc32(in));
    set_bytes(state, in.size(), 1);
}

void BM_crc32_ours_portable(benchmark::State& state) {
    const Bytes& in = corpus(1);
    // Zero is the starting value of a fresh checksum, as in the zlib call below.
    for (auto _ : state) benchmark::DoNotOptimize(ar::crc32::update_portable(0, in));
    set_bytes(state, in.size(), 1);
}

void BM_crc32_zlib(benchmark::State& state) {
    const Bytes& in = corpus(1);
    // The leading :: selects zlib's global function, not the one in our crc32 namespace.
    for (auto _ : state) benchmark::DoNotOptimize(::crc32(0, in.data(), static_cast<uInt>(in.size())));
    set_bytes(state, in.size(), 1);
}

// No Arg(2) here: packed() has no stream for the repeated text.
BENCHMARK(BM_inflate_ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_inflate_zlib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_inflate_libdeflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Medians of five, since the machine may be shared; rates by wall-clock
// time, as the chunked path runs on several threads.
void deflate_runs(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}
// All four deflate variants take the same settings, so their rows can be compared corpus by
// corpus.
BENCHMARK(BM_deflate_ours)->Apply(deflate_runs);
BENCHMARK(BM_deflate_ours_one_thread)->Apply(deflate_runs);
BENCHMARK(BM_deflate_zlib_level1)->Apply(deflate_runs);
BENCHMARK(BM_deflate_zlib_level6)->Apply(deflate_runs);
// No Arg, as the CRC benchmarks never read range(0) and always use the binary corpus.
BENCHMARK(BM_crc32_ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_crc32_ours_portable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_crc32_zlib)->Unit(benchmark::kMicrosecond);

}  // namespace

// Expands to main, so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
