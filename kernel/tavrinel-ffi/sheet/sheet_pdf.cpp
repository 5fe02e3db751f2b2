// PDF files and page rasters of printed sheets.
#include "tavrinel-ffi/sheet/sheet_pdf.h"

#include <span>
#include <vector>

#include "tavrinel-ffi/files/saved_file.h"
#include "tavrinel-ffi/runtime/render.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/sheet_print/paint.h"
#include "tavrinel-render/raster.h"

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
namespace sp = tavrinel_ffi::sheet::print;
namespace ld = tavrinel_layout::document;

namespace tavrinel_ffi::sheet_pdf {

namespace {

// On failure returns null, records the error text and sets `rc`, which the caller must return.
// `fixed_text` replaces the store's own message; null keeps that message. On success `rc` is left
// untouched.
const tavrinel_layout::font::FontStore* fonts_or(int& rc, const char* fixed_text) {
    const auto& store = tavrinel_layout::font::shared_store();
    if (store) return &*store;
    render::fail(fixed_text ? std::string(fixed_text) : store.error().display());
    rc = render::IO_FAILED;
    return nullptr;
}

tavrinel_render::pdf::Date date_of(const sp::PrintDate& d) {
    return {d.year, d.month, d.day};
}

// Writes the PDF of the pages to the path through the workbook's saved-file cell.
int write_pdf(const TavrinelBook& book, const char* path, const tavrinel_layout::font::FontStore& fonts,
              const tavrinel_render::raster::MediaTable& media, const std::vector<ld::Page>& pages,
              const tavrinel_render::pdf::PdfOptions& options, bool prefixed) {
    // The document is exported to memory first, so a refused export returns before anything is
    // written to `path`.
    auto exported = tavrinel_render::pdf::export_pdf(fonts, media, pages, options);
    if (!exported) {
        const std::string text(exported.error().display());
        render::fail(prefixed ? "PDF: " + text : text);
        return render::REFUSED;
    }
    return saved_file::status(path, book.saved_version.write_export(path, exported->bytes));
}

// `plan` points into the print job, so a Located must not outlive it.
struct Located {
    std::uint64_t sheet = 0;
    const sp::Prepared* plan = nullptr;
    std::uint64_t within = 0;  // the page's index in its plan
};

// Turns a page number of the whole job into a sheet, its plan and the page within that plan. The
// first plan's pages come first, then those of `more_plans` in order. With plans of 3 and 2 pages,
// page 4 becomes 4 - 3 = 1 in the second plan, and page 5 gives nullopt.
std::optional<Located> locate(const TavrinelPrintJob& job, std::uint64_t page) {
    if (page < job.first_plan.pages.size()) return Located{job.first_sheet, &job.first_plan, page};
    page -= job.first_plan.pages.size();
    for (const auto& [sheet, plan] : job.more_plans) {
        if (page < plan.pages.size()) return Located{sheet, &plan, page};
        page -= plan.pages.size();
    }
    return std::nullopt;
}

}  // namespace

// Returns one laid-out page of the job, from the cache when it is there. Null means that the
// number is past the last page or that the layout produced nothing.
std::shared_ptr<const ld::Page> job_page(const TavrinelPrintJob& job, const tavrinel_layout::font::FontStore& fonts,
                                         std::uint64_t page) {
    const auto at = locate(job, page);
    if (!at) return nullptr;
    // Held through the layout as well, so two threads asking for the same page do not both lay it
    // out; requests for different pages of one job also wait for each other.
    std::lock_guard lock(job.cache_lock);
    if (auto it = job.page_cache.find(page); it != job.page_cache.end()) return it->second;
    auto laid =
        sp::render_prepared(*job.book, static_cast<std::uint32_t>(at->sheet), fonts, *at->plan, true, at->within);
    ++job.pages_laid_out;
    if (laid.empty()) return nullptr;
    // A full cache is emptied completely instead of dropping single pages. Pages already handed
    // out survive, because their callers share ownership through the shared_ptr.
    if (job.page_cache.size() >= CACHED_PAGES) job.page_cache.clear();
    auto kept = std::make_shared<const ld::Page>(std::move(laid.front()));
    job.page_cache.emplace(page, kept);
    return kept;
}

}  // namespace tavrinel_ffi::sheet_pdf

namespace sx = tavrinel_ffi::sheet_pdf;

// Plans and lays out one sheet from scratch, with no print job involved, and writes all its pages.
// The arguments are checked before the fonts and the plan, so a bad sheet or path costs no layout
// work.
extern "C" int tavrinel_book_export_pdf(const TavrinelBook* book, uint32_t sheet, const char* path,
                                        const uint32_t* row_breaks, uint32_t row_count, const uint32_t* col_breaks,
                                        uint32_t col_count) noexcept {
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        if (!path_arg(path)) return render::BAD_ARGUMENT;
        int rc = render::OK;
        const auto* fonts = sx::fonts_or(rc, sx::FONTS_TEXT);
        if (fonts == nullptr) return rc;
        // A null pointer or a zero count both mean no manual breaks, so the pointer is not read in
        // either case.
        const std::span<const std::uint32_t> rows = row_breaks && row_count
                                                        ? std::span<const std::uint32_t>(row_breaks, row_count)
                                                        : std::span<const std::uint32_t>();
        const std::span<const std::uint32_t> cols = col_breaks && col_count
                                                        ? std::span<const std::uint32_t>(col_breaks, col_count)
                                                        : std::span<const std::uint32_t>();
        auto plan = sp::prepare(b, sheet, *fonts, std::nullopt, false, rows, cols);
        if (!plan) {
            render::fail(plan.error());
            return render::BAD_ARGUMENT;
        }
        // `false` with page 0 asks for all pages of the plan, whereas `job_page` passes `true` and
        // an index to get one.
        const auto pages = sp::render_prepared(b, sheet, *fonts, *plan, false, 0);
        tavrinel_render::pdf::PdfOptions options;
        options.title = b.workbook.sheets[sheet].name;
        options.language = b.russian() ? "ru-RU" : "en-US";
        options.date = sx::date_of(plan->utc_date);
        return sx::write_pdf(b, path, *fonts, plan->graphics.media, pages, options, true);
    });
}

