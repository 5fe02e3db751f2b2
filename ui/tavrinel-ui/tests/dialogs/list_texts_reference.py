# Reads "bytes seconds" lines; writes the size text and the date text of each,
# from python's own calendar and exact decimal rounding (ties to even).
import sys
from datetime import datetime, timedelta
from decimal import Decimal, ROUND_HALF_EVEN, getcontext

getcontext().prec = 60
MONTHS = ["янв", "фев", "мар", "апр", "мая", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"]
EPOCH = datetime(1970, 1, 1)


def size_text(b):
    if b < 1024:
        return f"{b} Б"
    for limit, unit, name, places in ((1 << 20, 1 << 10, "КБ", "1"), (1 << 30, 1 << 20, "МБ", "0.1"),
                                      (None, 1 << 30, "ГБ", "0.1")):
        if limit is None or b < limit:
            v = (Decimal(b) / Decimal(unit)).quantize(Decimal(places), rounding=ROUND_HALF_EVEN)
            return f"{v} {name}".replace(".", ",")


def date_text(t):
    d = EPOCH + timedelta(seconds=t)
    return f"{d.day} {MONTHS[d.month - 1]} {d.year}, {d.hour:02d}:{d.minute:02d}"


out = []
for line in sys.stdin:
    b, t = map(int, line.split())
    out.append(size_text(b))
    out.append(date_text(t))
sys.stdout.write("\n".join(out) + "\n")
