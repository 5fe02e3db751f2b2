// Opening an agile-encrypted 10 MiB package written with the default
// 100,000 SHA-512 spins, ours and msoffcrypto-tool's, median of several runs.
// Also counts the allocations of a password check, which must not grow with
// the spin count.
#include "codec-ooxml/offcrypto.h"
#include "tavrinel-archive/zip.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>
#include "../common/median.h"

namespace {

// Raised by the replaced operator new below. It is atomic because any thread of the process may
// allocate.
std::atomic<size_t> allocations{0};

constexpr size_t PACKAGE_SIZE = 10 << 20;
constexpr int ROUNDS = 5;

}  // namespace

// Replaces the global operator for the whole program; the default array form forwards here too,
// while direct malloc calls go uncounted. A size of 0 asks malloc for 1 byte, since malloc(0) may
// return null and would then be taken for a failure.
void* operator new(size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

int main() {
    namespace oc = codec_ooxml::offcrypto;
    // A stored ZIP, since the reference checks that it decrypted a package.
    std::vector<uint8_t> content(PACKAGE_SIZE);
    uint32_t x = 12345;
    for (auto& b : content) {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same bytes in every
        // run. The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        x = x * 1103515245 + 12345;
        b = static_cast<uint8_t>(x >> 24);
    }
    tavrinel_archive::zip::ZipWriter zip;
    (void)zip.add("word/media/image1.bin", content, false);
    const std::vector<uint8_t> package = std::move(zip).finish();
    const std::vector<uint8_t> file = oc::encrypt(package, "password").value();

    // The comparison with the original package is inside the timed region, so its cost counts
    // towards our figure.
    const double ours = bench::median_seconds(ROUNDS, [&] {
        if (oc::decrypt(file, "password").value() != package) std::abort();
    });
    const double check = bench::median_seconds(ROUNDS, [&] { (void)oc::decrypt(file, "wrong"); });
    const size_t before = allocations;
    (void)oc::decrypt(file, "wrong");
    // Everything allocated through operator new during the one call is in this difference.
    const size_t check_allocations = allocations - before;

    const std::string path = "/tmp/bench-offcrypto.docx";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the script opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    std::string reference = "n/a";
    const std::string command =
        "/usr/bin/python3 " OFFCRYPTO_REFERENCE_SCRIPT " " + path + " password " + std::to_string(ROUNDS);
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[64] = {};
        // The script's first output line is read as seconds; without a line the result stays
        // "n/a".
        if (fgets(line, sizeof line, p)) reference = std::to_string(std::atof(line) * 1000) + " ms";
        pclose(p);
    }
    std::remove(path.c_str());

    std::printf("open agile 10 MiB, 100,000 SHA-512 spins (median of %d)\n", ROUNDS);
    std::printf("  ours:              %.1f ms (password check alone %.1f ms)\n", ours * 1000, check * 1000);
    std::printf("  msoffcrypto-tool:  %s\n", reference.c_str());
    std::printf("  allocations in one password check: %zu\n", check_allocations);
}
