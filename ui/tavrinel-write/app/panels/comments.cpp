/*
 * Turns the active document's comments into cards and carries out what a click on them asks for.
 * The text helpers prepare date, author and body; the pane pass wraps the bodies into cached
 * lines, draws the cards and only notes what was clicked. After the loop a pressed button goes to
 * `comment_action`, which opens a form or edits the kernel document under its lock and then
 * refreshes `doc.comments`; a click on the card itself moves the document's scroll instead.
 * Drawing works from `comment_copy`, replaced as soon as the document or its comments differ from
 * it.
 */
#include "tavrinel-write/app/panels/comments.h"

#include <algorithm>
#include <array>
#include <optional>

#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::comments_pane {

namespace {

constexpr std::array<std::string_view, 12> MONTHS = {"янв", "фев", "мар", "апр", "мая", "июн",
                                                     "июл", "авг", "сен", "окт", "ноя", "дек"};

// Takes exactly `digits` ASCII digits from `at`; a text that ends too soon, a sign or a space
// gives nullopt. Callers can therefore probe a fixed position without checking the length first.
std::optional<int> number(std::string_view text, std::size_t at, std::size_t digits) {
    if (at + digits > text.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// Seconds east of UTC the text states after its minutes (":ss", a fraction,
// then "Z", "+hh:mm" or "-hh:mm"); a bare time is UTC, as the kernel stores it.
std::optional<long> offset_after_minutes(std::string_view rest) {
    std::size_t i = 0;
    if (i < rest.size() && rest[i] == ':') {
        // Seconds must be two digits to be accepted, but their value and the fraction are dropped,
        // since only hours and minutes are shown.
        if (!number(rest, 1, 2)) return std::nullopt;
        i = 3;
        if (i < rest.size() && (rest[i] == '.' || rest[i] == ',')) {
            ++i;
            while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
        }
    }
    rest.remove_prefix(i);
    if (rest.empty() || rest == "Z" || rest == "z") return 0;
    // Only the six-character form counts: "+03:00" gives 3 * 3600 = 10800, while "+0300" gives
    // nullopt and the caller keeps the stored figures.
    if ((rest[0] == '+' || rest[0] == '-') && rest.size() == 6 && rest[3] == ':') {
        const auto h = number(rest, 1, 2), m = number(rest, 4, 2);
        if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
        const long s = *h * 3600L + *m * 60L;
        return rest[0] == '+' ? s : -s;
    }
    return std::nullopt;
}

// `month` must be 1 to 12, as it indexes MONTHS unchecked; `date_text` tests it before calling.
std::string shown(int day, int month, int year) {
    return std::to_string(day) + " " + std::string(MONTHS[static_cast<std::size_t>(month - 1)]) + " " +
           std::to_string(year);
}

// `month` must be 1 to 12 here too. February has 29 days in 2024 and 2000 but 28 in 1900, which
// divides by 100 and not by 400.
int days_in(int month, int year) {
    constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

std::string two(int v) {
    return v < 10 ? "0" + std::to_string(v) : std::to_string(v);
}

}  // namespace

// Reads the figures at the fixed positions of "YYYY-MM-DDThh:mm" and falls back in steps: no
// readable date returns the text itself, no time gives the date alone, and a time that can't be
// converted is shown as stored.
std::string date_text(std::string_view stored) {
    const auto year = number(stored, 0, 4), month = number(stored, 5, 2), day = number(stored, 8, 2);
    if (stored.size() < 10 || !year || !month || !day || *month < 1 || *month > 12) return std::string(stored);
    const bool has_time = stored.size() >= 16 && stored[13] == ':';
    if (!has_time) return shown(*day, *month, *year);
    // A full time of day moves into the local zone; anything odd in it keeps
    // the stored figures, as they are written.
    const auto hour = number(stored, 11, 2), minute = number(stored, 14, 2);
    const auto offset = offset_after_minutes(stored.substr(16));
    // The day is checked against its month because `timegm` would quietly carry an excess over,
    // turning 30 February 2024 into 1 March. The month was already checked above, so `days_in` is
    // safe to index.
    if (hour && minute && offset && *hour < 24 && *minute < 60 && *day >= 1 && *day <= days_in(*month, *year) &&
        (stored[10] == 'T' || stored[10] == 't' || stored[10] == ' ')) {
        std::tm utc{};
        utc.tm_year = *year - 1900;
        utc.tm_mon = *month - 1;
        utc.tm_mday = *day;
        utc.tm_hour = *hour;
        utc.tm_min = *minute;
        // `timegm` reads the figures as UTC, so the stated offset is taken off to get the real
        // instant: 14:07 at +03:00 is 11:07 UTC, which a clock five hours east of UTC shows as
        // 16:07. The day, month or year may change with it.
        const std::time_t t = timegm(&utc) - *offset;
        std::tm local{};
        // If the conversion fails, control falls through to the stored figures below.
        if (localtime_r(&t, &local) != nullptr)
            return shown(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900) + ", " + two(local.tm_hour) + ":" +
                   two(local.tm_min);
    }
    return shown(*day, *month, *year) + ", " + std::string(stored.substr(11, 5));
}

// The resolved mark has two forms: RESOLVED_SUFFIX opens with a separator and follows a date,
// while RESOLVED stands alone when there is none. An open comment without a date gives an empty
// string.
std::string meta_text(const kernel::CommentInfo& c) {
    const std::string date = c.date.empty() ? std::string() : date_text(c.date);
    if (!c.done) return date;
    return date.empty() ? std::string(RESOLVED) : date + std::string(RESOLVED_SUFFIX);
}

std::string author_text(const kernel::CommentInfo& c) {
    return c.author.empty() ? std::string(NO_AUTHOR) : c.author;
}

std::string one_line(std::string_view text) {
    if (text.size() > WRAP_CAP) {
        // `text[end]` is the first byte to be dropped. While it is a UTF-8 continuation byte the
        // cut would split a character, so it moves back: a two-byte letter at bytes 4095 and 4096
        // is left out whole, and 4095 bytes remain.
        std::size_t end = WRAP_CAP;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text = text.substr(0, end);
    }
    std::string out(text);
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

// Two lines give 18 * 2 + 84 = 120. The base must match the drawing below: text starts 44 under
// the card's top, and the buttons start 32 above its bottom, which leaves 8 between them.
float card_height(std::size_t lines) {
    return LINE * static_cast<float>(lines) + CARD_BASE;
}

}  // namespace tavrinel_write::app::comments_pane

namespace tavrinel_write::app {

namespace {
namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::TextStyle;
const TextStyle AUTHOR{12, Weight::SemiBold};
const TextStyle META{11};
const TextStyle BODY{12};
}  // namespace

void App::comments_pane_pass(Ui& ui, const Rect& pane) {
    namespace cp = comments_pane;
    ui::Interaction& ia = ui.interaction;
    const auto panel = ui.side_panel(ui::Id::of("comments-pane"), pane, cp::TITLE, {}, 0, true);
    if (panel.closed) comments_pane_shown = false;
    if (!active) return;
    Doc& doc = docs[*active];
    const Rect body{pane.x + 12, pane.y + 46, 276, std::max(pane.h - 56, 0.0f)};

    if (ia.pointer && body.contains(ia.pointer->x, ia.pointer->y) && ia.wheel_dy != 0) {
        // Only the lower bound is applied here; the upper one needs the total height, known after
        // the loop. Zeroing `wheel_dy` marks the wheel as used for code that reads it later.
        comments_scroll = std::max(0.0f, comments_scroll + ia.wheel_dy);
        ia.wheel_dy = 0;
    }
    if (!comment_copy || comment_copy->first != doc.serial || comment_copy->second != doc.comments) {
        // Card ids are built from list indices, so after a deletion index 2 may be another
        // comment. The new generation gives the changed list fresh ids.
        ++comment_generation;
        comment_copy = std::pair{doc.serial, doc.comments};
        comment_lines.clear();
    }
    const auto& list = comment_copy->second;
    const ui::Id prefix =
        ui::Id::of("comments-pane-card").with(doc.serial).with("generation").with(comment_generation).with("card");
    // Wrapping every card every frame would cost a long list its frame: the
    // lines keep while the list, the width and the scale do.
    if (comment_lines.size() != list.size() || comment_lines_scale != ui.painter.scale) {
        comment_lines.clear();
        comment_lines_scale = ui.painter.scale;
        for (const auto& c : list) {
            // The body is 276 wide, so a comment wraps at 256 and an indented reply at 240.
            const float cw = body.w - (c.parent ? cp::REPLY_INDENT : 0);
            comment_lines.push_back(ui.painter.fonts.wrap(cp::one_line(c.body), BODY, cw - 20, cp::MAX_LINES));
        }
    }

    ui.push_clip(body);
    float top = body.y - comments_scroll;
    float total = 0;
    // Clicks are collected here and acted on after the loop, so that no edit happens between two
    // cards of the same frame.
    std::optional<std::pair<std::size_t, cp::Kind>> pending;
    std::optional<std::size_t> shown_card;
    const auto lh = [&](const TextStyle& s) { return ui.painter.fonts.line_height(s); };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const kernel::CommentInfo& c = list[i];
        const float indent = c.parent ? cp::REPLY_INDENT : 0;
        const float x = body.x + indent, cw = body.w - indent;
        const auto& lines = comment_lines[i];
        const float h = cp::card_height(lines.size());
        const Rect card{x, top, cw, h};
        const ui::Id id = prefix.with(i);
        const ui::Hit hit = ia.hit_focusable(id, card, tavrinel_platform::Cursor::Hand);
        const std::string author = cp::author_text(c), meta = cp::meta_text(c);
        ia.name(id, "Примечание: " + author + ", " + meta + ". " + c.body);
        // A card outside the pane skips only the painting. It still registers its hit area, name
        // and buttons, and still adds to the total height.
        const bool visible = top < body.y + body.h && top + h > body.y;
        if (visible) {
            ui.painter.fill_rrect(card, 10, ui.color(hit.hovered ? slot::hover : slot::field));
            ui.painter.stroke_rrect(card, 10, 1, ui.color(slot::border));
            ui.painter.fill_rrect({x, top + 8, 3, h - 16}, 1.5f, ui.color(c.done ? slot::muted_text : slot::accent));
            const auto ink = ui.color(c.done ? slot::muted_text : slot::text);
            ui.painter.text(x + 12, top + 6 + (20 - lh(AUTHOR)) / 2,
                            ui.painter.fonts.elide(cp::one_line(author), AUTHOR, cw - 24, false), AUTHOR, ink);
            ui.painter.text(x + 12, top + 24 + (16 - lh(META)) / 2,
                            ui.painter.fonts.elide(cp::one_line(meta), META, cw - 24, false), META,
                            ui.color(slot::muted_text));
            for (std::size_t k = 0; k < lines.size(); ++k)
                ui.painter.text(x + 12, top + 44 + cp::LINE * static_cast<float>(k) + (cp::LINE - lh(BODY)) / 2,
                                lines[k], BODY, ink);
        }
        struct Button {
            std::string_view label;
            cp::Kind kind;
        };
        std::vector<Button> buttons;
        // Only an open top-level comment can be answered, so it has four buttons; replies and
        // resolved comments have three.
        if (!c.parent && !c.done) buttons.push_back({cp::REPLY, cp::Reply});
        buttons.push_back({cp::EDIT, cp::Edit});
        buttons.push_back({c.done ? cp::REOPEN : cp::RESOLVE, cp::Resolve});
        buttons.push_back({cp::DELETE, cp::Delete});
        // The buttons share the card's width: their padding shrinks before
        // the last one would pass the card's edge.
        float labels = 0;
        for (const Button& b : buttons) labels += ui.text_width(b.label, BODY);
        const float n = static_cast<float>(buttons.size());
        const float room = cw - 16 - 4 * (n - 1);
        // With four buttons on a 276 wide card the room is 276 - 16 - 12 = 248; labels of 180 in
        // total leave (248 - 180) / 4 = 17 of padding each. Short labels stop at 20, long ones at
        // 6.
        const float padding = std::clamp((room - labels) / n, 6.0f, 20.0f);
        float bx = x + 8;
        for (const Button& b : buttons) {
            const float bw = ui.text_width(b.label, BODY) + padding;
            // The button call comes before the `!pending` test so that the remaining buttons are
            // still drawn once one has been clicked.
            if (ui.button(id.with("act").with(static_cast<unsigned>(b.kind)), {bx, top + h - 32, bw, 26}, b.label, {},
                          0, ButtonStyle::Plain, false)
                    .clicked &&
                !pending)
                pending = std::pair{i, b.kind};
            bx += bw + 4;
        }
        // This follows the buttons, so a press on one of them is not also taken as a click on the
        // card.
        if (hit.clicked && !pending) shown_card = i;
        top += h + cp::CARD_GAP;
        total += h + cp::CARD_GAP;
    }
    if (list.empty()) {
        ui.painter.text(body.x, body.y + (20 - lh(BODY)) / 2, cp::EMPTY, BODY, ui.color(slot::secondary_text));
        ia.passive(ui::Id::of("comments-pane-empty"), {body.x, body.y, body.w, 20}, ui::Role::Text, cp::EMPTY);
    }
    ui.pop_clip();
    // Pulls the scroll back when the cards have become shorter: a total of 500 in a body of 400
    // allows at most 100. The cards of this frame are already placed, so the change shows in the
    // next one.
    comments_scroll = std::min(comments_scroll, std::max(0.0f, total - body.h));

    if (pending) {
        comment_action(pending->first, pending->second);
    } else if (shown_card && list[*shown_card].anchor) {
        const kernel::CommentAnchor& a = *list[*shown_card].anchor;
        // Turns points into canvas pixels: at zoom 1 a page 792 points high takes 1056, and with
        // the gap of 16 the pitch is 1072.
        const float z = zoom * 96.0f / 72.0f;
        const float pitch = doc.page_h * z + 16;
        // The anchor's height is in EMU and is brought to points before scaling. Taking off a
        // third of the canvas height puts the comment below the top edge with some text above it;
        // `clamped` then keeps the scroll within the view's limits.
        doc.scroll_y = 24 + static_cast<float>(a.page) * pitch +
                       static_cast<float>(static_cast<double>(a.y) / EMU_PER_POINT) * z - canvas_rect.h / 3;
        std::tie(doc.scroll_x, doc.scroll_y) = canvas::clamped(view_of(*active), doc.scroll_x, doc.scroll_y);
    }
}

// `index` addresses both `doc.comments` and the kernel's own list, so the two must be in the same
// order. Reply and Edit only open a form; the other kinds change the document at once.
void App::comment_action(std::size_t index, std::uint8_t kind) {
    namespace cp = comments_pane;
    if (!active || index >= docs[*active].comments.size()) return;
    const std::size_t tab = *active;
    Doc& doc = docs[tab];
    const kernel::CommentInfo c = doc.comments[index];
    if (kind == cp::Reply) {
        open_reply_form(index);
        return;
    }
    if (kind == cp::Edit) {
        open_edit_comment_form(index);
        return;
    }
    {
        auto guard = doc.document->lock();
        if (!guard) {
            notices.push_back(guard.error().text);
        } else {
            // Resolve sends the opposite of the current state, so it also reopens. Any kind that
            // reaches this point and is not Resolve deletes, so a new kind has to be handled
            // earlier.
            const auto done = kind == cp::Resolve
                                  ? (*guard)->set_comment_done(static_cast<std::uint32_t>(index), !c.done)
                                  : (*guard)->delete_comment(static_cast<std::uint32_t>(index));
            if (!done) notices.push_back(done.error().text);
        }
    }
    // The lock taken for the edit is released by now, and the refresh below takes its own.
    after_edit(tab, now);
    auto guard = docs[tab].document->lock();
    if (!guard) return;
    auto fresh = (*guard)->comments();
    // Comparing first means that a failed edit, which leaves the list as it was, does not mark the
    // document as modified here.
    if (fresh != docs[tab].comments) {
        docs[tab].comments = std::move(fresh);
        docs[tab].modified = true;
    }
}

// Passes the form the quoted author and text together with the document's serial; nothing is
// written to the document here.
void App::open_reply_form(std::size_t index) {
    if (!active || index >= docs[*active].comments.size()) return;
    const kernel::CommentInfo& c = docs[*active].comments[index];
    open_form(review::FormKind::reply(static_cast<std::uint32_t>(index)),
              form::reply_form(docs[*active].serial, c.author, c.body));
}

// Unlike the reply form, this one is given only the serial and the comment's present text.
void App::open_edit_comment_form(std::size_t index) {
    if (!active || index >= docs[*active].comments.size()) return;
    const kernel::CommentInfo& c = docs[*active].comments[index];
    open_form(review::FormKind::edit_comment(static_cast<std::uint32_t>(index)),
              form::edit_comment_form(docs[*active].serial, c.body));
}

}  // namespace tavrinel_write::app
