#pragma once
// The state of one spreadsheet window and the operations that create it,
// run its commands and keep its undo history; the small text functions the
// window's commands share.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-ui/geom.h"
#include "tavrinel-ui/menu.h"
#include "tavrinel-ui/text/fonts.h"
#include "tavrinel-ui/text/style.h"
#include "tavrinel-ui/textfield.h"
#include "tavrinel-ui/ui.h"
#include "tavrinel-vizaza/app/audit/accessibility.h"
#include "tavrinel-vizaza/app/audit/dep_graph.h"
#include "tavrinel-vizaza/app/audit/error_check.h"
#include "tavrinel-vizaza/app/audit/eval_formula.h"
#include "tavrinel-vizaza/app/audit/trace.h"
#include "tavrinel-vizaza/app/bulk/bulk.h"
#include "tavrinel-vizaza/app/bulk/recalc.h"
#include "tavrinel-vizaza/app/cells/copy_paste.h"
#include "tavrinel-vizaza/app/cells/custom_lists.h"
#include "tavrinel-vizaza/app/cells/fill.h"
#include "tavrinel-vizaza/app/cells/series_dialog.h"
#include "tavrinel-vizaza/app/cells/tables.h"
#include "tavrinel-vizaza/app/cmd.h"
#include "tavrinel-vizaza/app/cond/manager.h"
#include "tavrinel-vizaza/app/data_tools/data_dialog.h"
#include "tavrinel-vizaza/app/data_tools/reshape.h"
#include "tavrinel-vizaza/app/data_tools/sort.h"
#include "tavrinel-vizaza/app/data_tools/summaries.h"
#include "tavrinel-vizaza/app/data_tools/what_if.h"
#include "tavrinel-vizaza/app/dialogs/color_dialog.h"
#include "tavrinel-vizaza/app/dialogs/format_cells.h"
#include "tavrinel-vizaza/app/dialogs/go_special.h"
#include "tavrinel-vizaza/app/dialogs/goto_dialog.h"
#include "tavrinel-vizaza/app/dialogs/paste_special.h"
#include "tavrinel-vizaza/app/dialogs/propis_dialog.h"
#include "tavrinel-vizaza/app/dialogs/sheet_nav.h"
#include "tavrinel-vizaza/app/dialogs/workbook_stats.h"
#include "tavrinel-vizaza/app/dialogs/zoom_dialog.h"
#include "tavrinel-vizaza/app/files/file_info.h"
#include "tavrinel-vizaza/app/files/recover.h"
#include "tavrinel-vizaza/app/files/save_guard.h"
#include "tavrinel-vizaza/app/filters/filters.h"
#include "tavrinel-vizaza/app/history/history.h"
#include "tavrinel-vizaza/app/import/dialog.h"
#include "tavrinel-vizaza/app/import/repair.h"
#include "tavrinel-vizaza/app/panels/context.h"
#include "tavrinel-vizaza/app/panels/navigator.h"
#include "tavrinel-vizaza/app/print/header_footer.h"
#include "tavrinel-vizaza/app/print/print.h"
#include "tavrinel-vizaza/app/print/print_ranges.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "tavrinel-vizaza/app/spelling/state.h"
#include "tavrinel-vizaza/app/steps.h"
#include "tavrinel-vizaza/app/structure/structure.h"
#include "tavrinel-vizaza/app/styling/sizing.h"
#include "tavrinel-vizaza/app/styling/targets.h"
#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/bridge/pagination.h"
#include "tavrinel-vizaza/model/cond_menu.h"
#include "tavrinel-vizaza/model/cond_paint.h"
#include "tavrinel-vizaza/model/data_tools.h"
#include "tavrinel-vizaza/model/edit.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_ui::widgets {
struct Ui;
}

