#pragma once
// The start centre's window state: one record the window thread alone owns,
// built once per window and completed by the window shell.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-base/release.h"
#include "tavrinel-hub/app/dialogs/file_defaults.h"
#include "tavrinel-hub/app/dialogs/views.h"
#include "tavrinel-hub/app/frame.h"
#include "tavrinel-hub/app/pages/templates/gallery.h"
#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics_view.h"
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_view.h"
#include "tavrinel-hub/bridge/workers/documents/content_index.h"
#include "tavrinel-hub/bridge/workers/documents/folder_view.h"
#include "tavrinel-hub/bridge/workers/documents/preview_cache.h"
#include "tavrinel-hub/bridge/workers/recovery/recovery_view.h"
#include "tavrinel-hub/model/about.h"
#include "tavrinel-hub/model/launcher.h"
#include "tavrinel-hub/model/recents.h"
#include "tavrinel-hub/model/rows.h"
#include "tavrinel-hub/model/settings.h"
#include "tavrinel-hub/model/update_panel.h"
#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-ui/geom.h"
#include "tavrinel-ui/menu.h"
#include "tavrinel-ui/scroll_column.h"
#include "tavrinel-ui/textfield.h"
#include "tavrinel-ui/widgets.h"

namespace tavrinel_hub::app {

enum class Page : std::uint8_t {
    Home = 0,
    Programs = 1,
    Current = 2,
    Recent = 3,
    Pinned = 4,
    Templates = 5,
    Help = 6,
    Folder = 7,
    Recovery = 8,
    Settings = 9,
    Updates = 10,
};

// The toolkit's theme numbers.
enum class Theme : std::uint8_t { Light = 0, Dark = 1, HighContrast = 2 };

// A notice stays this long after the action that set it.
inline constexpr std::uint64_t NOTICE_MS = 4000;
// The tip of the day cycles through this many tips.
inline constexpr std::uint64_t TIP_COUNT = 5;
// The title bar leaves room for the system's window buttons on its left.
inline constexpr float TITLE_INSET = 78.0f;

inline constexpr const char* TEXT_CATALOG_UNAVAILABLE = "Каталог шаблонов недоступен; перезапустите Vav";
inline constexpr const char* TEXT_FOLDER_UNAVAILABLE = "Обзор папок недоступен; перезапустите Vav";
// A search is a few words; a pasted clipboard of megabytes would be shaped
// whole on every frame and every click.
inline constexpr std::size_t MAX_SEARCH_BYTES = 4096;
// The suite's release, from the program's stamp.
inline const std::string VERSION = tavrinel_base::release::version();
inline constexpr const char* PLATFORM_NAME = "Linux";
// While a query is active the index starts at most this many documents a
// frame, so typing never starts a crowd of workers at once.
inline constexpr std::size_t CONTENT_BATCH = 3;
// The Current page asks the launcher for the live list at most this often.
inline constexpr std::uint64_t LIVE_REFRESH_MS = 500;

struct App;
// The Recent and Pinned pages' line for an empty list; `buffer` holds a built one.
std::string_view recent_empty_text(const App& a, std::string& buffer);

// The running program's file, as the workers' command needs its name.
std::filesystem::path own_executable();

// The tip index for a system time in seconds since 1970 (negative before).
std::uint64_t tip_index(std::int64_t unix_seconds);

// The rollback question's body for the version asked for and the installed one.
std::string rollback_body(std::string_view version, std::string_view current);

struct RowMenu {
    std::filesystem::path path;
    tavrinel_ui::menu::MenuState menu;
    // Set for a folder-page entry: its three items act on it.
    std::optional<folder::Entry> entry = std::nullopt;
};

struct App {
    // Owned sources, released in this order.
    std::unique_ptr<recents::Recents> recents;
    std::unique_ptr<Launcher> launcher;
    std::string query;
    tavrinel_ui::textfield::LineEdit search;
    std::optional<std::pair<recents::Recent, std::uint64_t>> removed;
    updates::Updater updater;
    std::unique_ptr<content_index::ContentIndex> content;
    DiagnosticsView diagnostics;
    EnvView env_check;
    std::optional<std::string> env_check_note;
    std::optional<std::filesystem::path> profile_dir;
    std::string support_path;
    tavrinel_ui::textfield::LineEdit support_field;
    std::optional<RowMenu> row_menu;
    std::optional<tavrinel_ui::filedialog::FileDialog> file_dialog;
    std::vector<std::filesystem::path> template_roots;
    template_gallery::Page gallery;
    std::optional<std::string> clipboard;
    settings::Settings settings = settings::Settings::memory();
    file_defaults::FileDefaults file_defaults;
    std::optional<std::filesystem::path> folder_path;
    // Made when the folder page is first shown: the view starts its thread.
    std::unique_ptr<folder_worker::FolderView> folder_view;
    std::optional<content_worker::WorkerCommand> folder_command;
    std::optional<std::filesystem::path> recovery_dir;
    // Made on the first frame that knows the folder or shows the page.
    std::unique_ptr<recovery_worker::RecoveryView> recovery_view;
    std::optional<content_worker::WorkerCommand> recovery_command;
    std::optional<std::filesystem::path> dictionary_dir;
    // Made when the settings page is first shown with a dictionaries folder.
    std::unique_ptr<dictionary_worker::DictionaryView> dictionary_view;
    std::optional<content_worker::WorkerCommand> dictionary_command;
    tavrinel_ui::textfield::LineEdit dict_word;
    std::size_t dict_page = 0;
    std::size_t dict_recovery = 0;
    std::optional<std::string> notice;
    std::vector<recents::Recent> files;
    std::vector<LiveDocument> live;
    // False until the launcher first answers with the live list: an
    // asynchronous one says nothing of it before its worker has asked.
    bool live_known = false;
    std::unique_ptr<preview::Cache> previews;
    Waker waker;

