// Print jobs over one sheet or several, and page counts without a job.
#include "tavrinel-ffi/sheet/sheet_print/job.h"

#include <algorithm>

#include "tavrinel-calc-xlsx/sheet/print_ranges.h"
#include "tavrinel-calc/book/name_index.h"
#include "tavrinel-calc/formula/print.h"
#include "tavrinel-ffi/runtime/render.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/sheet_print/setup.h"
#include "tavrinel-ffi/sheet/sheet_print/used_area.h"

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
namespace sp = tavrinel_ffi::sheet::print;

// Creates print jobs behind a C interface, answers questions about their pages and frees them. The
// two job constructors collect one sp::prepare plan per sheet and hand them to from_plans, which
// numbers the pages through and flattens them into one list; publish_job then registers the result
// as a handle. The page count call prepares a plan and drops it. sheet_of walks the plans in that
// same order, subtracting each one's pages: with plans of 3 and 2 pages, job page 4 is index 1 of
// the second plan.
std::optional<std::uint64_t> TavrinelPrintJob::sheet_of(std::uint64_t page) const {
    if (page >= pages.size()) return std::nullopt;
    if (page < first_plan.pages.size()) return first_sheet;
    page -= first_plan.pages.size();
    for (const auto& [sheet, plan] : more_plans) {
        if (page < plan.pages.size()) return sheet;
        page -= plan.pages.size();
    }
    return std::nullopt;
}

// Takes the plans over and changes them in place. No plans, no pages at all or more than MAX_PAGES
// is an error, checked before anything is built.
std::expected<std::unique_ptr<TavrinelPrintJob>, std::string> TavrinelPrintJob::from_plans(
    const TavrinelBook& book, std::vector<std::pair<std::uint64_t, sp::Prepared>> plans) {
    std::uint64_t total = 0;
    for (const auto& [sheet, plan] : plans) total += plan.pages.size();
    if (plans.empty() || total < 1 || total > sp::MAX_PAGES) return std::unexpected(sp::PAGE_COUNT_TEXT);
    auto job = std::make_unique<TavrinelPrintJob>();
    std::uint64_t first = 0;
    // The first plan's date and time go into every plan, so headers agree across the job even if
    // the plans were prepared at different moments.
    const sp::PrintDate date = plans.front().second.print_date;
    const std::string time = plans.front().second.print_time;
    const sp::PrintDate utc = plans.front().second.utc_date;
    for (auto& [sheet, plan] : plans) {
        plan.print_date = date;
        plan.utc_date = utc;
        plan.print_time = time;
        // Plans of 3, 2 and 4 pages get first_page 0, 3 and 5, and each gets total_pages 9.
        // Headers and footers build their page numbers from these.
        plan.first_page = first;
        plan.total_pages = total;
        first += plan.pages.size();
        // The pages must be gathered in plan order, because sheet_of finds a page's sheet by
        // counting through the plans in that order.
        job->pages.insert(job->pages.end(), plan.pages.begin(), plan.pages.end());
    }
    job->first_sheet = plans.front().first;
    job->first_plan = std::move(plans.front().second);
    // Starts at 1 because the first plan already lives in first_plan.
    for (std::size_t i = 1; i < plans.size(); ++i) job->more_plans.push_back(std::move(plans[i]));
    // The job owns a TavrinelBook of its own, made by copy_parts, rather than pointing at the
    // caller's.
    job->book = std::make_unique<TavrinelBook>(copy_parts(book));
    return job;
}

