// Side by side with OpenSSL's libcrypto and the argon2 command:
//   AES-256-GCM on 4 MiB chunks, SHA-256, Argon2id at the native package's
//   default cost (65,536 KiB, 3 passes, 4 lanes).
// OpenSSL's integer-only SHA-256 runs in a child process started with
// OPENSSL_ia32cap masking its vector and SHA-extension paths, since the
// mask is read once when libcrypto starts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tavrinel-base/cpu.h"
#include "tavrinel-cipher/ciphers/gcm.h"
#include "tavrinel-cipher/hashes/sha1.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-cipher/kdf/argon2.h"
#include "tavrinel-cipher/platform.h"

namespace {

namespace cipher = tavrinel_cipher;

// 4 << 20 is 4,194,304 bytes, small enough for the int length that EVP_EncryptUpdate takes.
constexpr std::size_t chunk = 4 << 20;

// Fills a buffer with a repeatable pattern, so each run gets the same input. The cast keeps the
// low eight bits: i = 2 gives 2 * 131 + 7 = 269, stored as 13. As 131 is odd, all 256 byte values
// appear before the pattern repeats.
std::vector<std::uint8_t> filled(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return v;
}

const std::uint8_t key[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                              17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const std::uint8_t nonce[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};

// The portable switch is on only while the cipher object is built and is off again before the
// timed loop. The portable figure therefore depends on the object keeping the code path chosen in
// its constructor. Building it here also keeps key setup out of the timing.
void gcm_ours(benchmark::State& state, bool portable, std::size_t size) {
    tavrinel_base::cpu::force_portable(portable);
    cipher::gcm::Aes256Gcm gcm{std::span<const std::uint8_t, 32>(key)};
    tavrinel_base::cpu::force_portable(false);
    auto buf = filled(size);
    std::uint8_t aad[16] = {};
    for (auto _ : state) {
        // The buffer is encrypted in place, so each round takes the previous round's ciphertext as
        // input. The contents change but the length does not.
        auto tag = gcm.encrypt_in_place(cipher::gcm::Nonce(nonce), aad, buf);
        benchmark::DoNotOptimize(tag);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_Gcm_Tavrinel_Hardware(benchmark::State& s) {
    gcm_ours(s, false, chunk);
}
void BM_Gcm_Tavrinel_Portable(benchmark::State& s) {
    // 64 << 10 is 65,536 bytes, a sixty-fourth of chunk, so compare this benchmark with the other
    // GCM ones by bytes per second and not by time per iteration.
    gcm_ours(s, true, 64 << 10);
}

// Unlike gcm_ours, this writes to a separate output buffer and sets the key inside the timed loop.
// One context serves all rounds and is freed after the last.
void BM_Gcm_Openssl(benchmark::State& state) {
    auto buf = filled(chunk);
    std::vector<std::uint8_t> out(chunk);
    std::uint8_t aad[16] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int len = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce);
        // A null output pointer marks these bytes as additional authenticated data; they must go
        // in before any plaintext.
        EVP_EncryptUpdate(ctx, nullptr, &len, aad, sizeof aad);
        EVP_EncryptUpdate(ctx, out.data(), &len, buf.data(), static_cast<int>(buf.size()));
        // GCM pads nothing, so the final call adds no ciphertext, but it completes the tag. The
        // tag can be read only after it.
        EVP_EncryptFinal_ex(ctx, out.data() + len, &len);
        std::uint8_t tag[16];
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag);
        benchmark::DoNotOptimize(tag);
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chunk));
}

void BM_Sha256_Tavrinel(benchmark::State& state) {
    auto buf = filled(chunk);
    for (auto _ : state) benchmark::DoNotOptimize(cipher::sha256::sha256(buf));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chunk));
}

// The portable block function, as on a processor without the SHA extensions.
void BM_Sha256_Tavrinel_Portable(benchmark::State& state) {
    auto buf = filled(chunk);
    // The hash is a single call with no object to hold a choice, so the switch stays on for the
    // whole loop, unlike in gcm_ours. It must be turned off afterwards, or later benchmarks in
    // this process would run the portable code too.
    tavrinel_base::cpu::force_portable(true);
    for (auto _ : state) benchmark::DoNotOptimize(cipher::sha256::sha256(buf));
    tavrinel_base::cpu::force_portable(false);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chunk));
}

void BM_Sha1_Tavrinel(benchmark::State& state) {
    auto buf = filled(chunk);
    for (auto _ : state) benchmark::DoNotOptimize(cipher::sha1::sha1(buf));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chunk));
}

void BM_Sha1_Tavrinel_Portable(benchmark::State& state) {
    auto buf = filled(chunk);
    tavrinel_base::cpu::force_portable(true);
    for (auto _ : state) benchmark::DoNotOptimize(cipher::sha1::sha1(buf));
    tavrinel_base::cpu::force_portable(false);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chunk));
}