    Page page = Page::Home;
    std::optional<std::uint8_t> kind_filter;
    std::size_t selected = 0;
    std::size_t folder_selected = 0;
    std::uint64_t live_polled_at = 0;
    std::uint64_t tip = 0;

    std::uint64_t notice_until = 0;
    std::optional<tavrinel_ui::geom::Rect> text_area;
    bool dict_word_focused = false;
    bool dict_word_keys_after_click = false;  // this frame's keys wait for the field's click
    bool search_focused = false;

    std::optional<std::size_t> welcome;
    std::uint8_t welcome_choice = 0;
    std::optional<tavrinel_ui::menu::MenuState> create_menu;
    bool notices_open = false;
    std::size_t notices_first = 0;
    // The text the notices view shows: the built-in one, or a test's.
    std::string_view notices = about::notices_text();
    bool support_open = false;
    // The support package dialog's view, made when the dialog first opens; the
    // window's own journal is handed to it before each job.
    std::unique_ptr<diagnostics_worker::DiagnosticsView> support_view;
    std::optional<content_worker::WorkerCommand> support_command;
    bool support_events = false;
    bool support_editing = false;
    std::size_t support_entry = 0;
    std::size_t support_scroll = 0;
    bool env_check_open = false;
    // The environment check dialog: a run due on the next frame, the selected
    // row, the first row shown; `env_check_note` is its action message.
    bool env_check_start = false;
    std::optional<std::size_t> env_check_selected;
    std::size_t env_check_scroll = 0;
    bool rollback_skip = false;
    bool close_pending = false;

    float home_scroll = 0, home_extent = 0;
    // The settings and recovery pages are taller than a window: the wheel,
    // the page keys and a scroll bar move them.
    tavrinel_ui::scroll_column::ScrollColumn settings_column, recovery_column;
    float updates_scroll = 0, updates_extent = 0;
    // The help page's article (shown as the last past the end) and its scroll;
    // the extent is the article's height measured by the frame before.
    std::size_t help_article = 0;
    float help_scroll = 0, help_extent = 0;

    bool system_dark = false;
    std::optional<Theme> theme_override;
    bool custom_chrome = false;
    bool maximized = false;
    float title_inset = TITLE_INSET;
    // A page acted after drawing what the action changes: one more frame.
    bool redraw = false;
    // The system time the rows read, fixed by tests and scenes.
    std::optional<std::uint64_t> fixed_clock;
    std::uint32_t access_nodes = 0;
    std::uint32_t access_named = 0;

    // Starts no process: each view starts its work when it is activated.
    static App create(std::unique_ptr<recents::Recents> recents, std::unique_ptr<Launcher> launcher);
    // The same with the workers' program given, and the system time.
    static App create_for(std::unique_ptr<recents::Recents> recents, std::unique_ptr<Launcher> launcher,
                          const std::filesystem::path& executable, std::int64_t unix_seconds);

