// A small macro-enabled workbook made in memory, for the screenshot scenes:
// a report with outlines, conditional formats, sparklines and printer
// settings, a chart sheet with a drawing, an external link and a macro
// project, all things the reader keeps without editing.
#pragma once

#include <cstdint>
#include <vector>

namespace tavrinel_calc_xlsx::sample {

// The bytes of the finished package; the same every time.
std::vector<std::uint8_t> demo_macro_book();

}  // namespace tavrinel_calc_xlsx::sample
