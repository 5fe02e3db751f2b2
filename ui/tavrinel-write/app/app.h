#pragma once
// The whole state of one word-processor window between two frames, and the
// tabs of its documents. One window thread owns it; only the documents,
// each behind its shared lock, are reached by other threads.
#include <array>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-ui/menu.h"
#include "tavrinel-ui/textfield.h"
#include "tavrinel-ui/ui.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-write/app/canvas/geometry.h"
#include "tavrinel-write/app/cmd.h"
#include "tavrinel-write/app/compat/compat.h"
#include "tavrinel-write/app/document/pictures.h"
#include "tavrinel-write/app/document/table_picker.h"
#include "tavrinel-write/app/edit.h"
#include "tavrinel-write/app/files/export.h"
#include "tavrinel-write/app/files/protect.h"
#include "tavrinel-write/app/files/recover.h"
#include "tavrinel-write/app/files/windows.h"
#include "tavrinel-write/app/find/find.h"
#include "tavrinel-write/app/form/form.h"
#include "tavrinel-write/app/frame.h"
#include "tavrinel-write/app/history/history.h"
#include "tavrinel-write/app/print/print.h"
#include "tavrinel-write/app/review/review.h"
#include "tavrinel-write/app/review/stats.h"
#include "tavrinel-write/app/spelling/misses.h"
#include "tavrinel-write/app/spelling/panel.h"
#include "tavrinel-write/app/spelling/speller.h"
#include "tavrinel-write/app/tabs.h"
#include "tavrinel-write/bridge/doc.h"
#include "tavrinel-write/bridge/queries.h"
#include "tavrinel-write/bridge/renderer.h"
#include "tavrinel-write/model/keytips.h"
#include "tavrinel-write/model/ribbon.h"

namespace tavrinel_write::app {

namespace ui = tavrinel_ui::ui;
using tavrinel_ui::widgets::Ui;

inline constexpr float MIN_ZOOM = 0.25f;
inline constexpr float MAX_ZOOM = 5.0f;
// Points per EMU: page sizes come from the kernel in EMU.
inline constexpr double EMU_PER_POINT = 12700;
// The page shown when the kernel cannot tell a new tab's size.
inline constexpr float A4_WIDTH_PT = 595.3f, A4_HEIGHT_PT = 841.9f;
inline constexpr std::string_view UNTITLED_PREFIX = "Документ ";
inline constexpr std::string_view TITLE_SUFFIX = " — Quobrix Duver";
inline constexpr std::string_view NO_TAB_TITLE = "Quobrix";
inline constexpr std::string_view NEW_DOC_LOCALE = "ru-RU";

using SharedDoc = kernel::SharedDoc;

// A page picture in the rectangle `at`, a band at a time, each named by its
// serial so a frame reads only the bands that are new. A picture of the
// rectangle's device size lands row for row, as one image of it would.
void draw_picture(Ui& ui, const kernel::PagePicture& picture, const Rect& at);

// A fingerprint of what a page's counts are made from: its body texts, their
// labels and order, not the paragraph numbers an edit on an earlier page moves.
std::uint64_t page_print(const std::vector<kernel::PageParagraph>& page);

struct Doc {
    std::string title;
    std::vector<kernel::OutlineItem> outline;
    std::vector<std::vector<kernel::PageParagraph>> page_paragraphs;
    // Each page's `page_print`, taken when its paragraphs are read: what a
    // count after an edit compares, so it reads only the pages that changed.
    std::vector<std::uint64_t> page_prints;
    std::vector<kernel::CommentInfo> comments;
    std::optional<std::filesystem::path> path;
    std::optional<std::string> password;
    SharedDoc document;
    std::uint64_t serial = 0;
    float scroll_x = 0, scroll_y = 0;
    std::uint64_t revision = 0;
    std::uint32_t page_count = 1;
    float page_w = A4_WIDTH_PT, page_h = A4_HEIGHT_PT;
    float nav_scroll = 0;
    bool modified = false;
};

// The one open pop-up under the ribbon.
// The kind of a collapsed group's pop-up.
inline constexpr std::uint8_t GROUP_POPUP = 4;

struct Popup {
    std::uint8_t kind = 0;             // 0 symbols, 1 colour, 2 font families, 3 font sizes, 4 a collapsed group
    bool highlight = false;            // kind 1: the highlight palette, else the text colour's
    Rect anchor;                       // the control that opened it
    std::uint64_t tab = 0, group = 0;  // kind 4
};

// The menu of ribbon tabs that did not fit the row.
struct RibbonMenu {
    std::vector<std::uint64_t> tabs;
    tavrinel_ui::menu::MenuState state;
};

// Where the ribbon's groups were laid out in the last frame; key tips read it.
struct RibbonLayout {
    bool laid_out = false;
    Rect area;
};

using protect::PasswordPrompt;

// What the one file dialog of the window is for; none after a cancel.
struct FilePurpose {
    enum class Kind : std::uint8_t { Open, Save, Export, Picture };
    Kind kind = Kind::Open;
    std::uint64_t serial = 0;  // the tab to save
};

// The tab strip's context menu, for the tab at `index`.
struct TabMenu {
    std::size_t index = 0;
    tavrinel_ui::menu::MenuState state;
};

// The cached formatting at the caret and whether it sits in a table row.
struct RowPagination {
    std::uint8_t keep = 2;  // 2: not in a table row
    std::uint8_t repeat = 0;
};

class App {
  public:
    explicit App(std::string kernel_version);

