#pragma once
// Headers and footers on printed pages: the setup's texts with their codes
// expanded, in strips at the header and footer distances.

#include <cstdint>
#include <string>
#include <vector>

#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_print/pagination.h"
#include "tavrinel-layout/document.h"

namespace tavrinel_ffi::sheet::print {

// "05.03.2026" in Russian, "3/5/2026" otherwise.
std::string date_text(const PrintDate& date, bool russian);

// Appends each page's header and footer; `first` is the position of the
// first page among the sheet's pages.
void headers_footers(const TavrinelBook& book, std::uint32_t sheet, const FontStore& fonts, const Prepared& prepared,
                     const std::string& font_name, double font_size,
                     std::vector<tavrinel_layout::document::Page>& pages, std::uint64_t first);

}  // namespace tavrinel_ffi::sheet::print
