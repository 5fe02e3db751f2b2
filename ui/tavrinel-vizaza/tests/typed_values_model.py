#!/usr/bin/python3
"""A model of how typed numbers, dates, times and the automatic format are
read, written from their rules, beside ours. Reads one hex-encoded UTF-8
text a line; prints a line per text: the number ("%.17g" or "-"), the day
number, the time and the format (code "|" input), separated by tabs."""
import math
import re
import sys

WHITE = set(chr(c) for c in list(range(0x09, 0x0E)) + [0x20, 0x85, 0xA0, 0x1680] + list(range(0x2000, 0x200B))
            + [0x2028, 0x2029, 0x202F, 0x205F, 0x3000])
GRAMMAR = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\Z", re.ASCII)
DIGITS = re.compile(r"[0-9]+\Z", re.ASCII)


def trim(s):
    a, b = 0, len(s)
    while a < b and s[a] in WHITE:
        a += 1
    while b > a and s[b - 1] in WHITE:
        b -= 1
    return s[a:b]


def parse_number(text):
    s = trim(text)
    s = "".join(c for c in s if c not in " \u00a0\u202f")
    if not s or s[0] == "=":
        return None
    s = s.replace(",", ".")
    if any(c not in "0123456789+-.eE" for c in s) or not GRAMMAR.match(s):
        return None
    v = float(s)
    return v if math.isfinite(v) else None


def leap(y):
    return (y % 4 == 0 and y % 100 != 0) or y % 400 == 0


def month_length(y, m):
    return 29 if m == 2 and leap(y) else [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1]


def signed(p):
    body = p[1:] if p[:1] in ("+", "-") else p
    if not DIGITS.match(body):
        return None
    return -int(body) if p[:1] == "-" else int(body)


def day_number(y, m, d):
    if m <= 2:
        y -= 1
    mm = (m + 9) % 12
    era = y // 400
    yoe = y - 400 * era
    doy = (153 * mm + 2) // 5 + d - 1
    return 146097 * era + 365 * yoe + yoe // 4 - yoe // 100 + doy


def parse_date(text):
    parts = trim(text).split(".")
    if len(parts) != 3 or not (1 <= len(parts[0].encode()) <= 2 and 1 <= len(parts[1].encode()) <= 2
                               and len(parts[2].encode()) == 4):
        return None
    d, m, y = signed(parts[0]), signed(parts[1]), signed(parts[2])
    if d is None or m is None or y is None or not 1 <= m <= 12 or not 1 <= d <= month_length(y, m):
        return None
    return day_number(y, m, d)


def excel_time(text):
    parts = trim(text).split(":")
    if len(parts) not in (2, 3):
        return None
    values = []
    for p in parts:
        p = p[1:] if p.startswith("+") else p
        if not DIGITS.match(p) or int(p) > 0xFFFFFFFF:
            return None
        values.append(int(p))
    values += [0] * (3 - len(values))
    h, mi, se = values
    if h > 23 or mi > 59 or se > 59:
        return None
    return (3600.0 * h + 60.0 * mi + se) / 86400.0


def groups_of(word, sep, least, most):
    parts = word.split(sep)
    return parts if all(DIGITS.match(p) and len(p) <= 4 for p in parts) and least <= len(parts) <= most else None


def date_shape(w):
    p = groups_of(w, ".", 3, 3)
    return p is not None and len(p[2]) in (2, 4)


def time_shape(w):
    p = groups_of(w, ":", 2, 3)
    return None if p is None else len(p)


def iso_shape(w):
    p = w.split("-")
    return (len(p) == 3 and len(p[0]) == 4 and DIGITS.match(p[0]) and len(p[1]) <= 2 and DIGITS.match(p[1])
            and len(p[2]) <= 2 and DIGITS.match(p[2]))


def number_input(x):
    if x == math.trunc(x) and abs(x) < 1e15:
        return "0" if x == 0 else str(int(x))
    s = "%.12f" % x
    s = s.rstrip("0").rstrip(".")
    return s.replace(".", ",")


def auto_format(text):
    s = trim(text)
    if not s or s[0] in "'=":
        return None
    if s.endswith("%"):
        n = s[:-1]
        return None if parse_number(n) is None else ("0.00%" if ("," in n or "." in n) else "0%", "")
    b = s.encode()
    money = None
    if len(b) >= 3 and s.endswith("\u20bd"):
        money = s[:-1]
    elif len(b) >= 7 and s.endswith("руб."):
        money = s[:-4]
    elif s.endswith("р."):
        money = s[:-2]
    if money is not None:
        v = parse_number(money)
        if v is None:
            return None
        return ("#,##0.00 \u20bd" if ("," in money or "." in money) else "#,##0 \u20bd", number_input(v))
    words, cur = [], ""
    for c in s:
        if c in WHITE:
            if cur:
                words.append(cur)
            cur = ""
        else:
            cur += c
    if cur:
        words.append(cur)
    if len(words) == 2:
        return ("dd.mm.yyyy h:mm", "") if date_shape(words[0]) and time_shape(words[1]) else None
    if len(words) != 1:
        return None
    w = words[0]
    if date_shape(w):
        return ("dd.mm.yyyy", "")
    t = time_shape(w)
    if t:
        return ("h:mm" if t == 2 else "h:mm:ss", "")
    if iso_shape(w):
        return ("yyyy-mm-dd", "")
    return None


def show(v):
    return "-" if v is None else "%.17g" % v


out = []
with open(sys.argv[1], encoding="ascii") as f:
    for line in f.read().split("\n"):
        if line == "":
            continue
        text = bytes.fromhex(line[1:]).decode("utf-8")
        d = parse_date(text)
        fmt = auto_format(text)
        out.append("\t".join([show(parse_number(text)), "-" if d is None else str(d), show(excel_time(text)),
                              "-" if fmt is None else fmt[0] + "|" + fmt[1]]))
print("\n".join(out))