namespace tavrinel_vizaza::app {

namespace open_page {
struct Lister;
}
struct Pass;

// Upper case letters go lower, everything else upper, with the full
// mappings (ß becomes SS). The keys of case-sensitive sorting.
std::string swap_case(std::string_view text);

// A formatted number too wide for its cell's room shows as hashes, at least
// one however narrow the room. A number in the General format (`general`
// holds its value) is first shortened to fit: fewer decimals, then the
// exponent form; hashes only when not even that fits.
std::string fit_number(const tavrinel_ui::text::Fonts& fonts, std::string_view text,
                       const tavrinel_ui::text::TextStyle& font, float width,
                       std::optional<double> general = std::nullopt);

// The kernel's General text of a number with the decimal comma, as a
// General cell shows it: "20,58333333", ten digits at most.
std::string general_text(double value);

// The format a typed value's shape implies for a cell still in General: a
// date typed as 2026-12-30 (four-digit year, month, day, hyphens) is shown
// as one, not as its serial. Nothing for any other text.
std::optional<std::string> typed_format(std::string_view typed);

inline constexpr std::string_view LOCALE = "ru-RU";
// The formula field's accessible name, which the headless driver looks for.
inline constexpr char FORMULA_BAR_NAME[] = "Строка формул";
inline constexpr char NAME_BOX_NAME[] = "Поле имени";
// The colours of a formula's references by their order, 0xRRGGBBAA; the
// seventh takes the first again.
inline constexpr std::array<std::uint32_t, 6> REFERENCE_COLOURS = {0x3b5bdbff, 0xc92a2aff, 0x7048e8ff,
                                                                   0x2f9e44ff, 0xe8590cff, 0x0e8a8aff};
inline constexpr std::string_view NO_COPY_TEXT =
    "Не удалось запомнить книгу для отмены / could not keep the workbook for undo";
inline constexpr std::string_view SEVERAL_AREAS_TEXT =
    "Эта команда неприменима для несвязных диапазонов / this command cannot be used on several areas";
inline constexpr std::string_view JOB_RUNNING_TEXT =
    "Дождитесь завершения текущей операции / wait for the current operation to finish";
inline constexpr std::string_view ZERO_LIMITS_TEXT =
    "Лимиты истории должны быть больше нуля / history limits must be above zero";
inline constexpr std::string_view TOO_LARGE_TEXT =
    "Слишком большой диапазон для одной операции / too large a range for one operation";
inline constexpr std::string_view NEW_WINDOW_TEXT = "Новая книга открывается в новом окне";
inline constexpr std::string_view ONLY_VISIBLE_TEXT = "Нельзя скрыть единственный видимый лист";
inline constexpr std::string_view LAST_VISIBLE_TEXT = "В книге должен остаться хотя бы один видимый лист";
inline constexpr std::string_view SHEET_NAME_TEXT = "Имя листа: ";
inline constexpr std::string_view CSV_SAVED_TEXT = "Лист сохранён в CSV: ";
inline constexpr std::string_view FINISH_JOB_TEXT = "Сначала завершите или отмените операцию";
inline constexpr std::string_view COPIED_TEXT = "Скопировано в буфер обмена";
inline constexpr std::string_view DEFAULT_STEP_NAME = "Изменение";

// What the operations name their own steps when no command named them.
namespace step_names {
inline constexpr std::string_view REPLACE = "Замена";
inline constexpr std::string_view PASTE_SPECIAL = "Специальная вставка";
inline constexpr std::string_view INSERT_ROWS = "Вставка строк";
inline constexpr std::string_view INSERT_COLUMNS = "Вставка столбцов";
inline constexpr std::string_view DELETE_ROWS = "Удаление строк";
inline constexpr std::string_view DELETE_COLUMNS = "Удаление столбцов";
inline constexpr std::string_view FREEZE = "Закрепление областей";
inline constexpr std::string_view NEW_SHEET = "Новый лист";
inline constexpr std::string_view IMPORT = "Импорт текста";
}  // namespace step_names
inline constexpr std::uint64_t NOTICE_MS = 4000;
inline constexpr std::uint64_t NEVER = ~std::uint64_t{0};
inline constexpr std::uint64_t MAX_CELLS = 200'000;
inline constexpr std::uint32_t LAST_ROW = 0xFFFFF;
inline constexpr std::uint32_t LAST_COL = 0x3FFF;
inline constexpr std::uint64_t HISTORY_BYTES = 268'435'456;
inline constexpr std::size_t HISTORY_STEPS = 500;
inline constexpr std::uint32_t NONE = ~std::uint32_t{0};

// The fonts of the font-family command, by index.
inline constexpr std::array<std::string_view, 6> FONT_FAMILIES = {"Calibri", "Arial",    "Times New Roman",
                                                                  "Cambria", "Consolas", "Courier New"};

struct Cell {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    bool operator==(const Cell&) const = default;
};

// What one frame or command asks of the shell.
// A PDF made for the system's print program, handed over after the frame.
struct PrintHandOff {
    std::string path;
    std::string title;
};

struct Requests {
    std::optional<PrintHandOff> print_pdf;
    std::optional<std::uint64_t> repaint_after;
    std::string title;
    std::optional<std::string> clipboard;
    std::optional<std::string> open_url;
    // Where the input method's windows go: the caret of the field being
    // edited, in logical pixels.
    std::optional<tavrinel_ui::geom::Rect> ime_area;
    std::optional<std::string> template_window;
    struct NewWindow {
        std::optional<std::string> path;
        bool flag = false;
    };
    std::optional<NewWindow> new_window;
    bool toggle_maximize = false;
    bool minimize = false;
    bool quit = false;
    bool read_clipboard = false;
    bool repaint = false;
    std::uint8_t cursor = 0;
};

struct Notice {
    std::string text;
    bool error = false;
    std::uint64_t expires = 0;  // NEVER for a notice that stays until replaced
};

// The editing preferences the settings file holds.
struct Settings {
    bool autocorrect = true;
    bool fill_handle = true;
    std::optional<std::pair<std::int32_t, std::int32_t>> enter_move = std::pair{1, 0};
    std::uint8_t status_items = 35;
    std::uint32_t new_book_vizaza = 1;
};

// Where the grid's paste-options and auto-fill-options buttons sit; each
// counts while its revision is the window's and its sheet the active one.
struct PasteMark {
    grid::Range range;
    std::uint32_t sheet = 0;
    std::uint64_t revision = 0;
};
struct FillMark {
    grid::Range target;
    grid::Range source;
    std::uint32_t sheet = 0;
    std::uint64_t revision = 0;
};

// The block of the last cut, with the workbook state it was cut from: a
// paste moves it only while the workbook is still in that state.
struct CutMark {
    grid::Range range;
    std::uint64_t revision = 0;
    std::uint32_t sheet = 0;
    std::uint64_t book_id = 0;
    std::uint64_t generation = 0;
};

inline constexpr std::string_view CUT_TEXT = "Вырезано — выделите место и нажмите Ctrl+V";
inline constexpr std::string_view NO_CLIP_TEXT = "Фрагмента нет в буфере / no such clip in the clipboard panel";
inline constexpr std::string_view NO_ROOM_TEXT =
    "Блок не помещается на листе отсюда / the block does not fit on the sheet from here";
inline constexpr std::string_view COPYING_NAME = "Копирование";
inline constexpr std::string_view MOVING_NAME = "Перемещение";
inline constexpr std::string_view PASTING_NAME = "Вставка";
inline constexpr std::string_view NO_FILL_TEXT = "Нечего менять: заполнения не было";
inline constexpr std::string_view FILL_CHANGED_TEXT = "После заполнения книга менялась";

// The fill kinds the fill handle and its options offer.
namespace fill_kind {
inline constexpr std::uint8_t AUTO = 0, SERIES = 1, COPY = 2, FORMATS = 3, VALUES = 4, DATES = 5;
}
struct FillPlan {
    std::vector<Edit> edits;
    grid::Range selection;
};
// The edits of a Paste Special of `clip` at `target` on `sheet` and the range
// it covers, reading only the book it is given.
struct SpecialPlan {
    std::vector<Edit> edits;
    grid::Range range;
};
book::Result<SpecialPlan> prepare_special(const book::Book& book, std::uint32_t sheet, const grid::Range& target,
                                          const Clip& clip, const PasteChoice& choice, const Cancel* cancel);
// The edits of filling `target` from `source` on `sheet`, reading only the
// book it is given (a worker passes a detached copy and a cancel flag).
// Nothing to do leaves `selection` as the result's selection.
book::Result<FillPlan> prepare_fill(const book::Book& book, std::uint32_t sheet, const grid::Range& selection,
                                    const grid::Range& source, const grid::Range& target, std::uint8_t kind,
                                    std::uint8_t unit, const fill::Lists& custom, const Cancel* cancel);

// A print error's Russian part wrapped into the rectangle (the print view,
// the print ranges dialog).
void print_error(tavrinel_ui::widgets::Ui& ui, tavrinel_ui::geom::Rect r, std::string_view text);
// The part of a kernel message before " / ": the Russian one.
std::string_view print_error_text(std::string_view text);

grid::Axis new_col_axis();
// How a sheet operation changed the list of sheets, so the window reads again
// the layout of only the sheet that came and moves the others' along; ANY
// reads every sheet again (a restored workbook may also take back widths,
// heights and panes no undo step holds).
struct SheetShape {
    enum Kind : std::uint8_t { ANY, SAME, INSERTED, ERASED, MOVED };
    Kind kind = ANY;
    std::uint32_t at = 0;  // the sheet inserted, erased or moved
    std::uint32_t to = 0;  // where MOVED puts it
};
grid::Axis new_row_axis();
// The workbook's sizes in grid pixels: widths in characters, heights in points.
float col_px(double characters);
float row_px(double points);

// A rectangle on screen, in logical pixels.
struct Box {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

// Lines whose widths or heights the next frame that draws the sheet fits.
struct FitRequest {
    std::uint32_t sheet = 0;
    grid::Range range;
};
// Cells whose numbers must not show as "#": a column nobody sized widens
// to the widest of them.
struct WidenRequest {
    std::uint32_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    // The block's far corner; none: the one cell.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> last;
    // Texts widen their columns too (an imported file): typed ones run on
    // into the empty cells beside them instead.
    bool texts = false;
};
// A widening measures at most this many rows and columns: a million-row
// import is fitted by what the window shows of it first.
inline constexpr std::uint32_t WIDEN_ROWS = 2000;
inline constexpr std::uint32_t WIDEN_COLS = 200;

// The options of one search: the find bar's three toggles.
struct FindFlags {
    bool match_case = false;
    bool whole_cell = false;
    bool in_formulas = false;
    // The packed form: match case in bit 0, whole cell in bit 8, formulas in bit 16.
    static FindFlags unpack(std::uint32_t bits) {
        return {(bits & 1u) != 0, (bits & 0x100u) != 0, (bits & 0x10000u) != 0};
    }
    bool operator==(const FindFlags&) const = default;
};

// The statistics of the selection the status bar shows.
struct SelStats {
    std::optional<double> min;
    std::optional<double> max;
    std::uint64_t count = 0;
    std::uint64_t numbers = 0;
    double sum = 0;
    // A formula of the selection waits for the recalculation: nothing is counted.
    bool waiting = false;
};

// The sort actions: the two orders, the sort dialog, removing duplicates.
inline constexpr std::uint8_t SORT_DESCENDING = 0;
inline constexpr std::uint8_t SORT_ASCENDING = 1;
inline constexpr std::uint8_t SORT_DIALOG = 2;
inline constexpr std::uint8_t DEDUP_DIALOG = 3;

struct SortWarn {
    grid::Range range;
    std::uint8_t action = 0;
    bool shown = false;
    bool widen = true;  // the choice the dialog shows
};
struct SortAnswer {
    grid::Range range;
    std::uint8_t action = 0;
    bool widen = false;
};

struct SortTarget {
    grid::Range range;
    bool header = false;
    bool operator==(const SortTarget&) const = default;
};

struct CtxMenu {
    std::uint8_t place = 0;
    std::uint32_t value = 0;
    bool focused = false;
    std::size_t focus = 0;
    float x = 0, y = 0;
    std::vector<CtxItem> items;
};

struct OptionsDialog {
    bool enter_move = true;
    std::pair<std::int32_t, std::int32_t> direction{1, 0};
    std::uint32_t new_sheet_count = 1;
    bool fill_handle = true;
    bool autocorrect = true;
};

inline constexpr std::string_view NOTHING_TO_SORT_TEXT = "Нечего сортировать: выделите данные";
inline constexpr std::string_view SORT_TOO_LARGE_TEXT = "Слишком большой диапазон для одной операции";
inline constexpr std::string_view NOTHING_TO_REPEAT_TEXT = "Повторять нечего";
inline constexpr std::string_view NOTHING_TO_UNDO_TEXT = "Отменять нечего";
inline constexpr std::string_view SORT_STEP_NAME = "Сортировка";
inline constexpr std::string_view ENTER_QUERY_TEXT = "Введите, что искать";
inline constexpr std::uint32_t MATCHES_PER_SHEET = 2000;
// A used range up to this many cells is searched in one pass of its own; a
// larger, sparser one through the workbook's search from match to match.
inline constexpr std::uint64_t SCAN_CELLS = 4'000'000;

struct App {
    // Document.
    book::Book book;
    std::optional<std::string> saved_path;
    std::optional<std::string> display_name;
    std::uint32_t untitled_number = 1;
    bool dirty = false;
    std::uint64_t book_generation = 1;
    std::uint64_t edit_revision = 0;
    std::vector<SheetCell> cells_to_check;
    std::string kernel_version;

    // Selection and view.
    std::uint32_t active_sheet = 0;
    Cell cursor;
    Cell anchor;
    std::pair<double, double> scroll{0, 0};  // 64-bit: odd row starts stay exact past 2^24
    std::vector<grid::Range> extra_areas;
    Cell areas_origin{NONE, NONE};
    float zoom = 1.0f;
    std::pair<float, float> viewport{1200.0f, 700.0f};
    // The grid area split into two or four panes (app/split.cpp); none is one pane.
    struct SplitPanes {
        std::optional<float> rows;  // height of the top panes
        std::optional<float> cols;  // width of the left panes
        std::array<std::pair<double, double>, 4> scrolls{};
        std::uint8_t active = 0;  // bit 0 right column, bit 1 bottom row
    };
    std::optional<SplitPanes> split;
    std::uint8_t split_drag = 0;  // 0 none, 1 the horizontal bar, 2 the vertical bar
    bool pane_activated = false;
    float page_layout_scroll = 0;
    std::uint8_t theme = 255;
    bool pdf_workbook = false;  // print and export the whole workbook, not the active sheet
    std::uint8_t open_popup = 255;
    std::uint8_t toggled_popup = 255;
    bool ribbon_collapsed = false;
    bool ribbon_popped = false;
    bool focus_cell = false;
    bool show_headings = true;
    bool show_formula_bar = true;
    bool formula_bar_expanded = false;
    bool show_page_breaks = false;
    bool page_layout_view = false;
    bool page_break_preview = false;
    bool show_formulas = false;
    bool show_all_notes = false;
    bool clipboard_panel = false;
    bool file_view = false;
    bool file_view_print = false;
    bool file_view_info = false;
    bool file_view_create = false;
    float gallery_scroll = 0;  // the template gallery's offset, kept across openings
    // The corner of a template's first sheet its gallery card draws: made
    // once, the first time the card shows (app/templates/).
    struct TemplatePage {
        struct Cell {
            std::string text;
            std::optional<std::uint32_t> fill;  // 0xRRGGBB
            bool bold = false;
        };
        std::uint32_t rows = 0, cols = 0;
        std::vector<Cell> cells;  // row by row
        std::vector<float> widths;
    };
    std::vector<std::optional<TemplatePage>> template_pages;  // by the catalogue's order
    // Makes the page of the catalogue's template `index` (app/templates/);
    // one that cannot be made is kept empty, tried once.
    void make_template_page(std::size_t index);
    bool deferred_close = false;                     // a close waiting for a dictionary write
    std::shared_ptr<open_page::Lister> open_lister;  // the open page's last listing
    std::uint32_t font_color = 0xFF0000;
    std::uint32_t fill_color = 0xFFFF00;
    std::optional<CutMark> cut_pending;
    std::vector<SheetCell> invalid_circles;
    std::optional<trace::Traces> traces;  // formula-trace arrows shown
    bool close_warning = false;
    bool close_request = false;

    // Commands and notices.
    std::optional<std::string> pending_step_name;
    std::optional<Cmd> last_command;
    std::uint64_t command_count = 0;
    std::optional<Notice> notice;
    std::uint64_t now = 0;  // the frame time in milliseconds

