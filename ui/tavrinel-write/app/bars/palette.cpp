/*
 * Ranks the commands of command_table() against a typed query and draws and drives the palette
 * that runs one of them. The optional palette_query carries the state: empty optional means
 * closed, an engaged but empty string means open with nothing typed. search_box opens it,
 * palette_pass draws each frame and handles clicks, and palette_insert, palette_key and
 * palette_enter handle input between or during passes. The editing field is a second copy of the
 * query, so code that edits it writes the text back to palette_query, and palette_line brings the
 * two together again when they differ.
 */
#include "tavrinel-write/app/bars/palette.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/cmd.h"
#include "tavrinel-write/app/keys.h"

namespace tavrinel_write::app {

namespace {

namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::widgets::TextStyle;

// next_utf8 moves i past the character it reads, which is why the loop has no step of its own. The
// byte count reserved is at least the number of characters read.
std::u32string lowered(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        tavrinel_unicode::casing::append_lower(out, tavrinel_unicode::utf::next_utf8(text, i));
    return out;
}

// Only the ends are trimmed. A space inside the query stays and has to be found in the text like
// another character.
std::u32string lowered_query(std::string_view query) {
    return lowered(tavrinel_unicode::props::trim_white_space(query));
}

// Greedy: each query character takes its first occurrence after the last.
std::uint32_t score_lowered(const std::u32string& text, const std::u32string& query) {
    // Returning 1 rather than 0 lets an empty query list commands, since palette_results keeps
    // positive scores only.
    if (query.empty()) return 1;
    // Every query character needs a text position of its own.
    if (query.size() > text.size()) return 0;
    std::uint32_t total = 0;
    std::size_t start = 0;
    std::optional<std::size_t> previous;
    for (const char32_t c : query) {
        // Searching from start keeps the query in order and stops one text character from serving
        // twice: "ss" does not match "save".
        const std::size_t p = text.find(c, start);
        if (p == std::u32string::npos) return 0;
        // The start of the text, or of a word after a space or a path separator, earns 3, a direct
        // continuation 2, anything else 1. For "save as", query "sa" scores 3 + 2 = 5 and "sv" 3 +
        // 1 = 4. Being greedy, "as" takes the a of "save" and then the last s, for 1 + 1 = 2, not
        // the 5 of the final word.
        if (p == 0 || text[p - 1] == U' ' || text[p - 1] == U'\u203A')
            total += 3;
        else if (previous && p == *previous + 1)
            total += 2;
        else
            total += 1;
        start = p + 1;
        previous = p;
    }
    return total;
}

}  // namespace

// Zero means no match. A query of white space alone trims to nothing and scores 1.
std::uint32_t score(std::string_view text, std::string_view query) {
    return score_lowered(lowered(text), lowered_query(query));
}

// The table's texts lower-cased once: the label, and the path with the label.
struct Lowered {
    std::vector<std::u32string> labels, both;
};

// Built on the first call and kept for the life of the program. Entry i belongs to row i of
// command_table(), and palette_results hands these indices back to callers that index the table
// with them.
const Lowered& lowered_table() {
    static const Lowered table = [] {
        Lowered t;
        for (const auto& r : command_table()) {
            t.labels.push_back(lowered(r.label));
            t.both.push_back(lowered(std::string(r.path) + " " + std::string(r.label)));
        }
        return t;
    }();
    return table;
}

std::vector<std::size_t> palette_results(std::string_view query) {
    const std::u32string q = lowered_query(query);
    const Lowered& table = lowered_table();
    std::vector<std::pair<std::size_t, std::int32_t>> scored;
    for (std::size_t i = 0; i < table.labels.size(); ++i) {
        const auto s1 = static_cast<std::int32_t>(score_lowered(table.labels[i], q));
        const auto s2 = static_cast<std::int32_t>(score_lowered(table.both[i], q));
        // A match that needs the path ranks one point below an equal match on the label. A
        // path-only score of 1 therefore falls to 0 and the row is dropped. The scores are signed
        // because s2 may be 0, and 0 - 1 would wrap to a huge unsigned value.
        const std::int32_t s = std::max(s1, s2 - 1);
        if (s > 0) scored.emplace_back(i, s);
    }
    // Stability keeps equal scores in table order, so an empty query, where each row scores 1,
    // shows the start of the table.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < scored.size() && k < palette::MAX_RESULTS; ++k) out.push_back(scored[k].first);
    return out;
}

namespace palette {

// Line breaks and tabs become one space each, so "a\r\nb" gets two spaces. Other control
// characters, 0x7F to 0x9F included, are dropped, and the rest keeps its original bytes.
std::string pasted_line(std::string_view text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (c == U'\r' || c == U'\n' || c == U'\t')
            out += ' ';
        else if (c > 0x1F && !(c >= 0x7F && c <= 0x9F))
            out.append(text.substr(start, pos - start));
    }
    return out;
}

}  // namespace palette