void BM_Sha1_Openssl(benchmark::State& state) {
    auto buf = filled(chunk);
    std::uint8_t md[20];
    unsigned len = 0;
    for (auto _ : state) {
        EVP_Digest(buf.data(), buf.size(), md, &len, EVP_sha1(), nullptr);
        benchmark::DoNotOptimize(md);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chunk));
}

void BM_Sha256_Openssl(benchmark::State& state) {
    auto buf = filled(chunk);
    std::uint8_t md[32];
    unsigned len = 0;
    for (auto _ : state) {
        EVP_Digest(buf.data(), buf.size(), md, &len, EVP_sha256(), nullptr);
        benchmark::DoNotOptimize(md);
    }
    // The label depends only on whether the variable is set, not on its value. It tells the
    // child's result from the parent's, as both print under the same benchmark name.
    const char* mask = std::getenv("OPENSSL_ia32cap");
    state.SetLabel(mask ? "integer-only (OPENSSL_ia32cap masked)" : "default dispatch");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chunk));
}

// Shared by the native call and the command line below, so both do the same work. Memory is in
// KiB: 65,536 KiB is 64 MiB.
constexpr std::uint32_t argon_memory = 65536, argon_time = 3, argon_lanes = 4;

void BM_Argon2id_Tavrinel(benchmark::State& state) {
    std::string password = "correct horse battery staple";
    std::string salt = "somesaltsomesalt";
    std::uint8_t out[32];
    for (auto _ : state) {
        auto r = cipher::argon2::argon2id({reinterpret_cast<const std::uint8_t*>(password.data()), password.size()},
                                          {reinterpret_cast<const std::uint8_t*>(salt.data()), salt.size()}, {}, {},
                                          {argon_memory, argon_time, argon_lanes}, out);
        if (!r) state.SkipWithError("argon2id failed");
        benchmark::DoNotOptimize(out);
    }
}

// The reference command, wall time per run including process start
// (about a millisecond); it computes the four lanes on four threads.
void BM_Argon2id_ArgonCommand(benchmark::State& state) {
    // printf adds no line feed, so the command hashes the same password bytes as the native
    // benchmark. With the constants above the options read -t 3 -k 65536 -p 4, and -l 32 matches
    // the native 32-byte output.
    std::string cmd = "printf 'correct horse battery staple' | argon2 somesaltsomesalt -id -t " +
                      std::to_string(argon_time) + " -k " + std::to_string(argon_memory) + " -p " +
                      std::to_string(argon_lanes) + " -l 32 -r > /dev/null";
    // Probed before the CPU baseline is taken, so the cost of this shell is not counted.
    if (std::system("command -v argon2 > /dev/null") != 0) {
        state.SkipWithError("argon2 command not installed");
        return;
    }
    // RUSAGE_CHILDREN covers only children that have ended and been waited for, which std::system
    // does before it returns. The total grows over the life of the process, so the caller
    // subtracts a baseline. Seconds and microseconds are summed apart: 1 s + 500,000 µs user and 0
    // s + 700,000 µs system give 1 + 1.2 = 2.2.
    auto child_cpu = [] {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    double cpu_before = child_cpu();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int rc = std::system(cmd.c_str());
        auto end = std::chrono::steady_clock::now();
        if (rc != 0) state.SkipWithError("argon2 command failed");
        // Takes effect because the registration below asks for manual time.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    // CPU time of all its threads, per run, beside the wall time.
    state.counters["child_cpu_ms"] = (child_cpu() - cpu_before) * 1000 / static_cast<double>(state.iterations());
}

BENCHMARK(BM_Gcm_Tavrinel_Hardware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gcm_Openssl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gcm_Tavrinel_Portable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256_Tavrinel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256_Tavrinel_Portable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256_Openssl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1_Tavrinel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1_Tavrinel_Portable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1_Openssl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Argon2id_Tavrinel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Argon2id_ArgonCommand)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Runs the OpenSSL SHA-256 benchmark again in a child whose libcrypto sees
// no SSSE3, AVX, AVX2 or SHA extensions.
void run_openssl_integer_child(const char* self) {
    pid_t pid = fork();
    if (pid == 0) {
        // Set in the child only, so the parent's environment stays unmasked. The exec that follows
        // is needed because the forked copy has inherited a libcrypto that may already have read
        // its settings.
        setenv("OPENSSL_ia32cap", "~0x1000020000000000:0", 1);
        execl(self, self, "--benchmark_filter=BM_Sha256_Openssl", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and stdio flush inherited
        // from the parent, which could otherwise print buffered output twice.
        _exit(127);
    }
    if (pid > 0) waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    // The variable also stops recursion: the child finds it set and starts no child of its own.
    // Setting it by hand before a run has the same effect.
    bool child = std::getenv("OPENSSL_ia32cap") != nullptr;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the parent's own results, whatever filter the parent was given, since its
    // arguments are not passed on. /proc/self/exe resolves to this same binary in the forked
    // child.
    if (!child) run_openssl_integer_child("/proc/self/exe");
    return 0;
}
