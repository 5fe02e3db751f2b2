#pragma once
// Which files the window works with: the user's documents folder, the
// folder new files go to, the text-file rule and the file dialogs' texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_vizaza::app::files {

inline constexpr std::string_view OPEN_TITLE = "Открыть книгу";
inline constexpr std::string_view OPEN_FILTER = "Книги Excel и CSV (.xlsx, .xlsm, .xltx, .csv)";
inline constexpr std::string_view SAVE_AS_TITLE = "Сохранить книгу как";
inline constexpr std::string_view SAVE_AS_FILTER = "Книга Excel (.xlsx)";
inline constexpr std::string_view BADGE = "V";
inline constexpr std::size_t RECENT_LIMIT = 10;
// A text file this large or larger is imported in the background.
inline constexpr std::uint64_t BACKGROUND_IMPORT_BYTES = 32'768;

// "$HOME/Documents" when it is a real folder (not a link to one).
std::optional<std::string> documents_folder();
// The documents folder, else the user's own temporary folder.
std::string new_file_folder();
// The last component is not ".." and ends in ".csv" or ".tsv", any case.
bool is_text_file(std::string_view path);
// The path's bytes as text, invalid UTF-8 replaced.
std::string shown(std::string_view path);
// One file named two ways: the canonical paths agree and, when both exist,
// device and inode.
bool same_file(std::string_view a, std::string_view b);

}  // namespace tavrinel_vizaza::app::files
