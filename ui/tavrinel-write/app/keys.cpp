/*
 * Decides who gets the keys, typed text and pasted text of a frame. key_queue offers each press to
 * one receiver after another: key tips, command palette, find bar, spelling panel, Escape
 * handling, document editing and last the window's shortcuts. route_text then sends the text along
 * a similar path. The order is what lets an open surface keep input away from the document. A
 * keytip_level of 2 means that the tips are hidden.
 */
#include "tavrinel-write/app/keys.h"

#include <array>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/bars/palette.h"
#include "tavrinel-write/app/canvas/geometry.h"
#include "tavrinel-write/app/find/card.h"

namespace tavrinel_write::app {

namespace keys {

namespace {

// а..я in alphabet order, each with the Latin key it shares; ё sits on the
// backquote key, which no shortcut uses.
constexpr std::array<char, 32> CYRILLIC_KEYS{
    'f', ',', 'd', 'u', 'l', 't', ';', 'p', 'b', 'q', 'r', 'k', 'v', 'y',  'j', 'g',
    'h', 'c', 'n', 'e', 'a', '[', 'w', 'x', 'i', 'o', ']', 's', 'm', '\'', '.', 'z',
};

}  // namespace

// Maps a letter to the Latin key in the same place, so shortcuts work in the Russian layout too.
// Cyrillic с, U+0441, has index 17 and gives 'c'. Capitals map like small letters, other codes
// come back unchanged, and the range tests keep the index below 32.
std::uint32_t latin_key(std::uint32_t code) {
    if (code >= 'A' && code <= 'Z') return code - 'A' + 'a';
    if (code >= 0x0430 && code <= 0x044F) return static_cast<unsigned char>(CYRILLIC_KEYS[code - 0x0430]);
    if (code >= 0x0410 && code <= 0x042F) return static_cast<unsigned char>(CYRILLIC_KEYS[code - 0x0410]);
    return code;
}

}  // namespace keys

namespace {

namespace key = tavrinel_platform::key;

// Relies on the named keys being numbered from Enter upwards, above the character codes; the
// queue's end mark lies in that range but is no key.
bool is_named(std::uint32_t code) {
    return code >= key::Enter && code != keys::END_OF_QUEUE;
}

// Control characters never reach a one-line field.
std::string without_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, i);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
        // Copies the original bytes of the character, so multibyte text passes through unaltered.
        // "a", a tab and "b" become "ab".
        out.append(text.substr(start, i - start));
    }
    return out;
}

// Movement codes of the caret keys, without and with Ctrl.
struct Move {
    std::uint32_t key, plain, ctrl;
};
// With Ctrl, Up shares its code with Home and Down with End.
constexpr Move MOVES[] = {
    {key::Left, 1, 3}, {key::Right, 2, 4}, {key::Up, 5, 11}, {key::Down, 6, 12}, {key::Home, 7, 11}, {key::End, 8, 12},
};

// The kernel's key kinds of the editing keys.
struct EditKey {
    std::uint32_t key, kind;
};
// editing_key picks out Backspace and Delete by their kinds being at most 2, so these numbers
// can't be reordered freely.
constexpr EditKey EDIT_KEYS[] = {{key::Enter, 3}, {key::Backspace, 1}, {key::Delete, 2}, {key::Tab, 4}};

}  // namespace

