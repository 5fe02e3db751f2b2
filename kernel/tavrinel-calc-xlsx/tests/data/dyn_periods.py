#!/usr/bin/python3
"""Dynamic autofilter periods by python3 datetime, for the filter tests.

dyn_periods.py OUT writes, for forty todays and every cell date within 800
days of each, one line "TODAY DATE BITS": the dates as YYYY-MM-DD and, for
each of the 34 kinds in number order, "1" when the date lies in the period.
Weeks run Monday to Sunday; before 1900-03-01 the file format counts a
29 February 1900 that datetime does not know, which moves nothing here since
every period is made of whole days, months, quarters and years of real dates.
"""
import datetime
import sys

D = datetime.date


def quarter(d):
    return d.year * 4 + (d.month - 1) // 3


def month(d):
    return d.year * 12 + d.month


def kinds(d, t):
    week = lambda x: x - datetime.timedelta(days=x.weekday())
    out = [
        d == t, d == t - datetime.timedelta(1), d == t + datetime.timedelta(1),
        week(d) == week(t), week(d) == week(t) - datetime.timedelta(7), week(d) == week(t) + datetime.timedelta(7),
        month(d) == month(t), month(d) == month(t) - 1, month(d) == month(t) + 1,
        quarter(d) == quarter(t), quarter(d) == quarter(t) - 1, quarter(d) == quarter(t) + 1,
        d.year == t.year, d.year == t.year - 1, d.year == t.year + 1,
        d.year == t.year and d <= t, False, False,
    ]
    out += [(d.month - 1) // 3 == q for q in range(4)]
    out += [d.month == m for m in range(1, 13)]
    return "".join("1" if x else "0" for x in out)


todays = [D(1900, 2, 28), D(1900, 3, 1), D(1900, 1, 1) + datetime.timedelta(800)]
todays += [D(1904, 2, 29), D(2000, 2, 29), D(2024, 2, 29), D(2024, 12, 31), D(2025, 1, 1), D(2100, 3, 1)]
step = 0
while len(todays) < 40:
    todays.append(D(1901, 1, 6) + datetime.timedelta(days=step * 2617 + 13))
    step += 1
with open(sys.argv[1], "w") as out:
    for t in todays:
        for k in range(-800, 801):
            d = t + datetime.timedelta(k)
            if d < D(1900, 1, 1):
                continue
            out.write(f"{t.isoformat()} {d.isoformat()} {kinds(d, t)}\n")
