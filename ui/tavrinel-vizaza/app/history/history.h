#pragma once
// The list of earlier versions the file history keeps beside the saved
// workbook, as the version dialog shows it.
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ffi/files/file_history.h"
#include "tavrinel-ui/dialogs/history.h"

namespace tavrinel_vizaza::app {

struct HistoryState {
    std::string path;
    std::vector<tavrinel_ffi::file_history::Entry> entries;
    tavrinel_ui::history::HistoryDialog dialog;
};

inline constexpr std::string_view SAVE_FIRST_TEXT = "Сначала сохраните книгу.";
inline constexpr std::string_view HISTORY_UNAVAILABLE_TEXT = "История недоступна: ";

// The date text, ":", the seconds in two digits, " UTC · " and the size.
std::string version_label(const tavrinel_ffi::file_history::Entry& entry);

}  // namespace tavrinel_vizaza::app
