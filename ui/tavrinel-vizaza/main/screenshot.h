#pragma once
// The window off-screen in one named state, written as a PNG file.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "tavrinel-ui/ui.h"

#include "tavrinel-vizaza/main/options.h"

namespace tavrinel_vizaza {

// The scene's picture as PNG bytes, the last frame's access nodes, and the
// operations and commands the scene reached that answered "not built", and
// the dialog it leaves open that the window does not draw yet.
std::expected<std::vector<std::uint8_t>, std::string> render_scene(const Opts& opts,
                                                                   std::vector<tavrinel_ui::ui::AccessNode>* nodes,
                                                                   std::vector<std::string>* unbuilt = nullptr);

// Prints "screenshot saved: PATH (WxH)" in device pixels on success.
std::expected<void, std::string> screenshot(const std::string& path, const Opts& opts);

}  // namespace tavrinel_vizaza
