#pragma once
// Random bytes from the operating system.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace tavrinel_cipher::rng {

struct RandomError {
    std::string display() const { return "генератор случайных чисел ОС недоступен / OS random generator unavailable"; }
    std::string debug() const { return "RandomError"; }
};

// On failure the content of out is unspecified.
std::expected<void, RandomError> fill(std::span<std::uint8_t> out);

}  // namespace tavrinel_cipher::rng
