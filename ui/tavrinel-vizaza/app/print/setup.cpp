// The per-sheet print records against the workbook's page setup, the job
// for what is to be printed, and the page setup, print area and break
// changes.
#include <algorithm>
#include <cmath>
#include <utility>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::print {

// Returns the first preset whose four margins all lie within MARGIN_MATCH_MM, or nothing for
// custom margins. The tolerance keeps small float differences from hiding a preset, and a NaN
// margin matches none.
std::optional<std::size_t> margin_preset(const std::array<float, 4>& margins) {
    for (std::size_t i = 0; i < MARGINS.size(); ++i) {
        bool near = true;
        for (std::size_t m = 0; m < 4; ++m)
            near = near && std::fabs(margins[m] - MARGINS[i].margins[m]) <= MARGIN_MATCH_MM;
        if (near) return i;
    }
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::print

namespace tavrinel_vizaza::app {

// Replaces the sheet's record with what the workbook holds. The size is checked after sync_cols(),
// and a sheet without a record is left alone.
void App::reload_setup(std::uint32_t sheet) {
    sync_cols();
    if (sheet >= page_setups.size()) return;
    page_setups[sheet] = print::read_setup(book, sheet);
}

// Returns a copy, so callers can edit it freely; nothing changes until it goes to
// set_page_setup(). A sheet without a record gets the defaults.
print::SheetSetup App::sheet_setup() const {
    return active_sheet < page_setups.size() ? page_setups[active_sheet] : print::SheetSetup{};
}

// Stores the record and then writes it to the workbook, laid over the setup the workbook has now.
// No undo step is pushed.
void App::set_page_setup(const print::SheetSetup& setup) {
    sync_cols();
    if (active_sheet >= page_setups.size()) return;
    page_setups[active_sheet] = setup;
    const TavrinelPageSetup written = print::overlay(setup, book.page_setup(active_sheet));
    // A refusal leaves the record as asked and the workbook unmarked: the
    // kernel keeps its own setup, which the next reload reads back.
    if (book.set_page_setup(active_sheet, written)) dirty = true;
}

// Changes one setting in a copy and stores it. A number past the end of its table picks the last
// entry, and a command of any other type returns without writing.
void App::page_layout_cmd(const Cmd& command) {
    print::SheetSetup s = sheet_setup();
    if (const auto* m = std::get_if<cmd::Margins>(&command))
        s.margins = print::MARGINS[std::min<std::uint64_t>(m->value, print::MARGINS.size() - 1)].margins;
    else if (const auto* o = std::get_if<cmd::Orientation>(&command))
        s.landscape = o->value != 0;
    else if (const auto* p = std::get_if<cmd::PaperSize>(&command))
        s.paper = std::min<std::uint64_t>(p->value, print::PAPERS.size() - 1);
    else if (std::holds_alternative<cmd::PrintGridlines>(command))
        s.gridlines = !s.gridlines;
    else if (std::holds_alternative<cmd::PrintHeadings>(command))
        s.headings = !s.headings;
    else
        return;
    set_page_setup(s);
}

// The setup is passed by value, so a chosen selection replaces the area for this job only and the
// stored area is kept.
print::SheetSetup App::scoped_setup(print::SheetSetup setup) const {
    if (print_scope.selection) setup.print_area = print_scope.selection;
    return setup;
}

print::JobResult App::scoped_print_job(const print::SheetSetup& setup) const {
    return print::scoped_print_job(book, active_sheet, setup, print_scope, {pdf_workbook, print_sheets});
}

print::Pages App::paginate(const print::SheetSetup& setup) const {
    return print::paginate(book, active_sheet, setup, print_scope);
}

print::Pages App::print_pages(print::JobResult job) const {
    return print::print_pages(book, active_sheet, std::move(job));
}

// Runs a change as one undo step that holds the whole workbook before and after it. It returns a
// message if a copy or the change fails. The result is also empty when the open edit cannot be
// committed, and then the change has not run.
std::optional<std::string> App::print_step(const std::function<book::Result<>()>& change,
                                           const std::function<void()>& refresh) {
    if (!commit_edit(0, 0)) return {};
    // Taken after the commit, so undoing this step does not take back the cell edit as well.
    auto before = book::keep(book);
    if (!before) return std::string(NO_COPY_TEXT);
    if (auto r = change(); !r) {
        // A change of two break lists may be refused at the second: the
        // first goes back too, so a refusal changes nothing.
        (void)book.restore(*before->copy);
        return r.error();
    }
    auto after = book::keep(book);
    if (!after) return std::string(NO_COPY_TEXT);
    push_step(step::WholeBook{std::move(*before), std::move(*after), active_sheet, active_sheet});
    load_layout(active_sheet);
    // Runs last and only after success, when the workbook already holds the new state.
    refresh();
    return {};
}

// The refresh reads the sheet's record back, so the print view shows the area as the workbook has
// stored it. No area clears it.
std::optional<std::string> App::set_print_area(const std::optional<grid::Range>& area) {
    return print_step([&] { return book.replace_print_area(active_sheet, area); }, [&] { reload_setup(active_sheet); });
}

namespace {

// Keeps the list sorted and without duplicates: adding 5 to 3 and 8 gives 3, 5, 8, and adding 8
// again changes nothing.
void add_sorted(std::vector<std::uint32_t>& list, std::uint32_t at) {
    if (std::ranges::find(list, at) != list.end()) return;
    list.push_back(at);
    std::ranges::sort(list);
}

}  // namespace

// Adds a row break and a column break at the active cell. C5 is row 4 and column 2, so it adds 4
// to the rows and 2 to the columns; a cell in the first row or column adds just one. A1 would add
// neither and gets a message instead.
std::optional<std::string> App::insert_page_break() {
    const Cell at = active_cell();
    if (at.row == 0 && at.col == 0) return std::string(print::A1_BREAK_TEXT);
    // The second argument picks the axis: 1 for rows, 0 for columns.
    std::vector<std::uint32_t> rows = book.page_breaks(active_sheet, 1);
    std::vector<std::uint32_t> cols = book.page_breaks(active_sheet, 0);
    if (at.row > 0) add_sorted(rows, at.row);
    if (at.col > 0) add_sorted(cols, at.col);
    show_page_breaks = true;
    return print_step(
        [&]() -> book::Result<> {
            if (auto r = book.set_page_breaks(active_sheet, 1, rows); !r) return r;
            return book.set_page_breaks(active_sheet, 0, cols);
        },
        [] {});
}

// Takes out the breaks at the active cell's row and column; erasing a number that is not in a list
// leaves that list as it was.
std::optional<std::string> App::remove_page_break() {
    const Cell at = active_cell();
    std::vector<std::uint32_t> rows = book.page_breaks(active_sheet, 1);
    std::vector<std::uint32_t> cols = book.page_breaks(active_sheet, 0);
    std::erase(rows, at.row);
    std::erase(cols, at.col);
    return print_step(
        [&]() -> book::Result<> {
            if (auto r = book.set_page_breaks(active_sheet, 1, rows); !r) return r;
            return book.set_page_breaks(active_sheet, 0, cols);
        },
        [] {});
}

// Writes an empty list for each axis, as one step, so a single undo brings back both.
std::optional<std::string> App::reset_page_breaks() {
    return print_step(
        [&]() -> book::Result<> {
            if (auto r = book.set_page_breaks(active_sheet, 1, {}); !r) return r;
            return book.set_page_breaks(active_sheet, 0, {});
        },
        [] {});
}

}  // namespace tavrinel_vizaza::app
