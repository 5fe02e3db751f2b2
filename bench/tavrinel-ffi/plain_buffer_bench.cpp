// The plain-text buffer: 1,000,000 random one-byte inserts and deletes on a
// 10 MB text, then one copy, through the C functions; python3's bytearray
// makes the first 10,000 of the same edits in the same run, compared per edit.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "median.h"
#include "shell.h"
#include "tavrinel-ffi/tavrinel.h"

namespace {

// Python's 10,000 edits are a prefix of the 1,000,000 made here, so REFERENCE_EDITS must stay at
// or below EDITS.
constexpr std::uint64_t TEXT_BYTES = 10'000'000, EDITS = 1'000'000, REFERENCE_EDITS = 10'000;
constexpr int ROUNDS = 5;

// The edits both sides make: a 64-bit LCG, so python reproduces them exactly.
struct Edits {
    // The seed has to equal the script's starting state, or the two sides make different edits.
    std::uint64_t state = 12345;
    // The unsigned product and sum wrap at 64 bits, which the script copies with its mask. The low
    // bits of such a generator repeat quickly, the lowest just alternating, so 11 of them are
    // dropped before the caller takes the edit's kind from the lowest bit left.
    std::uint64_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 11;
    }
};

std::string load() {
    return bench::shell("cut -d' ' -f1-3 /proc/loadavg");
}

// Gives the median seconds of a whole round: making the document, loading the base text, the
// edits, the copy and the freeing are all inside the clock. A new Edits each round restarts the
// same sequence.
double ours() {
    return bench::median_seconds(ROUNDS, [] {
        TavrinelDocument* d = tavrinel_document_new(1);
        const std::string base(TEXT_BYTES, 'a');
        tavrinel_document_insert_text(d, 0, reinterpret_cast<const std::uint8_t*>(base.data()), base.size());
        Edits e;
        std::uint64_t len = TEXT_BYTES;
        const std::uint8_t byte = 'b';
        for (std::uint64_t i = 0; i < EDITS; ++i) {
            const std::uint64_t r = e.next();
            // The lowest bit picks the kind and the others the place. With len 10, r = 6 inserts
            // at 3 % 11 = 3, and r = 7 deletes byte 3. An insert may also go at the end, hence len
            // + 1; an empty text takes an insert, so the delete's modulo never divides by zero.
            if (r % 2 == 0 || len == 0) {
                tavrinel_document_insert_text(d, (r >> 1) % (len + 1), &byte, 1);
                ++len;
            } else {
                const std::uint64_t at = (r >> 1) % len;
                tavrinel_document_delete_text(d, at, at + 1);
                --len;
            }
        }
        std::vector<std::uint8_t> out(len);
        std::uint64_t length = 0;
        if (tavrinel_document_copy_text(d, out.data(), out.size(), &length) != 0 || length != len)
            std::printf("copy failed\n");
        tavrinel_document_free(d);
    });
}

// Seconds per edit of python3's bytearray, the same edits, median of the rounds.
double reference() {
    // The constants are spliced in between raw string pieces, whose indentation is Python's own.
    // The script's clock covers the edit loop alone, not making the bytearray or the closing
    // bytes(text).
    const std::string script = R"PY(
import time
times = []
for _ in range()PY" + std::to_string(ROUNDS) +
                               R"PY():
    text = bytearray(b"a" * )PY" +
                               std::to_string(TEXT_BYTES) +
                               R"PY()
    state = 12345
    length = len(text)
    start = time.perf_counter()
    for _ in range()PY" + std::to_string(REFERENCE_EDITS) +
                               R"PY():
        state = (state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        r = state >> 11
        if r % 2 == 0 or length == 0:
            text[(r >> 1) % (length + 1):(r >> 1) % (length + 1)] = b"b"
            length += 1
        else:
            at = (r >> 1) % length
            del text[at:at + 1]
            length -= 1
    times.append((time.perf_counter() - start) / )PY" +
                               std::to_string(REFERENCE_EDITS) +
                               R"PY()
    bytes(text)
times.sort()
print(times[len(times) // 2])
)PY";
    const std::string file = "/tmp/tavrinel-bench-plain.py";
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(script.c_str(), f);
    // Closing writes out the buffered script before python3 reads it.
    std::fclose(f);
    const std::string answer = bench::shell("/usr/bin/python3 " + file);
    // With no output from python3 the result is -1, which main prints as -1000000.000 us.
    return answer.empty() ? -1 : std::stod(answer);
}

}  // namespace

int main() {
    std::printf("load average %s", load().c_str());
    const double total = ours();
    const double python_per_edit = reference();
    std::printf(
        "plain buffer: %llu one-byte edits on %llu bytes and one copy: %.3f s (%.3f us per edit), median of %d\n",
        static_cast<unsigned long long>(EDITS), static_cast<unsigned long long>(TEXT_BYTES), total, total / EDITS * 1e6,
        ROUNDS);
    std::printf("python3 bytearray, first %llu of the same edits: %.3f us per edit\n",
                static_cast<unsigned long long>(REFERENCE_EDITS), python_per_edit * 1e6);
    std::printf("load average %s", load().c_str());
    // The exit status depends on our median alone: under one second, less than 1 us per edit with
    // loading and copy included, is success.
    return total < 1.0 ? 0 : 1;
}
