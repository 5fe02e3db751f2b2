// A number-format code from a file sorted into the dialog's categories: no
// crash, and the code built back from any class other than "Все форматы"
// sorts into that same class.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/app/dialogs/format_cells.h"

using namespace tavrinel_vizaza::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string code(reinterpret_cast<const char*>(data), size);
    const NumberClass first = dialog::classify(code);
    FormatDialog d = FormatDialog::make({}, code);
    d.recode();
    if (first.category == FormatCategory::Custom) {
        if (d.code != code) std::abort();
        return 0;
    }
    if (dialog::classify(d.code) != first) std::abort();
    return 0;
}
