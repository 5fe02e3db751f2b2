#!/usr/bin/python3
"""The autofilter row test of the workbook interface against a model of the
conditions written here: openpyxl writes sheets of random columns each under
one kind of filter (value lists, date groups, two-criteria custom filters,
top and bottom items and percents, above and below average, the 32 date
periods around today's local date, cell and font colours), the workbook is
opened through cffi, and every row's answer must agree with the model.
With --days, the check runs once on each day given (YYYY-MM-DD, comma
separated), the wall clock fixed at its noon UTC through fixed_clock.c,
which must then be loaded before the library.
Usage: book_filter_model.py <libtavrinel.so> <tavrinel.h> <C compiler> <folder> [--days D1,D2,...]"""
import datetime
import math
import os
import random
import sys

import openpyxl
from openpyxl.styles import Font, PatternFill
from openpyxl.styles.differential import DifferentialStyle
from openpyxl.worksheet.filters import (ColorFilter, CustomFilter, CustomFilters, DateGroupItem, DynamicFilter,
                                        FilterColumn, Filters, Top10)

from cffi_header import load

ROWS = 60
WORDS = ["Яблоко", "яблоко", "ЯБЛОКО", "груша", "Pear", "pear ", "слива", "Plum", ""]


def serial_date(x):
    # The 1900 system after its phantom 29 February.
    return datetime.date(1899, 12, 30) + datetime.timedelta(days=math.floor(x))


def numbers(rng):
    return rng.sample(range(-500, 500), ROWS)


def make_sheets(rng):
    """(title, cells, filter column, model) per sheet."""
    sheets = []
    words = [rng.choice(WORDS) for _ in range(ROWS)]
    chosen = ["яблоко", "PEAR"]
    sheets.append(("values", words, FilterColumn(colId=0, filters=Filters(filter=chosen)),
                   lambda v, col: v.lower() in {c.lower() for c in chosen}))
    start = datetime.date(2024, 1, 1)
    days = [start + datetime.timedelta(days=rng.randrange(0, 500)) for _ in range(ROWS)]
    groups = [DateGroupItem(year=2024, month=3, dateTimeGrouping="month"),
              DateGroupItem(year=2025, month=2, day=14, dateTimeGrouping="day")]
    sheets.append(("dates", days, FilterColumn(colId=0, filters=Filters(dateGroupItem=groups)),
                   lambda v, col: (v.year, v.month) == (2024, 3) or v == datetime.date(2025, 2, 14)))
    for (op1, a), (op2, b), both in ((("greaterThan", -100), ("lessThanOrEqual", 250), True),
                                     (("lessThan", -300), ("greaterThanOrEqual", 300), False)):
        ops = {"greaterThan": lambda x, y: x > y, "lessThan": lambda x, y: x < y,
               "greaterThanOrEqual": lambda x, y: x >= y, "lessThanOrEqual": lambda x, y: x <= y}
        custom = CustomFilters(_and=both, customFilter=[CustomFilter(operator=op1, val=str(a)),
                                                        CustomFilter(operator=op2, val=str(b))])

        def model(v, col, op1=op1, a=a, op2=op2, b=b, both=both):
            one, two = ops[op1](v, a), ops[op2](v, b)
            return (one and two) if both else (one or two)

        sheets.append((f"custom-{op1}", numbers(rng), FilterColumn(colId=0, customFilters=custom), model))
    for top, percent, amount in ((True, False, 7), (False, False, 5), (True, True, 25), (False, True, 10)):
        def model(v, col, top=top, percent=percent, amount=amount):
            ranked = sorted(col, reverse=top)
            count = max(1, math.floor(len(col) * amount / 100)) if percent else int(amount)
            edge = ranked[min(count, len(ranked)) - 1]
            return v >= edge if top else v <= edge

        sheets.append((f"top-{top}-{percent}", numbers(rng),
                       FilterColumn(colId=0, top10=Top10(top=top, percent=percent, val=amount)), model))
    for kind in ("aboveAverage", "belowAverage"):
        def model(v, col, kind=kind):
            mean = sum(col) / len(col)
            return v > mean if kind == "aboveAverage" else v < mean

        sheets.append((kind, numbers(rng), FilterColumn(colId=0, dynamicFilter=DynamicFilter(type=kind)), model))
    # The date periods around today, the local date the kernel's clock gives too; weeks run Monday to Sunday.
    today = datetime.date.today()
    near = [today + datetime.timedelta(days=d) for d in range(-9, 10)]
    for kind in DATE_KINDS:
        days = near + [today + datetime.timedelta(days=rng.randrange(-800, 800)) for _ in range(ROWS - len(near))]
        sheets.append((kind, days, FilterColumn(colId=0, dynamicFilter=DynamicFilter(type=kind)),
                       lambda v, col, kind=kind: in_period(kind, v, today)))
    # Cell fills and font colours: the colour filter lets through the cells of its colour.
    colours = ["FF0000", "00B050", "0070C0"]
    for cell_color in (True, False):
        looks = [rng.choice(colours + [None]) for _ in range(ROWS)]
        sheets.append((f"colour-{cell_color}", [(f"w{i}", c) for i, c in enumerate(looks)],
                       ("colour", cell_color, "00B050"),
                       lambda v, col: v[1] == "00B050"))
    return sheets


