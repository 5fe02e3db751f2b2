/*
 * Draws the modal screen shown while a failed open is recorded: either the notice with the error
 * text or the review of proposed formula repairs. frame takes the record out of the app, gives it
 * to review when a review is under way and to notice otherwise, and stores it back unless the
 * screen closed. The notice's review button opens a repair session, so the next pass draws the
 * review; Escape or Cancel there drops the session and returns to the notice. Both screens empty
 * the pass's keys, typed text and clipboard, so code later in the pass does not receive them.
 */
#include "tavrinel-vizaza/app/import/failure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/files/files.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/import/repair.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app::import_failure {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::KeyPress;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::rgba;
namespace key = tavrinel_platform::key;
namespace repair = import_repair;

namespace {

const Id BACKDROP = Id::of("vizaza.import-failure.backdrop");
const Id BOX = Id::of("vizaza.import-failure");
const Id DETAILS = Id::of("vizaza.import-failure.details");
const Id COPY = Id::of("vizaza.import-failure.copy");
const Id REVIEW = Id::of("vizaza.import-failure.review");
const Id CLOSE = Id::of("vizaza.import-failure.close");
const Id DESCRIPTION = Id::of("vizaza.import-repair.description");
const Id COPY_SOURCE = Id::of("vizaza.import-repair.copy-source");
const Id FIELD = Id::of("vizaza.import-repair.field");
const Id CANCEL = Id::of("vizaza.import-repair.cancel");
const Id PREVIOUS = Id::of("vizaza.import-repair.previous");
const Id NEXT = Id::of("vizaza.import-repair.next");
const Id SAVE = Id::of("vizaza.import-repair.save");

constexpr std::uint32_t DIM = 0x10182840;

// False without a pointer. The left and top edges count as inside and the right and bottom ones do
// not, so two touching areas never both match.
bool over(const tavrinel_ui::ui::Interaction& ia, const Rect& r) {
    return ia.pointer && ia.pointer->x >= r.x && ia.pointer->y >= r.y && ia.pointer->x < r.x + r.w &&
           ia.pointer->y < r.y + r.h;
}

// A wheel delta that is not finite counts as 0: a NaN would pass through std::clamp and stay in
// the stored scroll offset for good.
float wheel(const tavrinel_ui::ui::Interaction& ia, const Rect& r) {
    return over(ia, r) && std::isfinite(ia.wheel_dy) ? ia.wheel_dy : 0;
}

// Both screens call this before they place anything else, since the content is laid out from the
// box it returns and painted over its fill.
Rect card(Pass& pass, float width, float height) {
    auto& ui = pass.ui;
    const Rect box = modal_panel(pass.window, width, height);
    ui.interaction.block(BOX, box);
    ui.painter.shadow(box, 10, 10, 30, rgba(DIM));
    ui.painter.fill_rrect(box, 10, ui.color(colour::surface));
    return box;
}

// Scrolled lines in `area`, clipped; `offset` kept within what they need.
void scrolled_lines(Pass& pass, const Rect& area, const std::vector<std::string>& lines, float pitch, float& offset,
                    const TextStyle& style) {
    auto& ui = pass.ui;
    // 30 lines at a pitch of 20 in an area 400 high leave a limit of 200; text that fits gives 0.
    // The clamped offset is written back to the caller, so callers may overshoot in either
    // direction and rely on this call to correct it.
    const float limit = std::max(pitch * static_cast<float>(lines.size()) - area.h, 0.0f);
    offset = std::clamp(offset, 0.0f, limit);
    ui.push_clip(area);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float y = area.y + pitch * static_cast<float>(i) - offset;
        // Lines wholly outside the area are skipped; those cut by its edge are still drawn, and
        // the clip trims them.
        if (y + pitch < area.y || y > area.y + area.h) continue;
        ui.painter.text_left({area.x, y, area.w, pitch}, lines[i], style, ui.color(colour::text));
    }
    ui.pop_clip();
}

// What a screen tells frame: Keep stores the failure record again, Close lets it go. Moving
// between notice and review is also Keep.
enum class Next : std::uint8_t { Keep, Close };

