# Python's calendar (datetime, calendar) and numpy's business-day functions
# as the reference for the date functions. Reads cases (one per line:
# NAME<TAB>arg<TAB>arg...), prints one result per line. Tokens: n<number>,
# s<hex of UTF-8> text, z empty, e<error>; x where this script has no answer.
import calendar
import sys
from datetime import date, timedelta

import numpy as np

EPOCH = date(1899, 12, 30)  # serial 0 for every date from 1900-03-01 on
LAST = 2958465


def to_date(serial):
    # Serials before 61 count from a day earlier: 60 is a day that never was.
    if serial >= 61:
        return EPOCH + timedelta(days=serial)
    if 1 <= serial <= 59:
        return EPOCH + timedelta(days=serial + 1)
    return None


def to_serial(d):
    s = (d - EPOCH).days
    return s if s >= 61 else s - 1


def num(t):
    return float(t[1:])


def text(t):
    return bytes.fromhex(t[1:]).decode('utf-8')


def n(x):
    return 'n%d' % x


def date_fn(y, m, d):
    y, m, d = int(y), int(m), int(d)
    if y < 0 or y > 9999:
        return 'e#NUM!'
    if y < 1900:
        y += 1900
    total = y * 12 + m - 1
    year, month = total // 12, total % 12 + 1
    if year < 1 or year > 9999:
        return 'e#NUM!'
    s = to_serial(date(year, month, 1)) + d - 1
    return 'e#NUM!' if s < 0 or s > LAST else n(s)


def months(start, count, end_of_month):
    d = to_date(int(start))
    total = d.year * 12 + d.month - 1 + int(count)
    year, month = total // 12, total % 12 + 1
    if year < 1900 or year > 9999:
        return 'e#NUM!'
    last = calendar.monthrange(year, month)[1]
    return n(to_serial(date(year, month, last if end_of_month else min(d.day, last))))


def weekday(serial, kind):
    wd = to_date(serial).weekday()  # Monday 0
    if kind in (1, 17):
        return n((wd + 1) % 7 + 1)
    if kind in (2, 11):
        return n(wd + 1)
    if kind == 3:
        return n(wd)
    if 12 <= kind <= 16:
        return n((wd - (kind - 11)) % 7 + 1)
    return 'e#NUM!'


def datedif(a, b, unit):
    if b < a:
        return 'e#NUM!'
    p, q = to_date(a), to_date(b)
    whole_months = (q.year - p.year) * 12 + q.month - p.month - (q.day < p.day)
    if unit == 'Y':
        return n(whole_months // 12)
    if unit == 'M':
        return n(whole_months)
    if unit == 'D':
        return n(b - a)
    if unit == 'YM':
        return n(whole_months % 12)
    if unit == 'MD':
        if q.day >= p.day:
            return n(q.day - p.day)
        before = (q.replace(day=1) - timedelta(days=1))
        return n(calendar.monthrange(q.year, before.month)[1] + q.day - p.day)
    if unit == 'YD':
        for year in (q.year, q.year - 1):
            anniversary = date(year, p.month, min(p.day, calendar.monthrange(year, p.month)[1]))
            if anniversary <= q:
                return n(b - to_serial(anniversary))
    return 'e#NUM!'


CODES = {1: (5, 6), 2: (6, 0), 3: (0, 1), 4: (1, 2), 5: (2, 3), 6: (3, 4), 7: (4, 5),
         11: (6,), 12: (0,), 13: (1,), 14: (2,), 15: (3,), 16: (4,), 17: (5,)}


def weekmask(token):
    # numpy's mask marks the working days, Monday first.
    if token == 'z':
        off = (5, 6)
    elif token[0] == 's':
        return ''.join('1' if c == '0' else '0' for c in text(token))
    else:
        off = CODES[int(num(token))]
    return ''.join('0' if i in off else '1' for i in range(7))


def day64(serial):
    return np.datetime64(to_date(int(serial)).isoformat())


def holidays(tokens):
    return [day64(num(t)) for t in tokens if t != 'z']


def networkdays(a, b, mask, hol):
    lo, hi = min(a, b), max(a, b)
    count = int(np.busday_count(day64(lo), day64(hi) + np.timedelta64(1, 'D'), weekmask=mask, holidays=hol))
    return n(-count if b < a else count)


def workday(start, k, mask, hol):
    if k == 0:
        return n(start)
    # numpy first rolls a day off work onto the working day that does not
    # pass any working day in the count's direction, then steps.
    roll = 'backward' if k > 0 else 'forward'
    try:
        d = np.busday_offset(day64(start), k, roll=roll, weekmask=mask, holidays=hol)
        s = to_serial(date.fromisoformat(str(d)))
    except ValueError:
        return 'e#NUM!'  # beyond the year 9999
    return n(s) if 1 <= s <= LAST else 'e#NUM!'


def run(name, a):
    if name == 'DATE':
        return date_fn(num(a[0]), num(a[1]), num(a[2]))
    s = int(num(a[0]))
    if name == 'YEAR':
        return n(to_date(s).year)
    if name == 'MONTH':
        return n(to_date(s).month)
    if name == 'DAY':
        return n(to_date(s).day)
    if name == 'WEEKDAY':
        return weekday(s, int(num(a[1])))
    if name == 'ISOWEEKNUM':
        return n(to_date(s).isocalendar()[1])
    if name in ('EDATE', 'EOMONTH'):
        return months(s, num(a[1]), name == 'EOMONTH')
    if name == 'DAYS':
        return n(s - int(num(a[1])))
    if name == 'DATEDIF':
        return datedif(s, int(num(a[1])), text(a[2]).upper())
    if name == 'NETWORKDAYS.INTL':
        return networkdays(s, int(num(a[1])), weekmask(a[2]), holidays(a[3:]))
    if name == 'WORKDAY.INTL':
        return workday(s, int(num(a[1])), weekmask(a[2]), holidays(a[3:]))
    return 'x'


out = []
for line in open(sys.argv[1], encoding='utf-8'):
    parts = line.rstrip('\n').split('\t')
    out.append(run(parts[0], parts[1:]))
print('\n'.join(out))
