"""The advanced filter's rules written again, plainly, for the window's
tests to compare with: reads cases as JSON lines (list and criteria cells,
each [shown text, number or null, empty flag], and the unique flag) and
prints the selected list rows of each, one line per case, or the error."""
import json
import sys

EQUAL_WITHIN = 1e-9


def number(text):
    t = text.replace(" ", "").replace("\u00a0", "").replace(",", ".")
    try:
        v = float(t)
    except ValueError:
        return None
    if v != v or v in (float("inf"), float("-inf")):
        return None
    return v


def tokens(pattern):
    out, i = [], 0
    while i < len(pattern):
        c = pattern[i]
        if c == "~" and i + 1 < len(pattern):
            out.append(("l", pattern[i + 1]))
            i += 2
            continue
        out.append(("*",) if c == "*" else ("?",) if c == "?" else ("l", c))
        i += 1
    return out


def wild(pattern, text):
    p, t = tokens(pattern.lower()), text.lower()
    table = [[False] * (len(t) + 1) for _ in range(len(p) + 1)]
    table[0][0] = True
    for i in range(1, len(p) + 1):
        k = p[i - 1]
        for j in range(len(t) + 1):
            if k[0] == "*":
                table[i][j] = table[i - 1][j] or (j > 0 and table[i][j - 1])
            else:
                table[i][j] = j > 0 and table[i - 1][j - 1] and (k[0] == "?" or k[1] == t[j - 1])
    return table[len(p)][len(t)]


def holds(cell, condition):
    shown, value, empty = cell
    blank = empty or shown == ""
    rest = condition.strip()
    if not rest:
        return True
    op = next((o for o in (">=", "<=", "<>") if rest.startswith(o)), None)
    if op is None:
        op = next((o for o in ("<", "=", ">") if rest.startswith(o)), "")
    operand = rest[len(op):].strip()
    if op and not operand:
        return blank if op == "=" else (not blank) if op == "<>" else False
    n = number(operand)
    if n is not None and value is not None:
        d = value - n
        return {"": abs(d) <= EQUAL_WITHIN, "=": abs(d) <= EQUAL_WITHIN, "<>": abs(d) > EQUAL_WITHIN,
                "<": value < n, ">": value > n, "<=": value <= n, ">=": value >= n}[op]
    if op == "=":
        return wild(operand, shown)
    if op == "<>":
        return not wild(operand, shown)
    if op == "":
        return wild(operand + "*", shown)
    if blank or n is not None:
        return False
    a, b = shown.lower().encode(), operand.lower().encode()
    return {"<": a < b, ">": a > b, "<=": a <= b, ">=": a >= b}[op]


def select(case):
    lst, crit = case["list"], case["criteria"]
    headers = [c[0].strip().lower() for c in lst[0]]
    targets = []
    for c in crit[0]:
        h = c[0].strip()
        if not h:
            targets.append(None)
        elif h.lower() in headers:
            targets.append(headers.index(h.lower()))
        else:
            return "Заголовок условия «" + h + "» не найден в списке"
    rows = []
    for r in crit[1:]:
        rows.append([(targets[j], c[0].strip()) for j, c in enumerate(r) if targets[j] is not None and c[0].strip()])
    out, seen = [], set()
    for i, row in enumerate(lst[1:], start=1):
        if rows and not any(all(holds(row[col], text) for col, text in conds) for conds in rows):
            continue
        key = tuple(c[0] for c in row)
        if case["unique"] and key in seen:
            continue
        seen.add(key)
        out.append(i)
    return " ".join(map(str, out))


for line in sys.stdin:
    if line.strip():
        print(select(json.loads(line)))
