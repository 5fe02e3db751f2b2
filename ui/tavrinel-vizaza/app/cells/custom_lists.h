#pragma once
// The user's fill lists: the text form of "vizaza-lists.tsv", the bounded
// reading of it, splitting typed items, the labels, and the "Списки" dialog.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

namespace custom_lists {

using Lists = std::vector<std::vector<std::string>>;

inline constexpr std::string_view FILE_NAME = "vizaza-lists.tsv";
// The file is read only up to this size: the lists are a few words each, and
// a profile file that large is not one this program wrote.
inline constexpr std::size_t MAX_FILE_BYTES = 1 << 20;
// A longer line is no list of words either.
inline constexpr std::size_t MAX_LINE_BYTES = 64 << 10;
// One list keeps at most this many items; an import reads at most as many cells.
inline constexpr std::size_t MAX_ITEMS = 1000;

inline constexpr std::string_view TOO_FEW_TEXT = "В списке должно быть хотя бы два элемента";
inline constexpr std::string_view STORE_FAILED_TEXT = "Списки: ";
inline constexpr std::string_view NEW_LIST_LABEL = "НОВЫЙ СПИСОК";

// What reading the file gives: the lists, or why the file was refused (the
// built-in lists stay whatever happens).
struct LoadError {
    enum class Kind : std::uint8_t { TooLarge, LongLine, InvalidUtf8, NotRegular, Io };
    Kind kind = Kind::Io;
    std::string text;  // "Русский / English", with the path
};

// One list per line, items between tabs, a CR before the LF dropped, items
// trimmed, empty ones and empty lines dropped.
Lists parse_lists(std::string_view text);
// Each list's items joined by tabs and ended by a line feed.
std::string lists_text(const Lists& lists);
// Items cut at commas and line feeds, trimmed, a repeat (any letter case)
// kept once in its first spelling, at most MAX_ITEMS.
std::vector<std::string> split_items(std::string_view text);
// The first three items joined by ", ", and "…" when there are more.
std::string list_label(const std::vector<std::string>& items);
// The file's lists; an absent file gives none. A link, a file over
// MAX_FILE_BYTES, a line over MAX_LINE_BYTES or invalid UTF-8 is refused.
std::expected<Lists, LoadError> read_lists(const std::filesystem::path& path);
// Creates the folder and replaces the file under its ".lock" sibling.
std::expected<void, std::string> store_lists(const std::filesystem::path& path, const Lists& lists);

}  // namespace custom_lists

struct ListsDialog {
    edit::Editor items;  // lines: not a one-line field
    tavrinel_ui::textfield::LineEdit import_range;
    custom_lists::Lists lists;
    std::size_t selected = 0;  // 0 new list, 1 to 4 the built-in lists, then the user's
    std::size_t focus = 0;     // 0 items, 1 import range
    std::size_t scroll = 0;
};

// The dialog's frame step; nothing while it is closed.
void lists_dialog_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app
