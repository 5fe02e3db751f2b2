#include "tavrinel-calc/functions/time/time.h"

#include "tavrinel-calc/functions/rows.h"
#include "tavrinel-calc/functions/time/workdays.h"

namespace tavrinel_calc::functions::time {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[25] = {
    D("DATE", 3, 3, 0x0000, true, date_fn),
    V("TIME", 3, 3, time_fn),
    D("YEAR", 1, 1, 0x0001, false, year),
    D("MONTH", 1, 1, 0x0001, false, month),
    D("DAY", 1, 1, 0x0001, false, day),
    V("HOUR", 1, 1, hour),
    V("MINUTE", 1, 1, minute),
    V("SECOND", 1, 1, second),
    D("WEEKDAY", 1, 2, 0x0001, false, weekday),
    D("WEEKNUM", 1, 2, 0x0001, false, weeknum),
    D("ISOWEEKNUM", 1, 1, 0x0001, false, isoweeknum),
    D("EDATE", 2, 2, 0x0001, true, edate),
    D("EOMONTH", 2, 2, 0x0001, true, eomonth),
    D("DATEVALUE", 1, 1, 0x0000, true, datevalue),
    V("TIMEVALUE", 1, 1, timevalue),
    D("DAYS", 2, 2, 0x0003, false, days),
    D("DAYS360", 2, 3, 0x0003, false, days360),
    D("YEARFRAC", 2, 3, 0x0003, false, yearfrac),
    D("DATEDIF", 3, 3, 0x0003, false, datedif),
    L("NETWORKDAYS", 2, 3, networkdays_fn),
    L("NETWORKDAYS.INTL", 2, 4, networkdays_intl),
    L("WORKDAY", 2, 3, workday_fn),
    L("WORKDAY.INTL", 2, 4, workday_intl),
    D("NOW", 0, 0, 0x0000, true, now),
    D("TODAY", 0, 0, 0x0000, true, today),
};

}  // namespace tavrinel_calc::functions::time
