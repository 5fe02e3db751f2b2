// The comparison with another workbook: input texts cell by cell, sheets
// paired by exact name, and the differences of the active sheet selected.
#include <algorithm>
#include <filesystem>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/data_tools/reshape.h"

namespace tavrinel_vizaza::compare {

namespace {

// Cells read from each book at once: a bounded read, few kernel calls.
constexpr std::uint64_t READ_CELLS = 65'536;

}  // namespace

// Goes through the own sheets first, then the sheets found only in `file`. In a `Diff` the file's
// text comes before the own text; kinds 0 to 4 concern a cell, 5 a sheet only `self` has and 6 one
// only `file` has.
Result compare(const book::Book& file, const book::Book& self) {
    Result out;
    std::vector<std::string> file_names, own_names;
    for (std::uint32_t s = 0, n = file.sheet_count(); s < n; ++s) file_names.push_back(file.sheet_name(s));
    for (std::uint32_t s = 0, n = self.sheet_count(); s < n; ++s) own_names.push_back(self.sheet_name(s));
    // Returns true once the list reaches `MAX_DIFFS`, and the callers then return `out` at once
    // with what was gathered.
    const auto add = [&](Diff d) {
        out.diffs.push_back(std::move(d));
        if (out.diffs.size() < MAX_DIFFS) return false;
        out.truncated = true;
        return true;
    };
    for (std::uint32_t s = 0; s < own_names.size(); ++s) {
        const std::string& name = own_names[s];
        const auto match = std::find(file_names.begin(), file_names.end(), name);
        if (match == file_names.end()) {
            if (add({name, "", "", 0, 0, 5})) return out;
            continue;
        }
        const auto f = static_cast<std::uint32_t>(match - file_names.begin());
        const auto [fr, fc] = file.used_range(f);
        const auto [sr, sc] = self.used_range(s);
        // Covers both used ranges, so cells filled in just one book are compared too: 10 by 3
        // against 4 by 5 gives 10 by 5.
        const std::uint32_t rows = std::max(fr, sr), cols = std::max(fc, sc);
        // Multiplied in 64 bits, as two 32-bit counts can overflow. An oversized sheet is listed
        // by name and the rest still compared.
        if (std::uint64_t{rows} * cols > MAX_AREA_CELLS) {
            out.too_large.push_back(name);
            continue;
        }
        // Also keeps the division by `cols` below from meeting zero.
        if (rows == 0 || cols == 0) continue;
        // Rows per read: 10 columns give 6553, and at least one row is read however wide the
        // sheet.
        const std::uint32_t step = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, READ_CELLS / cols));
        for (std::uint32_t from = 0; from < rows; from += step) {
            const std::uint32_t to = std::min(rows - 1, from + step - 1);
            const auto theirs = file.range_cells(f, from, 0, to, cols - 1);
            const auto ours = self.range_cells(s, from, 0, to, cols - 1);
            for (std::size_t k = 0; k < ours.size() && k < theirs.size(); ++k) {
                const auto row = static_cast<std::uint32_t>(from + k / cols);
                const auto col = static_cast<std::uint32_t>(k % cols);
                const book::CellRead& a = theirs[k];
                const book::CellRead& b = ours[k];
                std::optional<Diff> d;
                if (a.input != b.input) {
                    // `a` is the file's cell and `b` the own one. 3 means only the own cell is
                    // filled, 4 only the file's, 1 that either is a formula, 0 that both are
                    // constants. The empty tests come first, so a formula against an empty cell is
                    // 3 or 4.
                    const std::uint8_t kind = a.input.empty()                                          ? 3
                                              : b.input.empty()                                        ? 4
                                              : (a.input.starts_with('=') || b.input.starts_with('=')) ? 1
                                                                                                       : 0;
                    d = Diff{name, a.input, b.input, row, col, kind};
                } else if (a.input.starts_with('=') && a.text != b.text) {
                    // The same formula showing different results; here the displayed texts are
                    // recorded, as the inputs are equal.
                    d = Diff{name, a.text, b.text, row, col, 2};
                }
                if (d && add(std::move(*d))) return out;
            }
        }
    }
    for (const std::string& name : file_names)
        if (std::find(own_names.begin(), own_names.end(), name) == own_names.end())
            if (add({name, "", "", 0, 0, 6})) return out;
    return out;
}

}  // namespace tavrinel_vizaza::compare

namespace tavrinel_vizaza::app {

namespace fd = tavrinel_ui::filedialog;

void App::open_compare_pick() {
    commit_edit(0, 0);
    const fd::Filter filter = fd::Filter::make(std::string(compare::PICK_FILTER), {"xlsx"});
    std::vector<fd::Path> recent;
    for (const RecentFile& r : recent_files) recent.emplace_back(r.path);
    std::optional<fd::Path> start;
    if (auto dir = dialog_dir()) start = fd::Path(*dir);
    file_dialog.emplace(fd::Options::open(std::string(compare::PICK_TITLE), "V", filter), start, std::move(recent));
    // Marks the dialog's next pick as one for comparing; `compare_picked` reads the flag and
    // clears it.
    file_dialog_compares = true;
    file_dialog_imports = false;
}

std::expected<std::uint32_t, std::string> App::compare_with(std::string_view path) {
    commit_edit(0, 0);
    auto file = book::Book::open(path, "ru-RU");
    if (!file) return std::unexpected(file.error());
    compare::Result result = compare::compare(*file, book);
    std::string last = std::filesystem::path(path).filename().string();
    // A path ending in a separator has no file name, so the whole path is shown.
    if (last.empty()) last = std::string(path);
    std::string name;
    // `next_utf8` moves `i` on itself, which is why the loop has no step of its own.
    for (std::size_t i = 0; i < last.size();)
        tavrinel_unicode::utf::append_utf8(name, tavrinel_unicode::utf::next_utf8(last, i));
    // Read before the list is moved into the report.
    const auto count = static_cast<std::uint32_t>(result.diffs.size());
    compare_report = compare::CompareDialog{std::move(name), std::move(result.diffs), std::move(result.too_large), 0,
                                            result.truncated};
    return count;
}

bool App::compare_picked(std::string_view path) {
    // Clears the flag as it tests it, so one pick serves one comparison. False leaves the path to
    // the caller; after a failed comparison the result is still true, as the pick was used.
    if (!std::exchange(file_dialog_compares, false)) return false;
    if (auto done = compare_with(path); !done) say(done.error(), true);
    return true;
}

std::uint32_t App::select_differences(const compare::CompareDialog& report) {
    const std::string sheet = book.sheet_name(active_sheet);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
    // Kinds 5 and 6 carry 0, 0 only as a filler and would wrongly select the first cell.
    for (const compare::Diff& d : report.diffs)
        if (d.sheet == sheet && d.kind <= 4) cells.emplace_back(d.row, d.col);
    if (cells.empty()) return 0;
    // Counts cells rather than areas, and must precede the move.
    const auto count = static_cast<std::uint32_t>(cells.size());
    select_areas(grid::cells_to_areas(std::move(cells)));
    return count;
}

}  // namespace tavrinel_vizaza::app
