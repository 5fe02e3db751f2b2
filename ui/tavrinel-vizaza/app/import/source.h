#pragma once
// The one read of a file chosen for a text import: whole, bounded, and only
// from a regular file, so a FIFO, a device or a link never reaches read().
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "tavrinel-file-platform/regular_file.h"

namespace tavrinel_vizaza::app {
class Cancel;
}

namespace tavrinel_vizaza::app::import {

// One import holds its bytes, their decoded text and the rows at once; past
// this the window's memory, not the sheet, would be the limit.
inline constexpr std::uint64_t MAX_SOURCE_BYTES = 67'108'864;
// Read piece: the cancel flag is looked at between pieces.
inline constexpr std::size_t READ_PIECE_BYTES = tavrinel_file_platform::REGULAR_READ_PIECE_BYTES;

inline constexpr std::string_view ONLY_REGULAR_TEXT = "Импорт поддерживает только обычные файлы";
inline constexpr std::string_view NOT_REGULAR_SOURCE_TEXT = "Источник не является обычным файлом";
inline constexpr std::string_view SOURCE_LIMIT_TEXT = "CSV ограничен 64 МиБ за один импорт";
inline constexpr std::string_view IMPORT_CANCELLED_TEXT = "Операция отменена";

// All bytes of the file, or the text to show: the path, ": " and the
// system's message when the file cannot be looked at.
std::expected<std::string, std::string> read_source(const std::string& path, const Cancel* cancel);

}  // namespace tavrinel_vizaza::app::import
