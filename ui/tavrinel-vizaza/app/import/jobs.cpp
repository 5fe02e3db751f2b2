// The text import's App operations: the file dialog that picks the file,
// the import dialog's opening and re-parses, the four background jobs, the
// foreground import into a new sheet and the two ways a result enters the
// window.
#include "tavrinel-vizaza/app/import/jobs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "tavrinel-ffi/sheet/detached.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/files/files.h"
#include "tavrinel-vizaza/app/import/dialog.h"
#include "tavrinel-vizaza/app/import/fill_rows.h"
#include "tavrinel-vizaza/app/import/rows.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace fs = std::filesystem;
namespace fd = tavrinel_ui::filedialog;
namespace utf = tavrinel_unicode::utf;
using import::ImportDialog;

namespace {

// Counts empty fields too, as the fill's progress counter does, so that done can reach total.
std::uint64_t cells_of(const import::Rows& rows) {
    std::uint64_t n = 0;
    for (const auto& row : rows) n += row.size();
    return n;
}

std::unexpected<std::string> failed(std::string text) {
    return std::unexpected(std::move(text));
}

// At most `limit` UTF-16 units of the text, never half a pair.
std::string first_units(std::string_view text, std::size_t limit) {
    // `pos` moves on only after a whole character has fitted. With a limit of 2, "a" followed by a
    // character above U+FFFF would take 3 units, so only "a" is returned.
    std::size_t units = 0, pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        const char32_t c = utf::next_utf8(text, next);
        units += c >= 0x10000 ? 2 : 1;
        if (units > limit) break;
        pos = next;
    }
    return std::string(text.substr(0, pos));
}

// A book of the worker's own holding the copy's content.
book::Result<book::Book> book_of(BookCopy copy) {
    auto made = book::Book::make();
    if (!made) return made;
    if (auto applied = made->apply_background(std::move(*copy)); !applied) return std::unexpected(applied.error());
    return made;
}

// The job that reads, detects and parses a file for a new workbook.
JobOutcome import_book(const std::string& path, JobInputs& in) {
    // Reading and filling both watch the job's cancel flag. The total is stored once parsing has
    // shown how many fields there are, just before the fill starts to advance the done counter.
    auto dialog = ImportDialog::open_controlled(path, &in.cancel, import::parsed_rows);
    if (!dialog) return failed(std::move(dialog.error()));
    in.shared.total.store(cells_of(*dialog->rows));
    auto made = book::Book::make();
    if (!made) return failed(std::move(made.error()));
    if (auto stopped = import::fill_rows_controlled(*made, 0, *dialog->rows, &in.cancel, &in.shared.done))
        return failed(std::move(*stopped));
    // The filled book leaves the job as a copy, which apply_import_result loads into a new book
    // for the window.
    auto back = hand_back(*made);
    if (!back) return failed(std::move(back.error()));
    return CsvBookResult{std::move(*back), path};
}

// The sheet is added to the worker's own book made from the copy, so a failure or a cancel here
// leaves the window's book as it was. `rows` is only read.
JobOutcome import_sheet(BookCopy copy, const std::string& name, const import::Rows& rows, JobInputs& in) {
    if (in.cancel.requested()) return failed(std::string(JOB_CANCELLED_TEXT));
    auto work = book_of(std::move(copy));
    if (!work) return failed(std::move(work.error()));
    auto added = work->add_sheet(name);
    if (!added) return failed(std::move(added.error()));
    in.shared.total.store(cells_of(rows));
    if (auto stopped = import::fill_rows_controlled(*work, *added, rows, &in.cancel, &in.shared.done))
        return failed(std::move(*stopped));
    auto back = hand_back(*work);
    if (!back) return failed(std::move(back.error()));
    return CsvSheetResult{std::move(*back), *added};
}

}  // namespace

// An edit in progress is committed before the dialog opens. file_dialog_imports is what later
// makes import_picked take the chosen path; the flags for the dialog's other uses are cleared.
void App::import_text_dialog() {
    commit_edit(0, 0);
    const fd::Filter filter = fd::Filter::make(std::string(import::PICK_FILTER), {"csv", "tsv", "txt"});
    std::vector<fd::Path> recent;
    for (const RecentFile& r : recent_files) recent.emplace_back(r.path);
    std::optional<fd::Path> start;
    if (auto dir = dialog_dir()) start = fd::Path(*dir);
    file_dialog.emplace(fd::Options::open(std::string(import::PICK_TITLE), std::string(files::BADGE), filter), start,
                        std::move(recent));
    file_dialog_compares = false;
    file_dialog_imports = true;
    file_view = false;
}

