/*
 * Asks about unsaved changes while tabs are being closed, and runs the tab strip's context menu.
 * Each frame close_queue_pass draws the prompt for the tab the queue waits on, and passes the
 * answer to work_close_queue. closing->prompt_for carries the last drawn prompt's tab into the
 * next frame, so that input meant for what was there before does not answer it. The menu's close
 * entries only gather tab indices and hand them to request_close.
 */
#include "tavrinel-write/app/files/closing.h"

#include <cmath>

#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::widgets::TextStyle;

namespace closing {

std::string prompt_title(std::string_view tab_title) {
    return "Сохранить изменения в «" + std::string(tab_title) + "»?";
}

std::vector<tavrinel_ui::menu::MenuItem> tab_menu_items(std::size_t index, std::size_t count, bool has_path) {
    using tavrinel_ui::menu::MenuItem;
    // An entry's position is the number tab_menu_overlay switches on. The separator takes 4, which
    // makes copying the path 5, so a new entry in the middle shifts the cases there. With three
    // tabs, index 2 has nothing to its right: 2 + 1 < 3 is false.
    return {
        MenuItem{"Закрыть", "Ctrl+W", true, false},
        MenuItem{"Закрыть другие", "", count >= 2, false},
        MenuItem{"Закрыть все справа", "", index + 1 < count, false},
        MenuItem{"Открыть в новом окне", "", count >= 2, false},
        MenuItem::line(),
        MenuItem{"Копировать путь", "", has_path, false},
    };
}

}  // namespace closing

// Draws the prompt for docs[index] for one frame and returns the answer given in it, or None while
// there is none. The index must be valid. On the first frame, with shown_before false, Escape is
// the only input that can answer.
closing::Answer App::ask_save(Ui& ui, std::size_t index, bool shown_before) {
    using closing::Answer;
    ui::Interaction& ia = ui.interaction;
    // Takes the whole frame's key presses, so code that runs after the prompt does not see them.
    // An answer by key returns before anything is drawn.
    const std::vector<ui::KeyPress> keys = std::exchange(ia.keys, {});
    for (const ui::KeyPress& k : keys) {
        namespace key = tavrinel_platform::key;
        if (k.key == key::Escape) return Answer::Cancel;
        // Enter in the prompt's first frame was meant for what was there before.
        if (k.key == key::Enter && shown_before) return Answer::Save;
    }
    const Doc& d = docs[index];
    // The serial keeps one tab's prompt apart from the next tab's when the queue moves on.
    const ui::Id base = ui::Id::of("ask-save").with(std::to_string(d.serial));
    const float width = static_cast<float>(ui.painter.canvas.width()) / ui.painter.scale;
    const float height = static_cast<float>(ui.painter.canvas.height()) / ui.painter.scale;
    ia.hit(base.with("scrim"), {0, 0, width, height}, tavrinel_platform::Cursor::Arrow);
    ui.painter.fill_rect({0, 0, width, height}, ui.color(slot::backdrop));
    // Leaves 16 on each side in a small window: a width of 400 gives a box of 368, and from 472 up
    // it stays 440.
    const float w = std::min(width - 32, 440.0f);
    const Rect box{std::round((width - w) / 2), std::round(0.3f * height), w, 150};
    ia.hit(base.with("box"), box, tavrinel_platform::Cursor::Arrow);
    ui.painter.shadow(box, 14, 8, 24, {0, 0, 0, 0x2E});
    ui.painter.fill_rrect(box, 14, ui.color(slot::surface));
    ui.painter.stroke_rrect(box, 14, 1, ui.color(slot::border));

    const std::string title = closing::prompt_title(d.title);
    const TextStyle title_style{15, tavrinel_ui::text::Weight::SemiBold};
    const Rect title_box{box.x + 20, box.y + 16, w - 40, 28};
    ui.painter.text_left(title_box, ui.painter.fonts.elide(title, title_style, w - 40, false), title_style,
                         ui.color(slot::text));
    ia.passive(base.with("title"), title_box, ui::Role::Text, title);
    const Rect note_box{box.x + 20, box.y + 48, w - 40, 22};
    ui.painter.text_left(note_box, closing::PROMPT_NOTE, TextStyle{13}, ui.color(slot::secondary_text));
    ia.passive(base.with("note"), note_box, ui::Role::Text, closing::PROMPT_NOTE);

    const float bottom = box.y + 130;
    float right = box.x + w - 20;
    Answer answer = Answer::None;
    const struct {
        std::string_view label;
        tavrinel_ui::widgets::ButtonStyle style;
        Answer answer;
    } buttons[] = {
        {closing::SAVE_LABEL, tavrinel_ui::widgets::ButtonStyle::Primary, Answer::Save},
        {closing::DISCARD_LABEL, tavrinel_ui::widgets::ButtonStyle::Outlined, Answer::DontSave},
        {closing::CANCEL_LABEL, tavrinel_ui::widgets::ButtonStyle::Outlined, Answer::Cancel},
    };
    // Placed from the right edge leftwards, so the first entry, saving, ends up rightmost. The
    // loop runs on after a click, which keeps the other buttons drawn; the first click found is
    // the one that counts.
    for (const auto& b : buttons) {
        const float bw = ui.text_width(b.label, TextStyle{12}) + 20;
        const Rect r{right - bw, bottom - 30, bw, 30};
        // A click landing as the prompt first appears was aimed at what lay beneath.
        if (ui.button(base.with(b.label), r, b.label, "", 0, b.style, false).clicked && shown_before &&
            answer == Answer::None)
            answer = b.answer;
        right = r.x - 8;
    }
    return answer;
}

