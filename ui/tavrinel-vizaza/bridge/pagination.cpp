/*
 * Converts between the print setup record and the kernel's setup, picks the print job for a scope,
 * and reduces a job's pages to the starts, breaks, area and scale that views need. For one sheet,
 * paginate lays the record over the stored setup, gets a job from the book and passes it to
 * print_pages. A failed job travels along in Pages as its error text, and the summary is still
 * filled with usable defaults.
 */
#include "tavrinel-vizaza/bridge/pagination.h"

#include <algorithm>
#include <utility>

namespace tavrinel_vizaza::print {

namespace {

// std::unique drops only neighbouring duplicates, so the sort has to come first.
void sort_unique(std::vector<std::uint32_t>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

grid::Range page_area(const TavrinelPrintPage& p) {
    return grid::Range::make(p.area_row_first, p.area_col_first, p.area_row_last, p.area_col_last);
}

}  // namespace

SheetSetup from_kernel(const TavrinelPageSetup& k) {
    SheetSetup s;
    s.paper = paper_from_code(k.paper_size);
    s.margins = margins_from_kernel(k.margin_top_mm, k.margin_bottom_mm, k.margin_left_mm, k.margin_right_mm);
    if (k.has_print_area != 0)
        s.print_area = grid::Range::make(k.area_first_row, k.area_first_col, k.area_last_row, k.area_last_col);
    s.fit = k.fit_to_page != 0;
    s.fit_width = fit_from_kernel(k.fit_width);
    s.fit_height = fit_from_kernel(k.fit_height);
    s.scale = scale_from_kernel(k.scale);
    s.landscape = k.landscape != 0;
    s.gridlines = k.grid_lines != 0;
    s.headings = k.headings != 0;
    s.center_horizontally = k.center_horizontally != 0;
    s.center_vertically = k.center_vertically != 0;
    return s;
}

TavrinelPageSetup overlay(const SheetSetup& s, TavrinelPageSetup k) {
    k.landscape = s.landscape ? 1 : 0;
    k.paper_size = paper_code(s.paper);
    k.fit_to_page = s.fit ? 1 : 0;
    // With fitting off both page counts are written as 0, so the record's own counts do not
    // survive a round trip through the kernel's setup in that state.
    k.fit_width = s.fit ? s.fit_width : 0;
    k.fit_height = s.fit ? s.fit_height : 0;
    k.scale = s.scale;
    k.margin_top_mm = s.margins[0];
    k.margin_bottom_mm = s.margins[1];
    k.margin_left_mm = s.margins[2];
    k.margin_right_mm = s.margins[3];
    k.grid_lines = s.gridlines ? 1 : 0;
    k.headings = s.headings ? 1 : 0;
    k.center_horizontally = s.center_horizontally ? 1 : 0;
    k.center_vertically = s.center_vertically ? 1 : 0;
    k.has_print_area = s.print_area ? 1 : 0;
    const grid::Range a = s.print_area.value_or(grid::Range{});
    k.area_first_row = a.first_row;
    k.area_first_col = a.first_col;
    k.area_last_row = a.last_row;
    k.area_last_col = a.last_col;
    return k;
}

// Book::page_setup gives an all-zero setup when the kernel cannot read it,
// and that reads as the default record.
SheetSetup read_setup(const book::Book& book, std::uint32_t sheet) {
    return from_kernel(book.page_setup(sheet));
}

JobResult scoped_print_job(const book::Book& book, std::uint32_t active, const SheetSetup& setup,
                           const PrintScope& scope, const WorkbookScope& workbook) {
    if (workbook.whole_workbook) {
        if (!workbook.sheets) return book.workbook_print_job({});
        // An empty list must stop here, because the book takes an empty list as the request for
        // every visible sheet.
        if (workbook.sheets->empty()) return std::unexpected(std::string(NO_SHEETS_TEXT));
        return book.workbook_print_job(*workbook.sheets);
    }
    return book.print_job(active, overlay(setup, book.page_setup(active)), scope.selection.has_value());
}

std::span<const TavrinelPrintPage> Pages::pages() const {
    // Covers both a job that failed and one that holds a null pointer, so callers can loop without
    // testing the job.
    if (!job || !*job) return {};
    return (*job)->pages();
}

std::vector<AreaPages> Pages::areas() const {
    std::vector<AreaPages> out;
    std::optional<std::uint32_t> current;
    for (const TavrinelPrintPage& p : pages()) {
        // The empty optional differs from any index, so the first page opens an entry. Pages of
        // one area must follow each other: indexes 0, 0, 1 give two entries, while 0, 1, 0 would
        // give three.
        if (current != p.area_index) out.push_back({page_area(p), {}, {}});
        current = p.area_index;
        out.back().row_starts.push_back(p.row_first);
        out.back().col_starts.push_back(p.col_first);
    }
    for (AreaPages& a : out) {
        // Pages side by side repeat their row start. Four pages starting at rows 0 and 50 and
        // columns 0 and 8 collect 0, 0, 50, 50 for the rows, which becomes 0, 50.
        sort_unique(a.row_starts);
        sort_unique(a.col_starts);
    }
    return out;
}

Pages print_pages(const book::Book& book, std::uint32_t sheet, JobResult job) {
    Pages out;
    out.job = std::move(job);
    // Taken after the job has moved into out, since the span points at records that job keeps
    // alive.
    const auto pages = out.pages();
    for (const TavrinelPrintPage& p : pages) {
        if (p.area_index != 0) continue;
        out.row_starts.push_back(p.row_first);
        out.col_starts.push_back(p.col_first);
    }
    sort_unique(out.row_starts);
    sort_unique(out.col_starts);
    // Both lists grow together, so testing one is enough. Afterwards each holds at least one
    // start, even without pages.
    if (out.row_starts.empty()) {
        out.row_starts.push_back(pages.empty() ? 0 : pages.front().area_row_first);
        out.col_starts.push_back(pages.empty() ? 0 : pages.front().area_col_first);
    }
    out.row_breaks = book.page_breaks(sheet, 1);
    out.col_breaks = book.page_breaks(sheet, 0);
    if (!pages.empty()) {
        out.area = page_area(pages.front());
        out.scale = static_cast<float>(pages.front().scale);
    }
    return out;
}

Pages paginate(const book::Book& book, std::uint32_t sheet, const SheetSetup& setup, const PrintScope& scope) {
    return print_pages(book, sheet, scoped_print_job(book, sheet, setup, scope, {}));
}

}  // namespace tavrinel_vizaza::print
