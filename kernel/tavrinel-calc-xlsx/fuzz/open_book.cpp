// Any bytes opened as the parse worker opens a workbook: the package read,
// the conversion into the engine with its report and the per-cell maps.
// Each must return, never crash; array ranges of any area cost one rectangle.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tavrinel-calc-xlsx/convert/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parsed = tavrinel_calc_xlsx::read_xlsx(std::span<const std::uint8_t>(data, size));
    if (!parsed) return 0;
    auto converted = tavrinel_calc_xlsx::to_workbook_diagnosed(*parsed);
    (void)converted.report.display();
    (void)tavrinel_calc_xlsx::cell_formats(*parsed);
    (void)tavrinel_calc_xlsx::cell_style_map(*parsed);
    return 0;
}
