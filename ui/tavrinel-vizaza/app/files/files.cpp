/*
 * Picks the folders and names books are opened from and written to, and carries out the window's
 * open, save-as and CSV export commands. The path helpers keep no state; the App methods build on
 * them. An open runs from open_here_or_new, which chooses between this window and a new one,
 * through open_path_interactive, which sends large text files to a background import, to
 * open_path, which replaces the book. saved_path ties the rest together: opening a workbook sets
 * it, and it then steers the dialogs' folder, the save target and the export name.
 */
#include "tavrinel-vizaza/app/files/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tavrinel-core/atomic_file.h"
#include "tavrinel-core/temp_folder.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace fs = std::filesystem;
namespace fd = tavrinel_ui::filedialog;

namespace files {

// An unset or empty HOME gives none. The slash is added just where it is missing, so "/home/u" and
// "/home/u/" both lead to "/home/u/Documents".
std::optional<std::string> documents_folder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::nullopt;
    std::string path = home;
    if (path.back() != '/') path += '/';
    path += "Documents";
    struct stat st {};
    // lstat: a link to a folder is not the user's documents folder.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return path;
}

std::string new_file_folder() {
    if (auto docs = documents_folder()) return *docs;
    if (auto own = tavrinel_core::temp_folder::private_folder()) return *own;
    return fs::temp_directory_path().string();
}

bool is_text_file(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The dot must stand exactly fourth from the end: "a.CSV" passes once its ending is lowered,
    // "a.csvx" does not, and a bare ".csv" does.
    if (last == ".." || last.size() < 4 || last[last.size() - 4] != '.') return false;
    std::string ext(last.substr(last.size() - 3));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == "csv" || ext == "tsv";
}

std::string shown(std::string_view path) {
    std::string out;
    // next_utf8 moves pos forward, which is what ends the loop.
    std::size_t pos = 0;
    while (pos < path.size()) tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(path, pos));
    return out;
}

namespace {

// fs::canonical needs the path to exist; when it fails, the text alone is normalised and links
// stay unresolved.
fs::path canonical_or_given(std::string_view path) {
    std::error_code ec;
    fs::path p = fs::canonical(fs::path(path), ec);
    if (ec) return fs::path(path).lexically_normal();
    return p;
}

}  // namespace