    // Undo history.
    std::vector<Step> undo, redo;
    std::vector<std::uint64_t> undo_weights, redo_weights;
    // The kept copy the book was last taken as or restored from: the pages
    // a change makes the history own alone are ones this copy still holds.
    std::weak_ptr<const book::Snapshot> lineage;
    std::vector<std::string> undo_names, redo_names;
    std::uint64_t history_byte_limit = HISTORY_BYTES;
    std::size_t history_step_limit = HISTORY_STEPS;
    std::size_t dropped_steps = 0;
    std::size_t history_suspend = 0;
    // Empties the whole undo and redo history: a new or reset workbook, a
    // protection change (no step records one), a template once generated.
    void clear_history();
    std::optional<BulkJob> bulk_job;
    // The recalculation off the window thread (app/bulk/recalc.cpp); the
    // book and state a stop was made at, which it holds until the book
    // changes; a command that reads values, run once nothing waits.
    std::optional<RecalcJob> recalc_job;
    // The scan of a just-opened book for circular references; declared after
    // the job that may carry it, so it is abandoned before that job is joined.
    std::optional<CycleScan> cycle_scan;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> recalc_stopped;
    std::optional<Cmd> after_recalc;
    // Frees the contents a recalculated copy replaced, off the window thread.
    std::jthread replaced_contents;
    // Reaches the window from the job's thread when it ends.
    std::function<void()> wake;
    // Jobs start held until the shell releases them (pictures of a job).
    bool hold_jobs = false;
    // Recalculations start held until released (tests of what waits).
    bool hold_recalc = false;
    std::optional<PasteMark> paste_mark;
    std::optional<FillMark> fill_mark;

    // Editing.
    std::optional<edit::Editor> cell_editor;
    std::optional<tavrinel_ui::textfield::LineEdit> name_box_editor;
    // The highlighted parenthesis pair of the edited formula, in characters.
    std::optional<std::pair<std::size_t, std::size_t>> paren_pair;
    // The sheet tab's own name editor (app/sheet_ops.cpp).
    struct TabRename {
        tavrinel_ui::textfield::LineEdit editor;
        std::uint32_t sheet = 0;
    };
    std::optional<TabRename> tab_rename;
    // The last copy and the clipboard panel's entries (newest first) share
    // one block each: a copy is read once, and a job takes it without a copy.
    SharedClip clip;
    std::vector<SharedClip> clips;
    std::vector<std::string> recent_functions;

    // One entry per sheet, in sheet order (`sync_cols`).
    std::vector<grid::Axis> col_axes;
    std::vector<grid::Axis> row_axes;
    std::vector<std::vector<grid::Range>> merges;
    std::vector<std::optional<AutoFilter>> filters;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> freezes;
    std::vector<std::vector<CondRule>> cond_rules;
    std::vector<print::SheetSetup> page_setups;

    Settings settings;

    static book::Result<App> make(Settings settings = {});

    // State (app.cpp).
    void sync_cols();
    book::Result<> new_book();
    void switch_sheet(std::uint32_t sheet);
    book::Result<> add_sheet();
    bool is_blank() const;
    std::string doc_name() const;
    void set_display_name(std::string name) { display_name = std::move(name); }
    void reset_view();
    void load_layout(std::uint32_t sheet);
    void reload_vizaza();
    void after_sheet_op(std::uint32_t sheet, SheetShape shape = {});
    // The per-sheet layouts follow the sheets as `shape` moved them.
    void reshape_layouts(SheetShape shape);
    std::vector<std::uint32_t> visible_vizaza() const;
    void say(std::string text, bool error);
    void say_until_replaced(std::string text);
    bool commit_edit(std::int32_t row_step, std::int32_t col_step);
    std::vector<grid::Range> sel_areas() const;
    grid::Range selection() const;
    bool several_areas() const;
    void select_areas(const std::vector<grid::Range>& areas);
    std::uint32_t last_sheet() const;

    // Commands (app/dispatch.cpp).
    void run(const Cmd& command, Requests& requests);

