// The folder page: one folder of the computer with its subfolders and the
// suite's documents, read by the folder view's worker, filtered by the
// search text and browsed by pointer and keys.

#include <algorithm>
#include <cmath>
#include <string>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/app/pages/rows/rows.h"
#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"
#include "tavrinel-hub/model/recent.h"
#include "tavrinel-hub/model/rows.h"
#include "tavrinel-platform/keys.h"
#include "tavrinel-unicode/casing.h"

namespace tavrinel_hub::app {

namespace {

namespace fs = std::filesystem;
namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::KeyPress;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;

enum Slot : std::size_t { TEXT = 7, SECONDARY = 8, MUTED = 9, SELECTION = 10, HOVER = 13 };

// Rows are 38 high in steps of 40, so 2 stay free between them.
constexpr float ROW_STEP = 40, ROW_HEIGHT = 38;

// The parent to enter, none at a root (or for a bare relative name).
std::optional<fs::path> parent_of(const fs::path& p) {
    // "/home/u" gives "/home" and "/home" gives "/". "/" itself stops at this test, while a bare
    // "docs" passes it and stops at the empty parent below.
    if (!p.has_relative_path()) return std::nullopt;
    fs::path parent = p.parent_path();
    if (parent.empty() || parent == p) return std::nullopt;
    return parent;
}

// Matches these exact folder names; any other name is shown as it is.
std::string usual_label(const std::string& name) {
    if (name == "Documents") return "Документы";
    if (name == "Downloads") return "Загрузки";
    if (name == "Desktop") return "Рабочий стол";
    return name;
}

std::string entry_name(const folder::Entry& e) {
    const fs::path last = e.path.filename();
    // A path such as "/" has no last part, so the whole path stands in for the name.
    if (last.empty()) return recents::lossy_text(e.path.native());
    return recents::lossy_text(last.native());
}

}  // namespace

// The folder the user entered comes first, then docs_dir, then the first usual folder, and at last
// the working folder, so the page has a path to show in every case. Until a folder is entered, a
// changed docs_dir takes effect at the next call.
fs::path App::folder() const {
    if (folder_path) return *folder_path;
    if (auto it = settings.values().find("docs_dir"); it != settings.values().end()) return fs::path(it->second);
    if (auto dirs = recents::usual_dirs(); !dirs.empty()) return dirs.front();
    return fs::path(".");
}

// The view is built at its first use and receives the waker at that moment, if there is one. Later
// calls return the same object.
folder_worker::FolderView& App::folder_view_for_page() {
    if (!folder_view) {
        folder_view = std::make_unique<folder_worker::FolderView>(folder_command);
        if (waker) folder_view->set_waker(waker);
    }
    return *folder_view;
}

// Call this after page or folder_path has changed. Off the folder page an existing view is given
// no folder, and none is built just to be told so.
void App::activate_folder_view() {
    if (page == Page::Folder)
        folder_view_for_page().activate(folder());
    else if (folder_view)
        folder_view->activate(std::nullopt);
}

std::vector<folder::Entry> App::folder_entries() const {
    std::vector<folder::Entry> out;
    // Right after a folder change the view may still hold the previous listing. Comparing the
    // paths keeps those rows from being shown, or opened by Enter, under the new folder's name.
    if (!folder_view || !folder_view->loaded() || !folder_view->folder() ||
        !recents_worker::same_path(*folder_view->folder(), folder()))
        return out;
    const std::string key = rows::search_key(query);
    for (const folder::Entry& e : folder_view->entries())
        if (key.empty() || tavrinel_unicode::casing::to_lower_utf8(entry_name(e)).find(key) != std::string::npos)
            out.push_back(e);
    return out;
}

void App::folder_keys(std::vector<KeyPress>& keys, std::uint64_t now) {
    for (const KeyPress& k : keys) {
        // Read again for every key, because an Enter or Backspace earlier in the same batch may
        // have changed the folder and with it the list.
        const auto entries = folder_entries();
        const std::size_t last = entries.empty() ? 0 : entries.size() - 1;
        folder_selected = std::min(folder_selected, last);
        // After the clamp above, this test fails just for an empty list, where 0 < 0 is false.
        if (k.key == key::Enter && folder_selected < entries.size()) {
            open_entry(entries[folder_selected], now);
        } else if (k.key == key::Backspace && !search_focused) {
            // Not reached while the search field has focus, where Backspace edits the text.
            if (auto parent = parent_of(folder())) enter_folder(*parent);
        } else if (k.key == key::Up) {
            if (folder_selected > 0) --folder_selected;
        } else if (k.key == key::Down) {
            // Stops at the end: with five entries, 4 + 1 is cut back to 4. On an empty list it
            // stays 0.
            folder_selected = std::min(folder_selected + 1, last);
        }
    }
}

void App::folder_page(Ui& ui, const Layout& l, std::uint64_t now) {
    auto& p = ui.painter;
    auto& in = ui.interaction;
    const float W = l.page.w, H = l.page.y + l.page.h;
    // Taken once for the frame. If a button below enters another folder, the path drawn is still
    // the old one while folder_entries already asks for the new one, hence the redraw.
    const fs::path shown = folder();
    folder_worker::FolderView& view = folder_view_for_page();
    p.text(252, 72, "Папка", TextStyle{24, Weight::SemiBold}, ui.color(TEXT));

    // Usual folders: a name that is not text gets no button, the others keep their index.
    const auto dirs = recents::usual_dirs();
    float x = 252;
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        const std::string raw = dirs[i].filename().native();
        if (raw.empty() || recents::lossy_text(raw) != raw) continue;
        const std::string label = usual_label(raw);
        // Measured with the same label, icon size and style as the button gets, so the next one
        // can be placed 8 after it.
        const float bw = ui.button_size(label, true, 14, ButtonStyle::Outlined, 28.0f).w;
        const bool on = recents_worker::same_path(dirs[i], shown);
        if (ui.button(Id::of("folder-usual").with(i), {x, 112, bw, 28}, label, "open", 14, ButtonStyle::Outlined, on)
                .clicked) {
            enter_folder(dirs[i]);
            redraw = true;
        }
        x += bw + 8;
    }
    const Id up_id = Id::of("folder-up"), refresh_id = Id::of("folder-refresh");
    if (ui.button(up_id, {252, 152, 92, 28}, "Вверх", "chevron-up", 14, ButtonStyle::Outlined, false).clicked) {
        if (auto parent = parent_of(shown)) {
            enter_folder(*parent);
            redraw = true;
        }
    }
    if (ui.button(refresh_id, {352, 152, 108, 28}, "Обновить", "undo", 14, ButtonStyle::Outlined, false).clicked)
        view.refresh();
    in.name(refresh_id, view.refresh_label());
    const std::string path_text = recents::lossy_text(shown.native());
    // Ends level with the status line and the list texts: at W = 960, 472 + 676 and 252 + 896 both
    // give 1148.
    const Rect path_rect{472, 152, std::max(W - 284, 0.0f), 28};
    const TextStyle small{12};
    p.text_left(path_rect, p.fonts.elide(rows::shown(path_text), small, path_rect.w, true), small, ui.color(SECONDARY));
    in.label(Id::of("folder-path"), path_rect, rows::shown(path_text));

