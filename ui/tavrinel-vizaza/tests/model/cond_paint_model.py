#!/usr/bin/python3
"""The looks conditional-format rules give the cells in view, worked out
independently with numpy's statistics: sorted numbers, linear percentiles,
means and population deviations. Reads the sheet and the cases from the file
named first (tab-separated lines "cell", "case", "rule", "end") and prints,
per case, one line per painted cell, sorted: case, row, column, fill, font,
icon, bar, bold, italic, hidden value."""
import math
import re
import sys

import numpy as np

BUDGET = 200_000
EPS = 1e-9
BAR_MIN = 2.220446049250313e-16
SETS = {"3Arrows", "3ArrowsGray", "3Flags", "3TrafficLights1", "3TrafficLights2", "3Signs", "3Symbols",
        "3Symbols2", "4Arrows", "4ArrowsGray", "4RedToBlack", "4Rating", "4TrafficLights", "5Arrows",
        "5ArrowsGray", "5Rating", "5Quarters"}


def number(text):
    t = re.sub(r"[ \u00a0\u202f]", "", text.strip()).replace(",", ".")
    if re.fullmatch(r"[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?", t):
        return float(t)
    return None


def col_index(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n - 1


def operand(text, cells):
    t = text.strip().lstrip("=")
    n = number(t)
    if n is not None:
        return n
    m = re.fullmatch(r"\$?([A-Z]{1,3})\$?(\d+)", t)
    if m and int(m.group(2)) >= 1:
        kind, x, shown = cells.get((int(m.group(2)) - 1, col_index(m.group(1))), (0, 0.0, ""))
        return x if kind == 1 else shown.lower()
    if len(t) >= 2 and t[0] == '"' and t[-1] == '"':
        return t[1:-1].replace('""', '"').lower()
    return t.lower()


def clip(r, used, view):
    rows, cols = used
    if rows == 0 or cols == 0:
        return None
    out = (max(r[0], view[0]), max(r[1], view[1]), min(r[2], view[2], rows - 1), min(r[3], view[3], cols - 1))
    return out if out[0] <= out[2] and out[1] <= out[3] else None


def gather(rule, cells, used):
    nums, counts, budget = [], {}, BUDGET
    whole = (0, 0, 1 << 32, 1 << 32)
    for r in rule["ranges"]:
        c = clip(r, used, whole)
        if c is None:
            continue
        for row in range(c[0], c[2] + 1):
            for col in range(c[1], c[3] + 1):
                if budget == 0:
                    break
                budget -= 1
                kind, x, shown = cells.get((row, col), (0, 0.0, ""))
                if kind == 0:
                    continue
                if kind == 1:
                    nums.append(x)
                counts[shown.lower()] = counts.get(shown.lower(), 0) + 1
        if budget == 0:
            break
    return np.sort(np.array(nums, dtype=np.float64)), counts


def resolve(point, nums):
    kind, value = point[0], point[1]
    if len(nums) == 0:
        return value if kind == 2 else 0.0
    lo, hi = nums[0], nums[-1]
    if kind == 0:
        return lo
    if kind == 1:
        return hi
    if kind == 2:
        return value
    if kind == 3:
        return lo + value * (hi - lo) / 100
    q = min(max(value / 100, 0.0), 1.0)
    return float(np.percentile(nums, q * 100, method="linear"))


def half_away(v):
    return math.floor(v + 0.5) if v >= 0 else -math.floor(-v + 0.5)


def scale_colour(points, nums, x):
    if not points:
        return 0xFFFFFF
    at = [resolve(p, nums) for p in points]
    if x <= at[0]:
        return points[0][2]
    for i in range(1, len(points)):
        if at[i] >= x:
            a, b = at[i - 1], at[i]
            t = min(max((x - a) / (b - a), 0.0), 1.0) if b > a else 1.0
            out = 0
            for shift in (16, 8, 0):
                ca, cb = (points[i - 1][2] >> shift) & 255, (points[i][2] >> shift) & 255
                out |= int(min(max(half_away(ca + (cb - ca) * t), 0), 255)) << shift
            return out
    return points[-1][2]


def icon_count(name):
    return min(max(int(name[0]), 3), 5) if name and name[0].isdigit() else 3


def paints(rules, cells, used, view):
    out, stopped = {}, set()
    for rule in rules:
        if not any(r[0] <= view[2] and view[0] <= r[2] and r[1] <= view[3] and view[1] <= r[3]
                   for r in rule["ranges"]):
            continue
        kind = rule["kind"]
        nums, counts = gather(rule, cells, used)
        c = len(nums)
        threshold = None
        if kind == "cellis":
            a, b = operand(rule["p"][1], cells), operand(rule["p"][2], cells)
            if isinstance(a, float):
                b = b if isinstance(b, float) else a
                low, high = min(a, b), max(a, b)
        elif kind == "top":
            bottom, percent, rank = int(rule["p"][0]), int(rule["p"][1]), int(rule["p"][2])
            n = max(rank * c // 100, 1) if percent else rank
            n = min(n, c)
            if n > 0:
                threshold = nums[n - 1] if bottom else nums[c - n]
        elif kind == "avg" and c:
            sd = int(rule["p"][0])
            mean, s = float(np.mean(nums)), float(np.std(nums))
            hi_limit, lo_limit = mean + sd * s, mean - sd * s
        for r in rule["ranges"]:
            part = clip(r, used, view)
            if part is None:
                continue
            for row in range(part[0], part[2] + 1):
                for col in range(part[1], part[3] + 1):
                    if (row, col) in stopped:
                        continue
                    ck, x, shown = cells.get((row, col), (0, 0.0, ""))
                    hit = False
                    low_shown = shown.lower()
                    if ck == 0:
                        hit = False
                    elif kind == "cellis":
                        op = int(rule["p"][0])
                        if ck == 1 and isinstance(a, float):
                            hit = [low <= x <= high, x < low or x > high, abs(x - a) < EPS, abs(x - a) >= EPS,
                                   x > a, x < a, x >= a, x <= a][op] if op <= 7 else False
                        elif isinstance(a, str):
                            hit = (op == 2 and low_shown == a) or (op == 3 and low_shown != a)
                    elif kind == "contains":
                        hit = rule["p"][0].lower() in low_shown
                    elif kind == "dup":
                        hit = counts.get(low_shown, 0) > 1
                    elif kind == "uniq":
                        hit = counts.get(low_shown, 0) == 1
                    elif ck != 1:
                        hit = False
                    elif kind in ("scale", "bar", "icons"):
                        hit = True
                    elif kind == "top":
                        hit = threshold is not None and (x <= threshold if bottom else x >= threshold)
                    elif kind == "avg":
                        below, equal = int(rule["p"][1]), int(rule["p"][2])
                        if c:
                            if below:
                                hit = x <= lo_limit if equal else x < lo_limit
                            else:
                                hit = x >= hi_limit if equal else x > hi_limit
                    if not hit:
                        continue
                    p = out.setdefault((row, col), {"fill": None, "font": None, "icon": None, "bar": None,
                                                    "bold": 0, "italic": 0, "hide": 0})
                    if kind == "scale":
                        if p["fill"] is None:
                            p["fill"] = scale_colour(rule["points"], nums, x)
                    elif kind == "bar":
                        if p["bar"] is None:
                            if c:
                                low_end = min(nums[0], 0.0)
                                fraction = (x - low_end) / max(nums[-1] - low_end, BAR_MIN)
                            else:
                                fraction = x / BAR_MIN
                            fraction = min(max(fraction, 0.0), 1.0)
                            p["bar"] = (float(np.float32(fraction)), int(rule["p"][0]))
                    elif kind == "icons":
                        if p["icon"] is None:
                            name = rule["p"][0] if rule["p"][0] in SETS else "3TrafficLights1"
                            index = 0
                            for i in range(len(rule["points"]) - 1, 0, -1):
                                if resolve(rule["points"][i], nums) <= x:
                                    index = i
                                    break
                            count = icon_count(name)
                            index = min(index, count - 1)
                            if int(rule["p"][1]):
                                index = count - 1 - index
                            p["icon"] = (name, index)
                            if int(rule["p"][2]):
                                p["hide"] = 1
                    else:
                        if p["fill"] is None:
                            p["fill"] = rule["fill"]
                        if p["font"] is None:
                            p["font"] = rule["font"]
                        p["bold"] |= rule["bold"]
                        p["italic"] |= rule["italic"]
                    if rule["stop"]:
                        stopped.add((row, col))
    return out


def show(v):
    return "-" if v is None else "%06X" % v


def main(path):
    cells, cases = {}, []
    for line in open(path, encoding="utf-8").read().split("\n"):
        if not line:
            continue
        f = line.split("\t")
        if f[0] == "cell":
            cells[(int(f[1]), int(f[2]))] = (int(f[3]), float(f[4]), f[5])
        elif f[0] == "case":
            cases.append({"id": f[1], "view": tuple(int(v) for v in f[2:6]), "rules": []})
        elif f[0] == "rule":
            rule = {"kind": f[1], "stop": int(f[2]), "bold": int(f[3]), "italic": int(f[4]),
                    "fill": None if f[5] == "-" else int(f[5], 16), "font": None if f[6] == "-" else int(f[6], 16),
                    "ranges": [tuple(int(v) for v in r.split(",")) for r in f[7].split(";")], "p": f[8:],
                    "points": []}
            if rule["kind"] in ("scale", "icons"):
                spec = f[8] if rule["kind"] == "scale" else f[11]
                rule["points"] = [(int(t), float(v), int(c, 16))
                                  for t, v, c in (p.split(":") for p in spec.split(";") if p)]
            cases[-1]["rules"].append(rule)
    used = (max((r for r, _ in cells), default=-1) + 1, max((c for _, c in cells), default=-1) + 1)
    for case in cases:
        result = paints(case["rules"], cells, used, case["view"])
        for (row, col) in sorted(result):
            p = result[(row, col)]
            icon = "-" if p["icon"] is None else "%s/%d" % p["icon"]
            bar = "-" if p["bar"] is None else "%.9g/%06X" % p["bar"]
            print(case["id"], row, col, show(p["fill"]), show(p["font"]), icon, bar, p["bold"], p["italic"],
                  p["hide"])


if __name__ == "__main__":
    main(sys.argv[1])
