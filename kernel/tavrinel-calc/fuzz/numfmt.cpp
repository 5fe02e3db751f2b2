// Number-format codes and typed text, as cell styles and users supply them:
// reading and rendering never crash, and one cell's text stays within a
// bound set by the code's length. The first byte picks the locale, the date
// system and whether the rest is a code or typed text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-calc/format/display.h"
#include "tavrinel-calc/format/locale.h"
#include "tavrinel-calc/format/render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavrinel_calc;
    if (size == 0) return 0;
    const locale::Locale& loc = data[0] & 1 ? locale::RU : locale::EN;
    const auto dates = data[0] & 2 ? date::DateSystem::Date1904 : date::DateSystem::Date1900;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 4) {
        (void)locale::convert(text, locale::EN, locale::RU);
        (void)locale::convert(text, locale::RU, locale::EN);
        (void)locale::parse_number_in(text, loc, dates);
        (void)display::edit_text_in(std::nullopt, value::Value::text(text), "General", loc, dates);
        return 0;
    }
    static constexpr double VALUES[] = {0,    -0.0,  1,      -1,     0.5,           -1234.5678,  45292.75, 1e-10,
                                        1e15, 1e300, -1e300, 5e-324, 2958465.99999, 0.999999999, NAN,      INFINITY};
    const std::size_t bound = 1000 * (text.size() + 1);
    const numfmt::NumberLocale locales[] = {numfmt::ENGLISH, display::number_locale(loc)};
    for (double x : VALUES)
        for (const auto& nl : locales)
            if (numfmt::format_number_in(x, text, nl, dates).size() > bound) std::abort();
    if (numfmt::format_text("abc", text).size() > bound) std::abort();
    for (double x : {0.25, 45292.5}) {
        (void)display::display_in(value::Value(x), text, loc, dates);
        (void)display::edit_text_in(std::nullopt, value::Value(x), text, loc, dates);
    }
    (void)numfmt::is_date_format(text);
    (void)numfmt::has_calendar(text);
    return 0;
}
