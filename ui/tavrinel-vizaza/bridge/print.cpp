/*
 * Implements the print side of the book: page setup, headers and footers, breaks, print ranges,
 * and jobs with their page images and PDF export. Book::print_job and Book::workbook_print_job
 * create a kernel job, and PrintJob::from_ptr takes ownership of it and copies its page records
 * and sheet names. The book remembers the last result of each kind, so repeated requests share one
 * job. Calls that change print settings must therefore drop those caches, or a later request could
 * return pages made from the old settings.
 */
#include "tavrinel-vizaza/bridge/print.h"

#include <cmath>

#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/bridge/kernel.h"

namespace tavrinel_vizaza::book {

namespace {

// A sheet has no more break positions than lines, so a larger count is a
// faulty report and no reason to allocate.
constexpr std::uint64_t MAX_BREAKS = 1'048'576;

// For kernel calls that end a method: the error text is fetched right after the failing call, with
// no other call between.
Result<> status(int code) {
    if (code != 0) return std::unexpected(last_error());
    return {};
}

}  // namespace

// Decides whether a cached job still fits, so a field added to the setup has to be added here too,
// or a change to it alone would return the old job. Comparing fields also keeps padding bytes out
// of the result.
bool same_setup(const TavrinelPageSetup& a, const TavrinelPageSetup& b) {
    return a.landscape == b.landscape && a.fit_to_page == b.fit_to_page && a.grid_lines == b.grid_lines &&
           a.headings == b.headings && a.center_horizontally == b.center_horizontally &&
           a.center_vertically == b.center_vertically && a.has_print_area == b.has_print_area &&
           a.paper_size == b.paper_size && a.scale == b.scale && a.fit_width == b.fit_width &&
           a.fit_height == b.fit_height && a.margin_left_mm == b.margin_left_mm &&
           a.margin_right_mm == b.margin_right_mm && a.margin_top_mm == b.margin_top_mm &&
           a.margin_bottom_mm == b.margin_bottom_mm && a.margin_header_mm == b.margin_header_mm &&
           a.margin_footer_mm == b.margin_footer_mm && a.area_first_row == b.area_first_row &&
           a.area_first_col == b.area_first_col && a.area_last_row == b.area_last_row &&
           a.area_last_col == b.area_last_col;
}

PrintJob::~PrintJob() {
    if (job_) kernel().print_job_free(job_);
}

std::expected<PrintJobRef, std::string> PrintJob::from_ptr(const TavrinelBook* book, TavrinelPrintJob* job) {
    // Owned from here, so every early return frees the kernel job.
    std::shared_ptr<PrintJob> out(new PrintJob(job));
    std::uint32_t count = 0;
    // Learns the page count before allocating. A job without pages skips the second call and ends
    // up with empty lists, which is not an error.
    if (kernel().print_job_pages(job, nullptr, 0, &count) != 0) return std::unexpected(last_error());
    out->pages_.assign(count, TavrinelPrintPage{});
    std::uint32_t filled = 0;
    if (count > 0 && kernel().print_job_pages(job, out->pages_.data(), count, &filled) != 0)
        return std::unexpected(last_error());
    // Keeps the records the second call reports, but never more than were allocated: 3 filled of 5
    // leaves 3.
    out->pages_.resize(std::min(filled, count));
    out->page_sheets_.reserve(out->pages_.size());
    // Names are read while the book pointer is at hand, so the job does not store it. One page
    // whose sheet or name cannot be read fails the whole job, which keeps page_sheets_ as long as
    // pages_.
    for (std::uint32_t i = 0; i < out->pages_.size(); ++i) {
        std::uint32_t sheet = 0;
        if (kernel().print_job_page_sheet(job, i, &sheet) != 0) return std::unexpected(last_error());
        auto name = read_string(
            [&](char* b, std::uint64_t c, std::uint64_t* l) { return kernel().sheet_name(book, sheet, b, c, l); });
        if (!name) return std::unexpected(name.error());
        out->page_sheets_.emplace_back(sheet, std::move(*name));
    }
    return out;
}

std::expected<PageImage, std::string> PrintJob::image(std::uint32_t page, std::uint32_t width) const {
    // Page in the upper 32 bits and width in the lower, so two different pairs cannot share a key.
    // Page 2 at width 800 gives 8589935392.
    const std::uint64_t key = (std::uint64_t{page} << 32) | width;
    if (auto it = images_.find(key); it != images_.end()) return it->second;
    if (page >= pages_.size()) return std::unexpected(std::string("Нет страницы / missing page"));
    const TavrinelPrintPage& p = pages_[page];
    // Rounded up so that the last partial row of pixels is kept: a page 210 wide and 297 high
    // drawn at width 1000 needs 1414.28 rows and gets 1415.
    const double exact = std::ceil(static_cast<double>(width) * p.page_height / p.page_width);
    // A page without a shape (NaN) gets no height and fails below.
    const std::uint64_t height = !(exact > 0)               ? 0
                                 : exact >= 4'294'967'295.0 ? 4'294'967'295
                                                            : static_cast<std::uint64_t>(exact);
    // Checked before the buffer is allocated. Both factors fit in 32 bits, so the 64-bit product
    // cannot overflow. A zero width or height passes this test and is refused by the next one.
    if (std::uint64_t{width} * height > MAX_PAGE_PIXELS)
        return std::unexpected(std::string("Слишком большой растр печати / print raster limit exceeded"));
    if (width == 0 || height == 0)
        return std::unexpected(std::string("Не удалось создать растр / raster allocation failed"));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(std::uint64_t{width} * height * 4), 0);
    if (kernel().print_job_render(job_, page, width, static_cast<std::uint32_t>(height), pixels.data(),
                                  pixels.size()) != 0)
        return std::unexpected(last_error());
    auto pixmap =
        tavrinel_raster::pixmap::Pixmap::from_vec(std::move(pixels), width, static_cast<std::uint32_t>(height));
    if (!pixmap) return std::unexpected(std::string("Не удалось создать растр / raster allocation failed"));
    PageImage made = std::make_shared<const tavrinel_raster::pixmap::Pixmap>(std::move(*pixmap));
    // Counts the new image together with the stored ones. When either limit would be passed the
    // whole cache is emptied, not just its oldest entry, and the new image is then stored even if
    // it alone is over the byte limit. Images already handed out stay valid, since their holders
    // share ownership.
    std::uint64_t bytes = made->data().size();
    for (const auto& [k, image] : images_) bytes += image->data().size();
    if (images_.size() >= MAX_IMAGES || bytes > MAX_IMAGE_BYTES) images_.clear();
    images_.emplace(key, made);
    return made;
}

