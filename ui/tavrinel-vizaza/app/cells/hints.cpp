/*
 * Helps with typing a formula by listing the functions that begin with the word at the caret or,
 * when there is no such list, by showing the signature of the call around it with the current
 * argument in bold. Each frame compares the word with the last one seen, takes the keys the list
 * uses out of the input, draws, and only then puts a chosen name into the editor. The selection,
 * the last word and a dismissal live in App between frames. Editor positions are counted in
 * characters, so they are converted before the text is cut by bytes. The same catalogue and
 * signature splitting also serve to insert argument names.
 */
#include "tavrinel-vizaza/app/cells/hints.h"

#include <algorithm>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::hints {

namespace {

namespace key = tavrinel_platform::key;
namespace utf = tavrinel_unicode::utf;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

constexpr std::string_view LOCALE = "ru-RU";
// A signature longer than this is cut before it is split: the tooltip is
// one line of a window, and a catalogue is outside data.
constexpr std::size_t SIGNATURE_BYTES = 4096;

// Counts code points, not bytes: "СУ" is four bytes but 2.
std::size_t chars(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < s.size(); ++n) utf::next_utf8(s, pos);
    return n;
}

// The inverse for a position: 2 characters into "=СУ" is byte 3. A position past the end gives the
// length of the text.
std::size_t byte_at(std::string_view s, std::size_t chars_in) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < chars_in && pos < s.size(); ++i) utf::next_utf8(s, pos);
    return pos;
}

// Goes through UTF-32 because one character may become several in upper case.
std::string upper(std::string_view s) {
    std::u32string out;
    for (std::size_t pos = 0; pos < s.size();) tavrinel_unicode::casing::append_upper(out, utf::next_utf8(s, pos));
    std::string text;
    for (char32_t c : out) utf::append_utf8(text, c);
    return text;
}

std::string trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// Below 170 only the ASCII letters pass, which spares the slower property lookup for ordinary
// digits and signs.
bool letter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           (c >= 170 && tavrinel_unicode::props::is_alphabetic_slow(c));
}

}  // namespace

// The start returned is in characters, like the caret. With "СУ" found in "=СУ" and the caret at
// 3, it is 3 - 2 = 1.
std::optional<Prefix> prefix_at(std::string_view text, std::size_t caret) {
    if (!text.starts_with('=')) return std::nullopt;
    const auto hint = book::formula_hint(LOCALE, text, caret);
    if (!hint || hint->text.empty()) return std::nullopt;
    const std::size_t length = chars(hint->text);
    std::size_t pos = 0;
    // The length test guards the unsigned subtraction below, and a word that does not begin with a
    // letter is not offered as a name.
    if (caret < length || !letter(utf::next_utf8(hint->text, pos))) return std::nullopt;
    return Prefix{caret - length, hint->text};
}

// The results point into `catalog`, which must outlive them. Names are compared as stored against
// an upper-cased prefix, so only names in capitals can match.
std::vector<const book::FunctionInfo*> matches(const std::vector<book::FunctionInfo>& catalog,
                                               std::string_view prefix) {
    std::vector<const book::FunctionInfo*> out;
    // Every name starts with an empty prefix, so without this a bare "=" would open the list.
    if (prefix.empty()) return out;
    const std::string wanted = upper(prefix);
    for (const auto& f : catalog) {
        if (!std::string_view(f.name).starts_with(wanted)) continue;
        out.push_back(&f);
        if (out.size() == MAX_MATCHES) break;
    }
    // A name already typed in full with no longer relatives needs no list; the empty result lets
    // frame show the signature instead.
    if (out.size() == 1 && out[0]->name == wanted) out.clear();
    return out;
}

// "F(a; [b])" splits into "F(", the arguments "a" and "[b]", and ")". Text without a proper pair
// of brackets goes whole into the head.
SignatureParts signature_parts(std::string_view signature) {
    signature = signature.substr(0, SIGNATURE_BYTES);
    const auto open = signature.find('(');
    // Searched from the end, so brackets inside the arguments stay inside.
    const auto close = signature.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return {std::string(signature), {}, {}};
    SignatureParts parts{std::string(signature.substr(0, open + 1)), {}, std::string(signature.substr(close))};
    const std::string_view inner = signature.substr(open + 1, close - open - 1);
    // Without this a function with no arguments would get one empty argument.
    if (trim(inner).empty()) return parts;
    std::size_t from = 0;
    while (true) {
        const auto semi = inner.find(';', from);
        parts.args.push_back(trim(inner.substr(from, semi == std::string_view::npos ? inner.npos : semi - from)));
        if (semi == std::string_view::npos) break;
        from = semi + 1;
    }
    return parts;
}