namespace {

// Returns the shared font store, or null after reporting own_text, or the store's own error if
// that is null. rc is written only on failure, so callers return it as it stands.
const tavrinel_layout::font::FontStore* fonts_or(int& rc, const char* own_text) {
    const auto& store = tavrinel_layout::font::shared_store();
    if (store) return &*store;
    render::fail(own_text ? std::string(own_text) : store.error().display());
    rc = render::IO_FAILED;
    return nullptr;
}

std::vector<std::uint32_t> breaks_of(const TavrinelBook& b, std::uint32_t sheet, bool rows) {
    const SheetLayout* layout = b.layout_at(sheet);
    if (layout == nullptr) return {};
    const auto& set = rows ? layout->row_breaks : layout->col_breaks;
    return {set.begin(), set.end()};
}

// Ownership leaves the unique_ptr here: the raw pointer goes to the C caller, and
// tavrinel_print_job_free deletes it.
TavrinelPrintJob* publish_job(std::unique_ptr<TavrinelPrintJob> job) {
    TavrinelPrintJob* raw = job.release();
    handles::add(raw, raw);
    return raw;
}

// A sheet without a layout counts as visible.
bool hidden(const TavrinelBook& b, std::uint32_t sheet) {
    const SheetLayout* layout = b.layout_at(sheet);
    return layout != nullptr && layout->hidden;
}

// Gives the name's formula printed back as text, since PrintRanges::parse reads text. A name that
// is missing or has no expression gives nothing.
std::optional<std::string> name_text(const Workbook& wb, std::uint32_t sheet, std::string_view name) {
    const auto* found = tavrinel_calc::eval::find_name(wb.names, std::size_t{sheet}, name);
    if (!found || !found->expr) return std::nullopt;
    return tavrinel_calc::print::print(*found->expr);
}

}  // namespace

// Makes a job for one sheet. A null setup is passed on to sp::prepare as no setup. The output is
// cleared before the work starts, so a later failure leaves the caller with null rather than an
// old pointer.
extern "C" int tavrinel_book_print_job_new(const TavrinelBook* book, uint32_t sheet, const TavrinelPageSetup* setup,
                                           uint8_t ignore_print_names, TavrinelPrintJob** out) noexcept {
    if (out == nullptr) {
        render::fail("out NULL");
        return render::BAD_ARGUMENT;
    }
    *out = nullptr;
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        std::optional<sp::PageSetup> given;
        if (setup) {
            auto converted = sp::to_setup(*setup);
            if (!converted) {
                render::fail(converted.error());
                return render::BAD_ARGUMENT;
            }
            const SheetLayout* layout = b.layout_at(sheet);
            // Header and footer texts are taken from the sheet's own layout, replacing whatever
            // to_setup produced. Without a layout the converted ones stay.
            if (layout) converted->header_footer = layout->page_setup.header_footer;
            given = std::move(*converted);
        }
        int rc = render::OK;
        const auto* fonts = fonts_or(rc, nullptr);
        if (fonts == nullptr) return rc;
        // The breaks stored with the sheet are used here, whereas tavrinel_book_print_page_count
        // takes them from its caller.
        const auto rows = breaks_of(b, sheet, true), cols = breaks_of(b, sheet, false);
        auto plan = sp::prepare(b, sheet, *fonts, given, ignore_print_names != 0, rows, cols);
        if (!plan) {
            render::fail(plan.error());
            return render::BAD_ARGUMENT;
        }
        std::vector<std::pair<std::uint64_t, sp::Prepared>> plans;
        // A single sheet also goes through from_plans as a list of one, so page numbering and the
        // page limit work as for several sheets.
        plans.emplace_back(sheet, std::move(*plan));
        auto job = TavrinelPrintJob::from_plans(b, std::move(plans));
        if (!job) {
            render::fail(job.error());
            return render::BAD_ARGUMENT;
        }
        *out = publish_job(std::move(*job));
        return render::OK;
    });
}

