// Date and time sections of number-format codes: calendar parts, English or
// Russian names, 12- and 24-hour clocks, seconds with decimals and elapsed
// time.
#pragma once

#include <cstdint>
#include <string>

#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/format/numfmt.h"
#include "tavrinel-calc/format/render.h"

namespace tavrinel_calc::numfmt {

struct DateLayout {
    bool has_day = false;  // genitive month names
    bool twelve_hour = false;
    std::uint32_t decimals = 0;  // "0" placeholders after the seconds' point
    // Units of an elapsed field ("[h]"): a plain field of the same unit
    // beside it shows the elapsed total too.
    bool elapsed_h = false, elapsed_m = false, elapsed_s = false;
    // Some field is an elapsed total, which a negative time shows with its sign.
    bool elapsed = false;
};

DateLayout date_layout(const Section& section);

void append_date(std::string& out, const Section& section, const DateLayout& layout, double x, const NumberLocale& loc,
                 date::DateSystem dates);

}  // namespace tavrinel_calc::numfmt
