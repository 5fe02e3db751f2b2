#!/usr/bin/python3
"""Checks filtered workbooks the window saved. Reads the file named first,
one job a line:
  index<TAB>saved.xlsx<TAB>column<TAB>how<TAB>hidden rows
where `how` is Calc's form of the same filter ("values|a,b", "num|1,2",
"pair|JOIN,op,value,op,value" (JOIN and or or) with FilterOperator2 numbers, "top|op|n",
"|saved" ending one whose rows Calc's own rule decides otherwise) and the hidden rows are the window's (0-based, comma-separated, "-" for
none). Prints "ok<TAB>index" or "bad<TAB>index<TAB>what differs": the kind of
filterColumn openpyxl reads (filters, customFilters, top10), the rows
openpyxl reads hidden, the rows Calc shows hidden in the file, and the rows
Calc's own filter of the file's data over A1:B31 hides must all be the
window's. One soffice for every job. Lines starting "adv" are advanced
filter jobs instead (see `adv_jobs`)."""
import os
import re
import sys
import tempfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
LAST_ROW = 30


def saved_hidden(path):
    ws = openpyxl.load_workbook(path).worksheets[0]
    return sorted(i - 1 for i, d in ws.row_dimensions.items() if d.hidden)


def saved_column(path, column):
    """What openpyxl reads of the column's filterColumn, in the form of
    `how`: "values|a,b" (sorted), "pair|and|or,op,op" or "top|top|percent|n"."""
    ws = openpyxl.load_workbook(path).worksheets[0]
    for fc in ws.auto_filter.filterColumn:
        if fc.colId != column:
            continue
        if fc.filters is not None:
            return "values|" + ",".join(sorted(fc.filters.filter or []))
        if fc.customFilters is not None:
            join = "and" if fc.customFilters._and else "or"
            return f"pair|{join},{len(fc.customFilters.customFilter)}"
        if fc.top10 is not None:
            t = fc.top10
            return f"top|{t.top is not False}|{bool(t.percent)}|{t.val:g}"
        return "other"
    return "none"


# Calc's operator numbers of the top and bottom items.
TOP_OPERATORS = {"8": (True, False), "9": (True, True), "10": (False, False), "11": (False, True)}


def expected_column(how):
    kind, _, rest = how.partition("|")
    if kind in ("values", "num"):
        return "values|" + ",".join(sorted(rest.split(",")))
    if kind == "pair":
        return f"pair|{rest.split(',')[0]},2"
    op, count = rest.split("|")[:2]
    top, percent = TOP_OPERATORS[op]
    return f"top|{top}|{percent}|{float(count):g}"


def fields(column, how):
    import uno
    kind, _, rest = how.partition("|")
    out = []
    if kind in ("values", "num"):
        # One equality a value, joined by OR: Calc's multi-value field kept
        # only some of a list's values.
        for n, text in enumerate(rest.split(",")):
            f = uno.createUnoStruct("com.sun.star.sheet.TableFilterField2")
            f.Field, f.Operator, f.Connection = column, 2, 0 if n == 0 else 1
            if kind == "num":
                f.NumericValue, f.IsNumeric = float(text), True
            else:
                f.StringValue, f.IsNumeric = text, False
            out.append(f)
        return "setFilterFields2", tuple(out)
    if kind == "pair":
        parts = rest.split(",")
        join = 0 if parts[0] == "and" else 1
        for n, (op, value) in enumerate(((parts[1], parts[2]), (parts[3], parts[4]))):
            f = uno.createUnoStruct("com.sun.star.sheet.TableFilterField2")
            f.Field, f.Operator, f.Connection = column, int(op), 0 if n == 0 else join
            try:
                f.NumericValue, f.IsNumeric = float(value), True
            except ValueError:
                f.StringValue, f.IsNumeric = value, False
            out.append(f)
    else:
        op, count = rest.split("|")
        f = uno.createUnoStruct("com.sun.star.sheet.TableFilterField2")
        f.Field, f.Operator, f.IsNumeric, f.NumericValue = column, int(op), True, float(count)
        out.append(f)
    return "setFilterFields2", tuple(out)


