// The snapshot readers of cell styles, notices, the pass-through record and
// kept groups: any bytes give an error or a value that encodes and decodes
// equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-calc-xlsx/package/audit.h"
#include "tavrinel-calc-xlsx/package/passthrough.h"
#include "tavrinel-calc-xlsx/styles/style_snapshot.h"

#include "round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 6) {
        case 0:
            fuzz::round_trip<tavrinel_calc_xlsx::style::CellStyle>(rest);
            break;
        case 1:
            fuzz::round_trip<std::vector<tavrinel_calc_xlsx::compat::Notice>>(rest);
            break;
        case 2:
            fuzz::round_trip<tavrinel_calc_xlsx::compat::Passthrough>(rest);
            break;
        case 3:
            fuzz::round_trip<tavrinel_calc_xlsx::drawing::Part>(rest);
            break;
        case 4:
            fuzz::round_trip<tavrinel_calc_xlsx::drawing::Drawing>(rest);
            break;
        default:
            fuzz::round_trip<tavrinel_calc_xlsx::style::Line>(rest);
            break;
    }
    return 0;
}