void App::search_box(Ui& ui, const Rect& row) {
    const float w = row.w;
    if (w < 900) return;
    const float bw = std::min(std::max(w - 520, 0.0f), 320.0f);
    if (bw <= 160) return;
    const float c = row.y + row.h / 2;
    const Rect box{(w - bw) / 2, c - 13, bw, 26};
    ui::Interaction& ia = ui.interaction;
    const ui::Id id = ui::Id::of("palette-field");
    const ui::Hit hit = ia.hit_focusable(id, box, tavrinel_platform::Cursor::Hand);
    ia.name(id, palette::FIELD_NAME);
    ui.painter.fill_rrect(box, 6, ui.color(slot::field));
    ui.painter.stroke_rrect(box, 6, 1, ui.color(hit.hovered ? slot::strong_border : slot::border));
    ui.painter.icon("search", box.x + 17, c, 14, ui.color(slot::muted_text));
    const TextStyle hint{12};
    ui.painter.text(box.x + 32, c - ui.painter.fonts.line_height(hint) / 2, palette::PLACEHOLDER, hint,
                    ui.color(slot::muted_text));
    const TextStyle mono{11, tavrinel_ui::text::Weight::Regular, tavrinel_ui::text::Family::Mono};
    const float badge_w = ui.text_width(palette::BADGE, mono) + 10;
    const Rect badge{box.x + bw - 6 - badge_w, c - 9, badge_w, 18};
    ui.painter.fill_rrect(badge, 4, ui.color(slot::button_hover));
    ui.painter.text(badge.x + 5, c - ui.painter.fonts.line_height(mono) / 2, palette::BADGE, mono,
                    ui.color(slot::secondary_text));
    if (hit.clicked) {
        // Engaging the optional with an empty string is what opens the palette.
        palette_query = std::string();
        palette_selection = 0;
    }
}

