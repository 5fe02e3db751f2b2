# Writes data/formulas.txt, the table the shifting comparison runs over: one
# formula a line, references of every shape among strings, sheet names and
# nested calls. Run again only to change the table; the output is committed.
import random

rng = random.Random(119)
FUNCS = ["SUM", "AVERAGE", "IF", "MAX", "MIN", "INDEX", "LOG10", "ROUND", "COUNT", "VLOOKUP"]
SHEETS = ["Sheet2!", "'My Sheet'!", "Data!", "'Q1 2024'!"]


def col(i):
    s = ""
    i += 1
    while i:
        i, r = divmod(i - 1, 26)
        s = chr(65 + r) + s
    return s


def cell():
    c = rng.choice([rng.randrange(0, 5), rng.randrange(0, 100), rng.randrange(16370, 16384), rng.randrange(0, 16384)])
    r = rng.choice([rng.randrange(0, 5), rng.randrange(0, 1000), rng.randrange(1048560, 1048576)])
    return ("$" if rng.random() < 0.25 else "") + col(c) + ("$" if rng.random() < 0.25 else "") + str(r + 1)


def ref():
    kind = rng.random()
    if kind < 0.45:
        s = cell()
    elif kind < 0.75:
        s = cell() + ":" + cell()
    elif kind < 0.87:
        a, b = rng.randrange(0, 60), rng.randrange(0, 60)
        s = ("$" if rng.random() < 0.3 else "") + col(a) + ":" + ("$" if rng.random() < 0.3 else "") + col(b)
    else:
        a, b = rng.randrange(0, 1000), rng.randrange(0, 1000)
        s = ("$" if rng.random() < 0.3 else "") + str(a + 1) + ":" + ("$" if rng.random() < 0.3 else "") + str(b + 1)
    if rng.random() < 0.15:
        s = rng.choice(SHEETS) + s
    return s


def operand(depth):
    k = rng.random()
    if depth < 3 and k < 0.3:
        f = rng.choice(FUNCS)
        args = ";".join(expr(depth + 1) for _ in range(rng.randrange(1, 4)))
        return f + "(" + args + ")"
    if k < 0.4:
        return '"' + rng.choice(["A1", "x", "B2:C3", "Sheet2!A1", "SUM(A1)", "ok"]) + '"'
    if k < 0.5:
        return str(rng.randrange(0, 1000)) + rng.choice(["", ".5"])
    return ref()


def expr(depth):
    parts = [operand(depth)]
    for _ in range(rng.randrange(0, 3)):
        parts.append(rng.choice(["+", "-", "*", "/", "&", ">"]))
        parts.append(operand(depth))
    return "".join(parts)


with open("data/formulas.txt", "w", encoding="utf-8") as f:
    for _ in range(2000):
        f.write("=" + expr(0) + "\n")
