#pragma once
// What a sheet stores for printing, over the C interface: the page setup
// record and its conversion, headers and footers, manual breaks and the
// print-range names.

#include <cstdint>
#include <expected>
#include <string>

#include "tavrinel-calc-xlsx/sheet/print.h"
#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_ffi::sheet::print {

using tavrinel_calc_xlsx::print::PageSetup;

inline constexpr char PRINT_AREA_NAME[] = "_xlnm.Print_Area";
inline constexpr char PRINT_TITLES_NAME[] = "_xlnm.Print_Titles";
inline constexpr std::uint32_t MAX_BREAKS = 1026;
inline constexpr std::size_t MAX_HEADER_CHARS = 255;
inline constexpr std::size_t MAX_PRINT_AREAS = 100'000;
inline constexpr double MAX_MARGIN_MM = 500;

// A caller's record as a stored setup with empty headers and footers, or
// the message refusing it.
std::expected<PageSetup, std::string> to_setup(const TavrinelPageSetup& record);
// The record of a stored setup: margins in millimetres (the defaults when
// none are stored), fit counts 1 × 1 unless fitting.
TavrinelPageSetup to_record(const PageSetup& setup);

// Round half away from zero to `places` decimals.
double round_to(double value, double places);

}  // namespace tavrinel_ffi::sheet::print
