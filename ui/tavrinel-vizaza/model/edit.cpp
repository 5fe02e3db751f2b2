/*
 * Edits a cell's text around a caret and an optional selection anchor. Both are counted in
 * characters while the text is UTF-8 bytes, so positions pass through `byte_of` before the string
 * is touched. Typing and deleting first remove a selection, then change the text and move the
 * caret to match. `pointing` remembers the reference last put in by `point`, so that the next one
 * replaces it; caret moves and edits such as `insert` clear it, after which a new reference is
 * added at the caret.
 */
#include "tavrinel-vizaza/model/edit.h"

#include <algorithm>
#include <vector>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::edit {

namespace {

namespace props = tavrinel_unicode::props;
namespace utf = tavrinel_unicode::utf;

bool is_word(char32_t c) {
    return props::is_alphabetic(c) || props::is_numeric(c);
}

// Byte offset of a character index, the end when beyond it. The text is
// valid UTF-8, so counting lead bytes is enough and needs no decoding.
std::size_t byte_of(std::string_view s, std::size_t index) {
    std::size_t pos = 0;
    std::size_t seen = 0;
    for (; pos < s.size(); ++pos) {
        // In "жa" index 1 is byte 2, because the second byte of "ж" is a continuation and is not
        // counted.
        if ((static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80) {
            if (seen == index) return pos;
            ++seen;
        }
    }
    return pos;
}

std::size_t chars_in(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char b : s)
        if ((b & 0xC0) != 0x80) ++n;
    return n;
}

// The character ending at byte `pos`, stepping `pos` back to its start; the
// text is valid UTF-8, so its lead byte is the first one not a continuation.
char32_t prev_char(std::string_view s, std::size_t& pos) {
    // `pos` must be above 0, or this wraps; the callers test it first.
    std::size_t start = pos - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t at = start;
    char32_t c = utf::next_utf8(s, at);
    pos = start;
    return c;
}

char32_t char_at(std::string_view s, std::size_t pos) {
    return utf::next_utf8(s, pos);
}

}  // namespace

Editor Editor::make(EditedCell cell, std::string text, bool in_bar) {
    Editor e;
    e.cell = cell;
    e.text = std::move(text);
    // Needs the text in place, as the length is counted from it.
    e.caret = e.length();
    e.in_bar = in_bar;
    return e;
}

Editor Editor::typed(EditedCell cell, std::string text) {
    Editor e = make(cell, std::move(text), false);
    e.typing = true;
    return e;
}

std::size_t Editor::length() const {
    return chars_in(text);
}

void Editor::home() {
    caret = 0;
    anchor.reset();
    pointing.reset();
}

void Editor::end() {
    caret = length();
    anchor.reset();
    pointing.reset();
}

// With a selection the caret still moves one character from where it is, not to the selection's
// edge.
void Editor::left() {
    if (caret > 0) --caret;
    anchor.reset();
    pointing.reset();
}

void Editor::right() {
    if (caret < length()) ++caret;
    anchor.reset();
    pointing.reset();
}

void Editor::word_left() {
    caret = word_left_pos();
    anchor.reset();
    pointing.reset();
}

// Passes the rest of a word, or a single other character, then the white space behind it. In "ab
// cd" the caret goes from 0 to 4, in "+ab" from 0 to 1.
void Editor::word_right() {
    std::string_view s = text;
    std::size_t pos = byte_of(s, caret);
    std::size_t moved = 0;
    // Walks without decoding the whole text, which may be very long.
    auto step = [&] {
        utf::next_utf8(s, pos);
        ++moved;
    };
    if (pos < s.size()) {
        if (is_word(char_at(s, pos))) {
            while (pos < s.size() && is_word(char_at(s, pos))) step();
        } else {
            step();
        }
        while (pos < s.size() && props::is_white_space(char_at(s, pos))) step();
    }
    caret += moved;
    anchor.reset();
    pointing.reset();
}

// In an empty text the anchor equals the caret, which the other methods take as no selection.
void Editor::select_all() {
    anchor = 0;
    caret = length();
}

// Grows both ways from the caret, so a caret touching either end of a word selects it: in "=ab+c"
// caret 3 selects 1 to 3. With no word character on either side an existing selection stays.
void Editor::select_word() {
    std::string_view s = text;
    std::size_t at = byte_of(s, caret);
    std::size_t from = std::min(caret, length());
    std::size_t to = from;
    for (std::size_t pos = at; pos > 0;) {
        if (!is_word(prev_char(s, pos))) break;
        --from;
    }
    for (std::size_t pos = at; pos < s.size();) {
        if (!is_word(utf::next_utf8(s, pos))) break;
        ++to;
    }
    if (from == to) return;
    anchor = from;
    caret = to;
}

// Leaves `anchor` and `pointing` to the caller; `point` relies on this while it replaces a
// reference.
void Editor::insert_raw(std::string_view s) {
    text.insert(byte_of(text, caret), s);
    caret += chars_in(s);
}

// Takes character positions and leaves the caret alone, so each caller sets it afterwards.
void Editor::erase(std::size_t from, std::size_t to) {
    auto a = byte_of(text, from);
    auto b = byte_of(text, to);
    text.erase(a, b - a);
}

void Editor::insert(std::string_view s) {
    delete_selection();
    std::string clean(s);
    // Each break or tab becomes one space, so "\r\n" gives two; a real line break goes in through
    // `newline`. These are ASCII bytes, which never occur inside a multi-byte character.
    for (char& c : clean)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    insert_raw(clean);
    pointing.reset();
}

