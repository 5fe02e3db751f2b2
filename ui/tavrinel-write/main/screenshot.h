#pragma once
// The screenshot mode: one staged picture of the whole window drawn off
// screen by the headless driver and written as a PNG file. The same options
// give the same bytes: bundled fonts only (unless asked otherwise), the
// driver's own clock, a fresh profile, documents made from fixed texts.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/ui.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/model/args.h"

namespace tavrinel_write {

namespace screenshot_mode {

// The room kept free at the left of the title row when "--inset" is absent.
inline constexpr float DEFAULT_INSET = 78;
inline constexpr char SAVED_PREFIX[] = "screenshot saved: ";
inline constexpr char KERNEL_PREFIX[] = "ядро / kernel: ";
// A scene name is a short word: what is longer, not UTF-8, or holds a
// slash or a control character names no scene and is no name at all.
inline constexpr std::size_t MAX_SCENE_NAME = 64;
inline constexpr char BAD_SCENE_TEXT[] = "--scene: недопустимое имя сцены / invalid scene name";
inline constexpr char PROFILE_TEXT[] = "профиль сцены / scene profile: ";

struct Picture {
    std::vector<std::uint8_t> png;
    std::uint32_t width = 0, height = 0;  // device pixels
    std::vector<tavrinel_ui::ui::AccessNode> nodes;
    std::vector<std::string> kernel_errors;
};

bool scene_name_valid(std::string_view name);

// The staged picture, not yet written; the error is the driver's.
std::expected<Picture, std::string> render(const Opts& opts);

}  // namespace screenshot_mode

// The picture written to `path` with its line on standard output and the
// kernel's errors on standard error; the error text is for start-up to print.
std::expected<void, std::string> screenshot(const Opts& opts, const std::filesystem::path& path);

// The part of a scene that only sets state, with "--theme" and "--tab"
// first; the window mode applies it too.
void apply_scene(app::App& app, const Opts& opts);
// The window mode's: `apply_scene`, then what a scene's steps would leave
// where it can be set without input.
void apply_window_scene(app::App& app, const Opts& opts);

}  // namespace tavrinel_write