bool same_file(std::string_view a, std::string_view b) {
    struct stat sa {
    }, sb{};
    const std::string pa(a), pb(b);
    // stat follows links, so a file, its symbolic link and its hard link count as one. If either
    // path cannot be looked up, the names decide.
    if (::stat(pa.c_str(), &sa) == 0 && ::stat(pb.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Component by component, so "a//b" and "a/./b" are "a/b".
    return canonical_or_given(a) == canonical_or_given(b);
}

}  // namespace files

// None is returned just when the book has no path and there is no documents folder; the dialog
// then gets no starting folder.
std::optional<std::string> App::dialog_dir() const {
    if (saved_path) {
        // A book named bare on the command line lies in the folder the program
        // started in; an empty folder would leave every dialog on an error.
        const fs::path parent = fs::path(*saved_path).parent_path();
        if (!parent.empty()) return parent.string();
        std::error_code ec;
        const fs::path here = fs::current_path(ec);
        return ec ? std::string(".") : here.string();
    }
    return files::documents_folder();
}

void App::open_dialog() {
    // A cell edit still in progress is committed before the dialog takes over, here and in
    // save_as_dialog.
    commit_edit(0, 0);
    const fd::Filter filter =
        fd::Filter::make(std::string(files::OPEN_FILTER), {"xlsx", "xlsm", "xltx", "xltm", "csv", "tsv"});
    std::vector<fd::Path> recent;
    for (const RecentFile& r : recent_files) recent.emplace_back(r.path);
    std::optional<fd::Path> start;
    if (auto dir = dialog_dir()) start = fd::Path(*dir);
    file_dialog.emplace(fd::Options::open(std::string(files::OPEN_TITLE), std::string(files::BADGE), filter), start,
                        std::move(recent));
    // Cleared with each dialog opened here, so no purpose set for an earlier dialog carries over
    // to this one.
    file_dialog_compares = file_dialog_imports = file_dialog_exports_pdf = false;
    file_view = false;
}

// Gives a path without creating a file. An unsaved book takes the first number whose name is not
// found on disk: from untitled_number 1, with "Книга1.xlsx" and "Книга2.xlsx" present, the result
// is "Книга3.xlsx". A book with macros gets "xlsm".
std::string App::save_target() const {
    if (saved_path) return *saved_path;
    const fs::path folder = files::new_file_folder();
    const std::string ext = book::macro_count(book) != 0 ? "xlsm" : "xlsx";
    for (std::uint64_t n = untitled_number;; ++n) {
        const fs::path candidate = folder / ("Книга" + std::to_string(n) + "." + ext);
        struct stat st {};
        if (::stat(candidate.c_str(), &st) != 0) return candidate.string();
    }
}

bool App::is_open_here(std::string_view path) const {
    return saved_path && files::same_file(*saved_path, path);
}

std::expected<std::string, std::string> App::export_csv() {
    std::string target;
    if (saved_path) {
        // The CSV goes beside the book under its stem: "/d/plan.xlsx" becomes "/d/plan.csv". A
        // book without a path is named from its display name or number plus the sheet, as in
        // "Книга1 (Sheet).csv".
        target = fs::path(*saved_path).replace_extension("csv").string();
    } else {
        std::string stem;
        if (display_name) stem = files::shown(fs::path(*display_name).filename().stem().string());
        if (stem.empty()) stem = "Книга" + std::to_string(untitled_number);
        const std::string sheet = book.handle() ? book.sheet_name(active_sheet) : std::string();
        target = (fs::path(files::new_file_folder()) / (stem + " (" + sheet + ").csv")).string();
    }
    grid::Block rows;
    const auto [row_count, col_count] = book.used_range(active_sheet);
    rows.reserve(row_count);
    for (std::uint32_t r = 0; r < row_count; ++r) {
        auto& line = rows.emplace_back();
        line.reserve(col_count);
        for (std::uint32_t c = 0; c < col_count; ++c) line.push_back(book.text(active_sheet, r, c));
    }
    // The UTF-8 byte order mark, by which Excel recognises the encoding of a CSV file.
    std::string bytes = "\xEF\xBB\xBF";
    bytes += grid::to_csv(rows);
    if (auto written = tavrinel_core::atomic_file::write_atomic(target, std::string_view(bytes)); !written)
        return std::unexpected(files::shown(target) + ": " + written.error().text);
    return target;
}

// None means success, a string is the error text. The book and its path are replaced after the
// load has succeeded, so a failed workbook leaves the current one in place and just fills
// import_failure.
std::optional<std::string> App::open_path(std::string_view path) {
    if (files::is_text_file(path)) return import_csv(path);
    // The values the file stores at once; the recalculation off the window thread.
    auto opened = book::Book::open_stored(path, LOCALE);
    if (!opened) {
        import_failure =
            ImportFailure{files::shown(fs::path(path).filename().string()), opened.error(), std::string(path)};
        return opened.error();
    }
    import_failure.reset();
    book = std::move(*opened);
    saved_path = std::string(path);
    display_name.reset();
    dirty = false;
    // The generation changes with each opened book and skips 0 on overflow: the largest value is
    // followed by 1.
    book_generation = book_generation == ~std::uint64_t{0} ? 1 : book_generation + 1;
    recent_queue.push_back({std::string(path), false});
    const auto same = [&](const RecentFile& r) {
        return fs::path(r.path).lexically_normal() == fs::path(path).lexically_normal();
    };
    // A path already listed keeps its place; a new one goes to the front and the oldest beyond
    // RECENT_LIMIT falls off.
    if (std::none_of(recent_files.begin(), recent_files.end(), same)) {
        recent_files.insert(recent_files.begin(), {std::string(path), false});
        if (recent_files.size() > files::RECENT_LIMIT) recent_files.resize(files::RECENT_LIMIT);
    }
    reset_view();
    // The former book's recalculation state must go before start_open_jobs sets up the work for
    // this one.
    recalc_job.reset();
    recalc_stopped.reset();
    after_recalc.reset();
    // The scan rides on the recalculation's copy: the window shows the book
    // while both run, and a cycle is reported when the scan ends.
    start_open_jobs();
    await_recalc(OPEN_WAIT_MS);
    take_cycle_scan();
    if (!compat_items.empty()) compat_notice = true;
    return {};
}

std::optional<std::string> App::open_path_interactive(std::string_view path) {
    if (bulk_job) return std::string(FINISH_JOB_TEXT);
    if (files::is_text_file(path)) {
        struct stat st {};
        if (::stat(std::string(path).c_str(), &st) != 0) return files::shown(path) + ": " + std::strerror(errno);
        // A text file of 32,767 bytes is still imported in place; at 32,768 the background import
        // takes over.
        if (static_cast<std::uint64_t>(st.st_size) >= files::BACKGROUND_IMPORT_BYTES) return start_import_csv(path);
    }
    return open_path(path);
}

// True means the file is now handled in this window, false that a new window was requested. The
// is_open_here test comes first, so a book already shown is neither loaded again nor opened twice.
std::expected<bool, std::string> App::open_here_or_new(std::string_view path, Requests& requests) {
    if (is_open_here(path)) return true;
    if (is_blank()) {
        if (auto failed = open_path_interactive(path)) return std::unexpected(std::move(*failed));
        return true;
    }
    requests.new_window = Requests::NewWindow{std::string(path), false};
    return false;
}

void App::save_as_dialog() {
    commit_edit(0, 0);
    const std::string name = doc_name();
    // Only the stem is offered, "Книга1" for "Книга1.xlsx"; an empty stem falls back to the whole
    // name.
    std::string suggested = files::shown(fs::path(name).stem().string());
    if (suggested.empty()) suggested = name;
    std::vector<fd::Path> recent;
    for (const RecentFile& r : recent_files) recent.emplace_back(r.path);
    std::optional<fd::Path> start;
    if (auto dir = dialog_dir()) start = fd::Path(*dir);
    file_dialog.emplace(
        fd::Options::save_as(std::string(files::SAVE_AS_TITLE), std::string(files::BADGE),
                             fd::Filter::make(std::string(files::SAVE_AS_FILTER), {"xlsx"}), std::move(suggested)),
        start, std::move(recent));
    file_dialog_compares = file_dialog_imports = file_dialog_exports_pdf = false;
    file_view = false;
}

}  // namespace tavrinel_vizaza::app
