// The side-model snapshot reader: any bytes give an error or a side model
// whose encoding decodes to the same bytes again. Compared as bytes, since
// a width or a filter count may be a NaN.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"

namespace {

template <class T>
void round_trip(std::span<const std::uint8_t> bytes) {
    auto v = tavrinel_wire::decode<T>(bytes);
    if (!v) return;
    auto once = tavrinel_wire::encode(*v);
    auto again = tavrinel_wire::decode<T>(once);
    if (!again || tavrinel_wire::encode(*again) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            round_trip<tavrinel_calc_xlsx::sheet_layout::SheetLayout>(rest);
            break;
        case 1:
            round_trip<std::vector<tavrinel_calc_xlsx::sheet_layout::SheetLayout>>(rest);
            break;
        default:
            round_trip<tavrinel_calc_xlsx::protect::WorkbookProtection>(rest);
            break;
    }
    return 0;
}
