#pragma once
// The font bundle's manifest: every file the programs rely on, with the exact
// size and SHA-256 digest that prove it untouched.
#include <cstdint>
#include <span>
#include <string_view>

namespace tavrinel_fontpack {

struct Row {
    std::string_view name;    // the file name, also the key callers use
    std::string_view digest;  // 64 lowercase hexadecimal digits
    std::uint64_t size = 0;
    std::span<const std::uint8_t> embedded{};  // bytes carried in the program; empty in every row
};

std::span<const Row> manifest();

}  // namespace tavrinel_fontpack