// Makes one job over several sheets, each with its stored setup and breaks. A count of 0 takes
// every visible sheet, even if the list pointer is null. One sheet that fails to prepare fails the
// whole call, with its name put before the message.
extern "C" int tavrinel_book_print_job_new_vizaza(const TavrinelBook* book, const uint32_t* sheets, uint32_t count,
                                                  TavrinelPrintJob** out) noexcept {
    if (out == nullptr) {
        render::fail("out NULL");
        return render::BAD_ARGUMENT;
    }
    *out = nullptr;
    return render::guarded([&] {
        handles::Entered<TavrinelBook> in(book);
        if (const int rc = entry_failure(in, "book NULL"); rc != render::OK) return rc;
        call_hook();
        const TavrinelBook& b = *in;
        const std::size_t sheet_count = b.workbook.sheets.size();
        // The count is bounded before the caller's array is read. A valid list has no duplicates,
        // so it can never be longer than the workbook.
        if (count > sheet_count || (sheets == nullptr && count > 0)) {
            render::fail("invalid sheet list");
            return render::BAD_ARGUMENT;
        }
        std::vector<std::uint32_t> list;
        if (count == 0) {
            for (std::uint32_t s = 0; s < sheet_count; ++s)
                if (!hidden(b, s)) list.push_back(s);
        } else {
            list.assign(sheets, sheets + count);
        }
        // Strictly rising indices rule out duplicates and wrong order at once: 0, 2, 2 fails at
        // the third entry and 2, 1 at the second. The range is tested before hidden looks the
        // sheet up.
        for (std::size_t i = 0; i < list.size(); ++i)
            if ((i > 0 && list[i] <= list[i - 1]) || list[i] >= sheet_count || hidden(b, list[i])) {
                render::fail("Choose distinct visible sheets in workbook order");
                return render::BAD_ARGUMENT;
            }
        int rc = render::OK;
        const auto* fonts = fonts_or(rc, nullptr);
        if (fonts == nullptr) return rc;
        std::vector<std::pair<std::uint64_t, sp::Prepared>> plans;
        std::uint64_t pages = 0;
        // Stands in for the layout of a sheet that has none, because used_area is given a
        // reference.
        static const SheetLayout empty;
        for (std::uint32_t s : list) {
            const std::string& name = b.workbook.sheets[s].name;
            const auto area = name_text(b.workbook, s, sp::PRINT_AREA_NAME);
            const auto titles = name_text(b.workbook, s, sp::PRINT_TITLES_NAME);
            // Parsing comes before the test for empty sheets, so a malformed print area or titles
            // name fails the call even on a sheet that would be skipped.
            auto parsed = tavrinel_calc_xlsx::print_ranges::PrintRanges::parse(
                area ? std::optional<std::string_view>(*area) : std::nullopt,
                titles ? std::optional<std::string_view>(*titles) : std::nullopt, name);
            if (!parsed) {
                render::fail(name + ": " + std::string(parsed.error()));
                return render::BAD_ARGUMENT;
            }
            const SheetLayout* layout = b.layout_at(s);
            // A sheet is left out when it has no print area name, no print area in its setup and
            // no used area; a titles name alone does not keep it. If every sheet is left out,
            // from_plans gets an empty list and reports the page count error.
            if (!area && !(layout && layout->page_setup.print_area) && !sp::used_area(b, s, layout ? *layout : empty))
                continue;
            const auto rows = breaks_of(b, s, true), cols = breaks_of(b, s, false);
            auto plan = sp::prepare(b, s, *fonts, std::nullopt, false, rows, cols);
            if (!plan) {
                render::fail(name + ": " + plan.error());
                return render::BAD_ARGUMENT;
            }
            pages += plan->pages.size();
            // Checked after each sheet so that a huge workbook stops early instead of preparing
            // all its sheets before from_plans refuses the total.
            if (pages > sp::MAX_PAGES) {
                render::fail("Workbook print page limit exceeded");
                return render::BAD_ARGUMENT;
            }
            plans.emplace_back(s, std::move(*plan));
        }
        auto job = TavrinelPrintJob::from_plans(b, std::move(plans));
        if (!job) {
            render::fail(job.error());
            return render::BAD_ARGUMENT;
        }
        *out = publish_job(std::move(*job));
        return render::OK;
    });
}

