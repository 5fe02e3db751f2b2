#pragma once
// The suite's application kinds, and which of them opens a file.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace tavrinel_broker {

enum class AppKind : std::uint8_t { Write, Vizaza, Slides, Draw, Paint, Pdf, Math, Notes, Mail, Base, Forms };

struct App {
    std::string_view id;
    std::string_view name;
    std::string_view description;
    std::string_view mark;
    std::span<const std::string_view> extensions;  // lower case, without the dot
    // The program's file name without suffix; only the word processor and
    // the spreadsheet have one.
    std::optional<std::string_view> executable;
    AppKind kind;
};

extern const std::array<App, 11> APPS;

// Exact and case-sensitive.
std::optional<AppKind> app_from_id(std::string_view id);
const App& app_of(AppKind kind);
// The identifier of the kind whose list holds the (lower-case) extension.
std::optional<std::string_view> by_extension(std::string_view extension);

// The extension of a path's last component, lower-cased; empty when there is
// none (".profile", "x.", "..").
std::string extension_of(std::string_view path);

// The kind of a document from its name alone: the extension, valid UTF-8
// with its ASCII letters lower-cased, looked up in APPS.
std::optional<AppKind> kind_from_path(std::string_view path);

// Reads no more than 512 bytes at the start, 65,557 at the end and a 64 MiB
// central directory; whatever fails falls back to the extension.
inline constexpr std::size_t DETECT_HEAD = 512;
inline constexpr std::size_t ZIP_TAIL = 22 + 65535;
inline constexpr std::uint64_t MAX_ZIP_DIRECTORY = 64ull << 20;
inline constexpr std::uint32_t MAX_ZIP_ENTRIES = 4096;

// The application identifier that should open the file, or nullopt.
std::optional<std::string_view> detect_app(const std::filesystem::path& path);
// The same decision over a file's first bytes, its size and a reader of
// ranges; detect_app gives it the file.
struct DetectSource {
    std::span<const std::uint8_t> head;
    std::uint64_t size = 0;
    // Fills the buffer from the offset; false when that fails.
    bool (*read_at)(const void* context, std::uint64_t offset, std::span<std::uint8_t> buffer) = nullptr;
    const void* context = nullptr;
};
std::optional<std::string_view> detect_content(const DetectSource& source);

// The program to start for an application, beside the running one.
std::filesystem::path app_executable(const std::filesystem::path& folder, std::string_view app);

}  // namespace tavrinel_broker