    // Documents and tabs.
    std::vector<Doc> docs;
    std::optional<std::size_t> active;
    std::uint64_t next_serial = 1;
    std::vector<std::filesystem::path> recent;
    std::vector<std::filesystem::path> broker_paths;
    // Files another program of the suite opens (a workbook chosen in the
    // open dialog), handed to the broker, which starts or finds that program.
    std::vector<std::filesystem::path> elsewhere_paths;
    // Ctrl+Q: the broker is to ask the program's other windows to quit too.
    bool quit_others = false;
    std::string kernel_version;

    // Time and keyboard focus.
    std::uint64_t now = 0;
    edit::EditState edit;

    // View settings.
    float zoom = 1.0f;
    std::uint8_t view_mode = 1;
    std::optional<std::uint8_t> theme_choice;
    bool system_dark = false;
    bool nav_pane_shown = true;
    bool styles_pane_shown = true;
    bool ruler_shown = true;
    bool comments_pane_shown = true;
    bool report_pane_shown = false;
    bool marks_shown = false;
    bool ribbon_collapsed = false;
    bool ribbon_peek = false;  // a collapsed ribbon opened for a moment
    std::uint64_t ribbon_tab = 0;
    // A tab named on the command line ("--tab") shows even where the row
    // does not offer it, until another tab is chosen.
    std::optional<std::uint64_t> named_tab;
    bool window_maximised = false;
    float title_inset = 0;
    bool window_buttons = false;
    Rect canvas_rect;
    std::uint32_t current_page = 0;
    std::string font_family_text = "Carlito";
    std::string font_size_text = "11";
    std::uint32_t highlight_colour = 0x00FFFF00;
    std::uint32_t text_colour = 0x00C00000;

    // Chrome.
    std::optional<std::uint64_t> backstage_page;
    std::uint8_t keytip_level = 2;  // 2 hidden, 0 the tab row's, 1 the tab's commands
    std::string keytip_prefix;
    std::optional<std::string> palette_query;
    std::uint64_t palette_selection = 0;
    // The query line's caret, selection and scroll; its text follows palette_query.
    tavrinel_ui::textfield::LineEdit palette_field;
    // Keys of a frame whose press is on the query line: they came after the
    // press, so they wait until the line's drawing has placed the caret.
    std::vector<ui::KeyPress> palette_after_click;
    std::optional<Popup> popup;
    std::vector<ui::Id> disabled_controls;

    // Caches of the active document, refreshed every frame.
    std::optional<kernel::CaretState> caret_state;
    RowPagination row_pagination;
    std::vector<kernel::StyleInfo> styles;
    std::optional<std::uint64_t> styles_revision;

