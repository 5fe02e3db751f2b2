#pragma once
// The window off-screen in one named state, written as a PNG file.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "tavrinel-ui/ui.h"

#include "tavrinel-vizaza/main/options.h"

namespace tavrinel_vizaza {

// The scene's picture as PNG bytes and the last frame's access nodes.
std::expected<std::vector<std::uint8_t>, std::string> render_scene(const Opts& opts,
                                                                   std::vector<tavrinel_ui::ui::AccessNode>* nodes);

// Prints "screenshot saved: PATH (WxH)" in device pixels on success.
std::expected<void, std::string> screenshot(const std::string& path, const Opts& opts);

}  // namespace tavrinel_vizaza
