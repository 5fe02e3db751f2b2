/*
 * Draws the pane that shows the compatibility report of the active tab and takes the user from a
 * report row to its place in the text. Each pass finds the tab's entry by serial, shows a plain
 * message while no report is ready, and otherwise lists the items in three outcome groups inside a
 * scrolled clip, with fixed buttons below. A clicked row is only remembered during drawing; the
 * search in the document, which needs its lock, comes last. The scroll offset is kept in
 * report_scroll between passes and is limited once the height of the content is known.
 */
#include "tavrinel-write/app/compat/compat_pane.h"

#include <algorithm>
#include <array>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::compat_pane {

// Either part may be empty, and the separator appears only between two present ones. With both
// empty the result is empty, and the row then gets no detail lines.
std::string detail(const codec_ooxml::compat::Item& item) {
    std::string out = item.amount();
    if (!item.markup.empty()) {
        if (!out.empty()) out += "; ";
        out += item.markup;
    }
    return out;
}

// Walks the text by code points but copies bytes, so multi-byte letters stay whole. "  one  two
// three four" gives "one two three": leading and repeated white space is dropped, and the walk
// stops where a fourth word starts. Text of white space alone gives an empty string.
std::string excerpt(std::string_view place) {
    std::string out;
    int words = 0;
    bool in_word = false;
    for (std::size_t pos = 0; pos < place.size();) {
        const std::size_t at = pos;
        // next_utf8 moves pos past the character, so at to pos is exactly its byte range.
        if (tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(place, pos))) {
            in_word = false;
            continue;
        }
        if (!in_word) {
            // Checked at the start of a word only, so the third word is copied to its end however
            // long it is.
            if (words == 3) break;
            if (words > 0) out += ' ';
            ++words;
            in_word = true;
        }
        out.append(place.substr(at, pos - at));
    }
    return out;
}

// The source application is optional; without it the line holds just the page count, as "3 стр.".
std::string header_line(const codec_ooxml::compat::Report& report, std::uint32_t pages) {
    const std::string count = std::to_string(pages) + " стр.";
    return report.source_app ? "Создан в " + *report.source_app + " · " + count : count;
}

}  // namespace tavrinel_write::app::compat_pane

