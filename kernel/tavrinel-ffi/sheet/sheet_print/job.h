#pragma once
// Print jobs: one or several sheets paginated over the job's own copy of the
// workbook, their pages in one flat list, and a cache of laid-out pages.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-ffi/runtime/handles.h"
#include "tavrinel-ffi/runtime/render.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_print/pagination.h"
#include "tavrinel-layout/document.h"

namespace tavrinel_ffi::sheet::print {

inline constexpr char PAGE_COUNT_TEXT[] =
    "Нет печатаемых страниц или превышен общий лимит / invalid workbook page count";
inline constexpr char NO_PAGE_TEXT[] = "Нет такой страницы / page out of range";

}  // namespace tavrinel_ffi::sheet::print

struct TavrinelPrintJob : tavrinel_ffi::handles::Handle {
    static constexpr auto KIND = tavrinel_ffi::handles::Kind::PrintJob;

    tavrinel_ffi::sheet::print::Prepared first_plan;
    std::unique_ptr<TavrinelBook> book;  // the job's own copy, never registered
    std::vector<std::pair<std::uint64_t, tavrinel_ffi::sheet::print::Prepared>> more_plans;
    std::vector<TavrinelPrintPage> pages;
    std::uint64_t first_sheet = 0;

    mutable std::mutex cache_lock;
    mutable std::unordered_map<std::uint64_t, std::shared_ptr<const tavrinel_layout::document::Page>> page_cache;
    mutable std::uint64_t pages_laid_out = 0;  // under cache_lock; tests count layouts with it

    TavrinelPrintJob() : Handle(KIND) {}

    // The sheet of a page, or nothing past the last.
    std::optional<std::uint64_t> sheet_of(std::uint64_t page) const;

    // One job of the plans (sheet, pagination), or the page-count message.
    static std::expected<std::unique_ptr<TavrinelPrintJob>, std::string> from_plans(
        const TavrinelBook& book, std::vector<std::pair<std::uint64_t, tavrinel_ffi::sheet::print::Prepared>> plans);
};

namespace tavrinel_ffi::sheet::print {

// The body of a job reader: a job not live is `null_text`. Every call only
// reads the job (the page cache has its own lock), so threads share it.
template <class Body>
int job_call(const TavrinelPrintJob* job, const char* null_text, Body&& body) {
    return render::guarded([&] {
        handles::SharedEntered<TavrinelPrintJob> in(job);
        if (in.entry() == handles::Entry::Unknown) {
            render::fail(null_text);
            return render::BAD_ARGUMENT;
        }
        if (in.entry() == handles::Entry::Busy) {
            render::fail(handles::BUSY_TEXT);
            return render::PANIC;
        }
        return body(static_cast<const TavrinelPrintJob&>(*in));
    });
}

}  // namespace tavrinel_ffi::sheet::print