    Theme theme() const;
    // True when the window may close now; otherwise the close waits.
    bool request_close();
    // Whether queued work still holds a close that was asked for.
    bool close_blocked() const;

    void set_notice(std::string text, std::uint64_t now);

    // The menu model's commands and the overlays (app/menus.cpp, app/dialogs/).
    void menu_command(std::uint32_t number, std::uint64_t now);
    void focus_search();
    void choose_create(std::size_t index, std::uint64_t now);
    void create_menu_step(tavrinel_ui::widgets::Ui& ui, std::uint64_t now);
    void rollback_step(tavrinel_ui::widgets::Ui& ui, const Rect& window);
    // True when the window may close now.
    bool close_wait_step(tavrinel_ui::widgets::Ui& ui, const Rect& window);

    // Opening and launching (app/launch.cpp).
    void open(std::uint8_t kind, const std::optional<std::filesystem::path>& path, std::uint64_t now);
    void open_dropped(const std::filesystem::path& path, std::uint64_t now);
    void open_file_dialog();
    void open_picked(const std::filesystem::path& path, std::uint64_t now);
    void enter_folder(const std::filesystem::path& folder);
    // A folder entry is entered, a document opened.
    void open_entry(const folder::Entry& entry, std::uint64_t now);
    // Shows the file in the file manager; a failure becomes the notice.
    void reveal(const std::filesystem::path& path, std::uint64_t now);
    void apply(const LauncherEvent& event, std::uint64_t now, bool& live_changed);

    // The frame pass (app/frame.cpp).
    FrameOutput frame(tavrinel_ui::widgets::Ui& ui);
    float side_width(float window_width) const;
    Layout layout(float w, float h) const;
    // The queued keys the pages act on; false when a field kept them.
    void keyboard(tavrinel_ui::ui::Interaction& in, std::uint64_t now);
    // True when the frame may close the window now.
    bool close_flow(bool requested);

    // The chrome around every page (app/bars/).
    void rail(tavrinel_ui::widgets::Ui& ui, const Layout& l, std::uint64_t now);
    // True when the close button was pressed.
    bool title_bar(tavrinel_ui::widgets::Ui& ui, const Layout& l, FrameOutput& out);
    void status_bar(tavrinel_ui::widgets::Ui& ui, const Layout& l);
    std::string status_text() const;

