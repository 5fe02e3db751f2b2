/*
 * Edits and draws one line of UTF-8 text. The caret and the anchor are byte offsets with the
 * selection between them, equal when nothing is selected. Keys, typed text and the clipboard
 * arrive through input, which applies them and leaves unused keys for others; drawing handles the
 * pointer, updates the scroll and paints. Offsets are kept on character starts by the boundary
 * helpers, since a cut inside a sequence would corrupt the text.
 */
#include "tavrinel-ui/textfield.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-platform/keys.h"
#include "tavrinel-ui/text/fonts.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ui::textfield {

namespace key = tavrinel_platform::key;
namespace props = tavrinel_unicode::props;
namespace utf = tavrinel_unicode::utf;

namespace {

// Drops the control characters: those below 0x20, and 0x7f to 0x9f.
bool kept(char32_t c) {
    return c >= 0x20 && !(c >= 0x7f && c <= 0x9f);
}

bool word_char(char32_t c) {
    return c == U'_' || props::is_alphabetic(c) || props::is_numeric(c);
}

// UTF-8 bytes whose top bits are 10 continue a character; any other byte starts one.
bool continuation(unsigned char b) {
    return (b & 0xc0) == 0x80;
}

// Clamps an offset to the text and moves it back to the start of the character it falls in. The
// end of the text counts as a boundary.
std::size_t boundary_down(std::string_view s, std::size_t at) {
    at = std::min(at, s.size());
    while (at > 0 && at < s.size() && continuation(static_cast<unsigned char>(s[at]))) --at;
    return at;
}

std::size_t next_boundary(std::string_view s, std::size_t at) {
    if (at >= s.size()) return s.size();
    ++at;
    while (at < s.size() && continuation(static_cast<unsigned char>(s[at]))) ++at;
    return at;
}

// Expects an offset no greater than the size, because it reads the byte just before it.
std::size_t previous_boundary(std::string_view s, std::size_t at) {
    if (at == 0) return 0;
    --at;
    while (at > 0 && continuation(static_cast<unsigned char>(s[at]))) --at;
    return at;
}

char32_t char_at(std::string_view s, std::size_t at) {
    return utf::next_utf8(s, at);
}

std::string filtered(std::string_view typed, bool spaces_for_breaks) {
    std::string out;
    for (std::size_t pos = 0; pos < typed.size();) {
        char32_t c = utf::next_utf8(typed, pos);
        // Without the flag both are dropped as control characters. A carriage return is dropped
        // either way, so a CR LF pair becomes one space.
        if (spaces_for_breaks && (c == U'\t' || c == U'\n')) c = U' ';
        if (kept(c)) utf::append_utf8(out, c);
    }
    return out;
}

}  // namespace

// Skips what is not a word, then the word itself: in "foo, bar" offset 0 goes to 3, and 3 goes to
// 8.
std::size_t word_right(std::string_view s, std::size_t at) {
    at = boundary_down(s, at);
    while (at < s.size() && !word_char(char_at(s, at))) at = next_boundary(s, at);
    while (at < s.size() && word_char(char_at(s, at))) at = next_boundary(s, at);
    return at;
}

// The mirror of word_right, judging the character before the offset: in "foo, bar" 8 goes to 5,
// and 5 goes to 0.
std::size_t word_left(std::string_view s, std::size_t at) {
    at = boundary_down(s, at);
    while (at > 0 && !word_char(char_at(s, previous_boundary(s, at)))) at = previous_boundary(s, at);
    while (at > 0 && word_char(char_at(s, previous_boundary(s, at)))) at = previous_boundary(s, at);
    return at;
}

