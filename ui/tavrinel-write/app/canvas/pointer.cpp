/*
 * Turns one frame's pointer state into scrolling, zooming, link following, clicks, drags and the
 * context menu. The first half decides from plain values what a link address means and how presses
 * count; the App methods feed it their state and act on the answer. App::pointer finds the page
 * under the pointer, refreshes the hovered link, and then handles press, drag or release, and menu
 * in that order. The last click, the drag flag and the cached link lookup live in edit between
 * frames. Clicks reach the document through apply, while lookups lock it directly.
 */
#include "tavrinel-write/app/canvas/pointer.h"

#include <cmath>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::canvas {

namespace {

// Non-ASCII spaces count too, such as the no-break space U+00A0. The range stops at U+200A, so the
// zero-width space U+200B is kept as text.
bool white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The text without the white space at its start, and at its end when asked.
std::string_view trimmed(std::string_view text, bool both) {
    std::size_t i = 0;
    while (i < text.size()) {
        // next_utf8 moves the index it is given, so a copy is advanced; when the loop breaks, i
        // still points at the first character to keep.
        std::size_t next = i;
        if (!white_space(tavrinel_unicode::utf::next_utf8(text, next))) break;
        i = next;
    }
    text.remove_prefix(i);
    if (!both) return text;
    // keep ends just past the last character that is not white space, so inner spaces survive: for
    // "a b " it goes 1, 1, 3, 3 and the result is "a b".
    std::size_t keep = 0;
    for (std::size_t j = 0; j < text.size();) {
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, j);
        if (!white_space(c)) keep = j;
    }
    return text.substr(0, keep);
}

std::string refused(std::string_view address) {
    std::string shown(address);
    if (shown.size() > NOTICE_ADDRESS_MAX) {
        // Cut on a character boundary.
        std::size_t cut = NOTICE_ADDRESS_MAX;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
        // The bytes from cut on are dropped, and cut has stepped back over continuation bytes. A
        // two-byte letter at bytes 199 and 200 moves cut from 200 to 199, so the whole letter goes
        // rather than half of it.
        shown = shown.substr(0, cut) + "…";
    }
    return "Ссылка не открыта: «" + shown + "». Открываются только адреса http, https и mailto.";
}

}  // namespace

// Sorts an address by its start: "#top" becomes the bookmark "top", three schemes are opened, and
// everything else, the empty address included, becomes a refusal whose text is the finished
// notice.
LinkAction link_action(std::string_view address) {
    if (address.empty()) return {LinkAction::Kind::Refuse, refused(address)};
    if (address.front() == '#') return {LinkAction::Kind::Bookmark, std::string(address.substr(1))};
    // The lower-case copy serves the scheme test alone. What is opened is cut from the original
    // address, because the part after the scheme can depend on letter case.
    std::string folded(trimmed(address, false));
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (folded.starts_with("http://") || folded.starts_with("https://") || folded.starts_with("mailto:"))
        return {LinkAction::Kind::Open, std::string(trimmed(address, true))};
    return {LinkAction::Kind::Refuse, refused(address)};
}

// Gives the number of this press in a run: 1, 2, 3, then 1 again, since 3 % 3 + 1 is 1. Both
// limits are exclusive, so a press 4 pixels away on either axis starts a new run.
std::uint32_t click_count(const LastClick& last, std::uint64_t now, float x, float y) {
    if (!last.present) return 1;
    // A clock reading at or before the last click counts as no time passed; the unsigned
    // subtraction would otherwise wrap to a huge value.
    const std::uint64_t since = now > last.time ? now - last.time : 0;
    if (since < MULTI_CLICK_MS && std::fabs(x - last.x) < MULTI_CLICK_PX && std::fabs(y - last.y) < MULTI_CLICK_PX)
        return last.count % 3 + 1;
    return 1;
}

}  // namespace tavrinel_write::app::canvas

