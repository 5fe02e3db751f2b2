#include "tavrinel-calc/functions/time.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::time {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[25] = {
    D("DATE", 3, 3, 0x0000, true),
    V("TIME", 3, 3),
    D("YEAR", 1, 1, 0x0001, false),
    D("MONTH", 1, 1, 0x0001, false),
    D("DAY", 1, 1, 0x0001, false),
    V("HOUR", 1, 1),
    V("MINUTE", 1, 1),
    V("SECOND", 1, 1),
    D("WEEKDAY", 1, 2, 0x0001, false),
    D("WEEKNUM", 1, 2, 0x0001, false),
    D("ISOWEEKNUM", 1, 1, 0x0001, false),
    D("EDATE", 2, 2, 0x0001, true),
    D("EOMONTH", 2, 2, 0x0001, true),
    D("DATEVALUE", 1, 1, 0x0000, true),
    V("TIMEVALUE", 1, 1),
    D("DAYS", 2, 2, 0x0003, false),
    D("DAYS360", 2, 3, 0x0003, false),
    D("YEARFRAC", 2, 3, 0x0003, false),
    D("DATEDIF", 3, 3, 0x0003, false),
    L("NETWORKDAYS", 2, 3),
    L("NETWORKDAYS.INTL", 2, 4),
    L("WORKDAY", 2, 3),
    L("WORKDAY.INTL", 2, 4),
    D("NOW", 0, 0, 0x0000, true),
    D("TODAY", 0, 0, 0x0000, true),
};

}  // namespace tavrinel_calc::functions::time