// The text is wrapped before the card is drawn, because the number of lines sets the box height.
Next notice(App& app, Pass& pass, App::ImportFailure& f) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const TextStyle body{12};
    // A window 600 wide gives 568, one 1000 wide gives 720. The floor of 96 leaves 48 for the text
    // once the two side margins of 24 are taken off.
    const float width = std::max(std::min(pass.window.w - MARGIN, MAX_WIDTH), 96.0f);
    const std::string text = details(f.error, f.path);
    const auto lines = wrapped_lines(ui.painter.fonts, text, body, width - 48);
    const float height = box_height(lines.size(), pass.window.h);
    const Rect box = card(pass, width, height);

    const TextStyle heading{15, Weight::SemiBold};
    ui.painter.text_left({box.x + 24, box.y + 20, width - 48, 28},
                         ui.painter.fonts.elide(std::string(TITLE_TEXT) + f.file_name, heading, width - 48, false),
                         heading, ui.color(colour::text));
    // The 140 is 65 above the text and 75 below it for the hint and the buttons. Three lines make
    // a box of 210 and an area of 70, enough for their 60; when the window limits the height, the
    // area shrinks, down to 0, and the text scrolls.
    const Rect area{box.x + 24, box.y + 65, width - 48, std::max(height - 140, 0.0f)};
    // The same limit scrolled_lines works out, needed here for the End key and to decide whether
    // the scrolling hint is shown.
    const float limit = std::max(LINE_HEIGHT * static_cast<float>(lines.size()) - area.h, 0.0f);
    f.scroll += wheel(ia, area);
    bool close = false;
    // The steps may leave the range here; scrolled_lines below brings the offset back before
    // drawing.
    for (const KeyPress& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Up) f.scroll -= KEY_SCROLL;
        if (k.key == key::Down) f.scroll += KEY_SCROLL;
        if (k.key == key::Home) f.scroll = 0;
        if (k.key == key::End) f.scroll = limit;
        if (k.key == key::Enter || k.key == key::Escape) close = true;
    }
    // The label carries the whole text, not just the lines scrolled into view.
    ia.label(DETAILS, area, text);
    scrolled_lines(pass, area, lines, LINE_HEIGHT, f.scroll, body);
    if (limit > 0)
        ui.painter.text_left({area.x, area.y + area.h + 4, area.w, 18}, HINT_TEXT, TextStyle{11},
                             ui.color(colour::text_secondary));

    const float row = box.y + height - 52;
    // The clipboard gets f.error as stored, with the path prefix that the displayed text leaves
    // out.
    if (ui.button(COPY, {box.x + 24, row, 210, 32}, COPY_TEXT, {}, 0, ButtonStyle::Outlined, false).clicked)
        pass.requests.clipboard = f.error;
    // The review repairs refused formulas only: a book refused for another
    // cause (damage, a limit) is offered nothing it cannot open.
    if (tavrinel_ffi::sheet_repair::repairs(f.error) &&
        ui.button(REVIEW, {box.x + 242, row, 220, 32}, REVIEW_TEXT, {}, 0, ButtonStyle::Outlined, false).clicked) {
        // The session is opened on the click, not while drawing. Once f.review is set, frame sees
        // the change and asks for a repaint, and the next pass shows the review.
        auto session = tavrinel_ffi::sheet_repair::Session::open(f.path);
        if (session) {
            f.review = repair::Review::start(std::move(*session));
        } else {
            // The reason at the end of the details, scrolled into view.
            f.error += "\n" + std::string(UNAVAILABLE_TEXT) + session.error();
            // This pass has already wrapped and drawn the old text. The next one wraps the longer
            // text and clamps this huge offset to its new limit, which shows the added reason.
            f.scroll = std::numeric_limits<float>::max();
            pass.requests.repaint = true;
        }
    }
    if (ui.button(CLOSE, {box.x + width - 134, row, 110, 32}, CLOSE_TEXT, {}, 0, ButtonStyle::Primary, false).clicked)
        close = true;
    // The notice has no text field, so typed text and a paste are dropped here.
    ia.text.clear();
    ia.clipboard.reset();
    return close ? Next::Close : Next::Keep;
}

// `letter` must be a lowercase ASCII letter: 'v' is 118 and 118 - 32 is 86, 'V', so the shortcut
// also matches when the key arrives as a capital.
bool command(const KeyPress& k, char32_t letter) {
    return (k.ctrl || k.logo) && (k.key == letter || k.key == letter - 32);
}

// The byte offset nearest to `x` in the field whose caret was drawn at `caret_x`.
std::size_t caret_at(const Ui& ui, const tavrinel_ui::textfield::LineEdit& e, float caret_x, float x) {
    const TextStyle font{12};
    const std::string_view before = std::string_view(e.text).substr(0, std::min(e.caret, e.text.size()));
    // Finds where the text starts, even if that is left of the field. With the caret drawn at 300
    // and 250 of text before it, the origin is 50, and a click at 110 is 60 into the text.
    const float origin = caret_x - ui.text_width(before, font);
    return tavrinel_ui::textfield::offset_at(
        std::string_view(e.text).substr(0, std::min(e.text.size(), FIELD_SHOWN_BYTES * 4)), ui.painter.fonts,
        x - origin, font);
}