// False means the file dialog was not opened for an import and the path is the caller's to handle.
// True means the path was dealt with here, even if the import was refused.
bool App::import_picked(std::string_view path) {
    if (!file_dialog_imports) return false;
    if (auto refused = open_import(path)) {
        // The dialog stays open for another choice, with the reason in it.
        if (file_dialog) file_dialog->message = std::move(*refused);
        return true;
    }
    // Reached once the import is accepted, which for a large file only means that its preview job
    // has started.
    file_dialog_imports = false;
    file_dialog.reset();
    return true;
}

// Returns the reason for a refusal, or nothing once the preview is open or its job has started.
std::optional<std::string> App::open_import(std::string_view path) {
    if (bulk_job) return std::string(JOB_BUSY_TEXT);
    const std::string p(path);
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return files::shown(p) + ": " + std::strerror(errno);
    // The file's size picks the route: from BACKGROUND_BYTES up it is parsed in a job, below that
    // right here, with the dialog set before the call returns.
    if (static_cast<std::uint64_t>(st.st_size) >= import::BACKGROUND_BYTES) return start_import_preview(path);
    auto dialog = ImportDialog::open_controlled(p, nullptr, import::parsed_rows);
    if (!dialog) return std::move(dialog.error());
    import_dialog = std::move(*dialog);
    return std::nullopt;
}

std::optional<std::string> App::start_import_csv(std::string_view path) {
    return start_background(
        std::string(import::BOOK_JOB_NAME),
        [path = std::string(path)](BookCopy, JobInputs& in) { return import_book(path, in); }, BulkJob::Kind::Edits,
        false);
}

// The same import without a job, so with no cancel and no progress count. The window's book is
// replaced only after every field has been written; any earlier error returns with it unchanged.
std::optional<std::string> App::import_csv(std::string_view path) {
    auto dialog = ImportDialog::open_controlled(std::string(path), nullptr, import::parsed_rows);
    if (!dialog) return std::move(dialog.error());
    auto made = book::Book::make();
    if (!made) return std::move(made.error());
    if (auto stopped = import::fill_rows_controlled(*made, 0, *dialog->rows, nullptr, nullptr)) return stopped;
    accept_csv_book(std::move(*made), path);
    say(std::string(import::BOOK_IMPORTED_TEXT), false);
    return std::nullopt;
}

std::optional<std::string> App::start_import_preview(std::string_view path) {
    return start_background(
        std::string(import::PREVIEW_JOB_NAME),
        [path = std::string(path)](BookCopy, JobInputs& in) -> JobOutcome {
            // The parsed dialog travels in the job's result, and apply_import_result moves it into
            // import_dialog.
            auto dialog = ImportDialog::open_controlled(path, &in.cancel, import::parsed_rows);
            if (!dialog) return failed(std::move(dialog.error()));
            return PreviewResult{std::make_shared<ImportDialog>(std::move(*dialog))};
        },
        BulkJob::Kind::Edits, false);
}

std::optional<std::string> App::reparse_import_interactive(const ImportDialog& dialog,
                                                           const text_import::Options& options) {
    if (bulk_job) return std::string(JOB_BUSY_TEXT);
    // Works on a copy, as `dialog` may be the content of import_dialog itself, which is replaced
    // or reset below.
    ImportDialog copy = dialog;
    // The same threshold as when the file was opened, so a file small enough to be parsed at once
    // is also parsed again at once. If that fails, import_dialog keeps its previous state.
    if (copy.bytes->size() < import::BACKGROUND_BYTES) {
        const Cancel never;
        auto next = ImportDialog::with_options(std::move(copy), options, &never, import::parsed_rows);
        if (!next) return std::move(next.error());
        import_dialog = std::move(*next);
        return std::nullopt;
    }
    // Taken before `copy` is moved into the job. It holds the dialog as it was before the new
    // options.
    auto held = std::make_shared<ImportDialog>(copy);
    if (auto refused = start_background(
            std::string(import::REPARSE_JOB_NAME),
            [copy = std::move(copy), options](BookCopy, JobInputs& in) mutable -> JobOutcome {
                auto next = ImportDialog::with_options(std::move(copy), options, &in.cancel, import::parsed_rows);
                if (!next) return failed(std::move(next.error()));
                return PreviewResult{std::make_shared<ImportDialog>(std::move(*next))};
            },
            BulkJob::Kind::Edits, false))
        return refused;
    // bulk_job is there to use only because the start was not refused. The dialog is kept with the
    // job so that give_back_import has something to restore; on a refusal import_dialog simply
    // stays open.
    bulk_job->dialog = std::move(held);
    import_dialog.reset();
    return std::nullopt;
}