    // The document rows and their menu (app/pages/rows/).
    std::uint64_t clock_seconds() const;
    std::vector<recents::Recent> list_files() const;
    std::string row_second_text(const recents::Recent& r) const;
    // The content match a row shows in place of its folder, if any.
    std::optional<content::SnippetParts> row_snippet(const recents::Recent& r) const;
    void file_row(tavrinel_ui::widgets::Ui& ui, Rect r, std::size_t i, std::uint64_t now);
    float rows_card(tavrinel_ui::widgets::Ui& ui, float x, float y, float w, const std::vector<std::size_t>& indices,
                    bool grouped, std::uint64_t now);
    void open_row_menu(const recents::Recent& entry, float x, float y, bool keyboard);
    void keyboard_row_menu(tavrinel_ui::ui::Interaction& in);
    void row_menu_frame(tavrinel_ui::widgets::Ui& ui, std::uint64_t now);
    // The home page and its column (app/pages/home/).
    void home(tavrinel_ui::widgets::Ui& ui, Rect page_rect, std::uint64_t now);
    void search_field(tavrinel_ui::widgets::Ui& ui, Rect r, std::string_view placeholder);
    void continue_card(tavrinel_ui::widgets::Ui& ui, Rect c, std::size_t position, std::size_t i, std::uint64_t now);
    void undo_notice(tavrinel_ui::widgets::Ui& ui, Rect r, std::uint64_t now);
    void home_column(tavrinel_ui::widgets::Ui& ui, Rect side, std::uint64_t now);
    // The Recent and Pinned pages (app/pages/recent/).
    void recent_page(tavrinel_ui::widgets::Ui& ui, const Layout& l, std::uint64_t now);
    // The selected document's preview in the side column (app/pages/preview/).
    bool preview_wanted(const Layout& l) const;
    void preview_column(tavrinel_ui::widgets::Ui& ui, Rect side);
    // The folder page (app/pages/folder/).
    std::filesystem::path folder() const;
    std::vector<folder::Entry> folder_entries() const;
    // The folder view, made on first use; it lists `folder()` while shown.
    folder_worker::FolderView& folder_view_for_page();
    void activate_folder_view();
    void folder_keys(std::vector<tavrinel_ui::ui::KeyPress>& keys, std::uint64_t now);
    void folder_page(tavrinel_ui::widgets::Ui& ui, const Layout& l, std::uint64_t now);
    // The Current page (app/pages/current/).
    std::vector<std::size_t> shown_live() const;
    void current_page(tavrinel_ui::widgets::Ui& ui, const Layout& l, std::uint64_t now);
    // The programs page (app/pages/programs/).
    void apps_page(tavrinel_ui::widgets::Ui& ui, Rect rect, std::uint64_t now);
    // The help page (app/pages/help/).
    void help_page(tavrinel_ui::widgets::Ui& ui, Rect rect);
    // The settings page (app/pages/settings/).
    void settings_page(tavrinel_ui::widgets::Ui& ui, Rect rect, std::uint64_t now);
    // Drawn while the dictionaries folder is known; the y of its last note.
    float spelling_section(tavrinel_ui::widgets::Ui& ui, float x0, float y, float width, std::uint64_t now);
    // The dictionary view, made on first use; activated and polled each frame.
    void dictionary_frame(std::uint64_t now);
    // The new-word field's keys; true when it took the frame's keyboard.
    bool dictionary_keys(tavrinel_ui::ui::Interaction& in, std::uint64_t now);
    void dictionary_input(tavrinel_ui::ui::Interaction& in, std::uint64_t now);
    bool dictionary_queued() const;
    bool dictionary_held() const;
    // The recovery page (app/pages/recovery/).
    void recovery_frame(std::uint64_t now);
    void recovery_page(tavrinel_ui::widgets::Ui& ui, Rect rect, std::uint64_t now);
    std::size_t recovery_copies() const;
    bool recovery_queued() const;
    // The page's, the status bar's and the close-wait dialog's retry.
    void recovery_retry();
    // The updates page and the home column's card (app/pages/updates/).
    void updates_page(tavrinel_ui::widgets::Ui& ui, Rect rect, std::uint64_t now);
    // True when the card is drawn; the tip card then starts lower.
    bool update_card(tavrinel_ui::widgets::Ui& ui, Rect side, std::uint64_t now);
    // One of the status card's actions: notes, download, cancel, install at exit, restart, check.
    void update_action(int action, std::uint64_t now);
    // The first-run welcome (app/dialogs/welcome.cpp): wanted once the settings are
    // loaded without "welcome" = "done"; drawn unless the close waits.
    bool welcome_wanted() const;
    void welcome_step(tavrinel_ui::widgets::Ui& ui, const Rect& window);
    // The support package dialog (app/dialogs/support.cpp).
    void open_support();
    diagnostics_worker::DiagnosticsView& support_view_for_dialog();
    void diagnostics_frame(tavrinel_ui::widgets::Ui& ui, const Rect& window);
    // The environment check dialog (app/dialogs/env_check.cpp).
    void open_env_check();
    void env_check_frame(tavrinel_ui::widgets::Ui& ui, const Rect& window);
    // What the window tells a check: its system, device size, access counts, a private folder.
    env_check::Request env_check_request(float width, float height, float scale) const;
    // The notices view over the whole window (app/dialogs/notices.cpp).
    void notices_step(tavrinel_ui::widgets::Ui& ui, const Rect& window);
    // The templates page (app/pages/templates/).
    std::vector<template_catalog::Root> catalog_roots() const;
    // Activates the catalogue while the page is shown; true when it changed.
    bool poll_templates();
    void templates_page(tavrinel_ui::widgets::Ui& ui, const Layout& l, bool keys, std::uint64_t now);
    // The details pane in the side column.
    void templates_side(tavrinel_ui::widgets::Ui& ui, Rect side, std::uint64_t now);
    // The gallery's one-shot notice becomes the window's.
    void take_gallery_notice(std::uint64_t now);
    // A card's request handed to its editor; a refusal becomes the notice.
    void create_template(const template_gallery::Card& card, std::uint64_t now);
    // Hands the wake callback to the views that run workers.
    void set_waker(Waker w);
};

}  // namespace tavrinel_hub::app