namespace tavrinel_write::app {

namespace {

// The right and bottom edges lie outside, so two rectangles that share an edge never both claim a
// point, and one of zero width or height contains none.
bool in_rect(const Rect& r, float x, float y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

}  // namespace

// The pointer counts for the canvas only while none of the surfaces that
// cover it is open.
static bool pointer_on_canvas(const App& app, const ui::Interaction& ia) {
    return ia.pointer && in_rect(app.canvas_rect, ia.pointer->x, ia.pointer->y) && !app.palette_query &&
           !app.backstage_page && !app.file_dialog && !app.history_state;
}

// Ctrl or the logo key takes precedence over Shift. Shift redirects the vertical movement only
// when the wheel reports no sideways movement of its own.
void App::pointer_wheel(ui::Interaction& ia) {
    if (!active || !pointer_on_canvas(*this, ia) || (ia.wheel_dx == 0 && ia.wheel_dy == 0)) return;
    if (ia.mods.ctrl || ia.mods.logo)
        zoom = canvas::wheel_zoom(zoom, ia.wheel_dx, ia.wheel_dy);
    else if (ia.mods.shift && ia.wheel_dx == 0)
        scroll_by(ia.wheel_dy, 0);  // a wheel without a sideways axis scrolls sideways with Shift
    else
        scroll_by(ia.wheel_dx, ia.wheel_dy);
}

void App::follow_link(const std::string& address) {
    const auto action = canvas::link_action(address);
    switch (action.kind) {
        case canvas::LinkAction::Kind::Bookmark:
            if (!active) return;
            {
                // The lock lasts only for this inner block and is released before after_edit runs.
                // A failed lock or jump leaves its text in last_error, and a successful jump
                // clears an older error.
                auto guard = docs[*active].document->lock();
                if (!guard) {
                    edit.last_error = guard.error().text;
                } else if (auto done = (*guard)->goto_bookmark(action.text); !done) {
                    edit.last_error = done.error().text;
                } else {
                    edit.last_error.reset();
                }
            }
            after_edit(*active, now);
            edit.doc_focus = true;
            break;
        case canvas::LinkAction::Kind::Open:
            // Only records the address; nothing is opened at this point.
            url_to_open = action.text;
            break;
        case canvas::LinkAction::Kind::Refuse:
            notices.push_back(action.text);
            break;
    }
}

void App::pointer(Ui& ui) {
    ui::Interaction& ia = ui.interaction;
    // Without a document or a pointer the hovered link is cleared, so the one from an earlier
    // frame does not linger.
    if (!active || !ia.pointer) {
        edit.hovered_link.reset();
        return;
    }
    const std::size_t tab = *active;
    Doc& doc = docs[tab];
    // A press acts where the button went down, not where a quick drag has
    // taken the pointer by the frame.
    const ui::Point here = ia.just_pressed ? ia.press_at : *ia.pointer;
    const float px = here.x, py = here.y;
    const auto hit = hit_page(tab, px, py);
    // The Ctrl hand drawn over a link lies on the page: a press under it is
    // a press on the link, as when the frame before had no hand.
    const std::optional<ui::Id> top = ia.top_at(px, py);
    // A hit on a page is not enough: the topmost region at the point must be that same page or the
    // link hand, so anything else drawn above the page keeps the press.
    const bool on_page = pointer_on_canvas(*this, ia) && hit &&
                         (top == ui::Id::of("page").with(hit->page) || top == canvas::LINK_HAND_ID);

    // The link under the pointer, looked up again only when the place changed.
    std::optional<std::string> address;
    if (on_page && !edit.gesture.dragging && in_rect(page_rect(tab, hit->page), px, py)) {
        // The serial and revision make the cached answer lapse when the document changes or
        // another one is shown. Positions are rounded to whole pixels, so moving from 99.6 to
        // 100.4 stays on key 100 and needs no new lookup.
        const edit::LinkKey key{doc.serial, doc.revision, std::llround(px), std::llround(py), hit->page};
        if (edit.link_key && *edit.link_key == key) {
            address = edit.link_address;
        } else {
            // The lookup uses the rounded point, so the stored answer belongs to the key and not
            // to whichever fraction came first. An empty answer is stored as well.
            const auto where = hit_page(tab, static_cast<float>(key.x), static_cast<float>(key.y));
            auto guard = doc.document->lock();
            if (guard && where) address = (*guard)->link_at(where->page, where->x_emu, where->y_emu);
            edit.link_key = key;
            edit.link_address = address;
        }
    }
    if (address)
        edit.hovered_link = edit::HoveredLink{*address, px, py};
    else
        edit.hovered_link.reset();

    if (ia.just_pressed && on_page) {
        // This comes before the gesture is touched, so following a link neither counts as a click
        // nor starts a drag.
        if (edit.hovered_link && ia.mods.ctrl) {
            follow_link(edit.hovered_link->address);
            return;
        }
        auto& g = edit.gesture;
        // The count has to be taken before the fields below are overwritten, or the press would be
        // compared with itself.
        const std::uint32_t count =
            canvas::click_count({g.has_last_click, g.last_click, g.last_x, g.last_y, g.clicks}, now, px, py);
        g.has_last_click = true;
        g.last_click = now;
        g.last_x = px;
        g.last_y = py;
        g.clicks = count;
        edit.doc_focus = true;
        // Later frames with the button held extend the selection while this is set. The branches
        // below that use up the press themselves take it back.
        g.dragging = true;
        if (find_bar) find_bar->focused = false;
        ia.focus.reset();
        ia.focus_visible = false;
        const bool shift = ia.mods.shift;
        const canvas::PageHit at = *hit;
        if (count == 2) {
            // Stays 0 when the lock fails; 0 neither enters nor leaves, so the press goes on as an
            // ordinary double click.
            std::int32_t kind = 0;
            {
                auto guard = doc.document->lock();
                if (guard) kind = (*guard)->kind_at(at.page, at.x_emu, at.y_emu);
            }
            const bool leave = hf_mode() && (kind == 1 || kind == 4 || kind == 5);
            const bool enter = !hf_mode() && (kind == 2 || kind == 3);
            if (leave || enter) {
                if (leave) {
                    close_hf();
                } else {
                    // enter_hf takes no page, so the pressed page is made current first. Kind 3
                    // passes true, as the EditFooter command does.
                    current_page = at.page;
                    enter_hf(kind == 3);
                }
                // Sent with count 1 although this is the second press, so after the switch it acts
                // as a plain click at the point.
                apply([&](kernel::KernelDoc& d) { return d.click(at.page, at.x_emu, at.y_emu, 1, false); }, now);
                g.dragging = false;
                return;
            }
        }
        if (count == 1 && !shift && picture_press(tab, px, py, at)) {
            g.dragging = false;
            return;
        }
        // Shift extends only on a single press; double and triple presses ignore it.
        apply([&](kernel::KernelDoc& d) { return d.click(at.page, at.x_emu, at.y_emu, count, shift && count == 1); },
              now);
        return;
    }
    // A drag needs only a page hit, not on_page, so it goes on while the pointer crosses something
    // drawn over the page.
    if (edit.gesture.dragging && ia.button_down && !ia.just_pressed) {
        if (hit) apply([&](kernel::KernelDoc& d) { return d.click(hit->page, hit->x_emu, hit->y_emu, 1, true); }, now);
    } else if (!ia.button_down) {
        edit.gesture.dragging = false;
    }

    // The context menu from the pointer: the caret moves to the point first
    // unless the point is inside the selection.
    if (ia.context_menu_at && !ia.context_menu_at->keyboard && on_page && !doc_menu_open && !tab_menu) {
        edit.doc_focus = true;
        // A marked word is selected whole and its suggestions head the menu.
        if (!spell_context(tab, px, py)) {
            // Removes suggestions left from an earlier menu, since no marked word was found here.
            spell_menu.reset();
            if (!selection_contains(tab, px, py))
                apply([&](kernel::KernelDoc& d) { return d.click(hit->page, hit->x_emu, hit->y_emu, 1, false); }, now);
        }
        // Opened last, once the caret or selection has settled.
        open_doc_menu(px, py);
    }
}

}  // namespace tavrinel_write::app
