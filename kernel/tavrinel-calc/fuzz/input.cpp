// Typed cell input and date and time text, as a user types them: reading
// never crashes, a number it stores is finite, a date lies in the range the
// date system can show, and what the cell then shows and offers for editing
// stays within a bound set by the input's length. The first byte picks the
// locale and the date system.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/format/display.h"
#include "tavrinel-calc/format/locale.h"

namespace {

using namespace tavrinel_calc;

// The last serial either date system shows (31 December 9999, end of day).
constexpr double LAST_SERIAL = 2'958'466;

void check_serial(std::optional<double> d) {
    if (d && (!std::isfinite(*d) || *d < 0 || *d >= LAST_SERIAL)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const locale::Locale& loc = data[0] & 1 ? locale::RU : locale::EN;
    const auto dates = data[0] & 2 ? date::DateSystem::Date1904 : date::DateSystem::Date1900;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    check_serial(date::parse_date(text));
    if (auto t = date::parse_time(text); t && (!std::isfinite(*t) || *t < 0)) std::abort();
    check_serial(date::parse_date_time_in(text, dates));

    book::Workbook wb;
    wb.add_sheet("Sheet1");
    wb.set_date_system(dates);
    (void)wb.set_input_in(0, 0, 0, text, loc);
    value::Value v = wb.value(0, 0, 0);
    if (v.is_number() && !std::isfinite(v.number())) std::abort();
    const std::size_t bound = 64 * (text.size() + 16);
    if (display::display_in(v, "General", loc, dates).size() > bound) std::abort();
    auto formula = wb.formula(0, 0, 0);
    (void)display::edit_text_in(formula ? std::optional<std::string_view>(*formula) : std::nullopt, v, "General", loc,
                                dates);
    if (!formula && display::edit_text_in(std::nullopt, v, "dd.mm.yyyy hh:mm", loc, dates).size() > bound) std::abort();
    return 0;
}
