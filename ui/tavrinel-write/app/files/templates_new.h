#pragma once
// New documents from templates: the built-in ones, copied to a file of the
// user's own temporary folder for the kernel to open, and template files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_write::app::templates_new {

inline constexpr std::string_view NO_BYTES_TEXT = "Нет файла шаблона Duver: ";
inline constexpr std::string_view NO_TEMP_NAME_TEXT = "Не удалось создать временный файл шаблона";
inline constexpr std::string_view EMPTY_PATH_TEXT = "cannot make an empty path absolute";
inline constexpr std::string_view NOT_UTF8_TEXT = "Путь шаблона не UTF-8 / template path is not UTF-8";
inline constexpr std::string_view FALLBACK_TITLE = "Шаблон";
inline constexpr int MAX_TEMP_NAMES = 32;

// "quobrix-write-template-{pid}-{n}.docx".
std::string temp_name(std::uint64_t pid, std::uint64_t n);
// The number the next attempt takes; every attempt of the process counts.
std::uint64_t next_attempt();
// The catalogue title of a built-in id or an older name of one ("meeting-notes", "technical-spec-a4").
std::optional<std::string_view> catalogue_title(std::string_view id);

}  // namespace tavrinel_write::app::templates_new
