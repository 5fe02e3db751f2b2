// Stored bounds, link texts and passwords over any bytes: no crash, a bound
// shown as a date has its day, month and year, a strength
// within 0 to 3, and a pasted note of one line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/app/rules/rules.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace app = tavrinel_vizaza::app;
namespace fill = tavrinel_vizaza::fill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::uint8_t kind = 0; kind <= 8; ++kind) {
        const std::string shown = app::validation::plain_bound(text, kind);
        if (text.empty() != shown.empty()) std::abort();
        if (shown != text && kind == 4 && std::count(shown.begin(), shown.end(), '.') != 2) std::abort();
        if (shown != text && kind == 5) {
            const auto t = fill::excel_time(shown);
            // Hours past a day are shown as counted, so only short ones read back.
            if (!t && shown.find(':') == std::string::npos) std::abort();
        }
    }
    (void)app::validation::link_kind(text);
    if (app::protect::strength(text) > 3) std::abort();
    if (app::notes::pasted(text).find_first_of("\r\n") != std::string::npos) std::abort();
    return 0;
}