namespace tavrinel_write::app {

namespace {

namespace slot = tavrinel_ui::widgets::slot;
using codec_ooxml::compat::Outcome;
using tavrinel_ui::widgets::TextStyle;

// One section of the pane: its heading, the outcome it collects, and the colour index and sign
// shared by its rows. The count in the heading uses the same colour.
struct Group {
    std::string_view label;
    Outcome outcome;
    std::size_t colour;
    std::string_view icon;
};
// The order here is the order of the sections on screen.
constexpr std::array<Group, 3> GROUPS = {{
    {"Без изменений", Outcome::Unchanged, 16, "✓"},
    {"Показано упрощённо", Outcome::Simplified, 17, "~"},
    {"Будет потеряно при сохранении в DOCX", Outcome::Lost, 18, "×"},
}};

const TextStyle SMALL{11};
const TextStyle SMALL_BOLD{11, tavrinel_ui::text::Weight::SemiBold};
const TextStyle BODY{12};
const TextStyle BOLD{12, tavrinel_ui::text::Weight::SemiBold};

}  // namespace

// Runs from top to bottom in one pass, with y as the running position. It returns early without an
// active tab or a ready report, so neither the list nor the buttons appear then.
void App::compat_pane_pass(Ui& ui, const Rect& pane) {
    namespace cp = compat_pane;
    ui::Interaction& ia = ui.interaction;
    const auto panel = ui.side_panel(ui::Id::of("compat-pane"), pane, cp::TITLE, {}, 0, true);
    // Closing takes effect for later passes; this one still draws to its end.
    if (panel.closed) report_pane_shown = false;
    if (!active) return;
    const Rect body{pane.x + 12, pane.y + 46, 306, std::max(pane.h - 56, 0.0f)};

    const compat::CompatDoc* entry = nullptr;
    for (const auto& c : compat_docs)
        if (c.serial == docs[*active].serial) entry = &c;
    std::string_view message;
    if (!entry)
        message = cp::NO_REPORT;
    else if (std::holds_alternative<compat::Pending>(entry->state))
        message = cp::PENDING;
    else if (std::holds_alternative<compat::Failed>(entry->state))
        message = cp::FAILED;
    if (!message.empty()) {
        ui.painter.text_left({body.x + 4, body.y + 4, body.w - 4, 22}, message, BODY, ui.color(slot::secondary_text));
        ia.passive(ui::Id::of("compat-pane-message"), {body.x, body.y, body.w, 26}, ui::Role::Text, message);
        return;
    }
    // std::get throws on any other alternative, so a new state of the entry needs its own message
    // branch above.
    const codec_ooxml::compat::Report report = std::get<compat::Ready>(entry->state).report;

    const Rect list{body.x, body.y, body.w, std::max(body.h - 44, 0.0f)};
    // The wheel scrolls only with the pointer over the list. Just the lower limit is applied here,
    // as the content height is not known before the rows are laid out.
    if (ia.pointer && list.contains(ia.pointer->x, ia.pointer->y))
        report_scroll = std::max(0.0f, report_scroll + ia.wheel_dy);
    ui.push_clip(list);
    float y = body.y - report_scroll;

    const std::string header = cp::header_line(report, docs[*active].page_count);
    ui.painter.text_left({body.x + 2, y, body.w - 2, 18}, header, SMALL, ui.color(slot::secondary_text));
    ia.passive(ui::Id::of("compat-pane-header").with(header), {body.x, y, body.w, 18}, ui::Role::Text, header);
    y += 18;
    ui.painter.text_left({body.x + 2, y, body.w - 2, 18}, cp::HINT, SMALL, ui.color(slot::secondary_text));
    ia.passive(ui::Id::of("compat-pane-hint"), {body.x, y, body.w, 18}, ui::Role::Text, cp::HINT);
    y += 24;

    // Filled by a click and used after the buttons are drawn, so the document is not searched in
    // the middle of the list.
    std::optional<std::string> pending_place;
    for (const Group& g : GROUPS) {
        std::vector<const codec_ooxml::compat::Item*> items;
        for (const auto& item : report.items)
            if (item.outcome == g.outcome) items.push_back(&item);
        const auto digit = static_cast<unsigned>(g.outcome);
        const Rect head{body.x, y, body.w, 28};
        ui.painter.fill_rrect(head, 6, ui.color(slot::button_hover));
        ui.painter.text_left({body.x + 10, y, body.w - 20, 28}, g.label, BOLD, ui.color(slot::text));
        const std::string n = std::to_string(items.size());
        const float nw = ui.text_width(n, BOLD);
        ui.painter.text_left({body.x + body.w - 10 - nw, y, nw + 1, 28}, n, BOLD, ui.color(g.colour));
        ia.passive(ui::Id::of("compat-pane-group").with(digit), head, ui::Role::Text, std::string(g.label) + ": " + n);
        y += 30;
        if (items.empty()) {
            // An empty Lost group is good news and gets a text of its own; the other two just say
            // there is nothing.
            const std::string_view empty = g.outcome == Outcome::Lost ? cp::EMPTY_LOST : cp::EMPTY;
            ui.painter.text_left({body.x + 10, y, body.w - 10, 22}, empty, SMALL, ui.color(slot::secondary_text));
            y += 26;
            continue;
        }
        for (std::size_t k = 0; k < items.size(); ++k) {
            const auto& item = *items[k];
            const std::string detail = cp::detail(item);
            // Empty detail skips the wrapping, so the note moves up directly under the label.
            const auto lines = detail.empty() ? std::vector<std::string>{}
                                              : ui.painter.fonts.wrap(detail, SMALL, body.w - 40, cp::DETAIL_LINES);
            const float m = static_cast<float>(lines.size());
            // The label takes the first 22, each detail line ROW_LINE and the note the last 16,
            // which is why ROW_BASE is 38. Two detail lines give 16 * 2 + 38 = 70.
            const Rect row{body.x, y, body.w, cp::ROW_LINE * m + cp::ROW_BASE};
            // The position k restarts in each group, so the outcome number is part of the id to
            // keep rows of different groups apart.
            const ui::Id id = ui::Id::of("compat-pane-row").with(digit).with(std::to_string(k));
            const ui::Hit hit = ia.hit_focusable(id, row, tavrinel_platform::Cursor::Arrow);
            ia.name(id, std::string(item.label) + " — " + detail + " (" + item.note + ")");
            // Rows without a sample can still take focus and carry a name, but they neither light
            // up nor react to a click.
            const bool has_place = item.sample.has_value();
            if (hit.hovered && has_place) ui.painter.fill_rrect(row, 6, ui.color(slot::hover));
            ui.painter.text_left({body.x + 8, y + 2, 16, 20}, g.icon, BOLD, ui.color(g.colour));
            ui.painter.text_left({body.x + 26, y + 2, body.w - 36, 20},
                                 ui.painter.fonts.elide(item.label, BODY, body.w - 36, false), BODY,
                                 ui.color(slot::text));
            for (std::size_t i = 0; i < lines.size(); ++i)
                ui.painter.text_left({body.x + 26, y + 22 + cp::ROW_LINE * static_cast<float>(i), body.w - 36, 16},
                                     lines[i], SMALL, ui.color(slot::secondary_text));
            ui.painter.text_left({body.x + 26, y + 22 + cp::ROW_LINE * m, body.w - 36, 16},
                                 ui.painter.fonts.elide(item.note, SMALL_BOLD, body.w - 36, false), SMALL_BOLD,
                                 ui.color(slot::muted_text));
            if (hit.clicked && has_place) pending_place = *item.sample;
            y += row.h + 2;
        }
        y += 6;
    }
    // Since y began at body.y - report_scroll, adding the scroll back gives the full content
    // height. With body.y 100, scroll 50 and y ending at 650 the content is 600 high; a list of
    // 400 then allows a scroll of at most 200. Content shorter than the list brings it back to 0.
    report_scroll = std::min(report_scroll, std::max(0.0f, (y + report_scroll - body.y) - list.h));
    ui.pop_clip();

    // The same 44 was taken off the list height above, so the two must change together.
    const float line_y = body.y + body.h - 44;
    ui.painter.fill_rect({body.x, line_y, body.w, 1}, ui.color(slot::border));
    const auto copy_size =
        ui.button_size(cp::COPY_LABEL, true, 16, tavrinel_ui::widgets::ButtonStyle::Outlined, std::optional<float>(30));
    const Rect copy{body.x, line_y + 7, copy_size.w, 30};
    if (ui.button(ui::Id::of("compat-pane-copy"), copy, cp::COPY_LABEL, "copy", 16,
                  tavrinel_ui::widgets::ButtonStyle::Outlined, false)
            .clicked)
        clipboard_out = report.to_text(docs[*active].title);
    const auto close_size =
        ui.button_size(cp::CLOSE_LABEL, false, 0, tavrinel_ui::widgets::ButtonStyle::Plain, std::optional<float>(30));
    if (ui.button(ui::Id::of("compat-pane-close"), {copy.x + copy.w + 8, copy.y, close_size.w, 30}, cp::CLOSE_LABEL, "",
                  0, tavrinel_ui::widgets::ButtonStyle::Plain, false)
            .clicked)
        report_pane_shown = false;

    if (!pending_place) return;
    const std::string words = cp::excerpt(*pending_place);
    bool found = false;
    {
        // The block ends the lock's life before after_edit is called. If the lock is not obtained,
        // the click is dropped.
        auto guard = docs[*active].document->lock();
        if (!guard) return;
        kernel::KernelDoc& doc = **guard;
        constexpr std::uint32_t DOCUMENT_START = 11;
        // The full sample is tried first, from the start of the document, so the first occurrence
        // is the one found.
        if (!pending_place->empty() && doc.move(DOCUMENT_START, false)) {
            const auto hit = doc.find(*pending_place, 0);
            found = hit && *hit;
        }
        // Falls back to the first three words, which may still match when the whole sample does
        // not, for example because its white space differs. It moves to the start again, so the
        // fallback does not depend on where the first try left off.
        if (!found && !words.empty() && doc.move(DOCUMENT_START, false)) {
            const auto hit = doc.find(words, 0);
            found = hit && *hit;
        }
    }
    if (found) after_edit(*active, now);
}

}  // namespace tavrinel_write::app
