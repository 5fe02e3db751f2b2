#include "tavrinel-calc/functions/time/time.h"

#include "tavrinel-calc/functions/rows.h"
#include "tavrinel-calc/functions/time/workdays.h"

namespace tavrinel_calc::functions::time {

// Each row states its id, stored in snapshots: an id is never reused.
const Def DEFS[25] = {
    dates_row(225, "DATE", 3, 3, 0x0000, true, date_fn),
    values_row(226, "TIME", 3, 3, time_fn),
    dates_row(227, "YEAR", 1, 1, 0x0001, false, year),
    dates_row(228, "MONTH", 1, 1, 0x0001, false, month),
    dates_row(229, "DAY", 1, 1, 0x0001, false, day),
    values_row(230, "HOUR", 1, 1, hour),
    values_row(231, "MINUTE", 1, 1, minute),
    values_row(232, "SECOND", 1, 1, second),
    dates_row(233, "WEEKDAY", 1, 2, 0x0001, false, weekday),
    dates_row(234, "WEEKNUM", 1, 2, 0x0001, false, weeknum),
    dates_row(235, "ISOWEEKNUM", 1, 1, 0x0001, false, isoweeknum),
    dates_row(236, "EDATE", 2, 2, 0x0001, true, edate),
    dates_row(237, "EOMONTH", 2, 2, 0x0001, true, eomonth),
    dates_row(238, "DATEVALUE", 1, 1, 0x0000, true, datevalue),
    values_row(239, "TIMEVALUE", 1, 1, timevalue),
    dates_row(240, "DAYS", 2, 2, 0x0003, false, days),
    dates_row(241, "DAYS360", 2, 3, 0x0003, false, days360),
    dates_row(242, "YEARFRAC", 2, 3, 0x0003, false, yearfrac),
    dates_row(243, "DATEDIF", 3, 3, 0x0003, false, datedif),
    lazy_row(244, "NETWORKDAYS", 2, 3, networkdays_fn),
    lazy_row(245, "NETWORKDAYS.INTL", 2, 4, networkdays_intl),
    lazy_row(246, "WORKDAY", 2, 3, workday_fn),
    lazy_row(247, "WORKDAY.INTL", 2, 4, workday_intl),
    dates_row(248, "NOW", 0, 0, 0x0000, true, now),
    dates_row(249, "TODAY", 0, 0, 0x0000, true, today),
};

}  // namespace tavrinel_calc::functions::time