// Needs f.review set and r.current a valid index into the plan's changes. Everything drawn and
// edited in one pass belongs to that one change; a move to another is collected in `go` and made
// after the buttons.
Next review(App& app, Pass& pass, App::ImportFailure& f) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    repair::Review& r = *f.review;
    const auto& change = r.session.plan.changes[r.current];
    // Being drawn once counts as seen, and the save button depends on all changes having been
    // seen.
    r.visited[r.current] = true;
    const float width = std::max(std::min(pass.window.w - MARGIN, REVIEW_WIDTH), 96.0f);
    const float height = std::max(std::min(pass.window.h - MARGIN, REVIEW_HEIGHT), 96.0f);
    const Rect box = card(pass, width, height);
    const float x = box.x + 24, w = width - 48;
    const TextStyle body{12};

    const TextStyle heading{15, Weight::SemiBold};
    ui.painter.text_left({x, box.y + 18, w, 28},
                         std::string(repair::TITLE_TEXT) + std::to_string(r.current + 1) +
                             std::string(repair::OF_TEXT) + std::to_string(r.count()),
                         heading, ui.color(colour::text));
    const Rect area{x, box.y + 56, w, DESCRIPTION_HEIGHT};
    r.scroll += wheel(ia, area);
    const std::string description = r.description();
    ia.label(DESCRIPTION, area, description);
    scrolled_lines(pass, area, wrapped_lines(ui.painter.fonts, description, body, w), REVIEW_LINE_HEIGHT, r.scroll,
                   body);

    if (ui.button(COPY_SOURCE, {x, box.y + 164, 260, 30}, repair::COPY_SOURCE_TEXT, {}, 0, ButtonStyle::Outlined, false)
            .clicked)
        pass.requests.clipboard = change.issue.formula;
    ui.painter.text_left({x, box.y + 204, w, 20}, change.shared ? repair::SHARED_LABEL : repair::SINGLE_LABEL, body,
                         ui.color(colour::text));
    tavrinel_ui::textfield::LineEdit& editor = r.editors[r.current];
    const Rect field{x, box.y + 226, w, 32};

    Next next = Next::Keep;
    bool back = false;
    // Moves are held within the first and last change: with three changes, Enter at index 2 stays
    // at 2 and PageUp at 0 stays at 0. The Previous and Next buttons below override what the keys
    // chose.
    std::size_t go = r.current;
    for (const KeyPress& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Escape)
            back = true;
        else if (k.key == key::Enter || k.key == key::PageDown)
            go = std::min(go + 1, r.count() - 1);
        else if (k.key == key::PageUp)
            go = go > 0 ? go - 1 : 0;
        // The paste below joins the lines it brings.
        else if (!command(k, U'v'))
            modal_edit_key(pass, editor, k, true);
    }
    // Keys, then typed text, then the paste are applied before the field is drawn, so it shows
    // this pass's edits and returns a caret position that matches them.
    repair::type_into(editor, std::exchange(ia.text, {}));
    if (auto pasted = std::exchange(ia.clipboard, std::nullopt)) repair::paste_into(editor, *pasted);
    const FieldDrawn drawn = draw_field(pass, FIELD, field, repair::FIELD_NAME, editor, true, {});
    // The extra outline appears only while there is a selection, that is, while anchor and caret
    // differ.
    if (editor.anchor != editor.caret)
        ui.painter.stroke_rrect({field.x + 1, field.y + 1, field.w - 2, field.h - 2}, 4, 1, ui.color(colour::accent));
    if (drawn.clicked && ia.pointer) {
        // Setting both ends drops any selection. The field is already drawn, so the moved caret is
        // not in this pass's picture.
        editor.caret = editor.anchor = caret_at(ui, editor, drawn.caret_x, ia.pointer->x);
    }

    ui.painter.text_left({x, box.y + 266, w, 20}, change.suggestion ? repair::GUESS_ADVICE : repair::TYPE_ADVICE,
                         TextStyle{11}, ui.color(colour::text_secondary));
    ui.painter.text_left({x, box.y + 286, w, 20}, repair::LOSS_ADVICE, TextStyle{11}, ui.color(colour::text_secondary));
    // The error of a failed save takes the place of the progress count and is elided to one line.
    const std::string progress = r.status ? *r.status
                                          : std::string(repair::SEEN_TEXT) + std::to_string(r.visited_count()) + "/" +
                                                std::to_string(r.count()) + std::string(repair::SEEN_END_TEXT);
    ui.painter.text_left({x, box.y + 316, w, 20}, ui.painter.fonts.elide(progress, body, w, false), body,
                         ui.color(r.status ? colour::danger : colour::text));

    const float row = box.y + height - 52;
    // The right-hand buttons are placed from the right edge inwards. In a box 760 wide, save
    // starts at 496, forward at 440 and backward at 384, with gaps of 8.
    const Rect save{box.x + width - 24 - 240, row, 240, 32};
    const Rect forward{save.x - 56, row, 48, 32};
    const Rect backward{forward.x - 56, row, 48, 32};
    if (ui.button(CANCEL, {x, row, 100, 32}, repair::CANCEL_TEXT, {}, 0, ButtonStyle::Outlined, false).clicked)
        back = true;
    if (repair::review_button(ui, PREVIOUS, backward, repair::PREVIOUS_TEXT, ButtonStyle::Outlined, r.current > 0))
        go = r.current - 1;
    if (repair::review_button(ui, NEXT, forward, repair::NEXT_TEXT, ButtonStyle::Outlined, r.current + 1 < r.count()))
        go = r.current + 1;
    const bool saving = repair::review_button(ui, SAVE, save, repair::SAVE_TEXT, ButtonStyle::Primary, r.all_visited());
    r.go(go);
    if (back) {
        // This destroys the review that `r`, `change` and `editor` refer to, so none of them may
        // be used after it. The corrections typed so far go with it.
        f.review.reset();
        return Next::Keep;
    }
    if (!saving) return next;
    // A failed save keeps the review and its editors, with the reason shown in the progress line
    // from the next pass on.
    auto written = r.session.save_copy(r.corrections());
    if (!written) {
        r.status = written.error();
        return Next::Keep;
    }
    const std::string copy = written->string();
    app.file_dialog.reset();
    auto opened = app.open_here_or_new(copy, pass.requests);
    if (opened) {
        app.say(std::string(repair::SAVED_TEXT) + files::shown(copy), false);
        return Next::Close;
    }
    // The copy was written but did not open, so the screen falls back to the notice, which names
    // the copy and gives the reason.
    f.review.reset();
    f.error = std::string(repair::MADE_TEXT) + files::shown(copy) + ". " + opened.error();
    return Next::Keep;
}

}  // namespace