// Handles shortcuts that work without the document having the focus. While it is being edited,
// editing_key sees the press first, so a combination listed in both places reaches this method
// only if editing_key refuses it.
bool App::window_shortcut(const ui::KeyPress& k) {
    const std::uint32_t letter = keys::latin_key(k.key);
    if (k.ctrl && !k.alt) {
        switch (letter) {
            case 'n':
                run(k.shift ? Cmd{Cmd::NewWindow} : Cmd{Cmd::NewDocument});
                return true;
            case 'o':
                run(Cmd::Open);
                return true;
            case 'w':
                run(Cmd::CloseDocument);
                return true;
            case 'q':
                // Every window of the program, each through its save prompts.
                if (k.shift) return false;
                request_quit();
                quit_others = true;
                return true;
            case 'p':
                if (k.shift)
                    run(Cmd::CommandPalette);
                else
                    run(Cmd::Print);
                return true;
            case 'k':
                run(Cmd::LinkForm);
                return true;
            case 's':
                if (!k.shift) return false;
                run(Cmd::ToggleStylesPane);
                return true;
            case '8':
                // Shift+8 may arrive as '8' with Shift or already as '*'; both toggle the marks.
                if (!k.shift) return false;
                marks_shown = !marks_shown;
                return true;
            case '*':
                marks_shown = !marks_shown;
                return true;
            case '=':
            case '+':
                run(Cmd::zoom_by(0.1f));
                return true;
            case '-':
                run(Cmd::zoom_by(-0.1f));
                return true;
            case '0':
                run(Cmd::zoom_to(1.0f));
                return true;
            default:
                break;
        }
        if (k.key == key::F1) {
            run(Cmd::ToggleRibbon);
            return true;
        }
        if (k.key == key::Tab) {
            // Wraps from the last tab to the first: with three tabs, index 2 goes to 0. With a
            // single tab the press is still taken, but nothing changes.
            if (docs.size() >= 2 && active) active = (*active + 1) % docs.size();
            return true;
        }
    }
    if (k.ctrl && k.alt && letter == 'm') {
        run(Cmd::CommentForm);
        return true;
    }
    if (k.alt && !k.ctrl && letter == 'q') {
        run(Cmd::CommandPalette);
        return true;
    }
    if (k.key == key::function_key(7) && !k.shift) {
        run(Cmd::Spelling);
        return true;
    }
    if (k.key == key::PageUp || k.key == key::PageDown) {
        // Moves by nine tenths of the canvas, so a strip of the old view stays visible: 540 for a
        // height of 600.
        scroll_by(0, (k.key == key::PageUp ? -0.9f : 0.9f) * canvas_rect.h);
        return true;
    }
    return false;
}

bool App::editing_key(const ui::KeyPress& k, Requests& out) {
    // Shift counts 1 and Ctrl 2, so both together give 3.
    const std::int32_t m = (k.shift ? 1 : 0) | (k.ctrl ? 2 : 0);
    for (const EditKey& e : EDIT_KEYS)
        if (k.key == e.key && !k.alt) {
            // Ctrl+Tab switches tabs instead.
            if (e.key == key::Tab && k.ctrl) return false;
            const auto call = [&](kernel::KernelDoc& d) { return d.key(e.kind, m); };
            // Backspace and Delete: kinds 1 and 2.
            if (e.kind <= 2 && active && has_notes(docs[*active]))
                apply(call, now);
            else
                apply_local(call, now);
            return true;
        }
    for (const Move& mv : MOVES)
        if (k.key == mv.key && !k.alt) {
            const std::uint32_t code = k.ctrl ? mv.ctrl : mv.plain;
            // Shift travels beside the movement code and doesn't alter it.
            apply([&](kernel::KernelDoc& d) { return d.move(code, k.shift); }, now);
            return true;
        }
    // Below this point only Ctrl combinations without Alt remain; plain characters reach the
    // document through route_text.
    if (!k.ctrl || k.alt) return false;
    switch (keys::latin_key(k.key)) {
        case 'a':
            apply([](kernel::KernelDoc& d) { return d.select_all(); }, now);
            return true;
        case 'b':
            apply_format([](kernel::KernelDoc& d) { return d.toggle(1); }, now);
            return true;
        case 'i':
            apply_format([](kernel::KernelDoc& d) { return d.toggle(2); }, now);
            return true;
        case 'u':
            apply_format([](kernel::KernelDoc& d) { return d.toggle(3); }, now);
            return true;
        case 'l':
            apply_format([](kernel::KernelDoc& d) { return d.set_alignment(0); }, now);
            return true;
        case 'e':
            apply_format([](kernel::KernelDoc& d) { return d.set_alignment(1); }, now);
            return true;
        case 'r':
            apply_format([](kernel::KernelDoc& d) { return d.set_alignment(2); }, now);
            return true;
        case 'j':
            apply_format([](kernel::KernelDoc& d) { return d.set_alignment(3); }, now);
            return true;
        case 'z':
            if (k.shift)
                apply([](kernel::KernelDoc& d) { return d.redo(); }, now);
            else
                apply([](kernel::KernelDoc& d) { return d.undo(); }, now);
            return true;
        case 'y':
            apply([](kernel::KernelDoc& d) { return d.redo(); }, now);
            return true;
        case 'c':
            // Without a selection the clipboard request stays as it was, yet the press counts as
            // handled.
            if (auto text = selected_text()) out.clipboard = std::move(text);
            return true;
        case 'x':
            if (auto text = selected_text()) {
                // The text is taken before the deletion, which sends the Delete kind without
                // modifiers. With nothing selected this is skipped, so Ctrl+X can't remove a
                // neighbouring character.
                out.clipboard = std::move(text);
                apply([](kernel::KernelDoc& d) { return d.key(2, 0); }, now);
            }
            return true;
        case 's':
            // Refused here so that window_shortcut can use Ctrl+Shift+S for the styles pane.
            if (k.shift) return false;
            save(now);
            return true;
        case 'f':
            open_find(false);
            return true;
        case 'h':
            open_find(true);
            return true;
        default:
            return false;
    }
}

