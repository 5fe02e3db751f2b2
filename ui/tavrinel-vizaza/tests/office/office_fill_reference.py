#!/usr/bin/python3
"""LibreOffice Calc's date series, in one soffice. Reads lines "serial<TAB>unit<TAB>step<TAB>count": a date
serial put in A1 of a fresh column, filled down over count cells by fillSeries in DATE mode with the unit
(0 days, 1 weekdays, 2 months, 3 years) and the step. Prints one line per input: the serials of the filled
cells below A1, tab-separated, "%.17g"."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel",
                                "testing"))
import uno  # noqa: E402
from office_uno import connect  # noqa: E402
from office_uno import prop  # noqa: E402

DIRECTION = uno.Enum("com.sun.star.sheet.FillDirection", "TO_BOTTOM")
MODE = uno.Enum("com.sun.star.sheet.FillMode", "DATE")
UNITS = [uno.Enum("com.sun.star.sheet.FillDateMode", name)
         for name in ("FILL_DATE_DAY", "FILL_DATE_WEEKDAY", "FILL_DATE_MONTH", "FILL_DATE_YEAR")]


def main():
    with open(sys.argv[1], encoding="ascii") as f:
        lines = [line for line in f.read().split("\n") if line]
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_fill_ref")
    out = []
    try:
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        for col, line in enumerate(lines):
            serial, unit, step, count = line.split("\t")
            count = int(count)
            sheet.getCellByPosition(col, 0).setValue(float(serial))
            cells = sheet.getCellRangeByPosition(col, 0, col, count)
            cells.fillSeries(DIRECTION, MODE, UNITS[int(unit)], float(step), 1.0e308)
            out.append("\t".join("%.17g" % sheet.getCellByPosition(col, r).getValue() for r in range(1, count + 1)))
        doc.close(True)
    finally:
        office.terminate()
    print("\n".join(out))


if __name__ == "__main__":
    main()