// Advances the close queue by one frame. The second pass lets the next tab's prompt appear in the
// same frame in which the previous one was answered.
void App::close_queue_pass(Ui& ui, kernel::Renderer& renderer, Requests& out) {
    // The prompt a tab gets is new in the frame it is first drawn, even when
    // the queue reached the tab while answering the one before it.
    std::optional<std::uint64_t> drawn;
    for (int pass = 0; pass < 2 && closing; ++pass) {
        closing::Answer answer = closing::Answer::None;
        const auto serial = prompt_serial();
        if (serial && serial != drawn) {
            // A prompt reached in the second pass counts as new even if prompt_for already names
            // its tab.
            const bool shown_before = pass == 0 && closing->prompt_for == serial;
            answer = ask_save(ui, *index_of(*serial), shown_before);
            if (answer == closing::Answer::None) drawn = serial;
        }
        if (work_close_queue(answer, renderer)) {
            out.close_window = true;
            return;
        }
        // The prompt is waiting for the user, so another pass has nothing to do. Without a serial
        // the loop goes on, since the step just taken may have reached a tab that needs asking.
        if (answer == closing::Answer::None && serial) break;
    }
    // Work on the queue may have ended it, hence the test. An empty drawn clears the mark, so a
    // prompt that comes back later is new again.
    if (closing && closing->prompt_for != drawn) closing->prompt_for = drawn;
}

void App::tab_menu_overlay(Ui& ui, Requests& out) {
    if (!tab_menu) return;
    // The state is moved out first and put back only while the menu stays open. Dismissal, a
    // choice or an index past the last tab therefore all close it without further cleanup.
    TabMenu m = std::move(*tab_menu);
    tab_menu.reset();
    if (m.index >= docs.size()) return;
    const auto items = closing::tab_menu_items(m.index, docs.size(), docs[m.index].path.has_value());
    const auto outcome = ui.menu(ui::Id::of("tab-menu"), m.state, items);
    using Kind = tavrinel_ui::menu::MenuOutcome::Kind;
    if (outcome.kind == Kind::Open) {
        tab_menu = std::move(m);
        return;
    }
    if (outcome.kind == Kind::Dismissed) return;
    std::vector<std::size_t> indices;
    // With three tabs and the menu on index 1, closing the others gathers 0 and 2, and closing to
    // the right gathers 2.
    switch (outcome.index) {
        case 0:
            request_close({m.index}, false);
            break;
        case 1:
            for (std::size_t i = 0; i < docs.size(); ++i)
                if (i != m.index) indices.push_back(i);
            request_close(indices, false);
            break;
        case 2:
            for (std::size_t i = m.index + 1; i < docs.size(); ++i) indices.push_back(i);
            request_close(indices, false);
            break;
        case 3:
            move_to_new_window(m.index);
            break;
        case 5:
            if (docs[m.index].path) out.clipboard = tavrinel_ui::filedialog::lossy_utf8(docs[m.index].path->native());
            break;
        default:
            break;
    }
}

}  // namespace tavrinel_write::app
