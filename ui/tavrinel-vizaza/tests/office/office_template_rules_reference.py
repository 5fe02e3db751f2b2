#!/usr/bin/python3
"""The cells LibreOffice Calc highlights by the cell-value rules of a saved
workbook's first sheet, in one soffice. Reads the file named first, lines
"path<TAB>YYYY-MM-DD": the workbook and the day its TODAY() stands for
(each TODAY() of the sheet becomes that day's DATE() before the
recalculation). Calc's own reading of each rule (operator and first
formula) is checked by Calc at every cell of the rule's ranges, the
formula's relative references moved with the cell as Calc moves them.
Prints "index<TAB>A1" for each cell that holds, "index<TAB>unread<TAB>..."
for a rule this script does not check."""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402

# com.sun.star.sheet.ConditionFormatOperator's comparisons.
OPERATORS = {0: "=", 1: "<", 2: ">", 3: "<=", 4: ">=", 5: "<>"}
REF = re.compile(r"(\$?)([A-Z]{1,3})(\$?)([0-9]+)")


def col_name(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def col_number(name):
    n = 0
    for ch in name:
        n = n * 26 + ord(ch) - 64
    return n - 1


def moved(formula, sheet, dr, dc):
    """The formula with its references outside quotes moved by (dr, dc) where
    relative and pointed at the sheet."""
    parts = formula.split('"')
    for i in range(0, len(parts), 2):
        def shift(m):
            col = m.group(2) if m.group(1) else col_name(col_number(m.group(2)) + dc)
            row = m.group(4) if m.group(3) else str(int(m.group(4)) + dr)
            return "$'%s'.$%s$%s" % (sheet, col, row)
        parts[i] = REF.sub(shift, parts[i])
    return '"'.join(parts)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        jobs = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_template_rules")
    out = []
    try:
        for index, (path, day) in enumerate(jobs):
            y, m, d = (int(v) for v in day.split("-"))
            doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
            sheet = doc.Sheets.getByIndex(0)
            name = sheet.Name
            cursor = sheet.createCursor()
            cursor.gotoEndOfUsedArea(False)
            for r in range(cursor.RangeAddress.EndRow + 1):
                for c in range(cursor.RangeAddress.EndColumn + 1):
                    cell = sheet.getCellByPosition(c, r)
                    if cell.Type.value == "FORMULA" and "TODAY()" in cell.getFormula():
                        cell.setFormula(cell.getFormula().replace("TODAY()", "DATE(%d;%d;%d)" % (y, m, d)))
            doc.calculateAll()
            doc.Sheets.insertNewByName("rulecheck", doc.Sheets.Count)
            check = doc.Sheets.getByName("rulecheck")
            at, probes = 0, []
            for fmt in sheet.ConditionalFormats.getConditionalFormats():
                addresses = fmt.Range.RangeAddresses
                top = min(a.StartRow for a in addresses)
                left = min(a.StartColumn for a in addresses)
                for i in range(fmt.getCount()):
                    e = fmt.getByIndex(i)
                    if e.Type != 0:
                        continue
                    if e.Operator not in OPERATORS:
                        out.append("%d\tunread\toperator %d" % (index, e.Operator))
                        continue
                    for a in addresses:
                        for r in range(a.StartRow, a.EndRow + 1):
                            for c in range(a.StartColumn, a.EndColumn + 1):
                                here = "$'%s'.$%s$%d" % (name, col_name(c), r + 1)
                                probe = check.getCellByPosition(0, at)
                                at += 1
                                probe.setFormula("=%s%s(%s)" % (here, OPERATORS[e.Operator],
                                                                moved(e.Formula1, name, r - top, c - left)))
                                probes.append((probe, "%s%d" % (col_name(c), r + 1)))
            doc.calculateAll()
            out += ["%d\t%s" % (index, cell) for probe, cell in probes
                    if probe.getError() == 0 and probe.getValue() != 0]
            doc.close(True)
    finally:
        office.terminate()
    print("\n".join(out))


if __name__ == "__main__":
    main()
