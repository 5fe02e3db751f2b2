// The frame pass: the polls, the keyboard, the layout, the chrome, the page
// and the close flow, once per window event.

#include <algorithm>
#include <string>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/model/rows.h"
#include "tavrinel-platform/keys.h"
#include "tavrinel-ui/theme.h"

namespace tavrinel_hub::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::KeyPress;
using tavrinel_ui::widgets::Ui;

// Ctrl with the Latin letter in either case or the Cyrillic letter on the
// same key of a Russian layout.
bool ctrl_letter(const KeyPress& k, char32_t lower, char32_t cyrillic_lower) {
    if (!k.ctrl) return false;
    // Upper case lies 32 below lower case for Latin letters and for Cyrillic "а" to "я": "щ"
    // U+0449 gives "Щ" U+0429. It would not hold for "ё", U+0451.
    const char32_t upper = lower - 32, cyrillic_upper = cyrillic_lower - 32;
    return k.key == lower || k.key == upper || k.key == cyrillic_lower || k.key == cyrillic_upper;
}

bool is_list_page(Page p) {
    return p == Page::Home || p == Page::Recent || p == Page::Pinned;
}

}  // namespace

float App::side_width(float window_width) const {
    // The templates panel stays at any window width; the list pages give theirs up in a narrow
    // window, and the other pages have none.
    if (page == Page::Templates) return TEMPLATES_PANEL_WIDTH;
    if (is_list_page(page) && window_width >= SIDE_PANEL_MIN_WINDOW) return SIDE_PANEL_WIDTH;
    return 0;
}

// The page gets what the rail and side panel leave between the title and status bars. Sizes stop
// at zero in a tiny window, and the frame then skips drawing the page.
Layout App::layout(float w, float h) const {
    const float p = side_width(w);
    const float body = std::max(h - TITLE_HEIGHT - STATUS_HEIGHT, 0.0f);
    return Layout{
        {0, 0, w, TITLE_HEIGHT},
        {0, h - STATUS_HEIGHT, w, STATUS_HEIGHT},
        {0, TITLE_HEIGHT, RAIL_WIDTH, body},
        {w - p, TITLE_HEIGHT, p, body},
        {RAIL_WIDTH, TITLE_HEIGHT, std::max(w - RAIL_WIDTH - p, 0.0f), body},
    };
}

void App::keyboard(tavrinel_ui::ui::Interaction& in, std::uint64_t now) {
    const Id search_id = Id::of("search");
    if (page != Page::Settings) dict_word_focused = false;
    // Any other focused control keeps its keys: no shortcut, search input or list movement is
    // handled here.
    if (in.focus && *in.focus != search_id && *in.focus != Id::of("dict-add-field")) return;
    if (in.focus == search_id) search_focused = true;
    // On the settings page the dictionary has first claim, and a true result ends the key
    // handling.
    if (page == Page::Settings && dictionary_keys(in, now)) return;

    if (in.take_key([](const KeyPress& k) { return ctrl_letter(k, U'o', U'щ'); })) open_file_dialog();
    if (in.take_key([](const KeyPress& k) { return ctrl_letter(k, U'f', U'а'); })) {
        search_focused = true;
        search.anchor = 0;
        search.caret = search.text.size();
    }
    // The query may change outside the field, and the field follows it before taking input.
    if (search.text != query) search.set_text(query);
    if (search_focused) {
        const std::string before = search.text;
        auto typed = search.input(in);
        if (search.text.size() > MAX_SEARCH_BYTES) {
            // Moves the cut back while it points at a UTF-8 continuation byte, so no character is
            // split. With a limit of 5, the six bytes of "абв" would be cut at 4, leaving "аб".
            // The first read is in range because the text is longer than the limit.
            std::size_t cut = MAX_SEARCH_BYTES;
            while (cut > 0 && (static_cast<unsigned char>(search.text[cut]) & 0xC0) == 0x80) --cut;
            search.text.resize(cut);
            // The caret and selection may point past the shortened text, so both are pulled back.
            search.caret = std::min(search.caret, cut);
            search.anchor = std::min(search.anchor, cut);
        }
        // Compared after the trimming, so input that was cut away entirely does not reset the
        // selection.
        if (search.text != before) {
            query = search.text;
            selected = folder_selected = 0;
            home_scroll = 0;
        }
        if (typed.copied) clipboard = std::move(typed.copied);
        if (typed.cancelled) {
            search.clear();
            // Both copies are emptied; a query left behind would refill the field on the next
            // frame.
            query.clear();
            search_focused = false;
        }
        // The field has consumed Enter, so it is put back for the loop below, which opens the
        // selected file.
        if (typed.submitted) in.keys.push_back(KeyPress{key::Enter});
    }
    if (page == Page::Templates) return;  // the gallery's keys are its own
    // These pages' columns take the page keys themselves.
    if (page == Page::Settings || page == Page::Recovery) return;
    std::vector<KeyPress> keys;
    // Takes the whole queue, so keys that neither the folder nor the list uses are dropped rather
    // than passed on.
    keys.swap(in.keys);
    if (page == Page::Folder) {
        folder_keys(keys, now);
        return;
    }
    // Keys act in the order pressed: Down then Enter opens the next file. Adding 1 to selected,
    // rather than subtracting from the size, keeps an empty list from wrapping.
    for (const KeyPress& k : keys) {
        if (k.key == key::Enter && selected < files.size()) open(files[selected].app, files[selected].path, now);
        if (k.key == key::Up && selected > 0) --selected;
        if (k.key == key::Down && selected + 1 < files.size()) ++selected;
    }
}

