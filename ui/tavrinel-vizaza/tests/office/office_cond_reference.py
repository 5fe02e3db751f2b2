#!/usr/bin/python3
"""LibreOffice Calc's reading of a saved workbook's conditional formats on
its first sheet: one line per format, "format", its ranges in A1 form joined
by ";", then for each of its entries the entry's type (0 condition, 1 colour
scale, 2 data bar, 3 icon set, 4 date) and, for a condition, its operator."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402


def a1(address):
    def col(c):
        s = ""
        c += 1
        while c:
            c, r = divmod(c - 1, 26)
            s = chr(65 + r) + s
        return s
    first = "%s%d" % (col(address.StartColumn), address.StartRow + 1)
    last = "%s%d" % (col(address.EndColumn), address.EndRow + 1)
    return first if first == last else first + ":" + last


def main():
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_cond")
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(sys.argv[1])), "_blank", 0,
                                       (prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    for fmt in sheet.ConditionalFormats.getConditionalFormats():
        ranges = ";".join(a1(r) for r in fmt.Range.RangeAddresses)
        entries = []
        for i in range(fmt.getCount()):
            e = fmt.getByIndex(i)
            text = str(e.Type)
            if e.Type == 0:
                text += "/" + str(e.Operator)
            entries.append(text)
        print("format", ranges, " ".join(entries))
    doc.close(True)
    office.terminate()


if __name__ == "__main__":
    main()
