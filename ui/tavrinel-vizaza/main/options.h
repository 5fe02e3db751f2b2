#pragma once
// The spreadsheet's command line as one record, and its parser.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_vizaza {

inline constexpr char VALUE_REQUIRED_TEXT[] = ": нужно значение / value required";
inline constexpr char UNKNOWN_OPTION_TEXT[] = "неизвестный параметр / unknown option: ";
inline constexpr char SIZE_SHAPE_TEXT[] = "--size ШxВ / WxH";
inline constexpr char THEME_TEXT[] = "тема: light | dark | hc";
inline constexpr char SCOPE_TEXT[] = "--pdf-scope sheet | workbook";
inline constexpr char FRAME_COUNT_MIN_TEXT[] = "--frame-count: минимум / minimum 30";
inline constexpr std::uint64_t MIN_FRAME_COUNT = 30;

// The App's theme byte: 0 light, 1 dark, 2 high contrast, 255 none.
inline constexpr std::uint8_t NO_THEME = 255;

struct Size {
    std::uint32_t width = 1440;
    std::uint32_t height = 900;
    bool operator==(const Size&) const = default;
};

struct Opts {
    std::optional<std::string> screenshot;
    std::optional<std::uint8_t> theme;
    Size size;
    float scale = 2.0f;
    std::string scene;
    bool demo = false;
    std::optional<std::string> template_text;  // "--template"
    std::optional<std::string> export_pdf;
    bool pdf_workbook = false;
    std::optional<std::uint64_t> quit_after;
    std::optional<std::string> dump_frame;
    std::optional<std::string> frame_stats;
    std::uint64_t frame_count = 240;
    bool ax_dump = false;
    // Each frame shown prints the keys and buttons taken before it.
    bool frame_log = false;
    // Pressed in turn, each in a frame of its own; a repeat adds one.
    std::vector<std::string> ax_press;
    // Their own bytes: a name that is not UTF-8 still opens.
    std::vector<std::string> paths;
};

// The arguments after the program's name; the error is the one text to print.
std::expected<Opts, std::string> parse_options(std::span<const std::string> args);

// A text to show: invalid UTF-8 replaced.
std::string shown(std::string_view bytes);

}  // namespace tavrinel_vizaza