// Counts the pages of one sheet under trial breaks by running the same sp::prepare as a real job.
// The output is written only on success.
extern "C" int tavrinel_book_print_page_count(const TavrinelBook* book, uint32_t sheet, const uint32_t* row_breaks,
                                              uint32_t row_count, const uint32_t* col_breaks, uint32_t col_count,
                                              uint32_t* out) noexcept {
    if (out == nullptr) {
        render::fail("count NULL / null count");
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        int rc = render::OK;
        const auto* fonts = fonts_or(rc, "шрифты не загружены / fonts unavailable");
        if (fonts == nullptr) return rc;
        // A null pointer means no breaks, whatever count comes with it. The sheet's stored breaks
        // are not read here.
        const std::span<const std::uint32_t> rows =
            row_breaks ? std::span<const std::uint32_t>(row_breaks, row_count) : std::span<const std::uint32_t>();
        const std::span<const std::uint32_t> cols =
            col_breaks ? std::span<const std::uint32_t>(col_breaks, col_count) : std::span<const std::uint32_t>();
        auto plan = sp::prepare(b, sheet, *fonts, std::nullopt, false, rows, cols);
        if (!plan) {
            render::fail(plan.error());
            return render::BAD_ARGUMENT;
        }
        *out = static_cast<uint32_t>(plan->pages.size());
        return render::OK;
    });
}

using sp::job_call;

// Meant to be called twice: first with a null buffer and cap 0 to learn the number of pages, then
// with a buffer of at least that size.
extern "C" int tavrinel_print_job_pages(const TavrinelPrintJob* job, TavrinelPrintPage* out, uint32_t cap,
                                        uint32_t* out_count) noexcept {
    if (job == nullptr) {
        render::fail("job NULL");
        return render::BAD_ARGUMENT;
    }
    if (out_count == nullptr) {
        render::fail("invalid output buffer");
        return render::BAD_ARGUMENT;
    }
    return job_call(job, "job NULL", [&](const TavrinelPrintJob& j) {
        const auto n = static_cast<uint32_t>(j.pages.size());
        if (out == nullptr) {
            // A null buffer that claims room is refused, and out_count is left untouched.
            if (cap != 0) {
                render::fail("invalid output buffer");
                return render::BAD_ARGUMENT;
            }
            *out_count = n;
            return render::OK;
        }
        *out_count = n;
        // The count is already written at this point, so a caller with too little room learns the
        // size needed. With 12 pages and cap 10 it gets 12 and an error, and no page is copied.
        if (cap < n) {
            render::fail("page buffer too small");
            return render::BAD_ARGUMENT;
        }
        std::copy(j.pages.begin(), j.pages.end(), out);
        return render::OK;
    });
}

// Pages count from 0 across the whole job, so a page number equal to the total already fails. The
// output is written only when the page exists.
extern "C" int tavrinel_print_job_page_sheet(const TavrinelPrintJob* job, uint32_t page, uint32_t* out_sheet) noexcept {
    if (job == nullptr || out_sheet == nullptr) {
        render::fail("job or sheet NULL");
        return render::BAD_ARGUMENT;
    }
    return job_call(job, "job or sheet NULL", [&](const TavrinelPrintJob& j) {
        auto sheet = j.sheet_of(page);
        if (!sheet) {
            render::fail(sp::NO_PAGE_TEXT);
            return render::BAD_ARGUMENT;
        }
        *out_sheet = static_cast<uint32_t>(*sheet);
        return render::OK;
    });
}

extern "C" void tavrinel_print_job_free(TavrinelPrintJob* job) noexcept {
    try {
        handles::Handle* removed = nullptr;
        // The pointer is deleted only as remove_shared hands it back. If nothing was removed, the
        // variable stays null and the delete does nothing. Passing KIND ties the removed handle to
        // this type, which the cast from the base type relies on.
        handles::remove_shared(job, TavrinelPrintJob::KIND, removed);
        delete static_cast<TavrinelPrintJob*>(removed);
    } catch (...) {
        // Freeing answers nothing, so nothing is reported either.
    }
}
