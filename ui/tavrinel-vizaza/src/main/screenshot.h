#pragma once
// The window off-screen in one named state, written as a PNG file.
#include <expected>
#include <string>

#include "tavrinel-vizaza/src/main/options.h"

namespace tavrinel_vizaza {

// Prints "screenshot saved: PATH (WxH)" in device pixels on success.
std::expected<void, std::string> screenshot(const std::string& path, const Opts& opts);

}  // namespace tavrinel_vizaza