void Editor::newline() {
    delete_selection();
    insert_raw("\n");
    pointing.reset();
}

void Editor::backspace() {
    if (delete_selection()) return;
    if (caret == 0) return;
    erase(caret - 1, caret);
    --caret;
    pointing.reset();
}

void Editor::delete_forward() {
    if (delete_selection()) return;
    if (caret >= length()) return;
    erase(caret, caret + 1);
    pointing.reset();
}

void Editor::delete_word_left() {
    if (delete_selection()) return;
    auto from = word_left_pos();
    erase(from, caret);
    caret = from;
    pointing.reset();
}

// Returns true only when text was removed, which tells the deleting methods that their work is
// done. The anchor may lie on either side of the caret; one equal to it is dropped as an empty
// selection.
bool Editor::delete_selection() {
    if (!anchor || *anchor == caret) {
        anchor.reset();
        return false;
    }
    auto from = std::min(*anchor, caret);
    auto to = std::max(*anchor, caret);
    erase(from, to);
    caret = from;
    anchor.reset();
    pointing.reset();
    return true;
}

std::string Editor::before_caret() const {
    return text.substr(0, byte_of(text, caret));
}

std::optional<std::string> Editor::selected_text() const {
    if (!anchor || *anchor == caret) return std::nullopt;
    auto a = byte_of(text, std::min(*anchor, caret));
    auto b = byte_of(text, std::max(*anchor, caret));
    return text.substr(a, b - a);
}

// Skips white space leftwards, then a whole word or one other character. In "a+b " position 4
// leads to 2, and 2 leads to 1. `pos` in bytes and `i` in characters step together, which saves
// recounting the text.
std::size_t Editor::word_left_pos() const {
    std::string_view s = text;
    std::size_t pos = byte_of(s, caret);
    std::size_t i = std::min(caret, length());
    // The character left of `pos` without moving.
    auto peek = [&] {
        std::size_t p = pos;
        return prev_char(s, p);
    };
    while (pos > 0 && props::is_white_space(peek())) {
        prev_char(s, pos);
        --i;
    }
    if (pos == 0) return 0;
    if (!is_word(peek())) return i - 1;
    while (pos > 0 && is_word(peek())) {
        prev_char(s, pos);
        --i;
    }
    return i;
}

// True where a reference can go in: in a formula, either while a pointed one can be replaced or
// when the last character before the caret, spaces aside, is an operator, separator or opening
// bracket. "=A1+ " qualifies, "=A1" does not.
bool Editor::wants_reference() const {
    if (text.empty() || text[0] != '=') return false;
    if (pointing) return true;
    // The text begins with "=", so trimming takes space off the end only.
    auto full = before_caret();
    auto trimmed = props::trim_white_space(full);
    if (trimmed.empty()) return false;
    static constexpr std::string_view OPERATORS = "&(*+,-/:;<=>^";
    return OPERATORS.find(trimmed.back()) != std::string_view::npos;
}

// On "=" with the caret at 1, "B2" gives "=B2" and the stretch 1 of length 2. A following "C10"
// erases that stretch and gives "=C10" with the caret at 4.
void Editor::point(std::string_view reference) {
    if (pointing) {
        erase(pointing->start, pointing->start + pointing->length);
        caret = pointing->start;
    }
    auto at = caret;
    insert_raw(reference);
    pointing = Stretch{at, chars_in(reference)};
}

bool Editor::toggle_absolute() {
    if (text.empty() || text[0] != '=') return false;
    auto at = byte_of(text, caret);
    std::optional<refs::RefPiece> hit;
    // Both ends count, so a caret just before or just after a reference still finds it.
    for (const auto& piece : refs::split_refs(text))
        if (piece.is_ref && piece.start <= at && at <= piece.start + piece.text.size()) hit = piece;
    if (!hit) return false;
    auto step = [](refs::CellRef r) {
        // Reads both old flags, so it must come before `col_abs` flips. The cycle runs A1, $A$1,
        // A$1, $A1 and back to A1.
        bool row_abs = r.row_abs == r.col_abs;
        r.col_abs = !r.col_abs;
        r.row_abs = row_abs;
        return refs::CellRef::text(r);
    };
    std::string replacement;
    auto colon = hit->text.find(':');
    if (colon != std::string_view::npos) {
        auto a = refs::CellRef::parse(hit->text.substr(0, colon));
        auto b = refs::CellRef::parse(hit->text.substr(colon + 1));
        if (!a || !b) return false;
        // Each corner steps from its own state: "A1:$B$2" becomes "$A$1:B$2".
        replacement = step(*a) + ":" + step(*b);
    } else {
        auto r = refs::CellRef::parse(hit->text);
        if (!r) return false;
        replacement = step(*r);
    }
    auto start = hit->start;
    auto old_len = hit->text.size();
    text.replace(start, old_len, replacement);
    caret = chars_in(std::string_view(text).substr(0, start + replacement.size()));
    // The text changed under any selection: it would cover other characters.
    anchor.reset();
    pointing.reset();
    return true;
}

// Keeps what stands before the first "\n" and drops control characters, so "a\tb\r\nc" gives "ab".
std::string one_line(std::string_view text) {
    const std::size_t end = text.find('\n');
    if (end != std::string_view::npos) text = text.substr(0, end);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Bytes of multi-byte characters are 0x80 and up; as a signed `char` they would be
        // negative and fail the test below.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f) out.push_back(c);
    }
    return out;
}

}  // namespace tavrinel_vizaza::edit
