#pragma once
// A program's picture written to the path its user named: complete or not
// at all. The bytes go to a fresh file beside the target and are renamed
// over it, so a failure (a full disk, a dropped connection) never leaves a
// cut picture under the name, and what the name held stays until then.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace tavrinel_ui::host {

inline constexpr char NOT_PLAIN_FILE_TEXT[] = "не обычный файл / not a regular file";

// The path as a message shows it: its bytes, the invalid ones replaced.
std::string shown_path(const std::filesystem::path& path);

// Replaces the file at `path` (or creates it, mode 0644 less the umask).
// Something there that is not a plain file (a folder, a FIFO, a device, a
// link) is refused and left alone. The error is the path, ": " and the
// system's text.
std::expected<void, std::string> write_picture(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace tavrinel_ui::host