    // Open dialogs. Each is a modal surface of its own pass; absent while closed.
    std::optional<closing::Closing> closing;
    std::optional<PasswordPrompt> password_prompt;
    std::deque<protect::Purpose> password_queue;
    std::optional<tavrinel_ui::filedialog::FileDialog> file_dialog;
    std::optional<FilePurpose> file_purpose;
    std::optional<TabMenu> tab_menu;
    bool doc_menu_open = false;
    // The open page menu: its number and the toolkit's state; placed when
    // it opened at a control, else beside the pointer at its first frame.
    std::uint8_t page_menu_number = 0;
    std::optional<tavrinel_ui::menu::MenuState> page_menu;
    bool page_menu_placed = false;
    // The new table's size being picked (table_picker.cpp).
    std::optional<table_picker::Picker> table_picker_state;
    bool more_tabs_menu_open = false;
    bool compat_confirm_open = false;
    // At most one modal form, with what it is for; opening one drops the other.
    std::optional<std::pair<review::FormKind, form::Form>> form;
    bool spelling_open = false;

    // Requests for the window shell, taken after the frame.
    std::optional<std::string> clipboard_out;
    std::optional<std::string> edit_clipboard_out;
    bool paste_requested = false;
    std::optional<std::string> url_to_open;
    std::vector<std::string> notices;
    std::optional<std::uint64_t> notice_since;
    std::optional<std::uint64_t> repaint_after;
    std::optional<Rect> ime_area;
    std::optional<PrintJob> print_request;
    // Set by the window for each frame: shows what the frame drew so far
    // (true) or only marks the point (false).
    std::function<void(bool show)> show_drawn;

    // Tabs (tabs.cpp).
    void add_doc(std::string title, std::optional<std::filesystem::path> path, kernel::KernelDoc document);
    void new_doc();
    void close_doc(std::size_t index, kernel::Renderer& renderer);
    void request_close(const std::vector<std::size_t>& indices, bool quit);
    void request_quit();
    bool checked(std::uint8_t kind, std::uint8_t arg) const;
    // One step of the close queue; the answer is the save prompt's for the
    // queue's first tab in this frame. True when the window is to close.
    bool work_close_queue(closing::Answer answer, kernel::Renderer& renderer);
    // The serial the save prompt is shown for, if any, after the last step.
    std::optional<std::uint64_t> prompt_serial() const;
    std::optional<std::size_t> index_of(std::uint64_t serial) const;

    // Commands (cmd.cpp).
    void run(Cmd cmd);
    void act(Action action);
    void menu_command(std::uint32_t item);
    std::optional<std::string> tooltip_text(const ui::Interaction& ia, ui::Id id) const;
    static float clamped_zoom(float z);

    // Edit transactions (edit.cpp).
    template <class Call>
    void apply(Call&& call, std::uint64_t at);
    // For typing, deleting and pasting: the refresh starts at the page the
    // caret was on and reads only as far as the change reaches.
    template <class Call>
    void apply_local(Call&& call, std::uint64_t at);
    // For formatting within one paragraph (toggles, font, colour, alignment):
    // the refresh starts at the paragraph's first page. Selections over
    // several paragraphs, lists and headers read every page.
    template <class Call>
    void apply_format(Call&& call, std::uint64_t at);
    // The pages an edit began on, for a refresh that starts there. `format`:
    // the text kept, so whole paragraphs around it count as touched.
    struct LocalEdit {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        bool format = false;
    };
    // Without `local` every page is read.
    void after_edit(std::size_t index, std::uint64_t at, std::optional<LocalEdit> local = std::nullopt);
    void after_edit_pub(std::size_t index) { after_edit(index, now); }
    std::optional<std::string> selected_text();
    bool selection_contains(std::size_t index, float x, float y);
    void edit_act(Action action, std::uint64_t at);
    void scroll_by(float dx, float dy);
    // Readers of the active document for the ribbon's toggles; false with no
    // tab or a poisoned lock.
    bool hyphenation_on() const;
    bool tracking_on() const;
    std::optional<kernel::SectionSetup> section_now() const;
    bool section_flag_on(bool first_page) const;

    // Page geometry of a tab (canvas/geometry.cpp).
    canvas::View view_of(std::size_t index) const;
    Rect page_rect(std::size_t index, std::uint32_t page) const;
    std::optional<canvas::PageHit> hit_page(std::size_t index, float x, float y) const;
    // The page whose rectangle holds the point, if any.
    std::optional<std::uint32_t> page_under(std::size_t index, float x, float y) const;
    void show_page(std::uint32_t page);