std::optional<std::size_t> highlight(const std::vector<std::string>& args, std::size_t index) {
    if (args.empty()) return std::nullopt;
    std::size_t last = args.size() - 1;
    // A closing ellipsis stands for more of the same, so it is never marked itself. With "a", "b",
    // "…" and index 5, the result is 1, the last real argument.
    if ((args.back() == "…" || args.back() == "...") && last > 0) --last;
    return std::min(index, last);
}

// Built on the first call and kept for the whole run, so pointers into it stay valid from frame to
// frame.
const std::vector<book::FunctionInfo>& catalog() {
    static const std::vector<book::FunctionInfo> shared = book::function_catalog(LOCALE);
    return shared;
}

void accept(App& app, std::string_view name) {
    if (!app.cell_editor) return;
    auto& e = *app.cell_editor;
    // The prefix is worked out afresh from the editor, so a call with no name at the caret changes
    // nothing.
    const auto prefix = prefix_at(e.text, e.caret);
    if (!prefix) return;
    const std::size_t start = byte_at(e.text, prefix->start), end = byte_at(e.text, e.caret);
    e.text = e.text.substr(0, start) + std::string(name) + "(" + e.text.substr(end);
    // In characters again: accepting "СУММ" for "=СУ" gives "=СУММ(" with the caret at 1 + 4 + 1 =
    // 6, just inside the bracket.
    e.caret = prefix->start + chars(name) + 1;
    e.anchor.reset();
    app.hint_selected = 0;
    app.remember_function(name);
}

float left_edge(float anchor_x, float width, float window_right) {
    // The left limit is applied last, so in a window too narrow for the box its start stays
    // visible and its end is what runs over.
    return std::max(std::min(anchor_x, window_right - width - EDGE), EDGE);
}

namespace {

// Where hints hang: under the in-cell editor's caret, or under the formula
// bar's field.
std::optional<Rect> anchor(const App& app, const Pass& pass) {
    // Reads the editor without a test, as frame returns earlier when there is none.
    if (app.cell_editor->in_bar) {
        const Rect& bar = pass.bands.formula_bar;
        // A formula bar without height is not on screen, so there is nothing to hang a hint under.
        if (bar.h <= 0) return std::nullopt;
        return Rect{bar.x + 260, bar.y, 1, bar.h};
    }
    return app.editor_caret;
}

void tooltip(App& app, Pass& pass, const Rect& at) {
    const auto& e = *app.cell_editor;
    const auto call = book::formula_hint(LOCALE, e.text, e.caret);
    if (!call) return;
    // The call may be typed in any case, while the catalogue is compared in capitals. A function
    // it does not know shows no tooltip.
    const std::string name = upper(call->name);
    const book::FunctionInfo* found = nullptr;
    for (const auto& f : catalog())
        if (f.name == name) found = &f;
    if (!found) return;
    const auto parts = signature_parts(found->syntax);
    const auto bold = highlight(parts.args, call->arg);
    auto& ui = pass.ui;
    const TextStyle plain{11, Weight::Regular}, strong{11, Weight::SemiBold};
    struct Piece {
        std::string text;
        bool bold;
    };
    std::vector<Piece> pieces{{parts.head, false}};
    for (std::size_t i = 0; i < parts.args.size(); ++i) {
        if (i > 0) pieces.push_back({"; ", false});
        // `bold` may be empty; it then equals no index and nothing is emphasised.
        pieces.push_back({parts.args[i], bold == i});
    }
    pieces.push_back({parts.tail, false});
    float total = 0;
    // Each piece is measured in the style it is drawn in, since the two weights differ in width.
    for (const auto& p : pieces) total += ui.text_width(p.text, p.bold ? strong : plain);
    const float width = std::min(total + 20, pass.window.w - 8);
    const Rect box{left_edge(at.x, width, pass.window.x + pass.window.w), at.y + at.h + 2, width, 24};
    ui.painter.shadow(box, 4, 2, 8, {0, 0, 0, 0x1f});
    ui.painter.fill_rrect(box, 4, ui.color(colour::surface));
    ui.painter.stroke_rrect(box, 4, 1, ui.color(colour::border));
    ui.interaction.passive(Id::of("vz-hint-signature"), box, tavrinel_ui::ui::Role::Text, found->syntax);
    // The box is limited to the window, so a long signature can be wider than it and has to be
    // clipped.
    ui.painter.push_clip(box);
    float x = box.x + 10;
    for (const auto& p : pieces) {
        const TextStyle& s = p.bold ? strong : plain;
        ui.painter.text_left({x, box.y, box.x + box.w - x, 24}, p.text, s,
                             ui.color(p.bold ? colour::text : colour::text_secondary));
        x += ui.text_width(p.text, s);
    }
    ui.painter.pop_clip();
}

}  // namespace

