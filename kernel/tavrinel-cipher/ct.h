#pragma once
// Comparison and erasure of secrets that the optimiser cannot shortcut.
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace tavrinel_cipher::ct {

// True when both hold the same bytes; the time depends only on the lengths.
bool eq(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// Zeroes the bytes in a way that survives dead-store elimination.
void wipe(std::span<std::uint8_t> bytes);
void wipe(void* data, std::size_t size);

// Wipes a whole object of plain data (key schedules, working arrays).
template <typename T>
requires std::is_trivially_copyable_v<T>
void wipe_object(T& object) {
    wipe(&object, sizeof(T));
}

// Hides a value from the optimiser so that code testing it cannot be
// turned into an early exit.
template <typename T>
T barrier(T value) {
    asm volatile("" : "+r"(value));
    return value;
}

}  // namespace tavrinel_cipher::ct