    // The canvas pass (canvas/paint.cpp, canvas/pointer.cpp) and pictures (pictures.cpp).
    void canvas(Ui& ui, kernel::Renderer& renderer, const Rect& given, Requests& out);
    void comment_markers(Ui& ui);
    void pointer_wheel(ui::Interaction& ia);
    void pointer(Ui& ui);
    void follow_link(const std::string& address);
    void picture_drag_pass(Ui& ui);
    std::optional<kernel::Picture> picture_now() const;
    std::optional<Rect> picture_frame() const;
    bool picture_press(std::size_t tab, float px, float py, const canvas::PageHit& at);
    void set_picture(const kernel::Picture& picture);
    std::expected<void, std::string> insert_picture_file(const std::filesystem::path& path);
    std::expected<void, std::string> drop_path(const std::filesystem::path& path);
    // The size and offsets of the selected picture in millimetres; nothing without one.
    void open_picture_form();
    std::expected<void, std::string> picture_form_submit(const std::vector<std::string>& fields);
    std::optional<pictures::PictureDrag> picture_drag;
    // Files: opening (open.cpp), saving (save.cpp), the password prompt
    // (protect.cpp), the save prompt and the tab menu (closing.cpp), new
    // documents from templates (templates_new.cpp).
    std::expected<void, std::string> open_path(const std::filesystem::path& path);
    void open_file_dialog();
    void recent_touch(const std::filesystem::path& path);
    void show_import_notice(const std::string& title, const std::string& warnings);
    // The notice of pictures shown as a frame; the document keeps its file.
    void show_picture_notice(const std::string& title, const std::string& names);
    void save(std::uint64_t at);
    void save_to(std::size_t index, const std::filesystem::path& path, std::uint64_t at);
    void save_docx_in_place(std::size_t index, const std::filesystem::path& path, std::uint64_t at);
    void open_save_dialog_for(std::size_t index);
    bool save_dialog_shown() const;
    void request_encrypt();
    closing::Answer ask_save(Ui& ui, std::size_t index, bool shown_before);
    void tab_menu_overlay(Ui& ui, Requests& out);
    // Where built-in templates are copied for the kernel; empty: the user's
    // private temporary folder.
    std::string template_folder;
    std::expected<void, std::string> new_template(std::string_view text);
    std::expected<void, std::string> new_external_template_checked(
        const std::filesystem::path& path, const std::optional<std::array<std::uint8_t, 32>>& digest);

    // Document safety: recovery copies and autosave (recover.cpp).
    recover::Recovery recovery;
    std::optional<std::string> last_recovery_error;
    std::optional<std::uint64_t> last_autosave_ms;
    // A message equal to the last one is not shown again until a copy is written.
    void recovery_error(std::string message);
    std::expected<void, std::string> ensure_recovery_lease();
    void enable_recovery_excluding(const std::filesystem::path& dir, std::optional<std::filesystem::path> excluded);
    void adopt_recovery(recover::RecoveryCopy copy, kernel::KernelDoc document, std::optional<std::string> password);
    void release_recovery(const recover::RecoveryCopy& copy);
    void next_recovery_prompt();
    void recovery_cleanup();
    void autosave_start(bool synchronous);
    void autosave_collect(bool wait, std::optional<std::uint64_t> tab);
    void autosave_done(std::uint64_t tab, std::uint64_t revision, std::expected<void, std::string> result);
    std::expected<void, std::string> clear_recovery_for_protection(std::uint64_t tab);
    void drop_copy(std::uint64_t tab);
    // The end of a frame: finished jobs, the interval's timer, the wake-ups.
    void autosave_tick(std::uint64_t now_ms, Requests& out);
    // Moving a tab to a new window process, the broker's view of the tabs (windows.cpp).
    std::optional<windows::PendingHandoff> pending_handoff;
    std::optional<std::pair<std::filesystem::path, std::uint64_t>> received_handoff;
    // A new instance of the program for the shell to start after the frame,
    // and the line its standard input gets.
    std::optional<std::vector<tavrinel_platform::SelfArgument>> launch_args;
    std::optional<std::string> launch_stdin;
    void move_to_new_window(std::size_t index);
    void drop_pending_handoff();
    void poll_handoff(std::uint64_t now_ms, kernel::Renderer& renderer);
    void handoff_launch_failed();
    std::expected<void, std::string> adopt_handoff(const Handoff& handoff);
    void confirm_handoff_received();
    void request_new_window();
    std::vector<tavrinel_broker::DocumentState> broker_documents(std::uint32_t pid) const;
    bool focus_broker_document(std::uint32_t pid, std::string_view id);
    std::expected<void, std::string> open_or_focus(const std::filesystem::path& path);
    // The end of a frame, before autosave: the acknowledgement's poll and its wake-ups.
    void handoff_tick(std::uint64_t now_ms, kernel::Renderer& renderer, Requests& out);

