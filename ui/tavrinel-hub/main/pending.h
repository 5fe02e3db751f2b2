#pragma once
// The window and the screenshot run, not built yet: both give the not-built
// text as their error.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "tavrinel-hub/main/command_line.h"

namespace tavrinel_hub {

inline constexpr std::string_view WINDOW_TITLE = "Quobrix";

std::expected<void, std::string> run_window(std::string_view title, Size size, Opts opts);
std::expected<void, std::string> screenshot(const Opts& opts, const std::filesystem::path& file);

}  // namespace tavrinel_hub
