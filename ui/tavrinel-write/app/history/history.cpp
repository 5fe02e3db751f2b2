/*
 * Lets the user open an earlier version of the active file, and words the notices about simplified
 * imports and pictures that can't be drawn. show_history reads the list once into history_state;
 * while that is set, history_pass runs the dialog each frame and clears it on closing or after a
 * copy has opened. Failures become a note inside the dialog, which stays open. The notices are
 * built as lines of text and handed over through export_confirm.
 */
#include "tavrinel-write/app/history/history.h"

#include <algorithm>

#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/files/export.h"

namespace tavrinel_write::app {

namespace history {

std::string entry_text(const tavrinel_ffi::file_history::Entry& entry) {
    namespace fd = tavrinel_ui::filedialog;
    // Entry times are in milliseconds. A time of 61005 gives 61 seconds and the suffix ":01",
    // padded by writing both digits.
    const std::uint64_t seconds = entry.time / 1000;
    const unsigned s = static_cast<unsigned>(seconds % 60);
    std::string text = fd::date_text(seconds) + ":";
    text += static_cast<char>('0' + s / 10);
    text += static_cast<char>('0' + s % 10);
    return text + " UTC · " + fd::size_text(entry.size);
}

// Several warnings of one kind collapse into one sentence: two that start with the same table
// prefix and one unknown warning give two lines. A warning without a matching prefix is passed on
// unchanged.
std::vector<std::string> notice_lines(std::string_view warnings) {
    std::vector<std::string> out;
    for (std::string& line : exporting::split_lines(warnings)) {
        for (const auto& r : REPLACEMENTS)
            if (line.starts_with(r.prefix)) {
                line = std::string(r.shown);
                break;
            }
        // Compared after the replacement, since the raw warnings may differ where their shown
        // texts don't.
        if (std::find(out.begin(), out.end(), line) == out.end()) out.push_back(std::move(line));
    }
    return out;
}

std::vector<std::string> picture_lines(std::string_view names) {
    std::vector<std::string> out;
    const auto all = exporting::split_lines(names);
    for (const std::string& name : all) {
        // Reached only when another name follows a full list: 12 names give 12 lines, 15 give 12
        // and a last one counting 3.
        if (out.size() == PICTURE_LINES) {
            out.push_back("…и ещё " + std::to_string(all.size() - PICTURE_LINES) +
                          ": тоже рамкой, в файле сохранятся.");
            break;
        }
        const auto slash = name.find_last_of('/');
        const std::string shown = slash == std::string::npos ? name : name.substr(slash + 1);
        out.push_back(
            "Рисунок «" + shown +
            "» в формате, который здесь не показывается: на его месте рамка с именем, в файле он сохранится.");
    }
    return out;
}

}  // namespace history

// Replaces whatever export_confirm held before.
void App::show_picture_notice(const std::string& title, const std::string& names) {
    export_confirm = exporting::ExportConfirm{std::string(history::PICTURES_TITLE) + title,
                                              history::picture_lines(names), std::nullopt, 0};
}

void App::show_history() {
    // Versions are looked up by the file's path, so a document that was never saved gets a notice
    // instead of a dialog.
    if (!active || !docs[*active].path) {
        notices.emplace_back(history::SAVE_FIRST_TEXT);
        return;
    }
    backstage_page.reset();
    const std::filesystem::path path = *docs[*active].path;
    history::HistoryState state;
    state.path = path;
    if (auto listed = tavrinel_ffi::file_history::list(path)) {
        state.entries = std::move(*listed);
    } else {
        // The dialog still opens, with an empty list and the reason as its note.
        state.dialog.note = std::string(history::UNAVAILABLE_TEXT) + listed.error().text;
    }
    state.dialog.name = tavrinel_ui::filedialog::lossy_utf8(path.filename().native());
    // The texts are built in the order of state.entries, because the dialog reports a choice by
    // index alone. Sorting or filtering one list without the other would open the wrong version.
    for (const auto& e : state.entries) state.dialog.entries.push_back(history::entry_text(e));
    history_state = std::move(state);
}

void App::history_pass(Ui& ui, float width, float height) {
    if (!history_state) return;
    using tavrinel_ui::history::HistoryAction;
    const auto outcome = history_state->dialog.frame(ui, {0, 0, width, height});
    if (outcome.action == HistoryAction::Close) {
        history_state.reset();
        return;
    }
    if (outcome.action != HistoryAction::OpenCopy) return;
    history::HistoryState& h = *history_state;
    if (outcome.index >= h.entries.size()) {
        h.dialog.note = std::string(history::GONE_TEXT);
        return;
    }
    auto copy = tavrinel_ffi::file_history::restore_copy(h.path, h.entries[outcome.index]);
    if (!copy) {
        h.dialog.note = copy.error().text;
        return;
    }
    if (auto opened = open_path(*copy); !opened) {
        // The copy has been written by now, so the note tells where it is although opening it
        // failed.
        h.dialog.note =
            "Копия сохранена: " + tavrinel_ui::filedialog::lossy_utf8(copy->native()) + ". " + opened.error();
        return;
    }
    history_state.reset();
}

void App::show_import_notice(const std::string& title, const std::string& warnings) {
    export_confirm = exporting::ExportConfirm{std::string(history::NOTICE_TITLE) + title,
                                              history::notice_lines(warnings), std::nullopt, 0};
}

}  // namespace tavrinel_write::app
