#pragma once
// The word processor's command line: what each option sets, and the one
// error text that ends a bad start with status 2.
#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavrinel_write {

inline constexpr char UNKNOWN_OPTION_TEXT[] = "неизвестный параметр / unknown option: ";
inline constexpr char VALUE_REQUIRED_TEXT[] = ": нужно значение / value required";
inline constexpr char SIZE_FORM_TEXT[] = "--size ШxВ / WxH";
inline constexpr char THEME_TEXT[] = "тема: light | dark | hc";

// A tab moved in from another window, as the command line gives it.
struct Handoff {
    std::filesystem::path snapshot;
    std::string title;
    std::optional<std::filesystem::path> source;
    std::optional<std::string> password;  // read from standard input only
    bool clean = false;
};

struct Opts {
    std::optional<std::size_t> tab;
    std::optional<std::uint64_t> quit_after;
    std::string scene;
    std::vector<std::filesystem::path> paths;
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::string> template_text;
    std::optional<std::string> clipboard_check;
    std::optional<std::string> ax_press;
    std::optional<std::string> text_input;
    std::optional<std::filesystem::path> dump_frame;
    std::optional<Handoff> handoff;
    std::optional<float> inset;
    std::optional<std::uint32_t> menu;
    std::uint32_t width = 1440;
    std::uint32_t height = 900;
    float scale = 2.0f;
    bool print = false;
    bool system_fonts = false;
    bool ax_dump = false;
    // Each frame shown prints "frame N: input E", E the key and button events
    // taken before it, so a window test waits for the frame that shows its step.
    bool frame_log = false;
    bool snap_check = false;
    bool window = false;
    std::optional<std::uint8_t> theme;  // 0 light, 1 dark, 2 high contrast; absent follows the desktop
};

// The arguments without the program's name. "--handoff-stdin" reads one
// line of `input`.
std::expected<Opts, std::string> parse_args(std::span<const std::string> args, std::FILE* input = stdin);

}  // namespace tavrinel_write