    // Copies (export.cpp), printing (print.cpp) and earlier versions (history.cpp).
    std::optional<exporting::Request> pending_export;
    std::optional<exporting::ExportConfirm> export_confirm;
    exporting::Result export_result;
    float export_scroll = 0;
    std::optional<history::HistoryState> history_state;
    std::optional<std::string> print_status;
    print::Files print_files;
    // Where print files are made; empty: the user's private temporary folder.
    std::string print_folder;
    void request_export(std::uint8_t kind);
    void pick_export(const exporting::Request& request);
    // The save dialog's path for the pending export.
    void export_chosen(const std::filesystem::path& path);
    void export_panel_pass(Ui& ui, float width, float height);
    void backstage_export(Ui& ui, const Rect& content, float content_top);
    void show_history();
    void history_pass(Ui& ui, float width, float height);
    void prepare_print();
    void print_result(std::optional<std::string> outcome);
    // After the shell handed the job's file over: the file goes, whatever the outcome.
    void print_handed(const std::string& path, std::optional<std::string> outcome);
    void backstage_print(Ui& ui, float width, float top);

    // The file view (backstage.cpp).
    void backstage_pass(Ui& ui, float width, float height);
    void backstage_create(Ui& ui, float top);
    void backstage_info(Ui& ui, float top);
    void backstage_settings(Ui& ui, float top);

    // The command palette and the title row's search box (palette.cpp).
    float palette_slide = 0;
    void search_box(Ui& ui, const Rect& row);
    void palette_pass(Ui& ui, float width, float height);
    void palette_enter();
    // The query line, its text set to the query first (capped at QUERY_LIMIT).
    tavrinel_ui::textfield::LineEdit& palette_line();
    // Typed or pasted text at the query's caret: nothing when it would pass QUERY_LIMIT.
    void palette_insert(std::string_view text);
    // A press for the query line (arrows, Home, End, Delete, Backspace, Ctrl+A, clipboard).
    void palette_key(ui::Interaction& ia, const ui::KeyPress& press);
    // The frame's typed text and a paste without Ctrl+V, for the query.
    void palette_text(ui::Interaction& ia);
    // True in a frame whose button press is on the query line.
    static bool palette_line_pressed(const ui::Interaction& ia);