std::optional<std::string> App::start_import_sheet(const ImportDialog& dialog) {
    if (bulk_job) return std::string(JOB_BUSY_TEXT);
    if (!book.handle()) return std::string(NO_BOOK_TEXT);
    auto held = std::make_shared<ImportDialog>(dialog);
    if (auto refused =
            start_background(std::string(import::SHEET_JOB_NAME),
                             [name = csv_sheet_name(dialog.path), rows = dialog.rows](BookCopy copy, JobInputs& in) {
                                 return import_sheet(std::move(copy), name, *rows, in);
                             }))
        return refused;
    bulk_job->dialog = std::move(held);
    import_dialog.reset();
    return std::nullopt;
}

std::optional<std::string> App::finish_import(const ImportDialog& dialog) {
    const std::string name = csv_sheet_name(dialog.path);
    const auto rows = dialog.rows;
    // The pending edit is committed before the undo copy is taken, so that the copy contains it
    // and undoing the import does not lose it.
    commit_edit(0, 0);
    auto before = book::keep(book);
    if (!before) return std::string(import::NO_UNDO_COPY_TEXT);
    const std::uint32_t sheet_before = active_sheet;
    auto added = book.add_sheet(name);
    if (!added) return std::move(added.error());
    const SheetShape shape{SheetShape::INSERTED, *added};
    auto stopped = import::fill_rows_controlled(book, *added, *rows, nullptr, nullptr);
    // The second copy is taken only after a complete fill; without both copies there is no undo
    // step to push.
    auto after = stopped ? std::nullopt : book::keep(book);
    if (stopped || !after) {
        // The sheet and what was written stay, without a step; the window's
        // layouts still follow the new sheet.
        reshape_layouts(shape);
        dirty = true;
        return stopped ? std::move(*stopped) : std::string(import::NO_UNDO_COPY_TEXT);
    }
    // Must stay in scope while push_step runs, since it gives that step its name.
    const OwnStepName named(*this, step_names::IMPORT);
    // The step holds the whole book before and after, plus the sheet that was active and the one
    // added, so undo and redo can also switch sheets.
    push_step(step::WholeBook{std::move(*before), std::move(*after), sheet_before, *added});
    after_sheet_op(*added, shape);
    widen_imported(*added);
    return std::nullopt;
}

std::optional<std::string> App::confirm_import() {
    if (!import_dialog) return std::nullopt;
    // A copy, because import_dialog is reset on both routes while the dialog is still needed: the
    // message below reads its row count after the reset.
    const ImportDialog dialog = *import_dialog;
    // Here the number of fields decides, not the file's size. At BACKGROUND_CELLS or more the
    // sheet is filled by a job, and the success message comes when its result is applied.
    if (cells_of(*dialog.rows) >= import::BACKGROUND_CELLS) return start_import_sheet(dialog);
    if (auto refused = finish_import(dialog)) return refused;
    import_dialog.reset();
    say(std::string(import::IMPORTED_ROWS_TEXT) + std::to_string(dialog.rows->size()) +
            std::string(import::IMPORTED_SHEET_TEXT) + book.sheet_name(active_sheet) + "»",
        false);
    return std::nullopt;
}

// Builds a free sheet name from the file name without its extension. If "report" is taken in any
// letter case, the result is "report (2)", then "report (3)" and so on.
std::string App::csv_sheet_name(std::string_view path) const {
    const fs::path p(path);
    std::string base =
        p.filename().empty() ? std::string(import::DEFAULT_SHEET_BASE) : files::shown(p.filename().stem().string());
    base = first_units(base, import::SHEET_BASE_UNITS);
    // Going byte by byte is fine in UTF-8: these characters are ASCII, and their values do not
    // occur inside a longer sequence.
    for (char& c : base)
        if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = '_';
    std::vector<std::string> taken;
    // Names are compared in lower case, so "Data" and "data" count as the same. Without a book
    // nothing is taken.
    for (std::uint32_t s = 0, n = book.handle() ? book.sheet_count() : 0; s < n; ++s)
        taken.push_back(tavrinel_unicode::casing::to_lower_utf8(book.sheet_name(s)));
    const auto free = [&](const std::string& name) {
        return std::find(taken.begin(), taken.end(), tavrinel_unicode::casing::to_lower_utf8(name)) == taken.end();
    };
    if (free(base)) return base;
    // Each taken name rules out at most one number: this ends by n = taken + 2.
    for (std::size_t n = 2;; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        // The base is cut again to make room for the suffix: " (2)" takes 4 units and " (10)"
        // takes 5, and the whole name stays within SHEET_NAME_UNITS.
        std::string name = first_units(base, import::SHEET_NAME_UNITS - suffix.size()) + suffix;
        if (free(name)) return name;
    }
}

