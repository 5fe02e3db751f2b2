#pragma once
// The start centre's command line: which role the process plays, and the
// display and test options of the window and the screenshot.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrinel_hub {

enum class Theme : std::uint8_t { Light = 0, Dark = 1, HighContrast = 2 };

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Size&) const = default;
};

inline constexpr Size DEFAULT_SIZE{1440, 900};
inline constexpr float DEFAULT_SCALE = 2.0f;

struct Opts {
    std::optional<std::filesystem::path> screenshot;
    std::optional<Theme> theme;
    Size size = DEFAULT_SIZE;
    float scale = DEFAULT_SCALE;
    std::string scene;
    std::optional<std::uint64_t> quit_after;  // milliseconds
    std::optional<std::filesystem::path> dump_frame;
    bool ax_dump = false;
    // A line for each frame shown, with what the rows driving it wait on.
    bool frame_log = false;
    std::optional<std::filesystem::path> templates_org;
    std::optional<std::string> text_input;
    std::optional<std::string> update_smoke;  // "install", "restart" or "rollback"
};

namespace command_line {

inline constexpr std::string_view TEXT_UNKNOWN = "неизвестный параметр / unknown option: ";
inline constexpr std::string_view TEXT_VALUE_REQUIRED = ": нужно значение / value required";
inline constexpr std::string_view TEXT_ENV_CHECK_USAGE = "--env-check <файл.json>";
inline constexpr std::string_view TEXT_THEME = "тема: light | dark | hc";
inline constexpr std::string_view TEXT_SIZE_FORM = "--size ШxВ / WxH";
inline constexpr std::string_view TEXT_SIZE = "--size";
inline constexpr std::string_view TEXT_SCALE = "--scale";
inline constexpr std::string_view TEXT_QUIT_AFTER = "--quit-after";
inline constexpr std::string_view TEXT_UPDATE_SMOKE = "--update-smoke install | restart | rollback";

// A worker switch alone: its row in the worker table.
struct WorkerRole {
    std::string_view worker_switch;
};
struct EnvCheckRole {
    std::filesystem::path receipt;
};
struct UpdateHelperRole {
    std::vector<std::string> args;
};
// The window or the screenshot, with their options.
struct DisplayRole {
    Opts opts;
};
// A command line that ends the process with status 2 and this line.
struct Refusal {
    std::string message;
};

using Role = std::variant<WorkerRole, EnvCheckRole, UpdateHelperRole, DisplayRole, Refusal>;

// The arguments after the program's name, as the system gave them.
Role choose(std::span<const std::string> args);

// The option loop alone.
std::expected<Opts, std::string> parse_options(std::span<const std::string> args);

}  // namespace command_line

}  // namespace tavrinel_hub
