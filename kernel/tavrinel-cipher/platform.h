#pragma once
// The operating-system services this library needs: the process random
// generator and the processor's feature bits.
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavrinel_cipher::platform {

// Fills every byte from the kernel's generator; false when it fails.
bool process_prng(std::span<std::uint8_t> out);

// Replaces the generator, so tests can supply known bytes or a failure.
// nullptr restores the operating system's generator.
using RandomSource = bool (*)(std::span<std::uint8_t> out);
void set_random_source(RandomSource source);

// Page-aligned, zero-filled memory straight from the kernel (pages are
// zeroed when first touched, so a large request costs nothing up front);
// nullptr when it cannot be had.
void* allocate_zeroed(std::size_t bytes);
void release(void* memory, std::size_t bytes);

struct CpuFeatures {
    bool aes = false;
    bool pclmul = false;
    bool avx = false;
    bool avx2 = false;
    bool sha = false;  // the SHA extensions, with the SSSE3 and SSE4.1 they need
};

// Read once with cpuid and cached for the life of the process; all false
// while the portable paths are forced.
CpuFeatures cpu_features();

// Makes cpu_features() report nothing, so tests and benchmarks can run the
// portable paths on a processor that has the instructions.
void force_portable(bool on);

// Makes cpu_features() report no AVX, so the SSE encodings of the hardware
// paths can be tested on a processor that has AVX.
void force_without_avx(bool on);

}  // namespace tavrinel_cipher::platform
