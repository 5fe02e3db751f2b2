#!/usr/bin/python3
"""LibreOffice Calc beside the window's typed values and series, in one
soffice. Reads lines of tab-separated fields:
- "N", a text: the number LibreOffice's ru-RU input recognition reads from it
  (its number formatter with a ru-RU key), printed "%.17g", or "ERR";
- "S", fill mode, date mode, start value, step, cell count: the values of
  fillSeries down a fresh column from that start, comma-separated "%.17g".
Prints one line per input line, in order."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel",
                                "testing"))
import uno  # noqa: E402
from office_uno import connect_context, prop  # noqa: E402
from com.sun.star.lang import Locale  # noqa: E402
from com.sun.star.sheet.FillDirection import TO_BOTTOM  # noqa: E402
from com.sun.star.sheet.FillMode import DATE, GROWTH, LINEAR  # noqa: E402
from com.sun.star.sheet.FillDateMode import (FILL_DATE_DAY, FILL_DATE_MONTH, FILL_DATE_WEEKDAY,  # noqa: E402
                                             FILL_DATE_YEAR)
from com.sun.star.util.NumberFormat import NUMBER  # noqa: E402

MODES = {"linear": LINEAR, "growth": GROWTH, "date": DATE}
DATE_MODES = {"day": FILL_DATE_DAY, "weekday": FILL_DATE_WEEKDAY, "month": FILL_DATE_MONTH, "year": FILL_DATE_YEAR}


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = [line for line in f.read().split("\n") if line]
    office, ctx = connect_context(tempfile.mkdtemp(), "vizaza_typed_ref")
    out = []
    try:
        smgr = ctx.ServiceManager
        desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        formatter = smgr.createInstanceWithContext("com.sun.star.util.NumberFormatter", ctx)
        formatter.attachNumberFormatsSupplier(doc)
        ru = Locale("ru", "RU", "")
        key = doc.NumberFormats.getStandardFormat(NUMBER, ru)
        sheet = doc.Sheets.getByIndex(0)
        column = 0
        for line in lines:
            fields = line.split("\t")
            if fields[0] == "N":
                try:
                    out.append("N\t%.17g" % formatter.convertStringToNumber(key, fields[1]))
                except Exception:
                    out.append("N\tERR")
            else:
                mode, date_mode, start, step, count = fields[1], fields[2], float(fields[3]), float(fields[4]), int(
                    fields[5])
                sheet.getCellByPosition(column, 0).setValue(start)
                rng = sheet.getCellRangeByPosition(column, 0, column, count)
                # An end beyond reach on the side the series runs to.
                falling = step < 1 if mode == "growth" else step < 0
                rng.fillSeries(TO_BOTTOM, MODES[mode], DATE_MODES[date_mode], step, -1e300 if falling else 1e300)
                values = [sheet.getCellByPosition(column, r).getValue() for r in range(1, count + 1)]
                out.append("S\t" + ",".join("%.17g" % v for v in values))
                column += 1
        doc.close(True)
    finally:
        office.terminate()
    print("\n".join(out))


if __name__ == "__main__":
    main()
