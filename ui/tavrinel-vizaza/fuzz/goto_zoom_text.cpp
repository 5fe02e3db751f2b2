// What is typed into Go To and the zoom field: neither reading crashes, a
// Go To target lies on the sheet and names a listed sheet, and a typed
// number is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/app/dialogs/goto_dialog.h"
#include "tavrinel-vizaza/app/dialogs/zoom_dialog.h"

using namespace tavrinel_vizaza;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const std::vector<std::string> names = {"Лист1", "Мой лист", "'a'", "Итоги"};
    if (auto t = app::parse_goto(text, names, 1)) {
        if (t->sheet >= names.size()) std::abort();
        const auto& r = t->range;
        if (r.first_row > r.last_row || r.first_col > r.last_col || r.last_row > 0xFFFFF || r.last_col > 0x3FFF)
            std::abort();
    }
    if (auto n = app::parse_typed_number(text); n && !std::isfinite(*n)) std::abort();
    return 0;
}
