#pragma once
// The scripted states of the screenshots: each scene selects, builds,
// clicks widgets by their accessible names and types through the headless
// driver, so the picture shows one dialog, menu or view. A named widget
// the window lacks stops the script.
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/main/headless.h"
#include "tavrinel-vizaza/main/options.h"

namespace tavrinel_vizaza::scenes {

// Names of this many bytes are looked up; any other runs no script.
inline constexpr std::size_t MIN_NAME = 4, MAX_NAME = 15;

// The 75 scripted scenes and the five background-job scenes, in table order.
std::span<const std::string_view> names();

// Runs the scene of that name over a driver that has drawn its first frame;
// an unknown name does nothing. The error ends the run with no picture.
std::expected<void, std::string> run(headless::Headless& driver, const std::string& name, const Opts& opts);

}  // namespace tavrinel_vizaza::scenes