    // The status line: the view's error, or the listing under way.
    const Rect status{252, 192, std::max(W - 64, 0.0f), 24};
    std::optional<std::string> status_text;
    std::size_t status_slot = TEXT;
    // An error takes precedence over a listing under way. The progress text depends on whether an
    // earlier listing is loaded.
    if (view.error()) {
        status_text = *view.error();
    } else if (view.in_flight()) {
        status_text = view.loaded() ? "Обновление папки…" : "Загрузка папки…";
        status_slot = SECONDARY;
    }
    if (status_text) {
        p.text_left(status, *status_text, small, ui.color(status_slot));
        in.label(Id::of("folder-status"), status, *status_text);
    }
    // The list moves down by 32 while there is a status line.
    const float list_top = status_text ? 224 : 192;

    const auto entries = folder_entries();
    // The search or a refresh can shorten the list under the selection, so it is clamped before
    // any row is drawn.
    folder_selected = entries.empty() ? 0 : std::min(folder_selected, entries.size() - 1);
    if (entries.empty()) {
        // Without this test, a folder still being read or one that failed would be called empty.
        if (view.loaded() && !status_text) {
            const char* empty = rows::search_key(query).empty() ? "В этой папке нет папок и файлов офисных форматов"
                                                                : "По имени ничего не найдено";
            const Rect r{252, list_top, std::max(W - 64, 0.0f), 24};
            p.text_left(r, empty, small, ui.color(MUTED));
            in.label(Id::of("folder-empty"), r, empty);
        }
        return;
    }
    // With H = 800 and the list at 192, 592 / 40 = 14.8 gives 14 rows. The minimum of 1 keeps a
    // row in a very low window and stops a negative number from being cast to an unsigned type.
    const std::size_t visible = static_cast<std::size_t>(std::max(1.0f, std::floor((H - list_top - 16) / ROW_STEP)));
    // No scroll position is stored; the window follows the selection. With 14 visible rows and
    // entry 20 selected, it starts at 7 and the selected row is the last one.
    const std::size_t first = folder_selected < visible ? 0 : folder_selected - visible + 1;
    const float lw = std::max(W - 48, 0.0f);
    const std::uint64_t seconds = clock_seconds();
    std::optional<folder::Entry> to_open;
    for (std::size_t i = first; i < entries.size() && i < first + visible; ++i) {
        const folder::Entry& e = entries[i];
        const float top = list_top + static_cast<float>(i - first) * ROW_STEP;
        const Rect r{244, top, lw, ROW_HEIGHT};
        // The id follows the entry's index in the filtered list, not its place on the screen, so
        // it stays with the entry when the window moves.
        const Id id = Id::of("folder-row").with(i);
        const std::string name = rows::shown(entry_name(e));
        const auto hit = in.hit_focusable(id, r, tavrinel_ui::ui::Cursor::Arrow);
        in.name(id, name);
        in.set_role(id, tavrinel_ui::ui::Role::ListItem);
        if (i == folder_selected)
            p.fill_rrect(r, 6, ui.color(SELECTION));
        else if (hit.hovered)
            p.fill_rrect(r, 6, ui.color(HOVER));
        const float mid = top + ROW_HEIGHT / 2;
        if (e.app == folder::Entry::FOLDER) {
            p.icon("open", 266, mid, 18, ui.color(SECONDARY));
        } else {
            kind_badge(ui, {254, top + 7, 24, 24}, 5, e.app, 10, false);
        }
        // At lw = 900 the name runs from 290 to 740, the time from 766 to 991, and the size ends
        // at 1128.
        const float name_w = lw / 2;
        p.text_left({290, top, name_w, ROW_HEIGHT}, p.fonts.elide(name, small, name_w, false), small, ui.color(TEXT));
        const TextStyle tiny{11};
        p.text_left({244 + 0.58f * lw, top, 0.25f * lw, ROW_HEIGHT}, recents::when(e.modified, seconds), tiny,
                    ui.color(MUTED));
        if (e.app != folder::Entry::FOLDER)
            p.text_right({244, top, lw - 16, ROW_HEIGHT}, recents::size_text(e.size), tiny, ui.color(MUTED));

        if (hit.clicked || hit.context_menu) {
            folder_selected = i;
            redraw = true;
        }
        // Opening waits until the loop is done: entering a folder resets the selection and the row
        // menu, which the rest of the loop still reads and writes.
        if (hit.double_clicked) to_open = e;
        if (hit.context_menu) {
            const auto& at = in.context_menu_at;
            const bool keyboard = !at || at->keyboard;
            // From the keyboard, or with no recorded point, the menu opens at the lower edge of
            // the row: y is 230 for a row at 192. Otherwise it opens at the pointer.
            const float mx = keyboard ? 284 : at->at.x, my = keyboard ? top + ROW_HEIGHT : at->at.y;
            row_menu = RowMenu{e.path, tavrinel_ui::menu::MenuState::open(mx, my, keyboard, row_menu_items(2)), e};
        }
    }
    if (to_open) {
        open_entry(*to_open, now);
        redraw = true;
    }
}

}  // namespace tavrinel_hub::app
