#pragma once
// The operating-system services this library needs: the process random
// generator and memory straight from the kernel. The processor's features
// come from tavrinel-base/cpu.h.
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

}  // namespace tavrinel_cipher::platform