// A fresh request goes through request_close. Without one, a pending close goes ahead once nothing
// blocks it, and clearing the flag reports it just once.
bool App::close_flow(bool requested) {
    if (requested) return request_close();
    if (close_pending && !close_blocked()) {
        close_pending = false;
        return true;
    }
    return false;
}

// Runs one pass in a fixed order: background results are collected, the file list is built, keys
// are handled, then the rail, page, side panel and bars are drawn, and the cards and dialogs over
// them. The close decision comes last, when every source of it is known. Later drawing covers
// earlier drawing, so a new overlay belongs after the page.
FrameOutput App::frame(Ui& ui) {
    FrameOutput out;
    auto& in = ui.interaction;
    const std::uint64_t now = in.now;
    const Id search_id = Id::of("search");
    // A press on the clear button counts as inside the search, so typing can go on after it.
    if (in.just_pressed && in.pressed != search_id && in.pressed != Id::of("search-clear")) search_focused = false;
    text_area.reset();

    if (notice && now >= notice_until) notice.reset();
    launcher->set_live_watch(page == Page::Current);
    bool live_changed = false;
    for (const LauncherEvent& e : launcher->poll()) {
        apply(e, now, live_changed);
        out.repaint = true;
    }
    if (settings.poll()) out.repaint = true;
    if (updater.poll(now)) out.repaint = true;
    // A restart into the new version closes the window as the user would.
    const bool update_exit = std::exchange(updater.exit_requested, false);
    if (recents->poll()) {
        // Texts and previews asked for the old list are not to be trusted.
        content->cancel();
        content->advance();
        previews->invalidate();
        out.repaint = true;
    }
    if (previews->poll()) out.repaint = true;
    // A clock that went backwards counts as no time passed.
    const bool live_due = now >= live_polled_at && now - live_polled_at >= LIVE_REFRESH_MS;
    if (page == Page::Current && (live_changed || live_due)) {
        if (auto docs = launcher->live_documents()) {
            live = std::move(*docs);
            if (!launcher->is_async()) live_known = true;
        } else {
            set_notice(docs.error(), now);
            live_known = true;
        }
        // Set after a failure too, so a failing launcher is asked again at the refresh interval
        // and not on every frame.
        live_polled_at = now;
        out.repaint = true;
    }
    activate_folder_view();
    if (folder_view && folder_view->poll()) out.repaint = true;
    dictionary_frame(now);
    recovery_frame(now);
    if (poll_templates()) out.repaint = true;
    if (support_view && support_view->poll()) out.repaint = true;
    content->begin_query(query);
    if (page != Page::Templates && !rows::search_key(query).empty()) {
        // Each frame indexes a bounded batch, which keeps typing responsive. Repaints go on while
        // documents remain deferred.
        if (content->index_some(recents->list(), CONTENT_BATCH)) out.repaint = true;
        // Documents left for later frames: ask for the next one.
        if (content->deferred() != 0) out.repaint = true;
    } else {
        content->cancel();
    }
    // Built after the polls and the indexing, whose results can change what matches.
    files = list_files();
    selected = files.empty() ? 0 : std::min(selected, files.size() - 1);

    const float scale = ui.painter.scale;
    // Canvas pixels become layout units: 1500 pixels at a scale of 1.5 are 1000 wide.
    const float w = static_cast<float>(ui.painter.canvas.width()) / scale;
    const float h = static_cast<float>(ui.painter.canvas.height()) / scale;
    ui.painter.fill_rect({0, 0, w, h}, ui.color(0));

    // Ctrl+Q ends the program from any page or card, through the close decision.
    const bool quit_pressed = in.take_key([](const KeyPress& k) { return ctrl_letter(k, U'q', U'й'); }).has_value();
    // With anything open over the page, the page's own keys are held back. The enlarged preview
    // counts only on the templates page.
    const bool overlay = close_pending || file_dialog || row_menu || create_menu || welcome || notices_open ||
                         support_open || env_check_open || updater.confirm_rollback.has_value() ||
                         (page == Page::Templates && gallery.state.zoom.mode != template_gallery::ZoomMode::Closed);
    dict_word_keys_after_click = false;
    if (!overlay) keyboard(in, now);
    if (!overlay) {
        // The keyboard may have changed the query, so the list is rebuilt and the selection pulled
        // back inside it before anything uses it.
        files = list_files();
        selected = files.empty() ? 0 : std::min(selected, files.size() - 1);
        keyboard_row_menu(in);
    }

    // The environment check dialog has the frame's wheel to itself.
    const float dialog_wheel = ui.interaction.wheel_dy;
    if (env_check_open) ui.interaction.wheel_dy = 0;
    // The rail may change the page, and the page the side panel's width.
    rail(ui, layout(w, h), now);
    const Layout l = layout(w, h);
    // Repeated because the rail may just have switched to a folder.
    activate_folder_view();
    // Pending previews are dropped once the layout has no place for them; the templates page is
    // left out.
    if (page != Page::Templates && !preview_wanted(l) && previews->pending()) previews->invalidate();
    if (l.page.w > 0 && l.page.h > 0) {
        switch (page) {
            case Page::Folder:
                folder_page(ui, l, now);
                break;
            case Page::Current:
                current_page(ui, l, now);
                break;
            case Page::Recent:
            case Page::Pinned:
                recent_page(ui, l, now);
                break;
            case Page::Home:
                home(ui, l.page, now);
                break;
            case Page::Recovery:
                recovery_page(ui, l.page, now);
                break;
            case Page::Updates:
                updates_page(ui, l.page, now);
                break;
            case Page::Programs:
                apps_page(ui, l.page, now);
                break;
            case Page::Help:
                help_page(ui, l.page);
                break;
            case Page::Settings:
                settings_page(ui, l.page, now);
                break;
            case Page::Templates:
                if (!gallery.unavailable) {
                    templates_page(ui, l, !overlay, now);
                } else {
                    // The catalogue could not start: its line in place of the gallery.
                    const tavrinel_ui::text::TextStyle style{13};
                    ui.painter.text_center(l.page, *gallery.unavailable, style,
                                           ui.color(tavrinel_ui::widgets::slot::muted_text));
                    ui.interaction.label(Id::of("page-note"), l.page, *gallery.unavailable);
                }
                break;
        }
    }
    if (l.side.w > 0) {
        ui.painter.fill_rect(l.side, ui.color(1));
        ui.painter.fill_rect({l.side.x, l.side.y, 1, l.side.h}, ui.color(5));
        if (page == Page::Home) home_column(ui, l.side, now);
        if (page == Page::Recent || page == Page::Pinned) preview_column(ui, l.side);
        if (page == Page::Templates && !gallery.unavailable) templates_side(ui, l.side, now);
    }
    status_bar(ui, l);
    // Only noted here; the close itself is decided after the dialogs have run.
    const bool close_pressed = title_bar(ui, l, out);

    const Rect window{0, 0, w, h};
    // A chosen item changes what the page drew before the menu: draw again.
    welcome_step(ui, window);
    notices_step(ui, window);
    const bool row_menu_was_open = row_menu.has_value();
    row_menu_frame(ui, now);
    if (row_menu_was_open && !row_menu) out.repaint = true;
    create_menu_step(ui, now);
    rollback_step(ui, window);
    if (file_dialog) {
        using tavrinel_ui::filedialog::Action;
        const auto result = file_dialog->frame(ui, window);
        if (result.action == Action::Open) {
            // Closed before the file is opened, so a dialog that opening might raise would not be
            // wiped by this reset.
            file_dialog.reset();
            open_picked(result.path, now);
        } else if (result.action == Action::Cancel) {
            file_dialog.reset();
        }
    }
    // The enlarged preview covers everything the frame drew before it.
    if (page == Page::Templates && gallery.preview_frame(ui, window, *previews)) out.repaint = true;
    if (support_open) diagnostics_frame(ui, window);
    if (env_check_open) {
        // Given back only now, after the page and panels have seen a wheel at rest.
        ui.interaction.wheel_dy = dialog_wheel;
        env_check_frame(ui, window);
    }
    out.text_area = text_area;
    out.close = close_flow(close_pressed || update_exit || quit_pressed);
    // Asked only when the frame is not closing already; the waiting card can itself allow the
    // close.
    if (!out.close && close_wait_step(ui, window)) out.close = true;
    if (in.pointer) out.cursor = in.cursor();
    out.clipboard = std::move(clipboard);
    // Moving from an optional leaves it engaged, so without the reset the next frame would hand
    // out a clipboard text again.
    clipboard.reset();
    // Keys or text nobody took ask for another frame, which is one reason the dialogs empty both.
    // The redraw flag, raised while drawing, is folded in and then cleared.
    out.repaint = out.repaint || redraw || !in.keys.empty() || !in.text.empty();
    redraw = false;
    return out;
}

}  // namespace tavrinel_hub::app
