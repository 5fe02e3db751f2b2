#pragma once
// Large edits off the window thread: one job per window works on a deep
// copy of the workbook on the thread "vizaza-operation"; the window keeps
// only its cancel flag and two counters, and swaps the finished copy in with
// one call when the workbook has not changed meanwhile.
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "tavrinel-vizaza/app/steps.h"
#include "tavrinel-vizaza/bridge/what_if.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_ffi::cancellation {
class DetachedBook;
}

namespace tavrinel_vizaza::app::import {
struct ImportDialog;
}

namespace tavrinel_vizaza::app {

struct App;
struct Cell;
struct Clip;
using SharedClip = std::shared_ptr<const Clip>;

inline constexpr std::string_view JOB_BUSY_TEXT = "Сначала завершите или отмените операцию";
inline constexpr std::string_view PASTE_BUSY_TEXT = "Сначала завершите или отмените вставку";
inline constexpr std::string_view FINISH_EDIT_TEXT = "Завершите текущую правку ячейки";
inline constexpr std::string_view NO_BOOK_TEXT = "Книга недоступна";
inline constexpr std::string_view THREAD_FAILED_TEXT = "Не удалось запустить операцию: ";
inline constexpr std::string_view JOB_CANCELLED_TEXT = "Операция отменена";
inline constexpr std::string_view RECALC_UNFINISHED_TEXT = "Пересчёт не завершён";
inline constexpr std::string_view DISCARDED_TEXT = "Операция отменена. Данные не применены.";
inline constexpr std::string_view BOOK_CHANGED_TEXT = "Книга изменилась. Результат фоновой операции не применён.";
inline constexpr std::string_view ABNORMAL_TEXT = "Не удалось завершить операцию. Книга не изменена.";
inline constexpr std::string_view PARTIAL_TEXT = "Применена только часть данных: ";
inline constexpr std::string_view PARTIAL_END_TEXT = ". Доступна отмена.";
inline constexpr std::string_view NOT_DONE_TEXT = "Операция не выполнена: ";
inline constexpr std::string_view JOB_DONE_TEXT = "Операция завершена. История обновлена.";
inline constexpr std::string_view ALREADY_SAME_TEXT = "Данные уже совпадают. Книга не изменена.";
inline constexpr std::string_view READY_TEXT = ": готово";
inline constexpr std::string_view PASTE_TEXT_LIMIT_TEXT = "Вставка ограничена 32 МиБ текста за одну операцию";
inline constexpr std::string_view PASTE_CELLS_TEXT = "Не более 200 000 ячеек за одну вставку";
inline constexpr std::string_view NO_LINES_COPY_TEXT = "Нет снимка удалённых строк или столбцов";
inline constexpr std::string_view NO_VISIBLE_SHEET_TEXT = "В книге нет видимых листов";

inline constexpr std::string_view PASTE_JOB_NAME = "Вставка";
inline constexpr std::string_view FILL_JOB_NAME = "Автозаполнение";
inline constexpr std::string_view DIRECTION_JOB_NAME = "Заполнение";
inline constexpr std::string_view UNDO_JOB_NAME = "Отмена действий";
inline constexpr std::string_view REDO_JOB_NAME = "Повтор действий";
inline constexpr std::string_view PASTE_ALL_JOB_NAME = "Вставить все фрагменты";

// Foreground below these; the text limit holds for any paste.
inline constexpr std::size_t FOREGROUND_TEXT_BYTES = 0x8000;
inline constexpr std::uint64_t FOREGROUND_CELLS = 4095;
inline constexpr std::size_t PASTE_TEXT_LIMIT = 33'554'432;

struct CopyDeleter {
    void operator()(tavrinel_ffi::cancellation::DetachedBook* copy) const;
};
// The workbook's whole content, owned by whoever holds it.
using BookCopy = std::unique_ptr<tavrinel_ffi::cancellation::DetachedBook, CopyDeleter>;

// What a cell-edit job's preparation gives: the edits and what to show after.
struct Prepared {
    std::vector<Edit> edits;
    std::uint32_t sheet = 0;
    std::pair<std::uint32_t, std::uint32_t> anchor{0, 0};  // (row, column)
    std::pair<std::uint32_t, std::uint32_t> cursor{0, 0};
    std::optional<std::pair<grid::Range, grid::Range>> fill_mark;  // (target, source)
    bool paste_mark = false;
    // Written a rectangle a kernel call (`apply_in_blocks`), as pastes are.
    bool in_blocks = false;
};
// Runs on the worker against the copy; reads no window state.
using Preparer = std::function<book::Result<Prepared>(const book::Book& copy, const Cancel& cancel)>;

struct EditsResult {
    std::vector<Change> changes;
    std::vector<SheetCell> cells_to_check;
    std::optional<std::string> error;  // only part of the edits was applied
    BookCopy book;
    std::uint32_t sheet = 0;
    std::pair<std::uint32_t, std::uint32_t> anchor{0, 0};
    std::pair<std::uint32_t, std::uint32_t> cursor{0, 0};
    std::optional<std::pair<grid::Range, grid::Range>> fill_mark;
    bool paste_mark = false;
};

struct HistoryResult {
    std::vector<std::optional<AutoFilter>> filters;
    std::vector<std::vector<CondRule>> cond_rules;  // the window keeps the rules beside the workbook
    std::uint32_t sheet = 0;
    std::pair<std::uint32_t, std::uint32_t> anchor{0, 0};
    std::pair<std::uint32_t, std::uint32_t> cursor{0, 0};
    std::pair<double, double> scroll{0, 0};
    std::vector<SheetCell> cells_to_check;
    BookCopy book;
    std::size_t count = 0;
    bool redo = false;
    bool reset_checks = false;
};

// A text import's results: a new workbook's content, the live workbook's
// copy with the filled sheet, or an import dialog with fresh rows.
struct CsvBookResult {
    BookCopy book;
    std::string path;
};
struct CsvSheetResult {
    BookCopy book;
    std::uint32_t sheet = 0;
};
struct PreviewResult {
    std::shared_ptr<import::ImportDialog> dialog;
};

// A solver's search on the copy: the model as checked against the sheet,
// and what the search found; the point is written into the window's book.
struct SolverSearch {
    book::Prepared prepared;
    book::Searched searched;
};

using WorkResult = std::variant<EditsResult, HistoryResult, CsvBookResult, CsvSheetResult, PreviewResult, SolverSearch>;
using JobOutcome = std::expected<WorkResult, std::string>;

// What the window and the worker share besides the cancel flag.
struct JobShared {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};  // 0 while preparing
    std::atomic<bool> finished{false};
    // Holds the worker before it starts until cleared or cancelled, so a
    // picture of the running job shows one state.
    std::atomic<bool> held{false};
    // Written by the worker before `finished`, read after the join.
    std::optional<JobOutcome> outcome;
};