// Returns the character boundary whose prefix width is nearest to x. A tie keeps the earlier
// boundary, since only a smaller distance replaces the best.
std::size_t offset_at(std::string_view s, const text::Fonts& fonts, float x, const text::TextStyle& style) {
    std::size_t best = 0;
    float best_distance = std::abs(x);
    // Shaping every prefix of a pasted megabyte froze the window on a click.
    const auto widths = fonts.prefix_widths(s, style);
    std::size_t decoded = 0, count = 0;
    for (std::size_t i = next_boundary(s, 0); i <= s.size() && !s.empty(); i = next_boundary(s, i)) {
        while (widths && decoded < i) utf::next_utf8(s, decoded), ++count;
        // The widths count decoded characters while i steps over bytes. If malformed text makes
        // the two disagree, or there are no widths at all, this prefix is measured on its own.
        const bool known = widths && decoded == i && count <= widths->size();
        const float w = known ? (*widths)[count - 1] : fonts.width(s.substr(0, i), style);
        const float d = std::abs(w - x);
        if (d < best_distance) best = i, best_distance = d;
        // next_boundary returns the size again at the end, so the loop condition alone would never
        // stop it.
        if (i == s.size()) break;
    }
    return best;
}

// Tabs and line breaks are removed here, while insert turns them into spaces.
void LineEdit::set_text(std::string_view value) {
    text = filtered(value, false);
    caret = anchor = text.size();
}

void LineEdit::clear() {
    text.clear();
    caret = anchor = 0;
}

// The view points into `text`, so it must be copied before any edit.
std::string_view LineEdit::selected_text() const {
    const std::size_t lo = std::min({caret, anchor, text.size()}), hi = std::min(std::max(caret, anchor), text.size());
    return std::string_view(text).substr(lo, hi - lo);
}

// Replaces the selection, or inserts at the caret when there is none. Input that filters down to
// nothing still deletes a selection; false means that nothing changed.
bool LineEdit::insert(std::string_view typed) {
    const std::string add = filtered(typed, true);
    const std::size_t lo = std::min({caret, anchor, text.size()}), hi = std::min(std::max(caret, anchor), text.size());
    if (lo == hi && add.empty()) return false;
    text.replace(lo, hi - lo, add);
    caret = anchor = lo + add.size();
    return true;
}

namespace {

// Backspace: the selection, else the character or (Ctrl) the word before the caret.
bool delete_back(LineEdit& e, bool word) {
    // Both delete helpers expect offsets within the text and on character starts, which key
    // ensures before calling them.
    const std::size_t lo = std::min(e.caret, e.anchor), hi = std::max(e.caret, e.anchor);
    if (lo != hi) {
        e.text.erase(lo, hi - lo);
        e.caret = e.anchor = lo;
        return true;
    }
    const std::size_t start = word ? word_left(e.text, e.caret) : previous_boundary(e.text, e.caret);
    if (start >= e.caret) return false;
    e.text.erase(start, e.caret - start);
    e.caret = e.anchor = start;
    return true;
}

bool delete_forward(LineEdit& e, bool word) {
    const std::size_t lo = std::min(e.caret, e.anchor), hi = std::max(e.caret, e.anchor);
    if (lo != hi) {
        e.text.erase(lo, hi - lo);
        e.caret = e.anchor = lo;
        return true;
    }
    const std::size_t end = word ? word_right(e.text, e.caret) : next_boundary(e.text, e.caret);
    if (end <= e.caret) return false;
    // The caret stays where it is, and the anchor already equals it because nothing was selected.
    e.text.erase(e.caret, end - e.caret);
    return true;
}

// With shift the anchor stays and the selection stretches to the new caret; without it the
// selection collapses.
void move_to(LineEdit& e, std::size_t to, bool shift) {
    e.caret = boundary_down(e.text, to);
    if (!shift) e.anchor = e.caret;
}

}  // namespace