// With a path shown as "a.xlsx", "a.xlsx: damaged" becomes "damaged". The prefix is removed once
// at most, and a message without it comes back whole.
std::string details(std::string_view message, std::string_view path) {
    const std::string prefix = files::shown(path) + ": ";
    if (message.starts_with(prefix)) message.remove_prefix(prefix.size());
    return std::string(message);
}

std::vector<std::string> wrapped_lines(const tavrinel_ui::text::Fonts& fonts, std::string_view text,
                                       const TextStyle& style, float width) {
    std::vector<std::string> out;
    // The loop ends after the piece that has no LF behind it, so there is always at least one
    // line: an empty text gives one empty line, and "a\n" gives "a" and an empty one.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A CR at the very end of the text, with no LF after it, is kept.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        auto pieces = fonts.wrap(line, style, width, MAX_WRAPPED_LINES);
        if (pieces.empty()) pieces.emplace_back();
        for (auto& p : pieces) out.push_back(std::move(p));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

// 10 lines need 350; in a window 300 high the box gets 268 and the rest is reached by scrolling.
float box_height(std::size_t lines, float window_height) {
    return std::min(BASE_HEIGHT + LINE_HEIGHT * static_cast<float>(lines), window_height - MARGIN);
}

void frame(App& app, Pass& pass) {
    if (!app.import_failure) return;
    // The record leaves the app for the length of the pass: saving from the review opens a book,
    // which can write app.import_failure while the review still works on this record.
    App::ImportFailure failure = std::move(*app.import_failure);
    app.import_failure.reset();
    auto& ui = pass.ui;
    ui.interaction.block(BACKDROP, pass.window);
    ui.painter.fill_rect(pass.window, rgba(DIM));
    const bool reviewing = failure.review.has_value();
    const Next next = reviewing ? review(app, pass, failure) : notice(app, pass, failure);
    // The screen changed after this pass had drawn the old one, so another pass is needed to show
    // the new one.
    if (reviewing != failure.review.has_value()) pass.requests.repaint = true;
    if (next == Next::Close) {
        pass.requests.repaint = true;
        return;
    }
    // A copy that failed to open filled the slot with its own failure: ours says more.
    app.import_failure = std::move(failure);
}

}  // namespace tavrinel_vizaza::app::import_failure