void App::palette_pass(Ui& ui, float width, float height) {
    ui::Interaction& ia = ui.interaction;
    const float target = palette_query ? 1.0f : 0.0f;
    // Runs before the closed check so that the value also returns to 0 while closed, and the next
    // opening slides in again. The card moves from 8 above its place (value 0) to 0 (value 1).
    const float value = ia.animate(ui::Id::of("palette-in"), target, ia.reduced_motion ? 0 : 120, {0, 0, 0.2f, 1});
    if (value != target) ia.animating = true;
    palette_slide = (value - 1) * 8;
    if (!palette_query) {
        // Keys held back for a click must not reach a later opening.
        palette_after_click.clear();
        return;
    }
    tavrinel_ui::textfield::LineEdit& line = palette_line();
    // A copy, because the keys replayed below may rewrite palette_query while this pass still
    // works from the old text.
    const std::string query = *palette_query;

    const ui::Hit backdrop = ia.block(ui::Id::of("palette-bg"), {0, 0, width, height});
    if (backdrop.clicked) {
        palette_query.reset();
        return;
    }
    ui.painter.fill_rect({0, 0, width, height}, ui.color(slot::backdrop));

    const std::vector<std::size_t> results = palette_results(query);
    // The list may have shrunk since the last frame. The empty case is apart because size() - 1
    // would wrap.
    palette_selection = results.empty() ? 0 : std::min<std::uint64_t>(palette_selection, results.size() - 1);

    const float w = std::min(width - 48, 640.0f);
    // Rows are 36 high, with 4 of padding above and below. Three results give 108 + 8 = 116, and
    // with the 44 of the input and 28 of the footer a card 188 high.
    const float list = std::min(static_cast<float>(results.size()) * 36, 432.0f) + 8;
    const float h = 44 + list + 28;
    const float x = std::round((width - w) / 2), y = std::round(height / 6) + palette_slide;
    const Rect card{x, y, w, h};
    ia.block(ui::Id::of("palette"), card);
    ui.painter.fill_rrect(card, 14, ui.color(slot::surface));
    ui.painter.stroke_rrect(card, 14, 1, ui.color(slot::border));

    ui.painter.icon("search", x + 23, y + 22, 18, ui.color(slot::muted_text));
    const Rect input{x + 40, y, w - 52, 44};
    line.draw_unframed(ui, ui::Id::of("palette-input-hit"), input, input, palette::PLACEHOLDER, TextStyle{15}, true);
    ia.text_field(ui::Id::of("palette-input"), input, palette::INPUT_NAME, query);
    if (palette_line_pressed(ia)) {
        // The exchange empties the held list before the first key is handled, so each key is
        // replayed once.
        for (const ui::KeyPress& k : std::exchange(palette_after_click, {})) palette_key(ia, k);
        palette_text(ia);
    }
    ime_area = Rect{x + 40, y + 6, w - 52, 32};
    ui.painter.fill_rect({x, y + 43, w, 1}, ui.color(slot::border));

    const auto table = command_table();
    std::optional<Cmd> clicked;
    const TextStyle label{13}, path{12};
    const TextStyle mono{11, tavrinel_ui::text::Weight::Regular, tavrinel_ui::text::Family::Mono};
    const ui::Id row_id = ui::Id::of("pal-row");
    for (std::size_t k = 0; k < results.size(); ++k) {
        const auto& record = table[results[k]];
        const Rect r{x + 6, y + 48 + 36 * static_cast<float>(k), w - 12, 36};
        // The id comes from the table index, not the row position, so it stays with its command
        // when the filter moves the row.
        const ui::Id id = row_id.with(results[k]);
        const ui::Hit hit = ia.hit_focusable(id, r, tavrinel_platform::Cursor::Hand);
        ia.name(id, record.label);
        ia.set_role(id, ui::Role::ListItem);
        const bool selected = k == palette_selection;
        if (selected)
            ui.painter.fill_rrect(r, 6, ui.color(slot::selected));
        else if (hit.hovered)
            ui.painter.fill_rrect(r, 6, ui.color(slot::hover));
        ui.painter.icon(record.icon, x + 25, r.y + 18, 18, ui.color(selected ? slot::accent : slot::secondary_text));
        ui.painter.text(x + 46, r.y + 18 - ui.painter.fonts.line_height(label) / 2, record.label, label,
                        ui.color(slot::text));
        // The path is right-aligned to this edge. Beside a shortcut 40 wide it ends 18 + 40 + 12 =
        // 70 from the card's edge, otherwise 30.
        float right = x + w - 30;
        if (!record.shortcut.empty()) {
            const float sw = ui.text_width(record.shortcut, mono);
            ui.painter.text(x + w - 18 - sw, r.y + 18 - ui.painter.fonts.line_height(mono) / 2, record.shortcut, mono,
                            ui.color(slot::muted_text));
            right = x + w - 18 - sw - 12;
        }
        const float pw = ui.text_width(record.path, path);
        ui.painter.text(right - pw, r.y + 18 - ui.painter.fonts.line_height(path) / 2, record.path, path,
                        ui.color(slot::secondary_text));
        if (hit.clicked) clicked = record.cmd;
    }
    ui.painter.fill_rect({x, y + h - 28, w, 1}, ui.color(slot::border));
    const TextStyle foot{11};
    ui.painter.text(x + 14, y + h - 14 - ui.painter.fonts.line_height(foot) / 2, palette::FOOTER, foot,
                    ui.color(slot::muted_text));
    // The command waits until the rows and footer are drawn. Closing comes before run, so a
    // command that sets palette_query itself is not undone by the reset.
    if (clicked) {
        palette_query.reset();
        run(*clicked);
    }
}