    // Spelling (spelling/): the checker, the panel, the marks of the visible
    // pages and the context menu's spelling part.
    struct SquiggleEntry {
        std::uint64_t revision = 0, generation = 0;
        std::vector<spell::Squiggle> list;
    };
    spell::Speller speller;
    std::optional<spell::SpellPanel> spell_panel;
    std::optional<spell::SpellMenu> spell_menu;
    // By (tab serial, page): the marks of the page's latest revisions, newest
    // last, so a picture that lags behind the text is drawn with its own.
    std::map<std::pair<std::uint64_t, std::uint32_t>, std::deque<SquiggleEntry>> squiggle_cache;
    // Revisions of marks kept a page: a picture some keys old still finds its own.
    static constexpr std::size_t SQUIGGLE_REVISIONS = 8;
    spell::LineMisses line_misses;
    // The marks drawn in the last frame, in window pixels.
    std::vector<std::pair<Rect, spell::Squiggle>> spell_hits;
    tavrinel_ui::menu::MenuState doc_menu_state;
    // F7, the spelling command and the context menu's "Орфография…".
    void open_spelling();
    void close_spelling();
    void spell_act(std::string_view action);
    // A right-click at a window point of tab `tab`: true when it hit a mark.
    bool spell_context(std::size_t tab, float x, float y);
    std::vector<std::string> spell_menu_labels() const;
    // The document context menu at a window point; shown from the next frame.
    void open_doc_menu(float x, float y);
    // A pop-up, menu or picker over the window is open.
    bool popup_shown() const;
    void doc_menu_pass(Ui& ui);
    void replace_misspelt(std::string_view word, std::string_view suggestion);
    // The panel's scan slice; true while it wants another frame soon.
    bool spell_scan(std::uint64_t slice_ms);
    void spell_panel_frame(Ui& ui, const Rect& pane);
    bool spell_key(const ui::KeyPress& k);
    // The marks of the visible pages of the active tab (canvas/paint.cpp).
    // The marks of pages first, first + 1, …: each page's as of the revision
    // its picture shows (`shown`), none over a page shown without one.
    void squiggles(Ui& ui, std::uint32_t first, const std::vector<std::optional<std::uint64_t>>& shown);

    // The DOCX compatibility check (compat.cpp): one record per scanned tab,
    // the in-place save waiting for a scan, and the question before a DOCX
    // file is overwritten with losses.
    compat::ScanDrain compat_drain;  // destroyed after the records
    std::vector<compat::CompatDoc> compat_docs;
    std::optional<compat::WaitingSave> compat_waiting;
    std::optional<compat::DocxConfirm> docx_confirm;
    void compat_start(std::uint64_t serial, const std::filesystem::path& path, std::optional<std::string> password);
    compat::CompatDoc* compat_record(std::uint64_t serial);
    const compat::Report* compat_report(std::size_t index) const;
    bool compat_scanning() const;
    // Early in every frame: drops records of closed tabs, takes finished
    // scans, runs a waiting save.
    void compat_collect(std::uint64_t at);
    void compat_after_docx_save(std::uint64_t serial, const std::filesystem::path& path);
    void save_docx_copy(std::size_t index, const std::filesystem::path& path);
    // The confirmation's dialog, once per frame while it exists (compat_dialog.cpp).
    void docx_confirm_step(Ui& ui, float width, float height);
    // The notice bar (compat_bar.cpp) and the report pane (compat_pane.cpp).
    bool compat_bar_wanted() const;
    void compat_bar_pass(Ui& ui, const Rect& bar);
    float report_scroll = 0;
    void compat_pane_pass(Ui& ui, const Rect& pane);

    // The frame (frame.cpp) and its parts.
    Requests frame(Ui& ui, kernel::Renderer& renderer, std::uint64_t now_ms);
    Layout layout_for(float width, float height) const;
    std::pair<std::optional<std::string>, std::optional<std::string>> undo_redo_labels();
    std::string window_title() const;
    bool modal_open() const;
    bool editing() const;

    void restart_numbering();
    void toggle_hyphenation();

    // Modal forms (form/step.cpp): the pass, the submit and its one edit.
    void open_form(review::FormKind kind, form::Form f);
    void form_pass(Ui& ui);
    std::expected<void, std::string> form_step(const review::FormKind& kind, const form::Form& f, std::size_t button);
    // One kernel call on a tab's document, then the refresh; a changed
    // comment list marks the tab modified.
    // `within_paragraph`: the edit formats the caret's paragraph only, so the
    // refresh starts at its first page.
    template <class Op>
    std::expected<void, std::string> form_op(std::size_t index, std::uint64_t at, Op&& op,
                                             bool within_paragraph = false);
    void open_para_form();
    std::expected<void, std::string> para_form_submit(std::size_t tab, const std::vector<std::string>& fields,
                                                      std::uint64_t at);
    // Links, bookmarks, comments and tracked changes (review.cpp).
    void open_link_form();
    void open_bookmark_form();
    void open_comment_form();
    std::vector<std::string> bookmarks_now() const;
    // The target of the link at a point of a page, EMU from its top-left corner.
    std::optional<std::string> link_under(std::uint32_t page, std::int64_t x, std::int64_t y) const;
    void toggle_tracking();
    void goto_revision(bool forward);
    void resolve_revisions(bool accept, bool all);
    // Page menus and header/footer editing (pages.cpp).
    void open_choice(std::uint8_t menu);
    void page_menu_pass(Ui& ui);
    void choose(std::uint8_t menu, std::size_t index);
    void open_table_picker();
    void table_picker_pass(Ui& ui);
    bool hf_mode() const;
    void enter_hf(bool footer);
    void close_hf();
    void open_picture_dialog();
    // Paragraph styles by display name (styles.cpp).
    std::optional<std::string_view> caret_style_ru() const;
    void style_pick(std::string_view name, std::uint64_t at);
    void style_pick(std::string_view name) { style_pick(name, now); }

