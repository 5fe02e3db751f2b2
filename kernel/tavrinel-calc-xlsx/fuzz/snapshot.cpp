// The snapshot readers of conditional formats, kept worksheet pieces and page
// setup: any bytes give an error or a value that encodes and decodes equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/print.h"
#include "tavrinel-calc-xlsx/sheet/raw.h"

namespace {

template <class T>
void round_trip(std::span<const std::uint8_t> bytes) {
    auto v = tavrinel_wire::decode<T>(bytes);
    if (!v) return;
    auto again = tavrinel_wire::decode<T>(tavrinel_wire::encode(*v));
    if (!again || !(*again == *v)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            round_trip<tavrinel_calc_xlsx::cond::CondFormat>(rest);
            break;
        case 1:
            round_trip<std::vector<tavrinel_calc_xlsx::cond::CondFormat>>(rest);
            break;
        case 2:
            round_trip<tavrinel_calc_xlsx::raw::RawSheet>(rest);
            break;
        default:
            round_trip<tavrinel_calc_xlsx::print::PageSetup>(rest);
            break;
    }
    return 0;
}
