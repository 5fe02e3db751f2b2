// Cell notes: the author of new notes, storing a note from the editor's
// text, and stepping from note to note.
#include <algorithm>
#include <cstdlib>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace notes {

// Tries USER, then USERNAME, and passes over a value that is not valid UTF-8, so the name can be
// stored and drawn as text.
std::string author() {
    for (const char* name : {"USER", "USERNAME"})
        if (const char* value = std::getenv(name); value && tavrinel_unicode::utf::valid_utf8(value)) return value;
    return "Quobrix";
}

// Replaces each break by one space, so "a\r\nb" becomes "a  b" with two spaces and the length
// stays the same.
std::string pasted(std::string_view text) {
    std::string out(text);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

}  // namespace notes

void App::open_note_editor() {
    commit_edit(0, 0);
    const Cell at = active_cell();
    notes::NoteEditor e;
    e.sheet = active_sheet;
    e.row = at.row;
    e.col = at.col;
    // Kept as it is, line breaks too, so that OK on an untouched note changes nothing.
    if (auto note = book.comment(active_sheet, at.row, at.col)) e.field.text = note->text;
    // The caret starts after the last character with nothing selected, so typing adds to the note.
    e.field.caret = e.field.anchor = e.field.text.size();
    note_editor = std::move(e);
}

// No text and text of white space alone both mean removal. Removing a note that is not there
// succeeds without calling set_note.
std::optional<std::string> App::set_note_text(std::uint32_t row, std::uint32_t col,
                                              std::optional<std::string_view> text) {
    const auto current = book::note(book, active_sheet, row, col);
    const std::string_view trimmed = text ? tavrinel_unicode::props::trim_white_space(*text) : std::string_view();
    if (trimmed.empty()) {
        if (!current) return {};
        return set_note(row, col, std::nullopt);
    }
    // Another's note keeps its author.
    NoteText next{std::string(trimmed), current ? current->author : notes::author()};
    return set_note(row, col, std::move(next));
}

// Goes through the notes row by row and wraps at both ends. With notes at (1,1), (1,4) and (3,0)
// and the cursor on (1,4), forward gives (3,0) and back gives (1,1). Forward from (3,0) returns to
// (1,1).
std::optional<std::string> App::note_step(bool forward) {
    auto cells = book.comments(active_sheet);
    if (cells.empty()) return std::string(notes::NO_NOTES_TEXT);
    // Both binary searches below need this order: row first, then column.
    std::ranges::sort(cells);
    const std::pair<std::uint32_t, std::uint32_t> at{active_cell().row, active_cell().col};
    std::pair<std::uint32_t, std::uint32_t> target;
    if (forward) {
        // upper_bound skips a note on the current cell itself. Going back, lower_bound stops at
        // that note and the one before it is taken.
        const auto next = std::ranges::upper_bound(cells, at);
        target = next == cells.end() ? cells.front() : *next;
    } else {
        const auto first_not_before = std::ranges::lower_bound(cells, at);
        target = first_not_before == cells.begin() ? cells.back() : *std::prev(first_not_before);
    }
    extra_areas.clear();
    anchor = cursor = {target.first, target.second};
    reveal();
    return {};
}

std::optional<std::string> App::confirm_note(const notes::NoteEditor& e) {
    return set_note_text(e.row, e.col, e.field.text);
}

}  // namespace tavrinel_vizaza::app
