#pragma once
// One picture of the window without a window: the demo profile, the
// headless App driven into a scene, the pixels written as PNG.

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrinel-ui/ui.h"

#include "tavrinel-hub/main/command_line.h"

namespace tavrinel_hub {

struct Shot {
    std::vector<std::uint8_t> png;
    std::uint32_t width = 0, height = 0;
    std::vector<tavrinel_ui::ui::AccessNode> nodes;
};

// The demo built under `private_folder`, the scene run, its picture taken;
// the workers are this program's (`executable`, the running one by default).
std::expected<Shot, std::string> shoot(const Opts& opts, const std::filesystem::path& private_folder,
                                       const std::filesystem::path& executable = {});

// Prints "screenshot saved: <path> (<w>x<h>)" on success.
std::expected<void, std::string> screenshot(const Opts& opts, const std::filesystem::path& file);

}  // namespace tavrinel_hub
