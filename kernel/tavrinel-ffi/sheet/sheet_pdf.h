#pragma once
// Printed sheets as output: a sheet or a print job written to a PDF file,
// and one page of a job drawn into a caller's pixel buffer.

#include <cstdint>
#include <optional>
#include <string>

#include "tavrinel-ffi/sheet/sheet_print/job.h"
#include "tavrinel-render/pdf.h"

namespace tavrinel_ffi::sheet_pdf {

inline constexpr char RASTER_BUFFER_TEXT[] = "invalid print raster buffer";
inline constexpr char FONTS_TEXT[] = "шрифты не загружены / fonts unavailable";
inline constexpr char BOOK_TITLE[] = "Quobrix — книга";
inline constexpr std::uint64_t MAX_RASTER_BYTES = 67'108'864;
inline constexpr std::uint64_t IMAGE_BUDGET = 1'073'741'824;
inline constexpr std::size_t CACHED_PAGES = 4;

// The laid-out page of a job, from its cache or laid out now and kept;
// nothing past the last page.
std::shared_ptr<const tavrinel_layout::document::Page> job_page(const TavrinelPrintJob& job,
                                                                const tavrinel_layout::font::FontStore& fonts,
                                                                std::uint64_t page);

}  // namespace tavrinel_ffi::sheet_pdf
