#!/usr/bin/python3
"""LibreOffice Calc doing what the filter and outline bench times, through the
python3-uno bridge: a top-ten filter applied to a column of 1,000,000 numbers
(its database range's filter), and 100,000 rows grouped, collapsed, expanded
and ungrouped. The bridge's cost of an empty call is measured too, so the
caller can take it off.

calc_filter_outline.py PROFILE ROWS GROUP ROUNDS prints lines "name seconds"
(medians of ROUNDS)."""
import os
import statistics
import sys
import time

import openpyxl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
import uno  # noqa: E402
from com.sun.star.sheet.FilterOperator import TOP_VALUES  # noqa: E402
from com.sun.star.table.TableOrientation import ROWS as BY_ROWS  # noqa: E402
from office_uno import connect  # noqa: E402


def timed(rounds, work):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def hidden():
    p = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
    p.Name, p.Value = "Hidden", True
    return (p,)


def main():
    profile, rows, group, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    # An empty workbook file to start from: the headless office opens files.
    start = os.path.join(profile, "start.xlsx")
    openpyxl.Workbook().save(start)
    office, desktop = connect(profile, "tavrinel_calc_bench")
    url = uno.systemPathToFileUrl(os.path.abspath(start))
    try:
        doc = desktop.loadComponentFromURL(url, "_blank", 0, hidden())
    except Exception:
        # A fresh profile makes soffice restart once after setting it up.
        office.kill()
        office.wait()
        office, desktop = connect(profile, "tavrinel_calc_bench")
        doc = desktop.loadComponentFromURL(url, "_blank", 0, hidden())
    try:
        sheet = doc.Sheets.getByIndex(0)
        print(f"empty-call {timed(200, lambda: doc.isModified()):.9f}")
        values = (("n",),) + tuple((float((r * 2654435761 % 2**32) % 1000003),) for r in range(1, rows + 1))
        column = sheet.getCellRangeByPosition(0, 0, 0, rows)
        column.setDataArray(values)
        amount = [10]

        def top_ten():
            amount[0] = 11 if amount[0] == 10 else 10
            desc = column.createFilterDescriptor(True)
            desc.ContainsHeader = True
            field = uno.createUnoStruct("com.sun.star.sheet.TableFilterField")
            field.Field = 0
            field.IsNumeric = True
            field.NumericValue = amount[0]
            field.Operator = TOP_VALUES
            desc.FilterFields = (field,)
            column.filter(desc)
        print(f"top-ten {timed(rounds, top_ten):.9f}")
        column.filter(column.createFilterDescriptor(True))

        address = sheet.getCellRangeByPosition(0, 1, 0, group).getRangeAddress()

        def outline():
            sheet.group(address, BY_ROWS)
            sheet.hideDetail(address)
            sheet.showDetail(address)
            sheet.ungroup(address, BY_ROWS)
        print(f"group {timed(rounds, outline):.9f}")
        doc.close(True)
    finally:
        office.terminate()
        office.wait()


main()
