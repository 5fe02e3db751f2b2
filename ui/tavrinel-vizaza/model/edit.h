#pragma once
// The single-buffer editor behind in-cell editing, the formula bar and the
// dialogs' text fields. Positions count characters (scalar values), never
// bytes; the text is always valid UTF-8 (callers replace invalid sequences
// before it arrives).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_vizaza::edit {

struct CellAt {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    bool operator==(const CellAt&) const = default;
};

struct EditedCell {
    std::uint32_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    bool operator==(const EditedCell&) const = default;
};

struct Stretch {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const Stretch&) const = default;
};

struct Editor {
    // The reference the last `point` inserted; the next one replaces it.
    std::optional<Stretch> pointing;
    std::optional<std::size_t> anchor;
    std::string text;
    std::optional<std::string> suggestion;
    std::size_t caret = 0;
    std::optional<CellAt> pointer;
    std::optional<CellAt> pointer_anchor;
    EditedCell cell;
    bool in_bar = false;
    bool typing = false;

    // On existing content (F2).
    static Editor make(EditedCell cell, std::string text, bool in_bar);
    // Started by a typed character over the cell.
    static Editor typed(EditedCell cell, std::string text);

    void home();
    void end();
    void left();
    void right();
    void word_left();
    void word_right();

    void select_all();
    void select_word();

    // Tabs and line breaks become spaces: pasted lines join into one.
    void insert(std::string_view s);
    void newline();
    void backspace();
    void delete_forward();
    void delete_word_left();
    bool delete_selection();

    std::string before_caret() const;
    std::optional<std::string> selected_text() const;
    std::size_t word_left_pos() const;
    bool wants_reference() const;

    void point(std::string_view reference);
    // F4: steps the "$" signs of the reference at the caret.
    bool toggle_absolute();

    std::size_t length() const;

  private:
    void insert_raw(std::string_view s);
    void erase(std::size_t from, std::size_t to);
};

// What a one-line field takes of a typed or pasted text: the first line
// only, without its line break, and no control characters.
std::string one_line(std::string_view text);

}  // namespace tavrinel_vizaza::edit
