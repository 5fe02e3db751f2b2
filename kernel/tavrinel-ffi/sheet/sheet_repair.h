#pragma once
// The kernel side of the import failure screen: the source read once,
// fingerprinted and planned; later, once the user chose the repairs, the
// repaired package written as a new file beside the source, never over it.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-calc-xlsx/repair/repair.h"

namespace tavrinel_ffi::sheet_repair {

using Path = std::filesystem::path;
using Digest = std::array<std::uint8_t, 32>;

// A larger source is no workbook the screen can repair in memory.
inline constexpr std::uint64_t MAX_SOURCE_BYTES = 268'435'456;
// Copies numbered past this mean something keeps making them.
inline constexpr unsigned MAX_COPY_NUMBER = 1000;

inline constexpr char NOT_REGULAR_TEXT[] = "Источник должен быть обычным файлом до 256 МиБ";
inline constexpr char CHANGED_WHILE_OPENING_TEXT[] = "Источник изменился";
inline constexpr char GREW_TEXT[] = "Источник превышает 256 МиБ";
inline constexpr char CHANGED_TEXT[] = "Источник изменился после просмотра. Откройте план восстановления заново";
inline constexpr char NO_FOLDER_TEXT[] = "Нет каталога источника";
inline constexpr char NO_NAME_TEXT[] = "Нет свободного имени для исправленной копии";
inline constexpr char EMPTY_PATH_TEXT[] = "cannot make an empty path absolute";
inline constexpr char TEMP_PREFIX[] = ".quobrix-repair-";

// A regular file's bytes through a descriptor that follows no link, or the message.
std::expected<std::vector<std::uint8_t>, std::string> read(const Path& path);

// Whether an open's failure is the refusal of formulas a session repairs,
// by the report that says so: the text past the file's path begins with it.
bool repairs(std::string_view failure);

struct Session {
    Path source;  // absolute, links kept
    Path target;  // the real file
    tavrinel_calc_xlsx::repair::Plan plan;
    Digest fingerprint{};

    static std::expected<Session, std::string> open(const Path& path);
    // Nothing when the source is still the file the plan was made of.
    std::expected<void, std::string> fresh() const;
    // One choice per planned repair, in plan order; the path of the new copy.
    std::expected<Path, std::string> save_copy(std::span<const std::string> choices) const;
};

namespace testing {
// Stands in for link(2) when set: the errno it answers (0 for success).
void set_link_hook(std::function<int(const char* from, const char* to)> hook);
}  // namespace testing

}  // namespace tavrinel_ffi::sheet_repair
