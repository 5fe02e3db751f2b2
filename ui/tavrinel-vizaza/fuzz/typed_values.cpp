// Typed numbers, dates, times and the automatic format over any bytes: no
// crash, numbers finite and written back to within twelve decimals, dates
// that exist, times within a day, and a fill giving one text a target.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/app/cells/fill.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace fill = tavrinel_vizaza::fill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto v = fill::parse_number(text)) {
        if (!std::isfinite(*v)) std::abort();
        const auto back = fill::parse_number(fill::number_input(*v));
        if (!back || std::fabs(*back - *v) > 1e-12 * std::max(1.0, std::fabs(*v))) std::abort();
    }
    if (const auto day = fill::parse_date(text)) {
        const fill::CivilDate d = fill::civil_date(*day);
        if (fill::day_number(d.year, d.month, d.day) != *day || d.month < 1 || d.month > 12 || d.day < 1) std::abort();
    }
    if (const auto t = fill::excel_time(text); t && (*t < 0 || *t >= 1)) std::abort();
    if (const auto f = fill::auto_format(text); f && f->input && !fill::parse_number(*f->input)) std::abort();
    std::vector<std::string> examples;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size() && examples.size() < 8; ++i)
        if (i == text.size() || text[i] == '\n') {
            examples.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    const auto filled = tavrinel_vizaza::app::fill::extend_with(examples, 5, {1, 0}, {{"a", "b"}});
    if (filled.size() != 5) std::abort();
    return 0;
}