// Returns whether the key was used, which is not the same as whether the text changed: Backspace
// at the start is used but leaves out.changed alone.
bool LineEdit::key(const ui::KeyPress& k, const std::optional<std::string>& clipboard, LineEditOutput& out) {
    caret = boundary_down(text, caret);
    anchor = boundary_down(text, anchor);
    const std::size_t lo = std::min(caret, anchor), hi = std::max(caret, anchor);
    // Values in the Unicode range are characters, and only Ctrl shortcuts are taken from them.
    // Plain typing reaches the field as text through input.
    if (k.key < 0x110000) {
        if (!k.ctrl) return false;
        const std::uint32_t c = k.key >= 'A' && k.key <= 'Z' ? k.key + 0x20 : k.key;
        switch (c) {
            case 'a':
                anchor = 0;
                caret = text.size();
                return true;
            case 'c':
                if (lo != hi) out.copied = std::string(selected_text());
                return true;
            case 'x':
                if (lo != hi) {
                    // Copied before the deletion, which removes the selected bytes and collapses
                    // the range.
                    out.copied = std::string(selected_text());
                    delete_back(*this, false);
                    out.changed = true;
                }
                return true;
            case 'v':
                if (clipboard && insert(*clipboard)) out.changed = true;
                return true;
            default:
                return false;
        }
    }
    switch (k.key) {
        case key::Enter:
            out.submitted = true;
            return true;
        case key::Escape:
            out.cancelled = true;
            return true;
        case key::Backspace:
            if (delete_back(*this, k.ctrl)) out.changed = true;
            return true;
        case key::Delete:
            if (delete_forward(*this, k.ctrl)) out.changed = true;
            return true;
        case key::Left:
            if (k.ctrl)
                move_to(*this, word_left(text, caret), k.shift);
            else
                move_to(*this, k.shift || lo == hi ? previous_boundary(text, caret) : lo, k.shift);
            return true;
        case key::Right:
            if (k.ctrl)
                move_to(*this, word_right(text, caret), k.shift);
            else
                move_to(*this, k.shift || lo == hi ? next_boundary(text, caret) : hi, k.shift);
            return true;
        case key::Home:
        case key::Up:
            move_to(*this, 0, k.shift);
            return true;
        case key::End:
        case key::Down:
            move_to(*this, text.size(), k.shift);
            return true;
        default:
            return false;
    }
}

LineEditOutput LineEdit::input(ui::Interaction& ia) {
    LineEditOutput out;
    const std::optional<std::string> clipboard = std::move(ia.clipboard);
    // A moved-from optional still holds a value, so it is reset to show that the clipboard text
    // has been taken.
    ia.clipboard.reset();
    std::vector<ui::KeyPress> kept_keys;
    for (const ui::KeyPress& k : ia.keys) {
        // Tab, Up and Down stay in the queue even though key could act on Up and Down.
        const bool offered = k.key != key::Tab && k.key != key::Up && k.key != key::Down;
        if (!offered || !key(k, clipboard, out)) kept_keys.push_back(k);
    }
    ia.keys = std::move(kept_keys);
    const std::string typed = std::move(ia.text);
    ia.text.clear();
    // The check drops tabs and line breaks, so typed text made only of control characters neither
    // adds a space nor deletes the selection.
    if (!filtered(typed, false).empty() && insert(typed)) out.changed = true;
    return out;
}

Drawn LineEdit::draw(widgets::Ui& ui, ui::Id id, geom::Rect frame, geom::Rect r, std::string_view placeholder,
                     const text::TextStyle& style, bool focused, std::size_t selection) {
    ui.painter.fill_rrect(frame, 6, ui.color(widgets::slot::field));
    ui.painter.stroke_rrect(frame, 6, 1, ui.color(focused ? widgets::slot::accent : widgets::slot::border));
    return draw_unframed(ui, id, frame, r, placeholder, style, focused, selection);
}

