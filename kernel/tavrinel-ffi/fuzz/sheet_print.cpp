// Package bytes opened in-process into a workbook handle, then every sheet
// paginated, the first pages of each painted and rastered, and the PDF of
// small jobs written. Every outcome is a status; none is a caught panic.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavrinel-ffi/sandbox/decoders.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/tavrinel.h"

namespace {

constexpr uint32_t PAINTED_PAGES = 2;
// A job of more than 8 pages writes no PDF, which bounds the work for one input; its first two
// pages are still painted.
constexpr uint32_t WRITTEN_PAGES = 8;

void fonts() {
    // The static runs the setenv once per process, and the 0 keeps a value that is already set.
    static const bool named = [] {
        ::setenv("QUOBRIX_FONTS_DIR", "build/fonts", 0);
        return true;
    }();
    (void)named;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fonts();
    // Bytes that do not decode as a workbook end the run here, before a handle exists.
    auto decoded = tavrinel_ffi::sandbox::decode_book({data, size});
    if (!decoded) return 0;
    TavrinelBook* book = tavrinel_ffi::sheet::publish(tavrinel_ffi::sheet::parts_from(
        std::move(*decoded), tavrinel_calc::locale::RU, tavrinel_ffi::saved_file::SavedFile()));
    const int32_t sheets = tavrinel_book_sheet_count(book);
    // The process id keeps fuzz processes running side by side from writing the same file. The
    // sheets of one book reuse the path, and it is unlinked once after the loop.
    const std::string pdf = "/tmp/sheet-print-" + std::to_string(::getpid()) + ".pdf";
    // Four bytes for each pixel of a 96 by 136 page, 52224 in all; the size must match the width
    // and height passed to each render call.
    std::vector<uint8_t> pixels(96 * 136 * 4);
    for (int32_t s = 0; s < sheets; ++s) {
        uint32_t count = 0;
        if (tavrinel_book_print_page_count(book, s, nullptr, 0, nullptr, 0, &count) == -5) std::abort();
        TavrinelPrintJob* job = nullptr;
        const int rc = tavrinel_book_print_job_new(book, s, nullptr, 0, &job);
        // A job must come back exactly when the status is 0, so the skip below has nothing to
        // free.
        if (rc == -5 || (rc == 0) != (job != nullptr)) std::abort();
        if (job == nullptr) continue;
        uint32_t pages = 0;
        if (tavrinel_print_job_pages(job, nullptr, 0, &pages) != 0 || pages == 0) std::abort();
        for (uint32_t p = 0; p < pages && p < PAINTED_PAGES; ++p)
            if (tavrinel_print_job_render(job, p, 96, 136, pixels.data(), pixels.size()) != 0) std::abort();
        // Page numbers start at 0, so pages is one past the last: with 3 pages, 0 and 1 are
        // painted and 3 must be refused with -3.
        if (tavrinel_print_job_render(job, pages, 96, 136, pixels.data(), pixels.size()) != -3) std::abort();
        if (pages <= WRITTEN_PAGES && tavrinel_print_job_export_pdf(job, pdf.c_str()) == -5) std::abort();
        tavrinel_print_job_free(job);
    }
    ::unlink(pdf.c_str());
    tavrinel_book_free(book);
    return 0;
}