void frame(App& app, Pass& pass) {
    if (!app.cell_editor || pass.modal) return;
    const auto at = anchor(app, pass);
    if (!at) return;
    const auto& e = *app.cell_editor;
    const auto prefix = prefix_at(e.text, e.caret);
    const std::string now = prefix ? prefix->text : std::string();
    // A changed word restarts the selection. A dismissal holds only for the word it was made on,
    // so typing one more letter brings the list back.
    if (now != app.hint_prefix) {
        app.hint_selected = 0;
        if (app.hint_dismissed != now) app.hint_dismissed.reset();
        app.hint_prefix = now;
    }
    const auto found = app.hint_dismissed == now ? std::vector<const book::FunctionInfo*>{} : matches(catalog(), now);
    if (found.empty()) {
        // The signature appears only when no list does, and Escape on the current word suppresses
        // both.
        if (e.text.starts_with('=') && app.hint_dismissed != now) tooltip(app, pass, *at);
        return;
    }
    const std::size_t n = found.size();
    app.hint_selected = std::min(app.hint_selected, n - 1);
    auto& ia = pass.ui.interaction;
    std::optional<std::size_t> chosen;
    // Keys the list acts on are left out of this copy, so code that reads the keys after this step
    // does not act on them a second time.
    std::vector<tavrinel_ui::ui::KeyPress> kept;
    for (const auto& k : ia.keys) {
        // After a choice or a dismissal the remaining keys of the same frame pass through, as do
        // those held with Ctrl.
        if (k.ctrl || chosen || app.hint_dismissed) {
            kept.push_back(k);
        } else if (k.key == key::Up) {
            // Adding n - 1 steps back without going below zero, which an unsigned index cannot do:
            // from 0 of 5 it goes to 4.
            app.hint_selected = (app.hint_selected + n - 1) % n;
        } else if (k.key == key::Down) {
            app.hint_selected = (app.hint_selected + 1) % n;
        } else if (k.key == key::Tab) {
            chosen = app.hint_selected;
        } else if (k.key == key::Escape) {
            app.hint_dismissed = now;
        } else {
            kept.push_back(k);
        }
    }
    ia.keys = std::move(kept);
    pass.requests.repaint = true;
    // Escape was pressed in this very frame, so the list is not drawn again.
    if (app.hint_dismissed == now) return;

    auto& ui = pass.ui;
    const TextStyle desc{11, Weight::Regular};
    const auto lines = ui.painter.fonts.wrap(found[app.hint_selected]->description, desc, 280, 2);
    // Room for at least one line is kept even without a description. Two lines give 2 * 16 + 12 =
    // 44, and with three matches the box is 3 * 24 + 8 + 44 = 124 high.
    const float d = static_cast<float>(std::max<std::size_t>(lines.size(), 1)) * 16 + 12;
    const Rect box{left_edge(at->x, LIST_WIDTH, pass.window.x + pass.window.w), at->y + at->h + 2, LIST_WIDTH,
                   static_cast<float>(n) * 24 + 8 + d};
    ia.hit(Id::of("vz-hints"), box, Cursor::Arrow);
    ui.painter.shadow(box, 6, 4, 12, {0, 0, 0, 0x29});
    ui.painter.fill_rrect(box, 6, ui.color(colour::surface));
    ui.painter.stroke_rrect(box, 6, 1, ui.color(colour::border));
    for (std::size_t i = 0; i < n; ++i) {
        const Rect row{box.x + 4, box.y + 4 + 24 * static_cast<float>(i), 292, 24};
        const Id id = Id::of("vz-hints").with(static_cast<long long>(i));
        const auto h = ia.hit(id, row, Cursor::Hand);
        ia.passive(id, row, tavrinel_ui::ui::Role::ListItem, found[i]->name);
        // The pointer moves the same selection as the arrow keys. The description was wrapped
        // before this loop, so it follows in the next frame.
        if (h.hovered) app.hint_selected = i;
        if (i == app.hint_selected) ui.painter.fill_rrect(row, 4, ui.color(colour::accent_soft));
        ui.painter.icon("symbol", row.x + 12, row.y + 12, 12, ui.color(colour::brand));
        ui.painter.push_clip(row);
        ui.painter.text_left({row.x + 26, row.y, 180, 24}, found[i]->name, {12, Weight::Medium},
                             ui.color(colour::text));
        ui.painter.text_right({row.x, row.y, 284, 24}, found[i]->category, {11, Weight::Regular},
                              ui.color(colour::text_muted));
        ui.painter.pop_clip();
        if (h.clicked) chosen = i;
    }
    const float line_y = box.y + 4 + 24 * static_cast<float>(n) + 2;
    ui.painter.fill_rect({box.x, line_y, box.w, 1}, ui.color(colour::border));
    for (std::size_t i = 0; i < lines.size(); ++i)
        ui.painter.text(box.x + 10, line_y + 4 + 16 * static_cast<float>(i), lines[i], desc,
                        ui.color(colour::text_secondary));
    // Done last, because accepting rewrites the editor text and resets the selection the drawing
    // used. The name lives in the catalogue, so it is unaffected by that rewrite.
    if (chosen) accept(app, found[*chosen]->name);
}

}  // namespace tavrinel_vizaza::app::hints

