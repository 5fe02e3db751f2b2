"""Checks repaired copies against their sources (argv[1]: a JSON list of
{"source", "repaired", "allowed": {part: [[start, end], ...]}, "cells":
[[sheet, "A1", formula], ...], "names": [[scope sheet or "", name, formula], ...]}): both archives test
clean and hold the same names; every part without allowed ranges is
byte-identical; an edited part is its source with only its allowed byte
ranges replaced (a difflib listing shows where it is not); openpyxl opens the copy and finds each
repaired formula. Prints each fault and exits 1 when there is any."""
import difflib
import json
import re
import sys
import zipfile

import openpyxl

faults = []


def fault(case, text):
    faults.append(f"{case}: {text}")


def same_outside(a, b, ranges):
    """Whether b is a with some bytes put in place of each range."""
    fixed, at = [], 0
    for s, e in sorted(ranges):
        if s < at:  # overlapping ranges join
            at = max(at, e)
            continue
        fixed.append(a[at:s])
        at = e
    fixed.append(a[at:])
    pattern = b"(.*?)".join(re.escape(f) for f in fixed)
    return re.fullmatch(pattern, b, re.DOTALL) is not None


def check(case):
    name = case["repaired"]
    with zipfile.ZipFile(case["source"]) as src, zipfile.ZipFile(name) as out:
        if out.testzip() is not None:
            fault(name, "testzip")
        if sorted(src.namelist()) != sorted(out.namelist()):
            fault(name, f"names {sorted(src.namelist())} != {sorted(out.namelist())}")
            return
        for part in src.namelist():
            a, b = src.read(part), out.read(part)
            ranges = case["allowed"].get(part)
            if ranges is None:
                if a != b:
                    fault(name, f"{part} changed")
                continue
            # Bytes, so that offsets are the plan's byte offsets.
            if not same_outside(a, b, ranges):
                diff = difflib.unified_diff(a.decode("utf-8", "replace").split("><"),
                                            b.decode("utf-8", "replace").split("><"), lineterm="")
                fault(name, f"{part} changed outside {ranges}:\n" + "\n".join(diff))
    wb = openpyxl.load_workbook(name)
    names = {}
    for d in wb.defined_names.definedName:
        scope = wb.sheetnames[d.localSheetId] if d.localSheetId is not None else ""
        names[(scope, d.name)] = d.attr_text
    for sheet, ref, formula in case["cells"]:
        got = wb[sheet][ref].value
        if got != "=" + formula:
            fault(name, f"{sheet}!{ref}: openpyxl reads {got!r}, want {'=' + formula!r}")
    for sheet, n, formula in case["names"]:
        got = names.get((sheet, n))
        if got != formula:
            fault(name, f"name {sheet}!{n}: openpyxl reads {got!r}, want {formula!r}")

for case in json.load(open(sys.argv[1], encoding="utf-8")):
    check(case)
for f in faults:
    print(f, file=sys.stderr)
sys.exit(1 if faults else 0)