void App::accept_csv_book(book::Book imported, std::string_view path) {
    // At the largest value the counter goes on from 1, so this step never yields 0.
    book_generation = book_generation == ~std::uint64_t{0} ? 1 : book_generation + 1;
    book = std::move(imported);
    // The new book has no saved file: the text file it came from supplies the display name and the
    // recent entry, but not a path to save to.
    saved_path.reset();
    const fs::path p(path);
    if (p.filename().empty())
        display_name.reset();
    else
        display_name = files::shown(p.filename().string());
    recent_queue.push_back({std::string(path), false});
    reset_view();
    dirty = true;
    // Reads the used range of the book just installed, so it has to follow the assignment above.
    widen_imported(0);
}

// The result holds the whole workbook with the new sheet in it, so applying it replaces the
// window's content. The copy taken first serves both as the undo state and as the way back if the
// second copy fails.
std::optional<std::string> App::accept_csv_sheet(BookCopy copy, std::uint32_t sheet, const std::string& label) {
    auto before = book::keep(book);
    if (!before) return std::string(import::NO_UNDO_COPY_TEXT);
    const std::uint32_t sheet_before = active_sheet;
    book.invalidate();
    if (auto applied = book.apply_background(std::move(*copy)); !applied) return std::move(applied.error());
    auto after = book::keep(book);
    if (!after) {
        // Put back what was there: a sheet without its step could not be undone.
        (void)book.restore(*before->copy);
        reload_vizaza();
        return std::string(import::NO_RESULT_COPY_TEXT);
    }
    // The step is pushed under the job's label, before the view and layouts are told of the
    // inserted sheet.
    named(label, [&] { push_step(step::WholeBook{std::move(*before), std::move(*after), sheet_before, sheet}); });
    after_sheet_op(sheet, SheetShape{SheetShape::INSERTED, sheet});
    widen_imported(sheet);
    return std::nullopt;
}

void App::widen_imported(std::uint32_t sheet) {
    const auto [rows, cols] = book.used_range(sheet);
    // The used range is a size, while the request wants the last cell: 3 rows by 12 columns give
    // (2, 11). An empty sheet has no last cell, so no request is made.
    if (rows > 0 && cols > 0) widen_request = WidenRequest{sheet, 0, 0, std::pair{rows - 1, cols - 1}, true};
}

// Handles the three kinds of import result. True means the result is now in the window; false
// means it was not taken and the reason has been shown.
bool App::apply_import_result(WorkResult& result, const std::string& label) {
    if (auto* preview = std::get_if<PreviewResult>(&result)) {
        import_dialog = std::move(*preview->dialog);
        say(std::string(import::PREVIEW_READY_TEXT), false);
        return true;
    }
    if (auto* made = std::get_if<CsvBookResult>(&result)) {
        // The result is loaded into a separate book first, so if that fails the window keeps the
        // book it has.
        auto fresh = book::Book::make();
        if (fresh) {
            if (auto applied = fresh->apply_background(std::move(*made->book)); !applied)
                fresh = std::unexpected(applied.error());
        }
        if (!fresh) {
            say(std::string(NOT_DONE_TEXT) + fresh.error(), true);
            return false;
        }
        accept_csv_book(std::move(*fresh), made->path);
        say(std::string(import::BOOK_IMPORTED_TEXT), false);
        return true;
    }
    // Any result other than the two handled above must be a CsvSheetResult: std::get throws for
    // anything else.
    auto& sheet = std::get<CsvSheetResult>(result);
    if (auto refused = accept_csv_sheet(std::move(sheet.book), sheet.sheet, label)) {
        say(std::move(*refused), true);
        return false;
    }
    say(std::string(import::SHEET_IMPORTED_TEXT), false);
    return true;
}

// Puts a job's dialog back on screen; a null pointer changes nothing. The content is moved out, so
// other holders of the pointer must not rely on it afterwards.
void App::give_back_import(std::shared_ptr<ImportDialog> dialog) {
    if (dialog) import_dialog = std::move(*dialog);
}

}  // namespace tavrinel_vizaza::app
