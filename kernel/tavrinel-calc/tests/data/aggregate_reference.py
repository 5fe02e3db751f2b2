# SUBTOTAL and AGGREGATE computed with python3's statistics (and numpy for
# percentiles at any fraction), from a description of the sheet's rows.
#
# stdin: one row per line: "value<TAB>flags", value a number, "t:text",
# "e:#ERR" or "n" (a nested AGGREGATE whose value is 3); flags a string of
# "h" (hidden) and "f" (hidden by the autofilter). Then a line "--" and one
# case per line: "S n" (SUBTOTAL) or "A f o k" (k "-" when absent).
# stdout: one result per case: a number, or an error text.
import math
import statistics
import sys
from collections import Counter

import numpy

lines = sys.stdin.read().splitlines()
sep = lines.index("--")
rows = []
for line in lines[:sep]:
    value, flags = line.split("\t")
    rows.append((value, "h" in flags, "f" in flags))


def collect(skip_nested, skip_filtered, skip_hidden):
    out = []
    for value, hidden, filtered in rows:
        if filtered and (skip_filtered or (skip_hidden and hidden)):
            continue
        if not filtered and skip_hidden and hidden:
            continue
        if value == "n":
            if skip_nested:
                continue
            out.append(3.0)
        elif value.startswith("t:"):
            out.append(value[2:])
        elif value.startswith("e:"):
            out.append(("error", value[2:]))
        else:
            out.append(float(value))
    return out


def is_error(v):
    return isinstance(v, tuple)


def compute(f, values, k):
    nums = [v for v in values if isinstance(v, float)]
    n = len(nums)
    if f == 1:
        return statistics.fmean(nums) if nums else "#DIV/0!"
    if f == 2:
        return float(n)
    if f == 3:
        return float(len(values))
    if f == 4:
        return max(nums) if nums else 0.0
    if f == 5:
        return min(nums) if nums else 0.0
    if f == 6:
        return math.prod(nums) if nums else 0.0
    if f in (7, 10):
        if n < 2:
            return "#DIV/0!"
        return statistics.stdev(nums) if f == 7 else statistics.variance(nums)
    if f in (8, 11):
        if n < 1:
            return "#DIV/0!"
        return statistics.pstdev(nums) if f == 8 else statistics.pvariance(nums)
    if f == 9:
        return math.fsum(nums)
    if f == 12:
        return statistics.median(nums) if nums else "#NUM!"
    if f == 13:
        if not nums or max(Counter(nums).values()) < 2:
            return "#N/A"
        return statistics.multimode(nums)[0]
    if k is None:
        return "#VALUE!"
    if f in (14, 15):
        rank = math.ceil(k)
        if rank < 1 or rank > n:
            return "#NUM!"
        return sorted(nums, reverse=(f == 14))[rank - 1]
    if f in (17, 19):
        q = math.trunc(k)
        if (f == 17 and not 0 <= q <= 4) or (f == 19 and not 1 <= q <= 3):
            return "#NUM!"
        k, f = q * 0.25, 16 if f == 17 else 18
    if not nums:
        return "#NUM!"
    if f == 16:
        if not 0 <= k <= 1:
            return "#NUM!"
        return float(numpy.percentile(nums, k * 100, method="linear"))
    h = k * (n + 1) - 1
    if not 0 < k < 1 or not 0 <= h <= n - 1:
        return "#NUM!"
    return float(numpy.percentile(nums, k * 100, method="weibull"))


def result(f, values, k, drop_errors):
    if drop_errors:
        values = [v for v in values if not is_error(v)]
    elif f not in (2, 3):
        for v in values:
            if is_error(v):
                return v[1]
    r = compute(f, values, k)
    return r if isinstance(r, str) else repr(float(r))


for line in lines[sep + 1:]:
    parts = line.split()
    if parts[0] == "S":
        n = int(parts[1])
        f = n if n < 101 else n - 100
        print(result(f, collect(True, True, n >= 101), None, False))
    else:
        f, o = int(parts[1]), int(parts[2])
        k = None if parts[3] == "-" else float(parts[3])
        print(result(f, collect(o < 4, o % 2 == 1, o % 2 == 1), k, o in (2, 3, 6, 7)))