std::expected<void, std::string> PrintJob::export_pdf(std::string_view path) const {
    auto p = c_string(path);
    if (!p) return std::unexpected(p.error());
    return status(kernel().print_job_export_pdf(job_, p->c_str()));
}

TavrinelPageSetup Book::page_setup(std::uint32_t sheet) const {
    TavrinelPageSetup setup{};
    if (kernel().page_setup(handle_, sheet, &setup) != 0) return TavrinelPageSetup{};
    return setup;
}

Result<> Book::set_page_setup(std::uint32_t sheet, const TavrinelPageSetup& setup) {
    // Dropped before the call, so a refused setup also costs the cached jobs and the next request
    // builds them anew.
    invalidate();
    return status(kernel().set_page_setup(handle_, sheet, &setup));
}

std::string Book::header_footer(std::uint32_t sheet, std::uint32_t which) const {
    return read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
               return kernel().header_footer(handle_, sheet, which, b, c, l);
           })
        .value_or(std::string());
}

Result<> Book::set_header_footer(std::uint32_t sheet, std::uint32_t which, std::string_view text) {
    invalidate();
    auto t = c_string(text);
    if (!t) return std::unexpected(t.error());
    return status(kernel().set_header_footer(handle_, sheet, which, t->c_str()));
}

std::vector<std::uint32_t> Book::page_breaks(std::uint32_t sheet, std::uint8_t kind) const {
    std::uint64_t count = 0;
    // A failed query, no breaks and an implausible count all read as an empty list, so callers
    // cannot tell them apart.
    if (kernel().page_breaks(handle_, sheet, kind, nullptr, 0, &count) != 0 || count == 0 || count > MAX_BREAKS)
        return {};
    std::vector<std::uint32_t> out(static_cast<std::size_t>(count), 0);
    std::uint64_t reported = 0;
    if (kernel().page_breaks(handle_, sheet, kind, out.data(), out.size(), &reported) != 0) return {};
    // The second report may be smaller or larger than the first, and the array is only ever cut
    // down to it, not grown.
    out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(reported, out.size())));
    return out;
}

