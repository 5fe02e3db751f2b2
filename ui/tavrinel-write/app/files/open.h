#pragma once
// Opening documents: the path rules shared by opening and saving (names,
// extensions, the folders a dialog starts in) and the open dialog's texts.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_write::app::opening {

inline constexpr std::string_view OPEN_TITLE = "Открыть документ";
inline constexpr std::string_view APP_LETTER = "W";
inline constexpr std::string_view OPEN_FILTER =
    "Документы, шаблоны и книги (.docx, .kzx, .odt, .ott, .xlsx, .xlsm, .csv)";
inline constexpr std::string_view ELSEWHERE_FAILED_TEXT =
    "Файл другой программы пакета не открыт / a file of another program of the suite was not opened: ";
inline constexpr std::string_view NO_BROKER_TEXT = "брокер недоступен / broker unavailable";

// The path made absolute with links and dots resolved; as given when that fails.
std::filesystem::path canonical_or_given(const std::filesystem::path& path);
// The file name as text, invalid UTF-8 replaced; none when the path has none.
std::optional<std::string> name_text(const std::filesystem::path& path);
// The file name, else the whole path, as text.
std::string title_of(const std::filesystem::path& path);
// The part of the file name after its last dot, lower-cased ASCII; empty for
// "..", a name without a dot or one ending in a dot.
std::string extension_of(const std::filesystem::path& path);
// "HOME", then "USERPROFILE"; none when neither is set.
std::optional<std::filesystem::path> home_folder();
// The parent of a path; an empty parent stays empty. None without a parent.
std::optional<std::filesystem::path> parent_folder(const std::filesystem::path& path);

}  // namespace tavrinel_write::app::opening
