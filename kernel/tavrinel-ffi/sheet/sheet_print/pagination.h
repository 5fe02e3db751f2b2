#pragma once
// One sheet cut into printed pages: the setup that applies, the print areas
// and titles, row and column positions, the scale and the page grid.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_drawing.h"
#include "tavrinel-ffi/sheet/sheet_print/setup.h"
#include "tavrinel-ffi/sheet/sheet_print/text.h"

namespace tavrinel_ffi::sheet::print {

inline constexpr std::size_t MAX_AREAS = 100'000;
inline constexpr std::size_t MAX_BANDS = 100'000;
inline constexpr std::size_t MAX_PAGES = 100'000;
inline constexpr std::uint64_t MAX_PAGE_CELLS = 500'000;
inline constexpr double MIN_PRINTABLE = 36;
inline constexpr double HEADING_HEIGHT = 15;

namespace msg {
inline constexpr char TOO_MANY_AREAS[] = "Слишком много областей печати / print area limit exceeded";
inline constexpr char TOO_MANY_PAGES[] =
    "Слишком много страниц печати; задайте меньшую область / print page limit exceeded";
inline constexpr char TITLES_FILL_PAGE[] =
    "Повторяемые заголовки не оставляют места для данных: уменьшите масштаб или диапазон / print titles leave no "
    "room for data";
inline constexpr char TOO_MANY_CELLS[] = "Слишком много ячеек на одной странице / too many cells on one print page";
}  // namespace msg

struct Band {
    std::uint32_t first = 0, last = 0;
    double extent = 0;  // unscaled titles plus body
    bool repeat_titles = false;
    std::uint32_t title_first = 0, title_last = 0;
};

struct Axis {
    std::vector<double> positions;  // prefix sums from `first`, one more than the indexes
    std::uint32_t first = 0;
    bool has_titles = false;
    std::uint32_t title_first = 0, title_last = 0;

    std::expected<std::vector<Band>, std::string> bands(std::uint32_t first, std::uint32_t last, double available,
                                                        std::span<const std::uint32_t> breaks) const;
};

struct PrintDate {
    std::uint16_t year = 1970;
    std::uint8_t month = 1, day = 1;
};

struct Prepared {
    PageSetup setup;
    sheet_drawing::Graphics graphics;
    std::vector<TavrinelPrintPage> pages;
    PrintDate print_date;
    std::string print_time;  // "hh:mm"
    PrintDate utc_date;      // the day a PDF of it is dated
    std::unordered_map<std::uint32_t, double> row_heights;
    std::uint32_t bounds_first_row = 0, bounds_first_col = 0, bounds_last_row = 0, bounds_last_col = 0;
    std::uint64_t first_page = 0;
    std::uint64_t total_pages = 0;
};

// The paper of a setup in points, portrait.
std::pair<double, double> paper_of(std::uint32_t code, bool russian);

std::expected<Prepared, std::string> prepare(const TavrinelBook& book, std::uint32_t sheet, const FontStore& fonts,
                                             const std::optional<PageSetup>& setup, bool ignore_print_names,
                                             std::span<const std::uint32_t> row_breaks,
                                             std::span<const std::uint32_t> col_breaks);

// The column (row) runs a page draws: titles then body, or one run when the body continues the titles.
std::vector<std::pair<std::uint32_t, std::uint32_t>> col_segments(const TavrinelPrintPage& page);
std::vector<std::pair<std::uint32_t, std::uint32_t>> row_segments(const TavrinelPrintPage& page);

// The local date and time the workbook's clock (the one TODAY reads) gives now.
std::pair<PrintDate, std::string> print_moment();
// Today in UTC by the same clock; a clock before 1970 gives 1970-01-01.
PrintDate utc_today();

}  // namespace tavrinel_ffi::sheet::print
