#pragma once
// One picture of the window without a window: the demo profile, the
// headless App driven into a scene, the pixels written as PNG.

#include <expected>
#include <filesystem>
#include <string>

#include "tavrinel-hub/main/command_line.h"

namespace tavrinel_hub {

// Prints "screenshot saved: <path> (<w>x<h>)" on success.
std::expected<void, std::string> screenshot(const Opts& opts, const std::filesystem::path& file);

}  // namespace tavrinel_hub