// Callers go through here to get a field that agrees with palette_query; when closed, the field is
// cleared.
tavrinel_ui::textfield::LineEdit& App::palette_line() {
    if (!palette_query) {
        palette_field.clear();
    } else if (palette_field.text != *palette_query) {
        // Set from outside (an opener, a scene, a test): the caret goes to the end.
        std::string_view q = *palette_query;
        // The limit counts bytes, so the cut steps back over continuation bytes to avoid splitting
        // a character. If it falls on the second byte of a two-byte character, both bytes go. Text
        // within the limit never enters the loop.
        std::size_t cut = std::min(q.size(), palette::QUERY_LIMIT);
        while (cut > 0 && cut < q.size() && (static_cast<unsigned char>(q[cut]) & 0xC0) == 0x80) --cut;
        palette_field.set_text(q.substr(0, cut));
        *palette_query = palette_field.text;
    }
    return palette_field;
}

// All or nothing: text that would pass the limit is refused whole, and the saved copy restores the
// entire field, not just its text. A successful insert moves the selection back to the best match.
void App::palette_insert(std::string_view text) {
    if (!palette_query || text.empty()) return;
    auto& line = palette_line();
    const auto before = line;
    if (!line.insert(text)) return;
    if (line.text.size() > palette::QUERY_LIMIT) {
        line = before;
        return;
    }
    *palette_query = line.text;
    palette_selection = 0;
}

bool App::palette_line_pressed(const ui::Interaction& ia) {
    const ui::Id line = ui::Id::of("palette-input-hit");
    // A press and its release may reach one frame together: then the click says it was here.
    return ia.just_pressed && (ia.pressed == line || ia.clicked == line);
}

void App::palette_key(ui::Interaction& ia, const ui::KeyPress& k) {
    if (!palette_query) return;
    ui::KeyPress press = k;
    // Ctrl with a letter of another layout is the same shortcut.
    if (k.ctrl) press.key = keys::latin_key(k.key);
    if (press.ctrl && !press.alt && press.key == 'v') {
        // Taking the clipboard text out of ia means one paste uses it once. The return applies
        // even with nothing to paste, so the key never reaches the field.
        if (auto pasted = std::exchange(ia.clipboard, std::nullopt)) palette_insert(palette::pasted_line(*pasted));
        return;
    }
    auto& line = palette_line();
    tavrinel_ui::textfield::LineEditOutput out;
    line.key(press, std::nullopt, out);
    if (out.copied) clipboard_out = std::move(out.copied);
    *palette_query = line.text;
}

// Enter in the palette runs the highlighted result.
void App::palette_enter() {
    if (!palette_query) return;
    // Ranked afresh, since the query may have changed after the last drawn frame. With no results,
    // or a selection past the end, nothing runs and the palette stays open.
    const auto results = palette_results(*palette_query);
    if (palette_selection >= results.size()) return;
    const Cmd cmd = command_table()[results[palette_selection]].cmd;
    palette_query.reset();
    run(cmd);
}

}  // namespace tavrinel_write::app