void App::key_queue(ui::Interaction& ia, Requests& out) {
    // The presses are moved into a local list, so the loop doesn't depend on what a handler does
    // to ia.keys. The clear is needed because a moved-from vector is not guaranteed to be empty.
    std::vector<ui::KeyPress> queue = std::move(ia.keys);
    ia.keys.clear();
    for (const ui::KeyPress& k : queue) {
        // The mark ends the pass; presses queued behind it are dropped.
        if (k.key == keys::END_OF_QUEUE) break;
        if (k.key == key::AltTap) {
            keytip_prefix.clear();
            // A tap of Alt hides visible tips. Hidden ones appear at level 0, unless the palette,
            // a pop-up or the file view is open.
            if (keytip_level != 2)
                keytip_level = 2;
            else if (!palette_query && !popup && !backstage_page)
                keytip_level = 0;
            continue;
        }
        if (keytip_level != 2) {
            if (!is_named(k.key)) {
                keytip_press(ia, static_cast<char32_t>(k.key));
            } else if (k.key == key::Escape) {
                // Escape goes back one step at a time: first the typed prefix, then level 1 to 0,
                // then 0 to hidden. From level 1 with a prefix it takes three presses.
                if (!keytip_prefix.empty())
                    keytip_prefix.clear();
                else
                    keytip_level = keytip_level == 1 ? 0 : 2;
            } else {
                // Any other named key hides the tips and is used up by that, so an arrow doesn't
                // also move the caret.
                keytip_level = 2;
            }
            continue;
        }
        if (palette_query) {
            if (k.key == key::Escape) {
                palette_query.reset();
            } else if (k.key == key::Up) {
                if (palette_selection > 0) --palette_selection;
            } else if (k.key == key::Down) {
                ++palette_selection;
            } else if (k.key == key::Enter) {
                palette_enter();
            } else if (palette_line_pressed(ia)) {
                // Held back until the click on the query line has been dealt with, so that keys
                // and click keep their order.
                palette_after_click.push_back(k);
            } else {
                palette_key(ia, k);
            }
            continue;
        }
        // The find bar and the spelling panel come before the general Escape branch and so can
        // claim Escape for themselves.
        if (find_key(k)) continue;
        if (spell_key(k)) continue;
        // One press closes one thing, the first found in this order. Only when nothing is left to
        // close does the document give up the focus.
        if (k.key == key::Escape && k.no_mods()) {
            if (popup)
                popup.reset();
            else if (backstage_page)
                backstage_page.reset();
            else if (ribbon_peek)
                ribbon_peek = false;
            else if (hf_mode())
                close_hf();
            else
                edit.doc_focus = false;
            continue;
        }
        if (editing() && editing_key(k, out)) continue;
        // The last receiver: its result is ignored, and a press it doesn't know is lost.
        window_shortcut(k);
    }
}