    // Steps (app/steps.cpp).
    Snap snapshot(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const;
    std::optional<std::string> apply(std::vector<Edit> edits);
    void push_step(Step step);

    // Undo and redo (app/undo.cpp).
    bool undo_step();
    bool redo_step();
    void replay(Step& step, bool redo);
    void replay_cells(const std::vector<Change>& changes, bool redo);
    std::vector<Edit> row_edits(std::uint32_t first_col, std::uint32_t last_col, std::uint32_t first_row,
                                const std::vector<std::uint32_t>& source_rows, std::uint32_t last_row) const;
    // The same rows carried by the kernel as they are, in one step keeping
    // the book before and after; none where the kernel refuses (an array,
    // a protected sheet), so the caller writes row_edits instead.
    std::optional<std::optional<std::string>> carry_rows(std::uint32_t first_col, std::uint32_t last_col,
                                                         std::uint32_t first_row,
                                                         const std::vector<std::uint32_t>& source_rows,
                                                         std::uint32_t last_row);

    // History limits (app/history_budget.cpp).
    book::Result<> set_history_limits(std::uint64_t bytes, std::size_t steps);
    void enforce_history_limits();
    // After a change of the book: the pages it made `lineage` own alone
    // added to the weight of the step keeping that copy.
    void charge_lineage();
    // After a step was replayed: the charge, and the copy it restored as the lineage.
    void replayed(Step& step, bool redo);

    // Background jobs (app/bulk.cpp, app/bulk_history.cpp): the common
    // start, the poll that applies a finished job, and the entry points that
    // choose between the foreground and a job by size.
    // Without `copy_book` the work gets no copy (an import into a new workbook).
    std::optional<std::string> start_background(std::string default_name, Work work,
                                                BulkJob::Kind kind = BulkJob::Kind::Edits, bool copy_book = true);
    std::optional<std::string> start_bulk_edits(std::string default_name, Preparer prepare, bool all_or_nothing = false,
                                                BulkJob::Kind kind = BulkJob::Kind::Edits);
    bool poll_bulk(std::uint64_t at);
    // Whether formulas wait for the recalculation off the window thread.
    bool values_wait() const;
    // At the start of every frame: a finished copy taken back, a stale one
    // stopped, a new one started while values wait, a waiting command run.
    void poll_recalc(Requests& requests);
    // A scan handed in runs on the copy before it is recalculated.
    bool start_recalc(std::shared_ptr<CycleShared> scan = {});
    bool take_recalc();
    void stop_recalc();
    void restart_recalc();
    // A just-opened book's recalculation waited for, at most `ms`.
    void await_recalc(std::uint64_t ms);
    // The paste at once, as one step named "Вставка" unless a name is pending.
    std::optional<std::string> paste_interactive(std::string_view text);
    std::optional<std::string> start_bulk_paste(std::string_view text);
    // A clipboard-panel entry becomes `clip` and is pasted as any text is:
    // at once when small, else as a job; the result is the pasted text.
    book::Result<std::string> paste_clip_interactive(std::size_t index);
    // Every entry at once up to 4,095 cells in all, else one job and one step.
    std::optional<std::string> paste_all_clips_interactive();
    std::optional<std::string> fill_drop_interactive(grid::Range source, grid::Range target, std::uint8_t a,
                                                     std::uint8_t b);
    std::optional<std::string> fill_direction_interactive(std::uint8_t direction);
    // Steps undone or redone at once; 0 when a job was started or nothing to do.
    book::Result<std::size_t> history_interactive(bool redo, std::size_t count);
    std::uint64_t selection_cells() const;
    void apply_edits_result(EditsResult& result, const std::string& name);
    void apply_history_result(HistoryResult& result, const std::string& name);

    // Names (app/history/step_names.cpp).
    std::vector<std::string> undo_name_list() const;
    std::string command_name(const Cmd& command) const;
    void named(std::string name, const std::function<void()>& action);
    // Records one filter change made by `action`, which gives the state
    // before and after it; `setter` names it outside a command.
    void change_filter(std::string_view setter, std::uint32_t sheet, std::uint32_t first_row, std::uint32_t last_row,
                       const std::function<std::optional<std::pair<FilterState, FilterState>>()>& action);
    // A filter command: runs `raw` between two captures of the sheet's filter
    // and pushes one step named `name` when they differ; a failure puts the
    // captured state back (app/filters/filter_commands.cpp).
    std::optional<std::string> change_filter(std::string_view name, WithoutFilter without,
                                             const std::function<std::optional<std::string>()>& raw);

    // Operations the commands reach (app/operations.cpp).
    // Copying and pasting (app/copy_paste.cpp, app/clipboard_panel.cpp).
    std::string copy_selection();
    SharedClip matching_clip(std::string_view text) const;
    std::optional<std::string> paste_text(std::string_view text);
    book::Result<std::string> paste_clip(std::size_t index);
    std::optional<std::string> clip_source(std::size_t index) const;
    book::Result<std::size_t> paste_all_clips();
    // Moving, copying and cutting blocks (app/cut_move.cpp).
    std::optional<std::string> move_range(const grid::Range& source, const grid::Range& destination, bool copy);
    std::optional<std::string> move_block(std::uint32_t source_sheet, const grid::Range& source,
                                          std::uint32_t destination_sheet, const grid::Range& destination);
    book::Result<std::string> cut_selection();
    std::optional<std::string> paste_cut(const grid::Range& block, std::uint32_t sheet);
    // The cut still names what it cut: nothing changed in the workbook since.
    bool cut_valid() const;
    // Fills the target from the source as one step (app/prepare_fill.cpp).
    std::optional<std::string> fill_drop(const grid::Range& source, const grid::Range& target, std::uint8_t kind,
                                         std::uint8_t unit);
    // Fill options (app/cells/fill_options.cpp): a Ctrl drop's mode, the
    // handle's double-click target, the drag's tip, the date test, and the
    // last fill made again in another mode as one step.
    std::uint8_t ctrl_fill_mode(const grid::Range& source, const grid::Range& target) const;
    std::optional<grid::Range> fill_down_target(const grid::Range& selection) const;
    // The tip shows what the drop in `kind` (AUTO, SERIES or COPY) writes last.
    std::optional<std::string> fill_tip(const grid::Range& source, const grid::Range& target,
                                        std::uint8_t kind = fill_kind::AUTO) const;
    bool is_date_cell(std::uint32_t row, std::uint32_t col) const;
    std::optional<std::string> refill(std::uint8_t mode, std::uint8_t unit);
    std::optional<std::string> clear_selection();
    std::optional<std::string> format_selection(std::string_view code);
    std::optional<std::string> fill_direction(std::uint8_t direction);
    std::optional<std::string> insert_lines(bool rows);
    std::optional<std::string> delete_lines(bool rows);
    std::optional<std::string> hide_lines(bool rows, bool hide);
    std::optional<std::string> merge_and_center();
    std::optional<std::string> set_note(std::uint32_t row, std::uint32_t col, std::optional<NoteText> note);
    // Every sheet's layout is read again after it.
    std::optional<std::string> sheet_op(const std::function<book::Result<std::uint32_t>()>& change);
    std::optional<std::string> sheet_op(SheetShape shape, const std::function<book::Result<std::uint32_t>()>& change);
    void insert_function(std::string_view name);
    void type_into_cell(std::string_view text);

    // Whole sheets (app/sheet_ops.cpp).
    std::optional<std::string> copy_sheet();
    std::optional<std::string> delete_sheet();
    std::optional<std::string> hide_sheet();
    std::optional<std::string> show_vizaza();
    std::optional<std::string> move_sheet(bool right);
    std::optional<std::string> rename_sheet(std::uint32_t sheet, std::string_view text);
    void start_rename(std::uint32_t sheet);
    void finish_rename(const TabRename& state, std::uint64_t at);
    std::string copy_name(std::string_view base) const;

    // Files (app/files.cpp): where dialogs start and saves go, opening, the
    // CSV export and the text import.
    struct RecentFile {
        std::string path;
        bool flag = false;
        bool operator==(const RecentFile&) const = default;
    };
    struct ImportFailure {
        std::string file_name;
        std::string error;
        std::string path;
        std::optional<import_repair::Review> review;  // while the repair review is shown
        float scroll = 0;                             // of the details, in pixels
    };
    std::vector<RecentFile> recent_files;
    std::vector<RecentFile> recent_queue;
    std::vector<std::string> compat_items;
    std::optional<ImportFailure> import_failure;
    std::optional<tavrinel_ui::filedialog::FileDialog> file_dialog;
    std::optional<std::string> dialog_dir() const;
    void open_dialog();
    std::string save_target() const;
    bool is_open_here(std::string_view path) const;
    // The written path, or the path, ": " and why not.
    std::expected<std::string, std::string> export_csv();
    std::optional<std::string> import_csv(std::string_view path);
    std::optional<std::string> start_import_csv(std::string_view path);

    // The text import (app/import/jobs.cpp): the dialog while open, the
    // starters of its four jobs, the foreground import and the two ways a
    // finished import enters the window.
    std::optional<import::ImportDialog> import_dialog;
    bool file_dialog_imports = false;  // the open file dialog picks a file to import
    void import_text_dialog();
    // The file dialog's chosen path when it was opened for an import.
    bool import_picked(std::string_view path);
    std::optional<std::string> open_import(std::string_view path);
    std::optional<std::string> start_import_preview(std::string_view path);
    std::optional<std::string> reparse_import_interactive(const import::ImportDialog& dialog,
                                                          const text_import::Options& options);
    std::optional<std::string> start_import_sheet(const import::ImportDialog& dialog);
    std::optional<std::string> finish_import(const import::ImportDialog& dialog);
    // "Импортировать": a job from 4,096 cells, else at once; the notice as
    // the dialog shows it after a foreground import.
    std::optional<std::string> confirm_import();
    std::string csv_sheet_name(std::string_view path) const;
    void accept_csv_book(book::Book imported, std::string_view path);
    std::optional<std::string> accept_csv_sheet(BookCopy copy, std::uint32_t sheet, const std::string& label);
    bool apply_import_result(WorkResult& result, const std::string& label);
    void give_back_import(std::shared_ptr<import::ImportDialog> dialog);
    std::optional<std::string> open_path(std::string_view path);
    std::optional<std::string> open_path_interactive(std::string_view path);
    // True when the file opened (or was open) here; false when the shell is
    // asked for a new window.
    std::expected<bool, std::string> open_here_or_new(std::string_view path, Requests& requests);
    void save_as_dialog();

    // Saving through the guard (app/files/save_guard.cpp), autosave and
    // recovery (app/files/recover.cpp), file information
    // (app/files/file_info.cpp).
    std::optional<save_guard::SaveGuard> save_guard;
    bool losses_accepted = false;
    // Every path written, for the shell to report as recently used.
    std::vector<std::string> saved_paths;
    recover::Recovery recovery;
    std::optional<file_info::FileInfoState> file_info_panel;
    // The workbook's compatibility notices, for the plan and the guard's list
    // (`save_guard::notice_lines`).
    std::vector<save_guard::GuardNotice> guard_notices() const;
    std::optional<save_guard::SaveGuard> plan_save(std::string_view path, bool close_after_save) const;
    save_guard::SaveResult request_save_at(std::string_view path, bool close_after_save);
    std::expected<std::string, std::string> answer_save_guard(const save_guard::SaveGuard& guard);
    // `code`: 0 plain XLSX, else the flavour, with WITHOUT_MACROS or not.
    std::expected<std::string, std::string> save_at(std::string_view path, std::uint32_t code);
    // The guard's answer as the frame gives it: the pending guard dropped
    // once it wrote (the window closing when it was asked while closing),
    // kept with the message shown when not.
    void confirm_save_guard();
    // A failed save's message for the notice line; nothing otherwise.
    std::optional<std::string> save_noticed(const save_guard::SaveResult& result);
    // The close prompt's "save", and the save dialog's chosen path.
    bool close_after_dialog_save = false;
    save_guard::SaveResult save_from_close_prompt();
    save_guard::SaveResult save_dialog_chosen(std::string_view path);
    void enable_recovery(std::string_view folder, bool adopt);
    std::optional<std::string> ensure_recovery_lease();
    void autosave_start();
    void autosave_collect(bool block);
    void autosave_done(std::uint64_t revision, std::optional<std::string> error);
    void remove_checkpoint();
    void drop_recovered_source();
    void recovery_cleanup();
    // The end of every frame: collect, delete after a save, or start a copy.
    void autosave_step(Requests& requests);
    void open_file_info();
    std::vector<file_info::Row> file_info_rows() const;

    // Go To, zoom, new workbooks and closing (app/goto_dialog.cpp,
    // app/zoom_dialog.cpp, app/new_gallery.cpp, app/close_prompt.cpp).
    std::optional<GotoDialog> goto_dialog;
    std::vector<std::string> goto_recent;
    std::optional<ZoomDialog> zoom_dialog;
    // The go-to-sheet list (app/dialogs/sheet_nav.cpp) and Go To Special's
    // choice (app/dialogs/go_special.cpp), each open while present.
    std::optional<SheetList> sheet_list;
    std::optional<GoSpecial> go_to_special;
    void open_sheet_list();
    void open_go_special();
    // The number of areas selected, or why none (its work is still to come).
    std::expected<std::uint32_t, std::string> select_special(std::uint8_t kind, bool numbers, bool text, bool logicals,
                                                             bool errors);
    // Paste Special (app/dialogs/paste_special.cpp): open while present; the
    // paste itself is still to come.
    std::optional<PasteChoice> paste_special;
    void open_paste_special();
    std::optional<std::string> paste_special_interactive(std::uint8_t what, std::uint8_t operation, bool skip_blanks,
                                                         bool transpose);
    // Paste Special at once over the selection (app/cells/paste_special.cpp):
    // links and column widths have their own ways; the paste options'
    // repaste undoes the last paste and pastes it again another way.
    std::optional<std::string> paste_special_ex(std::uint8_t what, bool transpose, std::uint8_t operation,
                                                bool skip_blanks);
    std::optional<std::string> paste_link();
    std::optional<std::string> paste_col_widths();
    std::optional<std::string> repaste(std::uint8_t what, bool transpose);
    // The ranges Go To Special's kinds examine: the used range for one
    // cell, else the selection's areas cut to it.
    std::vector<grid::Range> special_scope() const;
    // The colour dialog (app/dialogs/color_dialog.cpp) and the recent
    // colours, newest first; the amount in words (app/dialogs/propis_dialog.cpp),
    // its words still to come.
    std::optional<ColorDialog> color_dialog;
    std::vector<std::uint32_t> recent_colors;
    void open_color_dialog(bool text);
    // The Format Cells dialog (app/dialogs/format_cells.cpp, drawn by
    // format_cells_frame.cpp): open while present.
    std::optional<FormatDialog> format_dialog;
    void open_format_dialog();
    // Protection as its own step, then style and code as one; a message for
    // the user, none on success or with nothing changed.
    std::optional<std::string> apply_format_dialog(const FormatDialog& d);
    std::optional<PropisDialog> propis;
    void open_propis();
    std::expected<std::string, std::string> propis_text(const PropisDialog& dialog) const;
    std::optional<std::string> apply_propis(const PropisDialog& dialog);
    void open_goto();
    std::optional<std::string> go_to_ref(std::string_view text);
    void open_zoom_dialog();
    std::optional<std::string> apply_zoom_choice(std::uint32_t index, std::string_view text);
    void create_from_template(std::optional<std::string_view> template_text, Requests& requests, std::uint64_t at);

    // The series dialog (app/cells/series_dialog.cpp): the number of cells
    // written, or the text that says why none were.
    std::optional<SeriesDialog> series_dialog;
    void open_series();
    std::expected<std::size_t, std::string> apply_series(const SeriesDialog& dialog);
    // "ОК": closes the dialog with the count, or keeps it open with the error.
    void confirm_series();

    // The custom autofilter and top-ten dialog and the advanced filter
    // dialog (app/filters/): the openers, and the filter work their OK calls.
    std::optional<CustomFilterDialog> custom_filter;
    std::optional<AdvFilterDialog> adv_filter;
    // Prefilled from the column's condition when it suits the mode.
    void open_custom_filter(std::uint32_t column, bool top_ten);
    // The autofilter drop-down (app/filters/filter_menu.cpp): its state, absent
    // until a frame of the panel ran; the column it is open for; one frame
    // of the panel in `panel`, and the panel's height for the pop-up host.
    std::optional<filter::MenuState> filter_menu_state;
    std::uint32_t filter_popup_column = 0;
    void filter_menu(tavrinel_ui::widgets::Ui& ui, Box panel, std::uint32_t column, Requests& requests);
    void filter_submenu(tavrinel_ui::widgets::Ui& ui, Box panel, std::uint32_t column, Requests& requests);
    float filter_menu_height(std::uint32_t column) const;
    // Autofilter commands on the active sheet, each one undo step at most
    // (app/filters/filter_commands.cpp); columns are absolute. No condition clears
    // the column; a show flag shows the texts given, else hides them; no
    // list stands for every text of the column.
    std::optional<std::string> toggle_filter();
    std::optional<std::string> filter_by_cell();
    std::optional<std::string> reapply_filter();
    std::optional<std::string> set_filter_cond(std::uint32_t column, const std::optional<book::FilterCond>& cond);
    std::optional<std::string> set_filter_value(std::uint32_t column, const std::optional<std::string>& text,
                                                bool show);
    std::optional<std::string> set_filter_many(std::uint32_t column,
                                               const std::optional<std::vector<std::string>>& texts, bool show);
    std::optional<std::string> set_filter_only(std::uint32_t column, const std::vector<std::string>& texts);
    std::optional<std::string> clear_filter_conditions();
    std::optional<std::string> filter_by_average(std::uint32_t column, bool above);
    // The same changes with no undo record, a failure left in place.
    std::optional<std::string> toggle_filter_raw();
    std::optional<std::string> filter_by_cell_raw();
    std::optional<std::string> set_filter_cond_raw(std::uint32_t column, const std::optional<book::FilterCond>& cond);
    std::optional<std::string> set_filter_values_raw(std::uint32_t column,
                                                     const std::optional<std::vector<std::string>>& texts, bool show);
    std::optional<std::string> set_filter_value_raw(std::uint32_t column, const std::optional<std::string>& text,
                                                    bool show);
    std::optional<std::string> clear_filter_conditions_raw();

    // A filter column's distinct texts with their counts (numbers, texts,
    // then the empty text), its date texts and its colours, on the active
    // sheet (app/filters/filter_values.cpp). Hidden rows count among the values; the
    // colours skip them unless the column filters itself.
    mutable std::optional<ValuesCache> values_cache;
    std::shared_ptr<const FilterValues> filter_values_cached(std::uint32_t column) const;
    FilterValues filter_values(std::uint32_t column) const;
    std::shared_ptr<const FilterDates> filter_value_dates(std::uint32_t column) const;
    std::vector<FilterColor> filter_colors(std::uint32_t column, bool font) const;
    ValuesCache compute_filter_values(std::uint32_t column) const;
    // The current region in the list range, the other fields empty.
    void open_adv_filter();
    // The number of rows selected, or why none were.
    std::expected<std::size_t, std::string> run_adv_filter(const AdvFilterDialog& dialog);
    // The list rows (absolute, ascending) the criteria select; no criteria
    // select every row (app/filters/adv_run.cpp).
    std::expected<std::vector<std::uint32_t>, std::string> adv_matches(const grid::Range& list,
                                                                       const std::optional<grid::Range>& criteria,
                                                                       bool unique) const;
    // Shows the rows the last in-place advanced filter of the active sheet
    // hid, as one step; false when there was none.
    std::expected<bool, std::string> clear_adv_filter();
    // The sheet and list range of the last in-place advanced filter.
    std::optional<std::pair<std::uint32_t, grid::Range>> adv_last;

    // What-if tools (app/data_tools/): the data table, goal seek and the
    // solver, each run one whole-workbook step; the solver's model is kept
    // per sheet name.
    std::optional<DataTableDialog> data_table_dialog;
    std::optional<GoalSeekDialog> goal_seek_dialog;
    std::optional<SolverDialog> solver_dialog;
    std::unordered_map<std::string, solver::SolverModel> solver_models;
    std::optional<std::string> open_data_table();
    std::expected<std::size_t, std::string> run_data_table(const grid::Range& table, std::string_view row_text,
                                                           std::string_view col_text);
    void open_goal_seek();
    std::expected<GoalSeekOutcome, std::string> run_goal_seek(std::string_view formula_text,
                                                              std::string_view target_text,
                                                              std::string_view input_text);
    void open_solver();
    std::expected<SolveOutcome, std::string> solve(const solver::SolverModel& model, const solver::Limits& limits = {});
    // The search's point written as one whole-workbook step, and the result screen's texts.
    std::expected<SolveOutcome, std::string> write_solution(const book::Prepared& prepared, book::Searched searched);
    // "Найти решение": the model checked here, the search a background job
    // on a copy with its progress and stop; the result screen, or the error
    // as a notice, when it ends (`apply_solver_search`).
    void solver_find();
    bool apply_solver_search(SolverSearch& found);
    // The result screen's end: an undo unless the solution is kept.
    void close_solver_result(bool ok);

    // Tables of the active sheet (app/cells/tables.cpp): each change one
    // whole-workbook step; texts are the notices to show.
    std::vector<book::TableInfo> sheet_tables() const;
    std::optional<book::TableInfo> table_at_cursor() const;
    std::expected<std::string, std::string> format_as_table(std::string_view style);
    std::expected<std::string, std::string> toggle_table_totals();
    std::optional<std::string> toggle_table_stripes();
    std::expected<std::string, std::string> convert_table_to_range();
    // Function 0 to 8 of TABLE_TOTAL_FUNCTIONS for the active cell's column.
    std::optional<std::string> set_table_total(std::uint32_t function);
    // The insert-table command: only a notice inside a table.
    std::optional<std::string> insert_table();
    // Commit, copy, change, copy, one step; the change's refusal unchanged.
    // Where `rows` holds the rows of the active sheet whose height alone the
    // change may have moved once it is made, only those are measured again.
    std::optional<std::string> whole_book_step(const std::function<book::Result<>()>& change,
                                               const std::optional<std::vector<std::uint32_t>>* rows = nullptr);
    // The rows' heights measured again from what they hold, as load_layout does.
    void refit_rows(std::uint32_t sheet, std::span<const std::uint32_t> rows);
    void request_close(Requests& requests);

    // Earlier versions of the saved file (app/history.cpp).
    std::optional<HistoryState> history_dialog;
    void show_history();

    // Counts and zoom to the selection (app/workbook_stats.cpp).
    std::optional<WorkbookStats> workbook_stats;
    SheetCounts sheet_counts(std::uint32_t sheet) const;
    void open_workbook_stats();
    std::optional<std::string> zoom_to_selection();

    // The frame (app/frame.cpp, app/head.cpp, app/routing.cpp, app/modal.cpp).
    struct RibbonMenu {
        std::uint8_t tab = 0;
        std::uint8_t group = 0;
        float x = 0, y = 0;
    };
    // The cell Enter and Tab visit inside the selection.
    struct Walk {
        grid::Range range;
        Cell at;
    };
    std::uint8_t keytip_level = 2;  // 0 tabs, 1 commands, 2 off
    std::string keytip_prefix;
    std::optional<RibbonMenu> ribbon_menu;
    // The ribbon (app/ribbon/): the tab shown; each group's width when last
    // drawn in full, by tab * 256 + group; where the panel and the group
    // pop-up drew; the open pop-up; the controls drawn for the key tips and
    // the one a key tip pressed, clicked when the ribbon draws it.
    std::uint8_t ribbon_tab = 0;
    std::map<std::uint16_t, float> ribbon_widths;
    std::optional<Box> ribbon_panel_rect, flyout_rect;
    std::optional<format::Menu> ribbon_popup;
    struct RibbonTarget {
        tavrinel_ui::ui::Id id;
        std::string name;
        Box rect;
    };
    std::vector<RibbonTarget> ribbon_targets;
    // The control that opened `ribbon_popup`: the pop-up sits under it, and
    // it stays above the pop-up's hit area so a press on it toggles.
    struct PopupOpener {
        format::Menu menu;
        RibbonTarget control;
    };
    std::optional<PopupOpener> popup_opener;
    std::optional<tavrinel_ui::ui::Id> keytip_click;
    std::optional<Cmd> last_run;  // the last command `run` took, for the ribbon's rows
    // Function hints (app/cells/hints.cpp): the prefix the list was built for, the one
    // Escape hid it for, the highlighted row.
    std::string hint_prefix;
    std::optional<std::string> hint_dismissed;
    std::size_t hint_selected = 0;
    void remember_function(std::string_view name);
    // Ctrl+Shift+A: the argument names of the function at the caret, in
    // parentheses; false when there is none to name.
    bool insert_arg_names();
    // The command palette (app/ribbon/palette.cpp), open while present.
    struct CommandSearch {
        std::string query;
        std::size_t selected = 0;
    };
    std::optional<CommandSearch> command_search;
    book::CellStyle active_style;
    std::uint8_t selection_mode = 0;  // 0 normal, 1 extend (F8), 2 add (Shift+F8)
    bool add_mode_mark = false;
    bool end_mode = false;
    std::optional<Walk> walk;
    // A run of Tabs along a row: the column it began in and the cell it has
    // reached, where Enter goes down to the run's first column.
    struct TabRun {
        std::uint32_t sheet = 0, row = 0, first_col = 0, at_col = 0;
    };
    std::optional<TabRun> tab_run;
    std::optional<format::Brush> brush;  // the format painter
    bool brush_keep = false;             // it stays after each use
    // Cell styling (app/styling/): the cells a command reaches, one step of
    // changed styles, the painter, border presets and the drawing tool, the
    // ribbon's format commands, decimal stepping, sizes by number.
    std::uint8_t border_draw_mode = 255;  // 0 outline, 1 grid, 2 erase, 255 off
    std::expected<std::vector<grid::Range>, std::string> style_targets() const;
    std::expected<grid::Range, std::string> style_target() const;
    std::optional<std::string> restyle(const std::function<void(CellStyle&)>& change);
    void start_brush();
    void apply_brush();
    std::optional<std::string> borders(std::uint8_t preset);
    // The commands of `format_command`; any other does nothing.
    std::optional<std::string> run_format(const Cmd& command);
    std::optional<std::string> clear_links_or_notes(bool notes);
    std::optional<std::string> step_selection_decimals(bool add);
    // What a completed selection drag does while the painter or the drawing
    // tool is on.
    void after_selection_drag();
    // The row-height and column-width dialog, open while present.
    std::optional<format::SizeDialog> size_dialog;
    void open_size_dialog(bool rows);
    std::optional<std::string> apply_size(bool rows, std::string_view text);
    std::uint64_t cycles_revision = 0;
    std::vector<SheetCell> cycle_cells;
    bool new_cycle = false;  // the circular-reference warning is shown
    bool compat_notice = false;
    std::uint64_t frames = 0;
    // Whether the button was down at the last frame: a frame that sees it
    // come up took a release.
    bool button_held = false;
    // The cells this frame's panes show, which the book computes first after
    // an input the next frame commits.
    std::vector<TavrinelCellArea> view_areas;
    struct FindBar {
        tavrinel_ui::textfield::LineEdit query;
        tavrinel_ui::textfield::LineEdit replacement;
        bool replace_row = false;
        bool in_replacement = false;  // the replacement field has the focus
        std::uint8_t options = 0;     // bit 0 match case, bit 1 whole cell, bit 2 in formulas
        std::uint32_t matches = 0;
    };
    std::optional<FindBar> find;

    // Formula auditing (app/audit/): trace arrows, the circular-reference
    // finder, the dependency graph, step-by-step evaluation, the error check
    // and the watch window. Each reads formulas as text.
    std::size_t trace_precedents();
    std::size_t trace_dependents();
    std::size_t add_arrows(std::vector<trace::Trace> arrows, std::vector<trace::CellAt> frontier, bool dependents,
                           std::uint32_t origin_row, std::uint32_t origin_col);
    void remove_arrows();
    Box cell_box(std::uint32_t row, std::uint32_t col) const;
    // The sorted cells on a cycle reachable from `start`.
    std::vector<SheetCell> find_cycles(const std::vector<SheetCell>& start) const;
    void scan_circular();
    // What an open starts: the recalculation while values wait, and the
    // whole book's scan, beside the window in a large book; a frame takes
    // the scan's cells once found.
    void start_open_jobs();
    bool take_cycle_scan();
    // Whether the book is too large to scan before the first frame.
    bool scan_beside() const;
    // The frame's check after edits: the changed cells with the listed ones.
    void check_cycles_after_edits();
    std::optional<std::string> circular_status() const;
    bool circular_list = false;  // the circular-reference list is shown
    void open_circular_list(std::uint64_t at);
    std::optional<dep_graph::DepGraph> dep_graph_state;
    void toggle_dep_graph();
    dep_graph::Graph active_dep_graph();
    dep_graph::Graph dep_graph_of(const dep_graph::Key& root, const dep_graph::DependentsMap& map) const;
    std::vector<dep_graph::Node> ref_nodes(const dep_graph::Key& cell) const;
    std::optional<eval_formula::EvalDialog> eval_dialog;
    std::expected<void, std::string> open_eval_dialog();
    std::expected<void, std::string> eval_step();
    std::expected<std::string, std::string> eval_piece(std::uint32_t sheet, std::string_view piece);
    std::optional<error_check::ErrorCheck> error_check_state;
    std::vector<error_check::Found> find_errors() const;
    std::expected<void, std::string> open_error_check();
    std::optional<watch::WatchWindow> watch_window;
    void toggle_watch();
    std::size_t add_watch();
    // The accessibility checker (app/audit/accessibility.cpp): the window's
    // findings, open while present.
    std::optional<accessibility::A11yPanel> accessibility_panel;
    void open_accessibility();
    // Errors first, then by sheet; equal keys in the order found.
    std::vector<accessibility::A11yFinding> accessibility_findings() const;
    // The navigator (app/panels/navigator.cpp), open while present.
    std::optional<nav::Navigator> navigator;
    void toggle_navigator();
    std::vector<nav::NavItem> navigator_items(const nav::Navigator& n) const;
    void navigate_to(const nav::NavItem& item, std::uint64_t at);

    // One frame of the window: draws into the Ui's canvas, takes its input and
    // answers what the shell is to do.
    Requests frame(tavrinel_ui::widgets::Ui& ui);
    // Any modal record of `modal_kinds` is open.
    bool modal_open() const;
    // Any dialog, panel or pop-up of the window, modal or not.
    bool any_open() const;
    Cell active_cell() const;
    // Whether Enter and Tab walk inside the selection: more than one cell.
    bool walks_range() const;

    void step(std::int32_t rows, std::int32_t cols, bool extend);
    // A step of the cursor from a committed cell or by Tab and Enter: Tab
    // along a row keeps the run, Enter at its end goes to the next row of the
    // column it began in, as the usual spreadsheets do; anything else ends it.
    void entry_step(std::int32_t rows, std::int32_t cols);
    void jump(std::int32_t rows, std::int32_t cols, bool extend);
    void add_mode_step(std::int32_t rows, std::int32_t cols);
    void enter_walk(bool backward);
    void walk_range(bool backward);
    void open_note();

    // Validation, links, notes and protection (app/rules/).
    std::optional<validation::ValidationDialog> validation_dialog;
    std::optional<validation::LinkDialog> link_dialog;
    std::optional<notes::NoteEditor> note_editor;
    std::optional<protect::ProtectDialog> protect_dialog;
    std::optional<protect::PasswordCheck> password_check;
    std::optional<protect::RangesDialog> ranges_dialog;
    std::optional<protect::ProtectNotice> protect_notice;
    void open_validation_dialog();
    std::optional<std::string> set_validation_rule(const grid::Range& range, book::ValidationRule rule);
    std::optional<std::string> set_validation(const grid::Range& range, std::uint8_t kind, std::string formula1,
                                              std::string formula2, std::string error);
    // The dialog's "ОК": the rule stored and the notice shown, or the message.
    std::optional<std::string> confirm_validation(validation::ValidationDialog& dialog);
    // A filled cell under a rule whose value the rule refuses.
    bool breaks_rule(std::uint32_t sheet, std::uint32_t row, std::uint32_t col);
    // The circle list rebuilt for the current sheet; the count of marks.
    std::expected<std::size_t, std::string> circle_invalid();
    // One whole-workbook step around `change`; a failure, or a change no
    // step could record, puts the workbook back.
    std::optional<std::string> guarded_book_step(const std::function<book::Result<>()>& change);
    void open_link_dialog();
    std::optional<std::string> set_link(std::uint32_t row, std::uint32_t col, std::string_view text);
    std::optional<std::string> confirm_link(const validation::LinkDialog& dialog);
    void follow_link(const book::Hyperlink& link, std::optional<std::string>& open_url);
    void open_note_editor();
    // No text, or white space only, removes the note.
    std::optional<std::string> set_note_text(std::uint32_t row, std::uint32_t col,
                                             std::optional<std::string_view> text);
    std::optional<std::string> note_step(bool forward);
    std::optional<std::string> confirm_note(const notes::NoteEditor& editor);
    std::optional<std::string> open_protect_sheet();
    std::optional<std::string> open_protect_workbook();
    void open_protect_ranges();
    std::optional<std::string> protect_sheet(std::string_view password, std::uint32_t permissions);
    std::optional<std::string> unprotect_sheet(std::string_view password);
    std::optional<std::string> protect_workbook(std::string_view password);
    std::optional<std::string> unprotect_workbook(std::string_view password);
    std::optional<std::string> protection_changed(book::Result<> done, bool sheet);
    protect::Outcome confirm_protect(protect::ProtectDialog& dialog);
    // A password to unprotect or unlock with checked off the window thread;
    // its answer taken when it comes (at the start of every frame).
    void start_password_check(protect::ProtectDialog& dialog);
    bool poll_password_check();
    void add_listed_range(protect::RangesDialog& dialog);
    void remove_listed_range(protect::RangesDialog& dialog, std::uint32_t index);
    // Closes a cell editor the protection forbids: the card, or the
    // password dialog of its range.
    void protect_guard_editor(std::uint64_t now_ms);
    // Whether the locked-cell card still shows; dismisses it when not.
    bool protect_card_due(std::uint64_t now_ms);
    void open_fn_wizard();
    // Spelling (app/spelling/state.cpp): false when the cell editor could
    // not be committed.
    bool open_spelling();
    bool poll_spelling();
    void spell_advance();
    std::optional<std::string> spell_change();
    std::optional<std::string> spell_change_all();
    void spell_ignore();
    void spell_ignore_all();
    std::optional<std::string> validate_miss() const;
    std::string missing_dictionary() const;
    void set_spelling_waker(spelling::sw::process::Waker waker);
    void close_spelling();
    // The dialog's own frame check: the workbook it walks is still the one.
    void spell_frame_check();
    spelling::Stamp spell_stamp() const;
    std::optional<std::string> spell_add();
    std::optional<std::string> spell_retry();
    std::optional<std::string> start_write(spelling::Intent intent, std::uint8_t stage);
    void spell_write_reply(const spelling::Pending& pending, const spelling::sw::Outcome& result, bool current);
    // The change-all job's result, applied or not.
    void spell_change_all_done(std::uint64_t generation, bool applied);
    std::optional<spelling::SpellDialog> spell_dialog;
    spelling::Spell spell;
    std::uint64_t spell_generation = 0;
    bool spell_notice = false;       // the unfinished-addition notice shows
    bool spell_close_waits = false;  // a close waits for a dictionary write
    bool spell_panel = false;        // the unfinished operations show
    std::optional<std::string> eval_in_editor();
    // The grid view (app/sheet_view.cpp, app/freeze.cpp).
    Box cells_rect{0, 0, 0, 0};  // the cell area of the pane drawn last
    bool hide_row_header = false;
    bool hide_col_header = false;
    bool passive_pane = false;
    // This frame's wheel only scrolled the one pane, drawn after it moved.
    bool wheel_scrolled_sheet = false;
    std::optional<WidenRequest> widen_request;
    std::optional<FitRequest> fit_rows_request;
    std::optional<FitRequest> fit_cols_request;
    std::optional<grid::Range> merge_at(std::uint32_t row, std::uint32_t col) const;
    // In sheet units; the book keeps characters and points.
    void set_col_width(std::uint32_t col, float width);
    // An imported sheet's columns widen to their numbers and dates, as a typed one does.
    void widen_imported(std::uint32_t sheet);
    void set_row_height(std::uint32_t row, float height);
    std::pair<std::uint32_t, std::uint32_t> frozen() const;
    // The cell `reveal` brings into view: the walk's cell, else the head.
    Cell revealed_cell() const;
    std::optional<Box> cell_rect(std::uint32_t row, std::uint32_t col) const;
    void reveal();
    Cell first_scrolled() const;
    void snap_scroll();
    book::Result<> set_freeze(std::uint32_t rows, std::uint32_t cols);
    // The active sheet's grid lines, as its view says and the file keeps it.
    bool show_gridlines() const;
    book::Result<> toggle_gridlines();
    float fit_width(const tavrinel_ui::text::Fonts& fonts, std::uint32_t col,
                    const tavrinel_ui::text::TextStyle& style) const;
    std::size_t editor_index_at(const tavrinel_ui::text::Fonts& fonts, float origin_x, float origin_y,
                                const tavrinel_ui::text::TextStyle& style, float x, float y) const;
    // The grid's pointer drag: 0 selecting cells, 1 pointing at a reference
    // from `cell`, 2 a column resize, 4 a row resize, 255 none.
    struct GridDrag {
        std::uint8_t kind = 255;
        std::uint32_t index = 0;
        float start_size = 0;
        float press = 0;
        Cell cell;
    };
    GridDrag grid_drag;
    // The scroll bars: the bar whose thumb is dragged (true vertical), and
    // where along the thumb it was taken.
    std::optional<bool> scrollbar_drag;
    float thumb_grab = 0;
    struct BarGeometry {
        Box track;
        Box thumb;
        double content = 0;
        double page = 0;
    };
    BarGeometry bar_geometry(Box area, bool vertical) const;
    book::Result<> toggle_split();
    // The column's pick list (Alt+Down): its menu, texts and cell.
    struct ListDropdown {
        tavrinel_ui::menu::MenuState menu;
        std::vector<std::string> texts;
        SheetCell cell;
    };
    std::optional<ListDropdown> list_dropdown;
    // The fill handle's drag: its source and the range it reaches now.
    std::optional<std::pair<grid::Range, grid::Range>> fill_drag;
    // The in-cell editor's caret this frame, for the input method.
    std::optional<tavrinel_ui::geom::Rect> editor_caret;
    // The drop-downs over single cells (app/grid/cell_marks.cpp): the
    // total row's functions and a list rule's values.
    std::optional<tavrinel_ui::menu::MenuState> total_menu;
    std::optional<tavrinel_ui::menu::MenuState> validation_menu;
    // The list rule's items, read once when its drop-down opens.
    std::vector<tavrinel_ui::menu::MenuItem> validation_items;
    // The outline gutters' buttons (app/structure/outline.cpp), each one
    // undo step: a group's details hidden or shown, or every line deeper
    // than `level` hidden and the rest shown. An error's text, else nothing.
    std::optional<std::string> outline_set_collapsed(bool rows, std::uint32_t first, std::uint32_t last,
                                                     std::uint32_t summary, bool collapse);
    std::optional<std::string> outline_show_level(bool rows, std::uint8_t level);
    // One pane of the sheet: its wheel, one-shot fits, geometry and layers.
    void grid(tavrinel_ui::widgets::Ui& ui, Box pane);

    // Rows, columns, blocks and outlines (app/structure/), the sort and
    // duplicates dialog (app/data_tools/data_tools.cpp), subtotals and
    // consolidation (app/data_tools/). Operations answer an error's text.
    std::optional<CellsChoice> cells_dialog;
    std::optional<DataDialog> data_dialog;
    std::optional<SubtotalsDialog> subtotals_dialog;
    std::optional<ConsolidateDialog> consolidate_dialog;
    mutable OutlineCache outline_cache;
    // The selection's bounding range grown over every merge it touches.
    grid::Range widened_selection() const;

    // Conditional formats (app/cond.cpp). A sheet's window list changes only
    // through `store_conds` and `reload_conds`, so it mirrors the workbook's.
    mutable cond::PrepCache cond_prep;
    std::optional<cond::CondDialog> cond_dialog;
    std::optional<cond_manager::CondManager> cond_manager;
    void open_cond_manager();
    void cond_manager_frame(tavrinel_ui::widgets::Ui& ui, Box window);
    cond::Paints cond_paints(const grid::Range& visible) const;
    std::optional<std::string> add_cond(cond::CondKind kind, std::uint8_t look);
    // The book's refusal, when it refused a rule (nothing changes then).
    std::optional<std::string> set_conds(std::vector<CondRule> rules);
    std::optional<std::string> store_conds(std::uint32_t sheet, std::vector<CondRule> rules);
    void reload_conds(std::uint32_t sheet);
    std::optional<std::string> run_cond_menu(std::uint8_t tag, std::uint8_t payload);
    std::optional<std::string> apply_cond_gallery(bool bars, std::uint32_t index);
    // Confirms the new-rule dialog: the notice that keeps it open, if any.
    std::optional<std::string> confirm_cond_dialog();
    // 1 merges each row across, 2 merges without centring, 3 unmerges.
    std::optional<std::string> merge_variant(std::uint8_t kind);
    void open_cells_dialog(bool insert);
    std::optional<std::string> cells_key(bool insert);
    std::optional<std::string> apply_cells(bool insert, std::uint8_t option);
    std::optional<std::string> shift_cells(const grid::Range& block, bool insert, bool down);
    std::optional<std::string> shift_raw(const grid::Range& block, bool insert, bool down);
    std::optional<std::string> move_insert(const grid::Range& source, const grid::Range& target, bool copy);
    std::optional<std::string> outline_group(bool group);
    std::optional<std::string> outline_detail(bool show);
    std::vector<outline::Group> outline_groups(bool rows) const;
    std::shared_ptr<const book::OutlineLevels> outline_levels(bool rows) const;
    std::optional<std::string> outline_toggle_summary(bool rows);
    std::optional<std::string> open_sort_dialog();
    std::optional<std::string> open_dedup_dialog();
    std::string column_label(std::uint32_t first_row, bool header, std::uint32_t col) const;
    std::vector<std::uint32_t> column_colors(std::uint32_t first_row, std::uint32_t last_row, bool header,
                                             std::uint32_t col, bool font) const;
    std::expected<DedupCount, std::string> remove_duplicates(grid::Range range, bool header,
                                                             std::span<const std::uint32_t> columns);
    std::optional<std::string> open_subtotals();
    std::expected<std::uint32_t, std::string> apply_subtotals(const SubtotalsDialog& dialog, bool remove_only);
    void open_consolidate();
    std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> run_consolidate(
        const ConsolidateDialog& dialog);

    // Typing into cells and moving around: committing (app.cpp), completion
    // (app/autocomplete.cpp), selection areas (app/areas.cpp), the shortcut
    // table (app/keys.cpp), totals and quick analysis
    // (app/quick_analysis.cpp) and the function wizard (app/fn_wizard.cpp).
    Box popup_anchor;  // where the open pop-up hangs
    // The quick-analysis tab and the function library's category and first
    // row: kept while their pop-ups are closed.
    std::uint8_t quick_tab = 0;
    std::uint8_t fn_menu_category = 0;
    std::size_t fn_menu_scroll = 0;
    struct FnWizard {
        tavrinel_ui::textfield::LineEdit search;
        std::optional<std::string> category;  // none: every category
        std::size_t selected = 0;
        std::size_t first = 0;
    };
    std::optional<FnWizard> fn_wizard;

    std::optional<std::string> input_cell(std::uint32_t row, std::uint32_t col, std::string_view text);
    void say(std::string text, bool error, std::uint64_t at);
    void autocomplete();
    std::vector<std::string> column_texts(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const;
    void add_area_at(std::uint32_t row, std::uint32_t col);
    void keep_active(std::uint32_t row, std::uint32_t col);
    void walk_range(bool by_columns, bool backward);
    void next_corner();
    // The block of adjoining filled cells around a cell, diagonals included.
    std::optional<grid::Range> current_region(std::uint32_t row, std::uint32_t col) const;
    // Ctrl+A outside the cell editor.
    void select_all();
    std::optional<std::string> total(std::string_view function);
    std::optional<std::string> open_quick_analysis();
    std::optional<std::string> run_quick(std::uint8_t tab, std::uint8_t item);

    // Tools that reshape texts (app/data_tools/): flash fill, clean data, text
    // to columns and the comparison with another workbook.
    std::optional<CleanDataDialog> clean_data_dialog;
    std::optional<TextColumnsDialog> text_columns_dialog;
    std::optional<compare::CompareDialog> compare_report;
    bool file_dialog_compares = false;  // the open file dialog picks the book to compare with
    std::expected<std::uint32_t, std::string> flash_fill();
    void open_clean_data();
    std::vector<Edit> clean_edits(const CleanDataDialog& dialog) const;
    std::expected<std::uint32_t, std::string> apply_clean_data(const CleanDataDialog& dialog);
    std::optional<std::string> open_text_columns();
    std::vector<std::vector<std::string>> text_column_parts(const TextColumnsDialog& dialog) const;
    std::expected<std::uint32_t, std::string> apply_text_columns(const TextColumnsDialog& dialog);
    void open_compare_pick();
    std::expected<std::uint32_t, std::string> compare_with(std::string_view path);
    // The file dialog's chosen path when it was opened to pick the book to
    // compare with: compared, its error said; false for any other dialog.
    bool compare_picked(std::string_view path);
    std::uint32_t select_differences(const compare::CompareDialog& report);
    // Goes to a listed difference's cell; false when its sheet is gone.
    bool jump_to_difference(const compare::Diff& diff);

    // Command targets and notices (app/targets.cpp).
    std::optional<std::string> print_area_set;
    book::Result<SortTarget> sort_target() const;
    std::optional<grid::Range> sel_in_used() const;
    void repeat_last(std::uint64_t at);
    std::optional<std::string> set_print_area();
    std::optional<std::string> clear_print_area();

    // Printing (app/print/). What is
    // printed: the active sheet or a captured selection (`print_scope`), or
    // the workbook (`pdf_workbook`) with these sheets (absent: every visible one).
    print::PrintScope print_scope;
    std::optional<std::vector<std::uint32_t>> print_sheets;
    std::optional<print::PrintViewState> print_view;
    std::optional<header_footer::HeaderFooterDialog> hf_dialog;
    std::optional<print_ranges::PrintRangesDialog> print_ranges;
    bool file_dialog_exports_pdf = false;  // the open file dialog picks where the PDF goes
    std::string print_folder;              // tests: where print files go instead of the private folder

    void reload_setup(std::uint32_t sheet);
    print::SheetSetup sheet_setup() const;
    void set_page_setup(const print::SheetSetup& setup);
    void page_layout_cmd(const Cmd& command);
    print::JobResult scoped_print_job(const print::SheetSetup& setup) const;
    print::Pages paginate(const print::SheetSetup& setup) const;
    print::Pages print_pages(print::JobResult job) const;
    // The record with the selection put in while the scope is a selection.
    print::SheetSetup scoped_setup(print::SheetSetup setup) const;
    // The whole-book undo step every print definition change takes:
    // `change` through the book, then `refresh` after the layout is read again.
    std::optional<std::string> print_step(const std::function<book::Result<>()>& change,
                                          const std::function<void()>& refresh);
    std::optional<std::string> set_print_area(const std::optional<grid::Range>& area);
    std::optional<std::string> insert_page_break();
    std::optional<std::string> remove_page_break();
    std::optional<std::string> reset_page_breaks();
    void open_print_ranges_dialog();
    std::optional<std::string> set_print_ranges(std::string_view areas, std::string_view titles);
    void open_hf_dialog(std::uint8_t kind);
    std::optional<std::string> set_header_text(std::uint8_t kind, std::string_view text);
    std::expected<std::uint32_t, std::string> export_print_pdf(const std::string& path);
    void pdf_export_dialog();
    // The file dialog's chosen path when it was opened for the PDF export:
    // the error text keeps it open; nothing for any other dialog.
    std::optional<std::expected<void, std::string>> pdf_picked(std::string_view path);
    // The PDF for "Печать…", in a private file, and the request to hand it over.
    std::optional<std::string> prepare_print(Requests& requests);
    // The print program took its copy (or failed): the file goes.
    void print_handed(const std::string& path, std::optional<std::string> failure);
    void open_print();
    void print_view_frame(Pass& pass, tavrinel_ui::geom::Rect area);
    void draw_print_page(tavrinel_ui::widgets::Ui& ui, tavrinel_ui::geom::Rect r, const print::Pages& pages,
                         std::uint64_t index);

    // Sorting (app/sort.cpp) and the warning before it (app/sort_warn.cpp).
    std::vector<std::vector<std::string>> custom_lists;
    // The lists file and the "Списки" dialog (app/cells/custom_lists.cpp): the file read at
    // start, written by the dialog's OK when a path is known.
    std::optional<std::string> lists_path;
    std::optional<ListsDialog> lists_dialog;
    // The lists read from `path` (none when it is absent); a refused file
    // leaves no user lists and says why in the notice.
    void load_custom_lists(const std::string& path);
    void open_custom_lists();
    // The items of the cells of a range text, or why there are none.
    std::expected<std::vector<std::string>, std::string> list_from_cells(std::string_view text) const;
    SortWarn sort_warn;
    SortKey sort_key(std::uint32_t row, std::uint32_t col) const;
    std::optional<std::uint32_t> sort_list_place(std::uint32_t list, std::string_view text) const;
    std::vector<SortKey> row_keys(std::uint32_t row, std::span<const SortLevel> levels, bool case_sensitive) const;
    std::vector<SortKey> col_keys(std::uint32_t col, std::span<const SortLevel> levels, bool case_sensitive) const;
    std::optional<std::string> sort(bool ascending);
    std::optional<std::string> sort_rows_ex(grid::Range range, bool header, std::span<const SortLevel> levels,
                                            bool case_sensitive);
    std::optional<std::string> sort_cols(grid::Range range, std::span<const SortLevel> levels, bool case_sensitive);
    // Shows and hides the rows of the sheet's autofilter by its value lists.
    std::optional<std::string> apply_filter(std::uint32_t sheet);
    // Takes the sheet's filter from the workbook again.
    void reload_filter(std::uint32_t sheet);
    // The range a new filter covers (the sheet's filter when it has one).
    std::expected<grid::Range, std::string> filter_region() const;
    std::optional<std::string> request_sort(std::uint8_t action);
    std::optional<grid::Range> sort_expansion() const;
    std::optional<std::string> answer_sort_warn(SortAnswer answer);

    // Finding (app/find.cpp).
    bool find_in_book = false;
    FindFlags find_options;
    std::optional<CellStyle> find_format;
    // At most `per_sheet` matches a sheet: the find bar's 2000, or every
    // match for a replace-all.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> find_all_on_text(
        std::uint32_t sheet, std::string_view query, FindFlags flags, std::size_t per_sheet = MATCHES_PER_SHEET) const;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> find_all_on(std::uint32_t sheet, std::string_view query,
                                                                     FindFlags flags,
                                                                     std::size_t per_sheet = MATCHES_PER_SHEET) const;
    std::vector<SheetCell> find_scope(std::string_view query, FindFlags flags,
                                      std::size_t per_sheet = MATCHES_PER_SHEET) const;
    std::uint32_t find_step(std::string_view query, FindFlags flags, bool forward);
    book::Result<std::uint32_t> select_all_matches(std::string_view query, FindFlags flags);
    std::string not_found(bool whole_book, std::string_view query) const;

    // Replacing (app/replace.cpp).
    std::optional<std::string> replaced_input(SheetCell cell, std::string_view find, std::string_view replacement,
                                              FindFlags flags) const;
    book::Result<std::uint32_t> replace_all(std::string_view find, std::string_view replacement, FindFlags flags);
    book::Result<std::uint32_t> replace_current(std::string_view find, std::string_view replacement, FindFlags flags);
    // A replace-all as the find bar runs it: its count, or that nothing was
    // found, or its error, as the notice.
    void replace_all_noticed(std::string_view find, std::string_view replacement, FindFlags flags);

    // Context menus (app/context.cpp), the status bar's statistics and the
    // own-copy test (app/panels.cpp), the options dialog (app/options.cpp).
    std::optional<CtxMenu> ctx_menu;
    std::optional<OptionsDialog> options_dialog;
    std::vector<CtxItem> ctx_items(std::uint8_t place) const;
    void open_ctx(std::uint8_t place, std::uint32_t value, std::optional<std::pair<float, float>> at, float fallback_x,
                  float fallback_y);
    // Runs the open menu's item `index` and closes the menu.
    void choose_ctx(std::size_t index, Requests& requests);
    void select_whole_sheet();
    SelStats selection_stats() const;
    void open_options();
    void confirm_options();

    // The bars round the grid (app/tabs, app/status, app/title, app/history).
    std::uint32_t first_tab = 0;  // the first shown tab's place among the visible sheets
    bool tabs_to_end = false;     // Shift+click on the right arrow, taken by the next frame
    std::optional<std::uint32_t> tabs_seen_sheet;
    std::optional<tavrinel_ui::menu::MenuState> status_menu;
    std::uint32_t preview_page = 0;
    struct StatsCache {
        std::vector<grid::Range> areas;
        std::uint32_t sheet = 0;
        std::uint64_t revision = 0;
        // The book's state: a recalculation changes values without an edit.
        std::pair<std::uint64_t, std::uint64_t> book{0, 0};
        SelStats stats;
    };
    std::optional<StatsCache> stats_cache;
    std::uint64_t stats_read = 0;  // selections whose statistics were read
    // The selection's statistics, read again only when the selection, the
    // sheet or the workbook changed.
    const SelStats& cached_stats();
    std::optional<std::string> protection_status() const;
    // (shown rows, rows) under the active sheet's filter, none without one.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> filter_counts() const;
    float title_offset = 78;
    bool own_chrome = false;  // the shell reports the window draws its own caption
    bool maximized = false;
    bool undo_list_open = false;
    std::pair<float, float> undo_list_at{0, 0};
    // The find bar's list of matches (app/find/find_bar.cpp), kept until
    // the query, the options or the workbook change.
    bool find_list = false;
    struct FindListCache {
        std::string query;
        FindFlags flags;
        bool in_book = false;
        std::optional<CellStyle> format;
        std::uint32_t sheet = 0;
        std::uint64_t revision = 0;
        std::uint64_t generation = 0;
        std::vector<SheetCell> matches;
    };
    std::optional<FindListCache> find_list_cache;
};

// "Обнаружены данные вне указанного диапазона (…)…" for the proposed range.
std::string sort_warn_text(const grid::Range& range);

// Without white space at either end.
std::string trimmed(std::string_view text);

// The six texts of the status bar's statistics menu, checked by `flags`.
std::array<std::string, 6> status_menu_items(std::uint8_t flags);
// Whether the clipboard holds the program's own copy: no text, or the same
// text but for line breaks at the end.
bool own_copy(std::string_view copied, std::optional<std::string_view> clipboard);

inline constexpr std::uint8_t QUICK_ANALYSIS_POPUP = 11;
inline constexpr std::string_view RULE_BROKEN_TEXT =
    "Значение не соответствует ограничениям проверки данных для этой ячейки / the value breaks the cell's "
    "data validation rule";
inline constexpr std::string_view FORMULA_ERROR_TEXT = "Ошибка в формуле: ";
// A refused entry's notice: the engine's message in the window's language.
std::string formula_error_notice(std::string_view error);
inline constexpr std::string_view NO_ROOM_BELOW_TEXT =
    "Под выделением нет места для итога / no room for a total below the selection";
inline constexpr std::string_view NO_ROOM_RIGHT_TEXT =
    "Справа от выделения нет места для итога / no room for a total right of the selection";
inline constexpr std::string_view SELECT_DATA_TEXT =
    "Выделите данные — хотя бы две ячейки / select data, at least two cells";

// An operation's own name for the steps it pushes, while the command that
// runs it gave none (or only "Изменение"); the old name comes back after.
class OwnStepName {
  public:
    OwnStepName(App& app, std::string_view name);
    ~OwnStepName();
    OwnStepName(const OwnStepName&) = delete;
    OwnStepName& operator=(const OwnStepName&) = delete;

  private:
    App& app_;
    std::optional<std::optional<std::string>> saved_;
};

// "=СУММ(A1:A9)": the function over the cells, in A1 form without dollars.
std::string totals_formula(std::string_view function, std::uint32_t first_row, std::uint32_t first_col,
                           std::uint32_t last_row, std::uint32_t last_col);

}  // namespace tavrinel_vizaza::app
