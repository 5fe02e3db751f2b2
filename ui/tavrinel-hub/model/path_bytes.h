#pragma once
// Paths as worker frames carry them: UTF-16 code units, little-endian. A
// byte of a path that is not part of valid UTF-8 crosses as the lone
// surrogate U+DC80 + byte, so every path a Linux system allows comes back
// byte for byte.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include "tavrinel-hub/model/error.h"

namespace tavrinel_hub::content_worker {

inline constexpr const char* TEXT_PATH_ENCODING = "path encoding";

// Never fails.
std::vector<std::uint8_t> native_bytes(const std::filesystem::path& path);
// Fails with "path encoding" on an odd byte count.
std::expected<std::filesystem::path, Error> native_path(std::vector<std::uint8_t> bytes);

}  // namespace tavrinel_hub::content_worker