void App::route_text(ui::Interaction& ia) {
    if (keytip_level != 2) {
        // Taken out whole, so letters left over when the tips close can't end up in the document.
        const std::string typed = std::exchange(ia.text, {});
        std::size_t i = 0;
        // Each letter goes to the tips; once they are hidden the rest is dropped.
        while (i < typed.size() && keytip_level != 2) {
            const char32_t c = tavrinel_unicode::utf::next_utf8(typed, i);
            if (c != U' ' && c != U'\t' && c != U'\n' && c != U'\r') keytip_press(ia, c);
        }
        return;
    }
    if (palette_query) {
        // Typed after the press on the query line: taken once it is drawn.
        if (!palette_line_pressed(ia)) palette_text(ia);
        return;
    }
    if (find_focused() && !more_tabs_menu_open) {
        find_card::insert(*find_bar, std::exchange(ia.text, {}));
        // Ctrl+V's text: line breaks and other controls dropped, as typed.
        if (auto pasted = std::exchange(ia.clipboard, std::nullopt)) find_card::insert(*find_bar, *pasted);
        return;
    }
    // Text that has no receiver here stays in ia.
    if (!editing()) return;
    // Typed text goes in before pasted text when a frame brings both. Each is a separate
    // apply_local call, and empty strings cause none.
    const std::string typed = std::exchange(ia.text, {});
    if (!typed.empty() && active) apply_local([&](kernel::KernelDoc& d) { return d.insert_text(typed); }, now);
    std::optional<std::string> pasted = std::exchange(ia.clipboard, std::nullopt);
    if (pasted && !pasted->empty() && active)
        apply_local([&](kernel::KernelDoc& d) { return d.paste_text(*pasted); }, now);
}

void App::palette_text(ui::Interaction& ia) {
    // Read before the reset below, which keeps the same paste from being inserted again. Pasted
    // text goes through pasted_line, typed text through without_controls.
    const std::string pasted = ia.clipboard ? palette::pasted_line(*ia.clipboard) : std::string();
    ia.clipboard.reset();
    palette_insert(without_controls(std::exchange(ia.text, {})) + pasted);
}

void App::scroll_by(float dx, float dy) {
    if (!active) return;
    Doc& d = docs[*active];
    // Turns page sizes in points into logical pixels at the current zoom: 72 points become 96 at
    // zoom 1.
    const float s = zoom * 96.0f / 72.0f;
    const float ph = d.page_h * s, pages = static_cast<float>(d.page_count);
    const Rect c = canvas_rect;
    const float max_x = std::max(canvas::content_width(c.w, d.page_w * s) - c.w, 0.0f);
    // Content height is the pages, 16 between neighbours and 48 more. Three pages of 1000 make
    // 3080, so a canvas 700 high scrolls down to 2380. The outer max keeps the limit at zero when
    // everything fits, as std::clamp needs an upper bound no lower than the lower one.
    const float max_y = std::max(pages * ph + std::max(pages - 1, 0.0f) * 16 + 48 - c.h, 0.0f);
    d.scroll_x = std::clamp(d.scroll_x + dx, 0.0f, max_x);
    d.scroll_y = std::clamp(d.scroll_y + dy, 0.0f, max_y);
}

}  // namespace tavrinel_write::app