    // The status bar (status.cpp), statistics (stats.cpp), find (find.cpp,
    // find/card.cpp) and the side panes (panels/).
    stats::Memo stats_memo;
    std::optional<edit::FindBar> find_bar;
    std::uint64_t nav_tab = 0;
    std::uint64_t picked_style = 0;
    float comments_scroll = 0;
    std::optional<std::pair<std::uint64_t, std::vector<kernel::CommentInfo>>> comment_copy;
    std::uint64_t comment_generation = 0;
    std::vector<std::vector<std::string>> comment_lines;  // each card's wrapped body, for the comment copy
    float comment_lines_scale = 0;
    std::optional<stats::Figures> stats();
    void open_stats();
    void open_stats_form(const std::vector<std::pair<std::string, std::string>>& rows);
    void open_find(bool replace);
    void find_run(edit::FindMode mode, std::uint64_t at);
    bool find_focused() const { return find_bar && find_bar->focused; }
    void status_pass(Ui& ui, const Rect& strip);
    void navigation_pass(Ui& ui, kernel::Renderer& renderer, const Rect& pane);
    void styles_pane_pass(Ui& ui, const Rect& pane);
    void comments_pane_pass(Ui& ui, const Rect& pane);
    void comment_action(std::size_t index, std::uint8_t kind);
    void open_reply_form(std::size_t index);
    void open_edit_comment_form(std::size_t index);
    void find_card_pass(Ui& ui, const Rect& canvas);
    bool find_key(const ui::KeyPress& k);

    // The ribbon (app/ribbon/), its pop-ups, key tips and tooltips, and the
    // list commands (app/lists.cpp).
    std::array<bool, 6> standby_flags{true, false, false, false, false, false};  // bold .. superscript
    std::uint8_t standby_alignment = 0;
    std::uint64_t last_style_card = 0;
    Rect menu_anchor;  // where a page menu opens
    bool menu_anchor_found = false;
    std::optional<RibbonMenu> ribbon_menu;
    RibbonLayout ribbon_layout;
    std::optional<ui::Id> keytip_pending;  // pressed by its key tip when drawn
    // The controls that open and close pop-ups, drawn this frame: they stay
    // clickable above an open pop-up's backdrop.
    std::vector<std::pair<ui::Id, Rect>> popup_openers;
    void ribbon(Ui& ui, const Rect& area);
    void ribbon_menu_pass(Ui& ui);
    void popup_pass(Ui& ui, float width, float height);
    void overlays(Ui& ui, float width, float height, Requests& out);
    // Tooltips and the link hint, last in the frame.
    void tooltips_pass(Ui& ui, float width, float height, Requests& out);
    void group_items(Ui& ui, ui::Id group, std::span<const ribbon::RibbonItem> items, const Rect& rect);
    float group_content_width(const Ui& ui, std::span<const ribbon::RibbonItem> items) const;
    static float font_block_width(const Ui& ui);
    std::vector<keytips::Tip> keytip_targets(const ui::Interaction& ia) const;
    void keytip_press(ui::Interaction& ia, char32_t key);
    std::uint8_t list_kind_now() const;
    void show_symbols();

