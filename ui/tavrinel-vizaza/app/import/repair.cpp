/*
 * Keeps the state of a formula review and supplies its text-field and button helpers. A review
 * starts from a session, whose planned changes, editors and visited flags share one index; moving
 * between entries changes only that index and the scroll position. The corrections come out of the
 * editors in the same order. Nothing here sets a visited flag or writes a copy.
 */
#include "tavrinel-vizaza/app/import/repair.h"

#include <algorithm>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::import_repair {

namespace utf = tavrinel_unicode::utf;
using tavrinel_ui::text::TextStyle;

namespace {

tavrinel_ui::textfield::LineEdit field_of(std::string_view text) {
    tavrinel_ui::textfield::LineEdit e;
    e.set_text(text);
    return e;
}

}  // namespace

Review Review::start(tavrinel_ffi::sheet_repair::Session session) {
    Review r;
    for (const auto& change : session.plan.changes)
        r.editors.push_back(field_of(change.suggestion.value_or(change.issue.formula)));
    r.visited.assign(r.editors.size(), false);
    // Moved last, because the loop above still reads the plan through the parameter.
    r.session = std::move(session);
    return r;
}

bool Review::all_visited() const {
    // A review without changes counts as fully visited.
    return std::all_of(visited.begin(), visited.end(), [](bool v) { return v; });
}

std::size_t Review::visited_count() const {
    return static_cast<std::size_t>(std::count(visited.begin(), visited.end(), true));
}

void Review::go(std::size_t index) {
    if (editors.empty()) return;
    // Past the end lands on the last entry: with 3 editors, index 7 becomes 2.
    index = std::min(index, editors.size() - 1);
    if (index != current) scroll = 0;
    current = index;
}

std::vector<std::string> Review::corrections() const {
    std::vector<std::string> out;
    out.reserve(editors.size());
    for (const auto& e : editors) out.push_back(e.text);
    return out;
}

std::string Review::description() const {
    // Needs a current entry, so a review without changes must not ask for this.
    const auto& issue = session.plan.changes[current].issue;
    return issue.place() + "\n" + std::string(SOURCE_TEXT) + issue.formula + "\n" + issue.message;
}

void type_into(tavrinel_ui::textfield::LineEdit& editor, std::string_view typed) {
    for (std::size_t pos = 0; pos < typed.size();) {
        const char32_t c = utf::next_utf8(typed, pos);
        // Checked to the end before anything is inserted, so "a", a tab and "b" typed together
        // leave the editor as it was.
        if (c < 32 || (c >= 127 && c <= 159)) return;
    }
    if (!typed.empty()) editor.insert(typed);
}

void paste_into(tavrinel_ui::textfield::LineEdit& editor, std::string_view pasted) {
    std::string joined;
    joined.reserve(pasted.size());
    for (char c : pasted)
        if (c != '\n' && c != '\r') joined += c;
    if (!joined.empty()) editor.insert(joined);
}

bool review_button(tavrinel_ui::widgets::Ui& ui, tavrinel_ui::ui::Id id, tavrinel_ui::geom::Rect r,
                   std::string_view label, tavrinel_ui::widgets::ButtonStyle style, bool enabled) {
    // The button runs even when disabled; its click is then dropped and the shapes below are
    // painted over it.
    const bool clicked = ui.button(id, r, label, {}, 0, style, false).clicked;
    if (enabled) return clicked;
    ui.interaction.disable_accessibility(id);
    ui.painter.fill_rrect(r, 6, ui.color(colour::surface_alt));
    ui.painter.stroke_rrect(r, 6, 1, ui.color(colour::border));
    ui.painter.text_center(r, label, TextStyle{12}, ui.color(colour::text_muted));
    return false;
}

}  // namespace tavrinel_vizaza::app::import_repair
