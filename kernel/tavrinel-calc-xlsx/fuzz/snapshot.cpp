// The snapshot readers of conditional formats, kept worksheet pieces and page
// setup: any bytes give an error or a value that encodes and decodes equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/print.h"
#include "tavrinel-calc-xlsx/sheet/raw.h"

#include "round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            fuzz::round_trip<tavrinel_calc_xlsx::cond::CondFormat>(rest);
            break;
        case 1:
            fuzz::round_trip<std::vector<tavrinel_calc_xlsx::cond::CondFormat>>(rest);
            break;
        case 2:
            fuzz::round_trip<tavrinel_calc_xlsx::raw::RawSheet>(rest);
            break;
        default:
            fuzz::round_trip<tavrinel_calc_xlsx::print::PageSetup>(rest);
            break;
    }
    return 0;
}