  private:
    // True once for the control its key tip pressed.
    bool tip_pressed(ui::Id id);
    // Dimmed, out of the accessibility tree's actions and in `disabled_controls`.
    void dim_control(Ui& ui, ui::Id id, const Rect& r);
    void font_block(Ui& ui, ui::Id id, float x, float m, float& width);
    void paragraph_block(Ui& ui, ui::Id id, float x, float m);
    float style_gallery(Ui& ui, ui::Id id, float x, float m, const Rect& rect);
    void key_queue(ui::Interaction& ia, Requests& out);
    bool editing_key(const ui::KeyPress& k, Requests& out);
    bool window_shortcut(const ui::KeyPress& k);
    void route_text(ui::Interaction& ia);
    void refresh_caches();
    void notices_pass(Ui& ui, float width, float height);
    void title_row(Ui& ui, const Rect& row, Requests& out);
    void file_dialog_pass(Ui& ui, float width, float height);
    void password_pass(Ui& ui, float width, float height);
    void submit_password();
    void cancel_password();
    void close_queue_pass(Ui& ui, kernel::Renderer& renderer, Requests& out);
    void section_flag(bool first_page);
    enum class Refresh { Full, Local, Format };
    template <class Call>
    void transaction(Call&& call, std::uint64_t at, bool focus, Refresh refresh = Refresh::Full);
    // The caret's page range of a format edit that may refresh locally: one
    // body paragraph, no list.
    std::optional<LocalEdit> format_span(kernel::KernelDoc& k) const;
    // Whether a deleted character could be a note mark: notes renumber later pages.
    bool has_notes(const Doc& d) const;
    void refresh_pages(Doc& d, kernel::KernelDoc& k, std::uint32_t count,
                       std::optional<std::pair<std::uint32_t, std::uint32_t>> span, bool whole_paragraphs = false);
};

template <class Call>
void App::apply(Call&& call, std::uint64_t at) {
    transaction(std::forward<Call>(call), at, false);
}

template <class Call>
void App::apply_local(Call&& call, std::uint64_t at) {
    transaction(std::forward<Call>(call), at, false, Refresh::Local);
}

template <class Call>
void App::apply_format(Call&& call, std::uint64_t at) {
    transaction(std::forward<Call>(call), at, false, Refresh::Format);
}

// Lock, one call, unlock, keep the outcome, refresh. A poisoned lock makes
// no call and its text is the outcome.
template <class Call>
void App::transaction(Call&& call, std::uint64_t at, bool focus, Refresh refresh) {
    if (!active) return;
    const std::size_t i = *active;
    std::optional<std::string> outcome;
    std::optional<LocalEdit> local;
    {
        auto guard = docs[i].document->lock();
        // A selection may hold note marks and list items renumber later
        // pages: those edits read every page.
        if (guard && refresh == Refresh::Local && (*guard)->list_kind() == 0 && (*guard)->selected_text().empty())
            if (const auto caret = (*guard)->caret_rect(); caret && caret->page >= 0) {
                const auto page = static_cast<std::uint32_t>(caret->page);
                local = LocalEdit{page, page, false};
            }
        if (guard && refresh == Refresh::Format) local = format_span(**guard);
        if (!guard) {
            outcome = guard.error().text;
        } else if (auto done = call(**guard); !done) {
            outcome = done.error().text;
        }
        if (guard && local && (*guard)->list_kind() != 0) local.reset();
    }
    edit.last_error = std::move(outcome);
    if (focus) edit.doc_focus = true;
    after_edit(i, at, local);
}

template <class Op>
std::expected<void, std::string> App::form_op(std::size_t index, std::uint64_t at, Op&& op, bool within_paragraph) {
    std::expected<void, std::string> result;
    std::optional<LocalEdit> local;
    {
        auto guard = docs[index].document->lock();
        if (guard && within_paragraph) local = format_span(**guard);
        if (!guard) {
            result = std::unexpected(guard.error().text);
        } else if (auto done = op(**guard); !done) {
            result = std::unexpected(done.error().text);
        }
        if (guard && local && (*guard)->list_kind() != 0) local.reset();
    }
    after_edit(index, at, local);
    if (index < docs.size()) {
        Doc& d = docs[index];
        auto guard = d.document->lock();
        if (guard)
            if (auto now_comments = (*guard)->comments(); now_comments != d.comments) {
                d.comments = std::move(now_comments);
                d.modified = true;
            }
    }
    return result;
}

}  // namespace tavrinel_write::app