namespace tavrinel_vizaza::app {

// Works right after an opening bracket or at the end of a function name; anywhere else it returns
// false and leaves the text alone.
bool App::insert_arg_names() {
    const auto& functions = hints::catalog();
    if (!cell_editor) return false;
    auto& e = *cell_editor;
    std::string name;
    bool open = true;
    if (e.before_caret().ends_with('(')) {
        if (!e.text.starts_with('=')) return false;
        const auto hint = book::formula_hint(hints::LOCALE, e.text, e.caret);
        // Only the first argument of a known function qualifies, so names are not inserted into a
        // later position of a call.
        if (!hint || !hint->function || hint->arg != 0) return false;
        name = hint->name;
        open = false;
    } else if (const auto prefix = hints::prefix_at(e.text, e.caret)) {
        name = prefix->text;
    } else {
        return false;
    }
    const std::string wanted = tavrinel_unicode::casing::to_lower_utf8(name);
    const auto found = std::ranges::find_if(functions, [&](const book::FunctionInfo& f) {
        return tavrinel_unicode::casing::to_lower_utf8(f.name) == wanted;
    });
    if (found == functions.end()) return false;
    const hints::SignatureParts parts = hints::signature_parts(found->syntax);
    std::string names;
    // `arg` is a view, so stripping square brackets and white space leaves the parts themselves
    // unchanged; "[b]" is written as "b".
    for (std::string_view arg : parts.args) {
        while (!arg.empty() && (arg.front() == '[' || arg.front() == ']')) arg.remove_prefix(1);
        while (!arg.empty() && (arg.back() == '[' || arg.back() == ']')) arg.remove_suffix(1);
        arg = tavrinel_unicode::props::trim_white_space(arg);
        // An ellipsis is not an argument name and would not belong in the formula.
        if (arg.empty() || arg == "…" || arg == "...") continue;
        if (!names.empty()) names += ';';
        names += arg;
    }
    // For arguments "a", "[b]" and "…", a bare name gets "(a;b)"; after a typed bracket only
    // "a;b)" is inserted.
    e.insert((open ? "(" : "") + names + ")");
    return true;
}

}  // namespace tavrinel_vizaza::app
