# The database functions computed with python3's statistics from a
# description of the table and of the criteria.
#
# stdin: records "name<TAB>qty<TAB>price" (price a number, "t:text",
# "e:#ERR" or empty for a blank cell); a line "--"; criteria rows, one per
# line, "name<TAB>qty" (empty for an empty criteria cell: a name to equal
# ignoring case, "=name" the same, or a comparison of qty such as ">5");
# a line "--"; one case per line: "FUNCTION field" (field "Price", "qty",
# "3" or "-" when omitted).
# stdout: one result per case: a number, a quoted text, an error text or
# "<empty>".
import math
import statistics
import sys

lines = sys.stdin.read().splitlines()
first = lines.index("--")
second = lines.index("--", first + 1)


def cell(text):
    if text == "":
        return None
    if text.startswith("t:"):
        return text[2:]
    if text.startswith("e:"):
        return ("error", text[2:])
    return float(text)


records = []
for line in lines[:first]:
    name, qty, price = line.split("\t")
    records.append([name, float(qty), cell(price)])
criteria = [line.split("\t") for line in lines[first + 1:second]]


def accepts(criterion, value, column):
    if criterion == "":
        return True
    if column == 0:
        return value.casefold() == criterion.lstrip("=").casefold()
    for op in ("<>", ">=", "<=", ">", "<", "="):
        if criterion.startswith(op):
            n = float(criterion[len(op):])
            break
    else:
        op, n = "=", float(criterion)
    return {"<>": value != n, ">=": value >= n, "<=": value <= n, ">": value > n, "<": value < n, "=": value == n}[op]


def matches(record):
    if not criteria:
        return True
    return any(all(accepts(row[c], record[c], c) for c in range(2)) for row in criteria)


def show(v):
    if v is None:
        return "<empty>"
    if isinstance(v, tuple):
        return v[1]
    if isinstance(v, str):
        return '"' + v + '"'
    return repr(float(v))


def compute(fn, field):
    chosen = [r for r in records if matches(r)]
    if field == "-":  # without a field each record stands for the number 0
        values = [0.0] * len(chosen)
    else:
        values = [r[{"Price": 2, "qty": 1, "3": 2}[field]] for r in chosen]
    nums = [v for v in values if isinstance(v, float)]
    if fn == "DSUM":
        return show(math.fsum(nums))
    if fn == "DAVERAGE":
        return show(statistics.fmean(nums)) if nums else "#DIV/0!"
    if fn == "DCOUNT":
        return show(float(len(nums)))
    if fn == "DCOUNTA":
        return show(float(sum(v is not None for v in values)))
    if fn == "DGET":
        return "#VALUE!" if not values else "#NUM!" if len(values) > 1 else show(values[0])
    if fn == "DMAX":
        return show(max(nums) if nums else 0.0)
    if fn == "DMIN":
        return show(min(nums) if nums else 0.0)
    if fn == "DPRODUCT":
        return show(math.prod(nums) if nums else 1.0)
    if fn in ("DSTDEV", "DVAR"):
        if len(nums) < 2:
            return "#DIV/0!"
        return show(statistics.stdev(nums) if fn == "DSTDEV" else statistics.variance(nums))
    if not nums:
        return "#DIV/0!"
    return show(statistics.pstdev(nums) if fn == "DSTDEVP" else statistics.pvariance(nums))


for line in lines[second + 1:]:
    fn, field = line.split()
    print(compute(fn, field))