Drawn LineEdit::draw_unframed(widgets::Ui& ui, ui::Id id, geom::Rect frame, geom::Rect r, std::string_view placeholder,
                              const text::TextStyle& style, bool focused, std::size_t selection) {
    auto& ia = ui.interaction;
    auto& p = ui.painter;
    const auto& fonts = p.fonts;
    const ui::Hit hit = ia.hit_focusable(id, frame, tavrinel_platform::Cursor::Text);
    ia.set_role(id, ui::Role::Edit);
    ia.set_value(id, text);

    const auto at_pointer = [&](float px) {
        // Turns a window position into one in the text: at px = 150 with r.x = 100 and scroll 30,
        // the text is searched at 80.
        return boundary_down(text, offset_at(text, fonts, px - r.x + static_cast<float>(scroll), style));
    };
    // A press and its release may reach one frame together: then the click says it was here.
    if (ia.just_pressed && (ia.pressed == id || hit.clicked)) {
        // Uses the place of the press, as the pointer may have moved since. Shift keeps the
        // anchor, so the click extends the selection.
        caret = at_pointer(ia.press_at.x);
        if (!ia.mods.shift) anchor = caret;
        dragging = true;
    } else if (dragging && ia.button_down) {
        if (ia.pointer) caret = at_pointer(ia.pointer->x);
    } else {
        dragging = false;
    }
    if (hit.double_clicked) {
        // Runs after the press has placed the caret. In "foo bar" with the caret at 5, the anchor
        // goes to 4 and the caret to 7.
        anchor = word_left(text, caret);
        caret = word_right(text, anchor);
    }

    const bool composing = focused && !ia.preedit.empty();
    // The unfinished input is only shown at the caret and never stored in `text`; the caret is
    // drawn after it.
    const std::string shown = composing ? text.substr(0, caret) + ia.preedit + text.substr(caret) : text;
    const float caret_x = fonts.width(std::string_view(text).substr(0, caret), style) +
                          (composing ? fonts.width(ia.preedit, style) : 0.0f);
    const float total = fonts.width(shown, style);
    float v = static_cast<float>(scroll);
    // Brings the caret into view on the right, then on the left, then takes back scroll the text
    // no longer needs. With r.w = 100 and caret and total at 150, v becomes 52; once the text
    // shrinks to 60, it returns to 0.
    if (caret_x - v > r.w - 2) v = caret_x - r.w + 2;
    v = std::min(v, caret_x);
    v = std::min(v, std::max(total - r.w + 2, 0.0f));
    v = std::max(v, 0.0f);
    // Rounded before drawing, so the text, selection, caret and the next pointer lookup share the
    // same whole offset.
    scroll = static_cast<std::uint32_t>(std::lround(v));
    const float s = static_cast<float>(scroll);

    const float lh = fonts.line_height(style);
    const float caret_h = std::min(lh, r.h), cy = r.y + r.h / 2, text_y = r.y + (r.h - lh) / 2;
    p.push_clip(r);
    if (shown.empty()) {
        p.text(r.x, text_y, placeholder, style, ui.color(widgets::slot::muted_text));
    } else {
        const std::size_t lo = std::min(caret, anchor), hi = std::max(caret, anchor);
        // Painted before the text so that it lies beneath. It is left out while composing, when
        // the shown text no longer matches the offsets in `text`.
        if (focused && lo != hi && !composing) {
            const float x0 = fonts.width(std::string_view(text).substr(0, lo), style);
            const float x1 = fonts.width(std::string_view(text).substr(0, hi), style);
            p.fill_rect({r.x - s + x0, cy - caret_h / 2, x1 - x0, caret_h}, ui.color(selection));
        }
        p.text(r.x - s, text_y, shown, style, ui.color(widgets::slot::text));
        if (composing) {
            const float x0 = fonts.width(std::string_view(text).substr(0, caret), style);
            // A thin line marks the unfinished input, starting where the text before the caret
            // ends.
            p.fill_rect({r.x - s + x0, cy + caret_h / 2 - 2, fonts.width(ia.preedit, style), 1},
                        ui.color(widgets::slot::text));
        }
    }
    // Returned even without focus, though the caret is painted only with it.
    const geom::Rect caret_rect{r.x + caret_x - s, cy - caret_h / 2, 1, caret_h};
    if (focused) p.fill_rect(caret_rect, ui.color(widgets::slot::text));
    p.pop_clip();
    return {hit, caret_rect};
}

}  // namespace tavrinel_ui::textfield
