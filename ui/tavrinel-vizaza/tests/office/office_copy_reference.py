#!/usr/bin/python3
"""LibreOffice's own copy of formula cells, beside ours: reads lines
"dr TAB dc TAB formula TAB ours", puts each offset's formulas in one column
of a Calc sheet, copies the block by that offset (copyRange) and reads the
copied formulas back. Prints one line per formula whose copy differs from
ours, then "compared N".

Calc writes a copy in its own normal form, which the comparison undoes on
both sides: range corners ordered on each axis, sheet names in any case,
and any reference that left the sheet (Calc: "#REF!" in place of the lost
part; ours: the whole reference) counted as one reference error."""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

RUN = re.compile(r'"[^"]*"|\'[^\']*\'![A-Za-z0-9_$.!#:А-Яа-яЁё]+|[A-Za-z0-9_$.!#:А-Яа-яЁё]+|.')
END = re.compile(r"^(\$?)([A-Z]{0,3})(\$?)(\d*)$")


def col_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n


def normal_ref(run):
    sheet, _, ref = run.rpartition("!")
    if "#REF!" in run or "#ССЫЛКА!" in run:
        return "<REF>"
    ends = ref.split(":")
    parsed = [END.match(e) for e in ends]
    if len(ends) > 2 or not all(parsed) or not ref:
        return run
    if len(ends) == 1:
        return sheet.lower() + "!" + ref if sheet else ref
    def corner(m):
        cd, c, rd, r = m.groups()
        # A whole-row end's "$" belongs to its row.
        return ("", c, cd or rd, r) if not c else (cd, c, rd, r)
    (c1d, c1, r1d, r1), (c2d, c2, r2d, r2) = (corner(m) for m in parsed)
    cols = sorted([(col_number(c1), c1d, c1), (col_number(c2), c2d, c2)]) if c1 and c2 else [(0, c1d, c1), (0, c2d, c2)]
    rows = sorted([(int(r1), r1d, r1), (int(r2), r2d, r2)]) if r1 and r2 else [(0, r1d, r1), (0, r2d, r2)]
    a = cols[0][1] + cols[0][2] + rows[0][1] + rows[0][2]
    b = cols[1][1] + cols[1][2] + rows[1][1] + rows[1][2]
    text = a + ":" + b
    return sheet.lower() + "!" + text if sheet else text


def normal(formula):
    out = []
    tokens = RUN.findall(formula)
    for i, t in enumerate(tokens):
        calls = i + 1 < len(tokens) and tokens[i + 1] == "("
        out.append(t if t.startswith('"') or calls or len(t) == 1 and not t.isalnum() else normal_ref(t))
    return "".join(out)


def main():
    groups = {}
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            dr, dc, formula, ours = line.rstrip("\n").split("\t")
            groups.setdefault((int(dr), int(dc)), []).append((formula, ours))
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_copy")
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
    doc.enableAutomaticCalculation(False)
    sheets = doc.Sheets
    # The sheets the formulas name, so that Calc keeps their names as written.
    for name in ("Sheet2", "Data"):
        sheets.insertNewByName(name, sheets.getCount())
    sheet = sheets.getByIndex(0)
    # Each offset in a band of rows of its own, so that no copy lands on
    # another's cells: the text of a copy does not depend on where its
    # source stands, and clearing the sheet between offsets costs Calc as
    # much as the copies.
    places = []
    band = 0
    for (dr, dc), rows in groups.items():
        places.append((dr, dc, rows, band + max(0, -dr), max(0, -dc)))
        band += len(rows) + abs(dr) + 1
    for dr, dc, rows, r0, c0 in places:
        sheet.getCellRangeByPosition(c0, r0, c0, r0 + len(rows) - 1).setFormulaArray(tuple((f,) for f, _ in rows))
    for dr, dc, rows, r0, c0 in places:
        block = sheet.getCellRangeByPosition(c0, r0, c0, r0 + len(rows) - 1)
        sheet.copyRange(sheet.getCellByPosition(c0 + dc, r0 + dr).getCellAddress(), block.getRangeAddress())
    compared = 0
    for dr, dc, rows, r0, c0 in places:
        n = len(rows)
        copied = sheet.getCellRangeByPosition(c0 + dc, r0 + dr, c0 + dc, r0 + dr + n - 1).getFormulaArray()
        for (formula, ours), (theirs,) in zip(rows, copied):
            compared += 1
            if normal(theirs) != normal(ours):
                print(f"{formula}\t{dr}\t{dc}\tours {ours}\tcalc {theirs}")
    print(f"compared {compared}")
    doc.close(True)
    office.terminate()


if __name__ == "__main__":
    main()