struct JobInputs {
    const Cancel& cancel;
    JobShared& shared;
};
// The job's whole work on its copy, on the worker thread.
using Work = std::function<JobOutcome(BookCopy copy, JobInputs& inputs)>;

struct BulkJob {
    enum class Kind : std::uint8_t { Edits, SpellingReplace };
    Kind kind = Kind::Edits;
    std::uint64_t spell_request = 0;
    std::string name;
    std::shared_ptr<Cancel> cancel = std::make_shared<Cancel>();
    std::shared_ptr<JobShared> shared = std::make_shared<JobShared>();
    std::jthread thread;
    std::uint64_t book_id = 0;
    std::uint64_t book_changes = 0;
    std::uint64_t revision = 0;
    std::uint64_t generation = 0;
    bool close_after = false;
    // The import dialog a failed or cancelled import job gives back.
    std::shared_ptr<import::ImportDialog> dialog;

    BulkJob() = default;
    BulkJob(BulkJob&&) = default;
    BulkJob& operator=(BulkJob&&) = default;
    // A job dropped with its window is asked to stop; the join waits for it.
    ~BulkJob() {
        if (cancel) cancel->request();
    }

    bool running() const { return !shared->finished.load(std::memory_order_acquire); }
};

// Test hooks: a start refused with this errno, and a call between the join
// and the decision of what the result does.
struct BulkHooks {
    int refuse_start = 0;
    std::function<void(App&)> before_swap;
};
BulkHooks& bulk_hooks();

// The common worker course of a cell-edit job: prepare, count, write with
// progress, recalculate once, hand the copy back.
JobOutcome run_edits(BookCopy copy, JobInputs& inputs, const Preparer& prepare, bool all_or_nothing);

// The worker's book content for the window, moved out of a book about to
// be dropped.
book::Result<BookCopy> hand_back(const book::Book& work);
// A book of the worker's own holding the copy's content.
book::Result<book::Book> open_copy(BookCopy copy);

// A paste and a fill as a job prepares them on its copy; a paste of the
// window's own copy carries its inputs, formats and styles.
book::Result<Prepared> pasted_block(std::string_view text, const Clip* clip, std::uint32_t sheet, const grid::Range& at,
                                    const Cancel* cancel);
// `lists`: the user's fill lists, which a fill continues as the built-in ones.
book::Result<Prepared> filled_block(const book::Book& book, std::uint32_t sheet, const grid::Range& selection,
                                    const grid::Range& source, const grid::Range& target, std::uint8_t kind,
                                    std::uint8_t unit, const Cancel* cancel,
                                    const std::vector<std::vector<std::string>>& lists = {});

// The clipboard panel's entries pasted one below the other from (row, col),
// the oldest (the last) first, each as at a one-cell selection; the
// selection after is the newest entry's block.
book::Result<Prepared> stacked_clips(const std::vector<SharedClip>& entries, std::uint32_t sheet, std::uint32_t row,
                                     std::uint32_t col, const Cancel* cancel);

// The cells of a copied block's rectangle.
std::uint64_t clip_cells(const Clip& clip);

// Fill down, right, up or left (0 to 3) over the selection from its first
// (or last) line; a selection of one line takes the line before it.
book::Result<Prepared> prepare_direction(const book::Book& book, std::uint32_t sheet, grid::Range selection,
                                         std::uint8_t direction, const Cancel* cancel);

// A step as a job replays it: the workbook copies inside are shared.
Step copy_step(const Step& step);

// Work units of a step for the history job's progress.
std::uint64_t step_units(const Step& step);

}  // namespace tavrinel_vizaza::app
