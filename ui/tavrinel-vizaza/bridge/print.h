#pragma once
// Prepared print jobs and the two caches `Book` keeps of them: preparing a
// job paginates whole sheets, so the preview asking every frame must get
// the same job back until the workbook changes.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-raster/pixmap.h"

namespace tavrinel_vizaza::book {

class PrintJob;
using PrintJobRef = std::shared_ptr<const PrintJob>;
using PageImage = std::shared_ptr<const tavrinel_raster::pixmap::Pixmap>;

// The most pixels and bytes of page images a job keeps.
inline constexpr std::uint64_t MAX_PAGE_PIXELS = 16'777'216;
inline constexpr std::uint64_t MAX_IMAGE_BYTES = 67'108'864;
inline constexpr std::size_t MAX_IMAGES = 8;

class PrintJob {
  public:
    // Takes the kernel job: on failure it is freed with what was read.
    static std::expected<PrintJobRef, std::string> from_ptr(const TavrinelBook* book, TavrinelPrintJob* job);

    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    ~PrintJob();

    const std::vector<TavrinelPrintPage>& pages() const { return pages_; }
    // For each page, its sheet and that sheet's name.
    const std::vector<std::pair<std::uint32_t, std::string>>& page_sheets() const { return page_sheets_; }
    const TavrinelPrintJob* handle() const { return job_; }

    // The page at a pixel width, its height following the page's shape;
    // rendered once per (page, width) while the job keeps it.
    std::expected<PageImage, std::string> image(std::uint32_t page, std::uint32_t width) const;
    std::expected<void, std::string> export_pdf(std::string_view path) const;

  private:
    explicit PrintJob(TavrinelPrintJob* job) : job_(job) {}

    std::vector<TavrinelPrintPage> pages_;
    std::vector<std::pair<std::uint32_t, std::string>> page_sheets_;
    TavrinelPrintJob* job_;
    // (page << 32 | width) to its image.
    mutable std::unordered_map<std::uint64_t, PageImage> images_;
};

// Field by field, the margins as numbers; padding is not compared.
bool same_setup(const TavrinelPageSetup& a, const TavrinelPageSetup& b);

struct PrintCache {
    std::expected<PrintJobRef, std::string> job;
    TavrinelPageSetup setup{};
    std::uint32_t sheet = 0;
    bool ignore_print_areas = false;
};

struct WorkbookPrintCache {
    std::vector<std::uint32_t> vizaza;  // the sheets, in the order asked
    std::expected<PrintJobRef, std::string> job;
};

struct PrintCaches {
    std::optional<PrintCache> sheet;
    std::optional<WorkbookPrintCache> workbook;
    void clear() {
        sheet.reset();
        workbook.reset();
    }
};

}  // namespace tavrinel_vizaza::book