DATE_KINDS = ["today", "yesterday", "tomorrow", "thisWeek", "lastWeek", "nextWeek", "thisMonth", "lastMonth",
              "nextMonth", "thisQuarter", "lastQuarter", "nextQuarter", "thisYear", "lastYear", "nextYear",
              "yearToDate"] + [f"Q{i}" for i in range(1, 5)] + [f"M{i}" for i in range(1, 13)]


def in_period(kind, v, today):
    day = datetime.timedelta(days=1)

    def monday(d):
        return d - datetime.timedelta(days=d.weekday())

    def months(d):
        return d.year * 12 + d.month - 1

    def quarters(d):
        return d.year * 4 + (d.month - 1) // 3

    step = {"last": -1, "this": 0, "next": 1}
    if kind in ("today", "yesterday", "tomorrow"):
        return v == today + {"today": 0, "yesterday": -1, "tomorrow": 1}[kind] * day
    for unit, index in (("Week", lambda d: monday(d).toordinal() // 7), ("Month", months), ("Quarter", quarters),
                        ("Year", lambda d: d.year)):
        for prefix, k in step.items():
            if kind == prefix + unit:
                return index(v) == index(today) + k
    if kind == "yearToDate":
        return v.year == today.year and v <= today
    if kind.startswith("Q"):
        return (v.month - 1) // 3 == int(kind[1:]) - 1
    return v.month == int(kind[1:])


def check(ffi, lib, folder):
    rng = random.Random(97)
    sheets = make_sheets(rng)
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for title, cells, column, _ in sheets:
        ws = wb.create_sheet(title)
        ws["A1"] = "head"
        for i, v in enumerate(cells):
            if isinstance(v, tuple):
                cell = ws.cell(row=i + 2, column=1, value=v[0])
                if v[1] and column[1]:
                    cell.fill = PatternFill(fill_type="solid", fgColor="FF" + v[1])
                elif v[1]:
                    cell.font = Font(color="FF" + v[1])
                continue
            ws.cell(row=i + 2, column=1, value=v)
            if isinstance(v, datetime.date):
                ws.cell(row=i + 2, column=1).number_format = "yyyy-mm-dd"
        if isinstance(column, tuple):
            _, cell_color, rgb = column
            look = PatternFill(fill_type="solid", bgColor="FF" + rgb) if cell_color else None
            dxf = DifferentialStyle(fill=look) if cell_color else DifferentialStyle(font=Font(color="FF" + rgb))
            column = FilterColumn(colId=0, colorFilter=ColorFilter(dxfId=wb._differential_styles.add(dxf),
                                                                   cellColor=cell_color))
        ws.auto_filter.ref = f"A1:A{ROWS + 1}"
        ws.auto_filter.filterColumn.append(column)
    path = os.path.join(folder, "filters-model.xlsx")
    wb.save(path)

    out = ffi.new("TavrinelBook**")
    if lib.tavrinel_book_open(path.encode(), b"en", out) != 0:
        return ["open: " + ffi.string(lib.tavrinel_last_error()).decode()]
    book = out[0]
    faults = []
    for index, (title, cells, _, model) in enumerate(sheets):
        if lib.tavrinel_book_filter_row_visible(book, index, 0) != 1:
            faults.append(f"{title}: the header row")
        for i, v in enumerate(cells):
            want = 1 if model(v, cells) else 0
            got = lib.tavrinel_book_filter_row_visible(book, index, i + 1)
            if got != want:
                faults.append(f"{title} row {i + 2} ({v!r}): got {got}, want {want}")
    lib.tavrinel_book_free(book)
    return faults


def main():
    library, header, compiler, folder = sys.argv[1:5]
    ffi, lib = load(library, header, compiler)
    if "--days" not in sys.argv:
        faults = check(ffi, lib, folder)
    else:
        # A folder of its own: the run on today's clock may write its workbook at the same time.
        folder = os.path.join(folder, "fixed-days")
        os.makedirs(folder, exist_ok=True)
        faults = []
        for day in sys.argv[sys.argv.index("--days") + 1].split(","):
            noon = datetime.datetime.fromisoformat(day).replace(hour=12, tzinfo=datetime.timezone.utc)
            os.environ["TAVRINEL_TEST_NOW"] = str(int(noon.timestamp()))
            if datetime.date.today() != noon.date():
                sys.exit("the clock is not fixed: fixed_clock.c is not loaded")
            faults += [f"{day}: {f}" for f in check(ffi, lib, folder)]
        del os.environ["TAVRINEL_TEST_NOW"]
    print("\n".join(faults) if faults else "ok")
    sys.exit(1 if faults else 0)


main()
