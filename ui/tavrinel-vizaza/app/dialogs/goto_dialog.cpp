/*
 * Turns a typed or recently used reference into a sheet and a range, moves the selection there and
 * draws the dialog that asks for it. parse_goto only reads the text; go_to_ref applies the result
 * and records it in the recent list, which goto_frame offers again on later passes. goto_frame
 * takes the dialog state out of App and puts it back when the dialog is to stay open. Refusals
 * travel back as text, with an empty optional meaning success. navigation_dialogs runs this dialog
 * ahead of the other navigation dialogs.
 */
#include "tavrinel-vizaza/app/dialogs/goto_dialog.h"

#include <algorithm>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/dialogs/dialog_parts.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

namespace {

using tavrinel_unicode::props::trim_white_space;

// What the refusal quotes of the text: a pasted page must not become a
// notice line a page long.
constexpr std::size_t QUOTED_BYTES = 256;

// Cuts on a character boundary: bytes of the form 10xxxxxx continue a UTF-8 character, so the end
// moves back to that character's first byte. If byte 256 is the second half of a two-byte letter,
// 255 bytes are kept. Reading text[end] is in range, as the text is longer than the limit.
std::string quoted(std::string_view text) {
    if (text.size() <= QUOTED_BYTES) return std::string(text);
    std::size_t end = QUOTED_BYTES;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "…";
}

const Id GOTO = Id::of("vizaza.goto");
// The recent list shows this many of the ten kept.
constexpr std::size_t GOTO_SHOWN = 6;

std::string_view strip_apostrophes(std::string_view s) {
    while (!s.empty() && s.front() == '\'') s.remove_prefix(1);
    while (!s.empty() && s.back() == '\'') s.remove_suffix(1);
    return s;
}

}  // namespace

// Without a '!' the range belongs to the active sheet. With sheets "Sheet1" and "Data", the text
// "'data'!B2:C5" gives sheet 1 and the range B2:C5. An unknown sheet or an unreadable range gives
// nullopt.
std::optional<GotoTarget> parse_goto(std::string_view text, const std::vector<std::string>& sheet_names,
                                     std::uint32_t active) {
    const std::string_view t = trim_white_space(text);
    GotoTarget out{active, {}};
    std::string_view ref = t;
    // Splits at the last '!', so a sheet name that itself contains one stays whole.
    if (const std::size_t bang = t.rfind('!'); bang != std::string_view::npos) {
        const std::string wanted =
            tavrinel_unicode::casing::to_lower_utf8(strip_apostrophes(trim_white_space(t.substr(0, bang))));
        // Both sides are lowercased, so case does not matter; the first matching sheet wins.
        const auto at = std::find_if(sheet_names.begin(), sheet_names.end(), [&](const std::string& n) {
            return tavrinel_unicode::casing::to_lower_utf8(n) == wanted;
        });
        if (at == sheet_names.end()) return std::nullopt;
        out.sheet = static_cast<std::uint32_t>(at - sheet_names.begin());
        ref = trim_white_space(t.substr(bang + 1));
    }
    auto range = refs::parse_range(ref);
    if (!range) return std::nullopt;
    out.range = *range;
    return out;
}

void App::open_goto() {
    commit_edit(0, 0);
    goto_dialog = GotoDialog{};
}

// Returns the refusal text, or nothing once the move is done. Both refusals come before any
// change, so a failed attempt leaves the sheet, selection and recent list alone.
std::optional<std::string> App::go_to_ref(std::string_view text) {
    std::vector<std::string> names;
    for (std::uint32_t s = 0, n = book.sheet_count(); s < n; ++s) names.push_back(book.sheet_name(s));
    const auto target = parse_goto(text, names, active_sheet);
    if (!target) return "«" + quoted(trim_white_space(text)) + std::string(NOT_A_CELL_TEXT);
    if (book::sheet_hidden(book, target->sheet)) return "Лист «" + names[target->sheet] + "» скрыт";
    if (target->sheet != active_sheet) {
        // The edit is committed while its own sheet is still the active one; after the switch it
        // would be committed against the new sheet.
        commit_edit(0, 0);
        active_sheet = target->sheet;
        cursor = anchor = {};
        // Scroll offsets belong to the sheet being left, so the view and any split panes start
        // from the origin before reveal runs.
        scroll = {0, 0};
        if (split)
            for (auto& s : split->scrolls) s = {0, 0};
    }
    // Drops the additional areas, so that the target is the whole selection. Its corners become
    // anchor and cursor: B2:C5 puts the anchor on B2 and the cursor on C5.
    extra_areas.clear();
    anchor = {target->range.first_row, target->range.first_col};
    cursor = {target->range.last_row, target->range.last_col};
    reveal();
    // The sheet name is always included, so the entry still leads to the same sheet when another
    // one is active. It carries no apostrophes, which parse_goto does not require.
    const std::string recorded = names[target->sheet] + "!" + target->range.a1();
    // Erasing first moves a repeated target to the top instead of listing it twice: A, B, C
    // becomes C, A, B after going to C.
    std::erase(goto_recent, recorded);
    goto_recent.insert(goto_recent.begin(), recorded);
    if (goto_recent.size() > GOTO_RECENT_LIMIT) goto_recent.resize(GOTO_RECENT_LIMIT);
    return {};
}

