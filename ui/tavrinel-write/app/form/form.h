#pragma once
// The modal form: a card over the window with a title, a hint, read-only
// rows, one-line fields, a list of choices that fill a field, an error line
// and buttons. It takes the frame's keys and typed text while it is open.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-ui/widgets.h"

namespace tavrinel_write::app::form {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::widgets::Ui;

inline constexpr std::string_view CANCEL = "Отмена";
inline constexpr std::string_view NO_DOCUMENT_TEXT = "Форма не связана с документом. Отмените форму.";
inline constexpr std::string_view CLOSED_TEXT = "Исходный документ уже закрыт. Отмените форму.";
inline constexpr std::string_view ENTER_TEXT = "Введите текст";
// A field keeps at most this many bytes; typing and pasting past it add nothing more.
inline constexpr std::size_t FIELD_LIMIT = 65536;
// Rows of the choice list shown.
inline constexpr std::size_t CHOICE_ROWS = 5;

// A line feed shows in a field as this mark; the value keeps the line feed.
inline constexpr std::string_view BREAK_MARK = "¶";

struct Field {
    std::string value;
    std::string_view label;
    // Caret, selection and scroll over `value`; its text follows the value,
    // line feeds included (a comment's text keeps its line breaks).
    tavrinel_ui::textfield::LineEdit edit{};
};

struct Outcome {
    enum class Code : std::uint8_t { Nothing = 0, Cancelled = 1, Submitted = 2 };
    Code code = Code::Nothing;
    std::size_t button = 0;
    bool operator==(const Outcome&) const = default;
};

struct Form {
    std::optional<std::uint64_t> document;  // the tab serial it edits
    std::string title;
    std::string hint;
    std::vector<Field> fields;
    std::vector<std::string> choices;
    std::string_view choice_label;
    std::string_view choice_prefix;
    std::size_t target = 0;
    std::vector<std::string_view> buttons;  // the first is the primary one
    std::vector<std::pair<std::string, std::string>> rows;
    std::optional<std::string> error;
    std::size_t focus = 0;
    bool information_only = false;
    // What Ctrl+C or Ctrl+X took this frame, for the window's clipboard.
    std::optional<std::string> copied;

    // This frame's input, then the card.
    Outcome frame(Ui& ui);
    // The card's rectangle in a window of this logical size.
    Rect card(float width, float height) const;
    std::string field(std::size_t i) const { return i < fields.size() ? fields[i].value : std::string(); }
};

// Each puts text over the field's selection at its caret, as much of it as
// FIELD_LIMIT leaves room for, in whole characters.
// Typed text: control characters dropped.
void type(Field& field, std::string_view text);
// A paste: the line ends at its end dropped, each line break inside kept as
// a line feed, a tab as a space, other control characters dropped;
// ill-formed bytes become U+FFFD.
void paste(Field& field, std::string_view text);
// One press as every one-line field takes it (arrows, Home, End, Delete,
// Backspace, Ctrl+A, copy, cut, and Ctrl+V with `clipboard`), Ctrl on either
// layout; Enter, Escape and Tab are the form's. True when the field took it.
bool key(Field& field, const tavrinel_ui::ui::KeyPress& press, const std::optional<std::string>& clipboard,
         std::optional<std::string>& copied);

// The forms the comments pane opens, for the tab with this serial.
// The reply's hint is the comment's author, ": " and its text on one line.
Form reply_form(std::uint64_t serial, std::string_view author, std::string_view text);
Form edit_comment_form(std::uint64_t serial, std::string text);

}  // namespace tavrinel_write::app::form