Result<> Book::set_page_breaks(std::uint32_t sheet, std::uint8_t kind, std::span<const std::uint32_t> positions) {
    invalidate();
    return status(kernel().set_page_breaks(handle_, sheet, kind, positions.data(), positions.size()));
}

Result<std::pair<std::string, std::string>> Book::print_ranges(std::uint32_t sheet) const {
    const auto read = [&](std::uint32_t kind) {
        return read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
            return kernel().print_ranges(handle_, sheet, kind, b, c, l);
        });
    };
    // Both texts or neither: a failure on the titles discards the areas already read.
    auto areas = read(0);
    if (!areas) return std::unexpected(areas.error());
    auto titles = read(1);
    if (!titles) return std::unexpected(titles.error());
    return std::pair{std::move(*areas), std::move(*titles)};
}

Result<> Book::set_print_ranges(std::uint32_t sheet, std::string_view areas, std::string_view titles) {
    // Refused before any change, so the caches stay.
    if (areas.find('\0') != std::string_view::npos) return std::unexpected(std::string("NUL in print areas"));
    if (titles.find('\0') != std::string_view::npos) return std::unexpected(std::string("NUL in print titles"));
    // A string_view need not end in NUL, so copies supply the terminator. The checks above matter
    // because the kernel would see such a text only up to its first NUL.
    const std::string a(areas), t(titles);
    if (kernel().set_print_ranges(handle_, sheet, a.c_str(), t.c_str()) != 0) return std::unexpected(last_error());
    invalidate();
    return {};
}

Result<> Book::replace_print_area(std::uint32_t sheet, const std::optional<grid::Range>& area) {
    invalidate();
    if (!area) return status(kernel().replace_print_area(handle_, sheet, nullptr));
    const std::uint32_t bounds[4] = {area->first_row, area->first_col, area->last_row, area->last_col};
    return status(kernel().replace_print_area(handle_, sheet, bounds));
}

Result<PrintJobRef> Book::print_job(std::uint32_t sheet, const TavrinelPageSetup& setup,
                                    bool ignore_print_areas) const {
    // A hit needs the same sheet, flag and setup. Failures are cached as well, so the same failing
    // request returns the same text without asking the kernel until the cache is replaced or
    // dropped.
    if (auto& c = print_caches_.sheet;
        c && c->sheet == sheet && c->ignore_print_areas == ignore_print_areas && same_setup(c->setup, setup))
        return c->job;
    TavrinelPrintJob* job = nullptr;
    Result<PrintJobRef> made = std::unexpected(std::string());
    if (kernel().print_job_new(handle_, sheet, &setup, ignore_print_areas ? 1 : 0, &job) != 0 || !job) {
        made = std::unexpected(last_error());
        // No PrintJob owns the pointer on this path, so it has to be freed by hand. The error text
        // is taken first, before another kernel call is made.
        if (job) kernel().print_job_free(job);
    } else {
        made = PrintJob::from_ptr(handle_, job);
    }
    // Only one sheet job is kept, so requests that alternate between two sheets build a new job
    // each time. A replaced job lives on while someone still holds it.
    print_caches_.sheet = PrintCache{made, setup, sheet, ignore_print_areas};
    return made;
}

Result<PrintJobRef> Book::workbook_print_job(std::span<const std::uint32_t> sheets) const {
    // Compares the lists in order, so sheets 0, 1 and sheets 1, 0 are different jobs.
    if (auto& c = print_caches_.workbook; c && std::ranges::equal(c->vizaza, sheets)) return c->job;
    Result<PrintJobRef> made = std::unexpected(std::string());
    // The kernel takes a 32-bit count, and a longer list would be cut silently by the cast below.
    if (sheets.size() > UINT32_MAX) {
        made = std::unexpected(std::string("invalid sheet list"));
    } else {
        TavrinelPrintJob* job = nullptr;
        if (kernel().print_job_new_vizaza(handle_, sheets.data(), static_cast<std::uint32_t>(sheets.size()), &job) !=
                0 ||
            !job) {
            made = std::unexpected(last_error());
            if (job) kernel().print_job_free(job);
        } else {
            made = PrintJob::from_ptr(handle_, job);
        }
    }
    // The sheet list is copied because the span belongs to the caller and may not outlive this
    // call.
    print_caches_.workbook = WorkbookPrintCache{{sheets.begin(), sheets.end()}, made};
    return made;
}

}  // namespace tavrinel_vizaza::book