void goto_frame(App& app, Pass& pass) {
    if (!app.goto_dialog) return;
    GotoDialog d = std::move(*app.goto_dialog);
    app.goto_dialog.reset();
    auto& ui = pass.ui;
    using tavrinel_ui::text::TextStyle;
    // Holds a copy of the entry, because go_to_ref rearranges goto_recent, where the original
    // string lives.
    std::optional<std::string> double_entry;
    bool special = false;
    std::size_t focus = 0;
    const ModalLook look{.title = "Переход", .width = 400, .height = 400};
    const ModalEnd end = modal_frame(
        app, pass, GOTO, look, focus,
        [&](ModalKit& kit) {
            const Rect p = kit.panel;
            ui.painter.text(p.x + 20, p.y + 44, "Перейти к:", TextStyle{11}, ui.color(colour::text_secondary));
            const Rect box{p.x + 20, p.y + 66, 360, 180};
            ui.painter.fill_rrect(box, 4, ui.color(colour::field));
            ui.painter.stroke_rrect(box, 4, 1, ui.color(colour::border));
            if (app.goto_recent.empty())
                ui.painter.text(p.x + 30, box.y + (box.h - 12 * 1.3f) / 2, "Переходов ещё не было", TextStyle{12},
                                ui.color(colour::text_muted));
            const std::size_t shown = std::min(app.goto_recent.size(), GOTO_SHOWN);
            for (std::size_t i = 0; i < shown; ++i) {
                const std::string& entry = app.goto_recent[i];
                // Rows are 29 apart and 28 high, so the sixth ends at p.y + 241, inside the box
                // that ends at p.y + 246. Raising GOTO_SHOWN needs a taller box.
                const Rect r{p.x + 22, p.y + 68 + 29.f * i, 356, 28};
                const Id rid = GOTO.with("recent").with(i);
                const auto hit = ui.interaction.hit_focusable(rid, r, tavrinel_ui::ui::Cursor::Hand);
                ui.interaction.name(rid, entry);
                if (d.picked == i || hit.hovered)
                    ui.painter.fill_rrect(r, 4, ui.color(d.picked == i ? colour::accent_soft : colour::hover_soft));
                ui.push_clip({p.x + 30, r.y, 340, r.h});
                ui.painter.text(p.x + 30, r.y + 6, entry,
                                TextStyle{12, tavrinel_ui::text::Weight::Regular, tavrinel_ui::text::Family::Mono},
                                ui.color(colour::text));
                ui.pop_clip();
                // A single click copies the entry into the field and marks its row; a double click
                // goes there at once, after the frame.
                if (hit.clicked) {
                    d.picked = i;
                    d.field.set_text(entry);
                }
                if (hit.double_clicked) double_entry = entry;
            }
            ui.painter.text(p.x + 20, p.y + 256, "Ссылка:", TextStyle{11}, ui.color(colour::text_secondary));
            dialog_field(pass, GOTO.with("field"), {p.x + 20, p.y + 278, 360, 30}, "Ссылка", d.field, true);
            if (ui.button(GOTO.with("special"), {p.x + 20, p.y + 350, 120, 32}, "Выделить…", {}, 13,
                          tavrinel_ui::widgets::ButtonStyle::Outlined, false)
                    .clicked)
                special = true;
            if (auto typed = take_typed(pass)) d.field.insert(*typed);
            for (const KeyPress& k : take_keys(pass)) edit_key(pass, d.field, k, false);
        },
        [&]() -> std::optional<std::string> {
            // These two choices are handled after the frame, so the field's text must not be tried
            // as a reference. Otherwise go_to_ref both checks the text and makes the move, leaving
            // nothing to do below for a confirmed dialog.
            if (double_entry || special) return std::nullopt;
            return app.go_to_ref(d.field.text);
        });
    if (double_entry) {
        // A recent entry can fail, for example when its sheet has since been hidden. The dialog
        // then comes back with its state, beside the notice.
        if (auto error = app.go_to_ref(*double_entry)) {
            app.say(*error, true);
            app.goto_dialog = std::move(d);
        }
        return;
    }
    // The state is not put back, so this dialog closes in favour of the other one.
    if (special) {
        app.go_to_special = GoSpecial{};
        return;
    }
    if (end == ModalEnd::Open) app.goto_dialog = std::move(d);
}

// goto_frame runs before go_special_frame, so a special dialog requested in the first is already
// shown in the same pass.
void navigation_dialogs(App& app, Pass& pass) {
    goto_frame(app, pass);
    go_special_frame(app, pass);
    sheet_list_frame(app, pass);
    zoom_frame(app, pass);
}

}  // namespace tavrinel_vizaza::app
