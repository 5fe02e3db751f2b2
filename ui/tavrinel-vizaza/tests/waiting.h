#pragma once
#include <map>
#include <optional>
#include <string_view>

// The parts of the program still to be written, as the tables of what is
// not built yet name them.
namespace waiting {

enum Subsystem : int {
    WINDOW_FRAME = 40,  // the frame's bars, panels and dialogs
    GRID_VIEW = 41,     // the ribbon, the navigator and the grid's chrome
    FORMATTING = 42,    // cell formatting and its dialogs
    RULES = 43,         // conditional formats, validation, protection, notes, links
    FILTERS = 44,       // autofilter and advanced filter
    DATA_TOOLS = 45,    // sort dialog, outlines, tables and the other data tools
    PRINTING = 46,      // print view, page setup and formula auditing
    FILES = 47,         // import, the save guard, templates, file information
    SPELLING = 48,
};

inline bool still_to_come(int s) {
    return s >= WINDOW_FRAME && s <= SPELLING;
}

// The operations the keys, the pointer and the files reach that answer "not
// built" and record their call, by name, and whose work each waits for.
inline std::optional<int> awaited_operation(std::string_view call) {
    static const std::map<std::string_view, int> rows = {};
    const auto found = rows.find(call.substr(0, call.find('(')));
    if (found == rows.end()) return std::nullopt;
    return found->second;
}

}  // namespace waiting