def office_rows(jobs):
    sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "kernel", "testing"))
    from office_uno import connect, prop
    import uno
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_filter")
    out = {}
    try:
        for index, path, column, how in jobs:
            url = uno.systemPathToFileUrl(os.path.abspath(path))
            doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
            sheet = doc.Sheets.getByIndex(0)
            rows = sheet.Rows
            in_file = [r for r in range(0, LAST_ROW + 1) if not rows.getByIndex(r).IsVisible]
            rng = sheet.getCellRangeByName("A1:B31")
            desc = rng.createFilterDescriptor(True)
            desc.ContainsHeader = True
            # The window's value lists keep texts differing by case apart.
            desc.IsCaseSensitive = how.split("|")[0] in ("values", "num")
            own = None
            if not how.endswith("|saved"):
                setter, f = fields(column, how)
                getattr(desc, setter)(f)
                rng.filter(desc)
                own = [r for r in range(0, LAST_ROW + 1) if not rows.getByIndex(r).IsVisible]
            out[index] = (in_file, own)
            doc.close(True)
    finally:
        office.terminate()
    return out


def as_regex(pattern):
    """A criteria pattern (*, ? and ~ escapes) as an anchored expression."""
    out, i = "^", 0
    while i < len(pattern):
        ch = pattern[i]
        if ch == "~" and i + 1 < len(pattern):
            out += re.escape(pattern[i + 1])
            i += 2
            continue
        out += ".*" if ch == "*" else "." if ch == "?" else re.escape(ch)
        i += 1
    return out + "$"


def adv_jobs(lines):
    """For "adv<TAB>index<TAB>saved.xlsx<TAB>criteria<TAB>copy<TAB>unique"
    lines: Calc's advanced filter of A1:C12 by the criteria (its patterns as
    regular expressions), in place (the hidden rows against the file's) or copied to P1 (its
    first column against the window's copy at J1)."""
    sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "kernel", "testing"))
    from office_uno import connect, prop
    import uno
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_adv_filter")
    try:
        for _, index, path, criteria, copy, unique in lines:
            doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                               (prop("Hidden", True),))
            sheet = doc.Sheets.getByIndex(0)
            window_hidden = [r for r in range(12) if not sheet.Rows.getByIndex(r).IsVisible]
            window_copy = [sheet.getCellByPosition(9, r).getString() for r in range(13)]
            rng = sheet.getCellRangeByName("A1:C12")
            for r in range(12):
                sheet.Rows.getByIndex(r).IsVisible = True
            # Calc's descriptor takes no wildcard switch: each pattern goes to
            # it as the regular expression of the same cells, anchored.
            crit = sheet.getCellRangeByName(criteria)
            for r in range(crit.Rows.Count):
                for c in range(crit.Columns.Count):
                    cell = crit.getCellByPosition(c, r)
                    if r > 0 and cell.getType().value == "TEXT" and any(ch in cell.getString() for ch in "*?~"):
                        cell.setString(as_regex(cell.getString()))
            desc = crit.createFilterDescriptorByObject(rng)
            desc.UseRegularExpressions = True
            desc.SkipDuplicates = unique == "1"
            if copy == "1":
                desc.CopyOutputData = True
                out = uno.createUnoStruct("com.sun.star.table.CellAddress")
                out.Sheet, out.Column, out.Row = 0, 15, 0
                desc.OutputPosition = out
            rng.filter(desc)
            if copy == "1":
                got = [sheet.getCellByPosition(15, r).getString() for r in range(13)]
                what = None if got == window_copy else f"Calc copies {got}, the window {window_copy}"
            else:
                got = [r for r in range(12) if not sheet.Rows.getByIndex(r).IsVisible]
                what = None if got == window_hidden else f"Calc hides {got}, the window {window_hidden}"
            print(f"bad\t{index}\t{what}" if what else f"ok\t{index}")
            doc.close(True)
    finally:
        office.terminate()


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    if lines and lines[0][0] == "adv":
        adv_jobs(lines)
        return
    office = office_rows([(p[0], p[1], int(p[2]), p[3]) for p in lines])
    for index, path, column_text, how, hidden in lines:
        window = [] if hidden == "-" else [int(x) for x in hidden.split(",")]
        saved = saved_hidden(path)
        in_file, own = office[index]
        column = saved_column(path, int(column_text))
        if column != expected_column(how):
            print(f"bad\t{index}\topenpyxl reads the filter as {column}, not {expected_column(how)}")
        elif saved != window:
            print(f"bad\t{index}\topenpyxl reads {saved} hidden, the window hid {window}")
        elif in_file != window:
            print(f"bad\t{index}\tCalc shows {in_file} hidden in the file, the window hid {window}")
        elif own is not None and own != window:
            print(f"bad\t{index}\tCalc's own filter {how} hides {own}, the window hid {window}")
        else:
            print(f"ok\t{index}")


if __name__ == "__main__":
    main()