// Writes all sheets of the job into one file. Pages are laid out anew instead of coming from the
// job's page cache, which this neither reads nor fills.
extern "C" int tavrinel_print_job_export_pdf(const TavrinelPrintJob* job, const char* path) noexcept {
    if (job == nullptr) {
        render::fail("job NULL");
        return render::BAD_ARGUMENT;
    }
    return sp::job_call(job, "job NULL", [&](const TavrinelPrintJob& j) {
        if (!path_arg(path)) return render::BAD_ARGUMENT;
        int rc = render::OK;
        const auto* fonts = sx::fonts_or(rc, nullptr);
        if (fonts == nullptr) return rc;
        std::vector<ld::Page> pages;
        tavrinel_render::raster::MediaTable media;
        // Must run in the order `locate` counts, first plan and then `more_plans`, so that page
        // numbers in the file agree with those used for rendering.
        auto add = [&](std::uint64_t sheet, const sp::Prepared& plan) {
            auto laid = sp::render_prepared(*j.book, static_cast<std::uint32_t>(sheet), *fonts, plan, false, 0);
            for (auto& page : laid) pages.push_back(std::move(page));
            // Media keys contain the sheet number, so images of different sheets do not replace
            // one another in the merged table.
            for (const auto& [key, item] : plan.graphics.media) media.insert_or_assign(key, item);
        };
        add(j.first_sheet, j.first_plan);
        for (const auto& [sheet, plan] : j.more_plans) add(sheet, plan);
        tavrinel_render::pdf::PdfOptions options;
        const auto& sheets = j.book->workbook.sheets;
        // A job with several plans gets the general book title; a single plan is titled with its
        // sheet's name, provided the index is still within the workbook.
        if (!j.more_plans.empty())
            options.title = sx::BOOK_TITLE;
        else if (j.first_sheet < sheets.size())
            options.title = sheets[j.first_sheet].name;
        options.language = j.book->russian() ? "ru" : "en";
        options.date = sx::date_of(j.first_plan.utc_date);
        return sx::write_pdf(*j.book, path, *fonts, media, pages, options, false);
    });
}

// Draws one page into the caller's buffer at 4 bytes per pixel, so a 2 by 3 raster needs at least
// 24 bytes. The buffer is checked before the job, so its message wins when both are wrong.
extern "C" int tavrinel_print_job_render(const TavrinelPrintJob* job, uint32_t page, uint32_t width, uint32_t height,
                                         uint8_t* pixels, uint64_t length) noexcept {
    // Widened before multiplying, since two 32-bit sizes can exceed 32 bits. The bound of 2^62
    // below must be tested ahead of `area * 4`, which could otherwise wrap and pass the size
    // checks.
    const std::uint64_t area = std::uint64_t{width} * height;
    if (width == 0 || height == 0 || area >= (std::uint64_t{1} << 62) || pixels == nullptr ||
        area * 4 > sx::MAX_RASTER_BYTES || length < area * 4) {
        render::fail(sx::RASTER_BUFFER_TEXT);
        return render::BAD_ARGUMENT;
    }
    if (job == nullptr) {
        render::fail("job NULL");
        return render::BAD_ARGUMENT;
    }
    return sp::job_call(job, "job NULL", [&](const TavrinelPrintJob& j) {
        int rc = render::OK;
        const auto* fonts = sx::fonts_or(rc, nullptr);
        if (fonts == nullptr) return rc;
        if (page >= j.pages.size()) {
            render::fail(sp::NO_PAGE_TEXT);
            return render::BAD_ARGUMENT;
        }
        const auto laid = sx::job_page(j, *fonts, page);
        if (!laid) {
            render::fail(sp::NO_PAGE_TEXT);
            return render::BAD_ARGUMENT;
        }
        // The dereference relies on `job_page` having succeeded: it returns a page only when
        // `locate` finds one for the same number. The plan is needed for its sheet's media.
        const sp::Prepared* plan = sx::locate(j, page)->plan;
        // The scale comes from the width alone: a page 595 points wide drawn 1190 pixels wide
        // gives 1190 * 72 / 595 = 144 dpi. The caller has to choose a height that suits the page's
        // proportions.
        const double page_points = static_cast<double>(laid->width.emu) / sp::EMU_PER_POINT;
        const auto dpi = static_cast<float>(static_cast<double>(width) * 72.0 / page_points);
        // Glyphs and decoded images are cached for this call only; between calls just the laid-out
        // page is kept, in the job.
        tavrinel_render::raster::GlyphCache cache;
        cache.images = tavrinel_render::media::ImageCache::with_budget(sx::IMAGE_BUDGET);
        tavrinel_raster::pixmap::PixmapMut target{{pixels, static_cast<std::size_t>(area * 4)}, width, height};
        tavrinel_render::raster::draw_page(*fonts, plan->graphics.media, 0, *laid, dpi, cache, target);
        return render::OK;
    });
}
