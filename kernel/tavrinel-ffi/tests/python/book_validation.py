#!/usr/bin/python3
"""Data validation through the workbook interface: validate_input against a
python model of the rules over generated entries in both locales, and
openpyxl reading the saved rules (type, operator, formulas, sqref, the
drop-down flag and the message texts).
Usage: book_validation.py <libtavrinel.so> <tavrinel.h> <C compiler> <folder> <entries>"""
import os
import random
import re
import sys
import zipfile

import openpyxl

from cffi_header import Checks, load

WORDS = ["a", "B", "c", "ab", "Да", "нет", "зебра", "Zebra", "abcdef", "x y", "ж", "hello!"]
LIST_ITEMS = ["a", "b", "c", "Да"]
RANGE_VALUES = [1, None, 2.5, "Zebra", "нет"]
# (first row, first column, last row, last column, kind, op, formula1, formula2, allow blank, show error)
RULES = [
    (0, 0, 99, 0, 1, 0, "1", "10", False, True),        # A: whole between
    (0, 2, 99, 2, 2, 4, "=B1", "", True, True),         # C: decimal greater than the cell to its left
    (0, 3, 99, 3, 3, 0, None, "", False, True),         # D: literal list
    (0, 4, 99, 4, 3, 0, "=$F$1:$F$5", "", True, True),  # E: list from a range
    (0, 6, 99, 6, 6, 7, "5", "", False, True),          # G: text length at most 5
    (0, 7, 99, 7, 2, 1, "-2", "3", False, True),        # H: decimal not between
    (0, 8, 99, 8, 1, 2, "7", "", False, False),         # I: not checked
    (0, 9, 99, 9, 7, 0, "=J1>0", "", False, True),      # J: custom, the entry itself
    (0, 10, 99, 10, 2, 0, "10", "-10", False, True),    # K: bounds the wrong way round
]


def number(text, ru):
    """What the locale reads as a number, for the entries generated here."""
    t = text.strip()
    pattern = r"[+-]?\d+(,\d+)?" if ru else r"[+-]?\d+(\.\d+)?"
    if not re.fullmatch(pattern, t):
        return None
    return float(t.replace(",", "."))


def shown(x, ru):
    if isinstance(x, float) and x.is_integer():
        x = int(x)
    s = str(x)
    return s.replace(".", ",") if ru else s


def entry(rng, ru):
    kind = rng.randrange(8)
    if kind == 0:
        return str(rng.randint(-15, 15))
    if kind == 1:
        whole, frac = rng.randint(-15, 15), rng.randint(0, 99)
        return f"{whole}{',' if ru else '.'}{frac}"
    if kind == 2:
        return rng.choice(WORDS + LIST_ITEMS + [str(v) for v in RANGE_VALUES if isinstance(v, str)])
    if kind == 3:
        return rng.choice(["", " ", "  "])
    if kind == 4:
        return rng.choice(["=1+1", "=A1", "=x("])
    if kind == 5:
        return " " * rng.randint(0, 2) + str(rng.randint(-3, 12)) + " " * rng.randint(0, 2)
    if kind == 6:
        return rng.choice(LIST_ITEMS).upper()
    return shown(rng.choice([1.0, 2.5, 1, 2.50]), ru)


class Model:
    def __init__(self, ru):
        self.ru = ru
        self.left = {}  # B column values by row

    def passes(self, row, col, text):
        rule = next((r for r in RULES if r[0] <= row <= r[2] and r[1] <= col <= r[3]), None)
        if rule is None or text.startswith("="):
            return True
        _, _, _, _, kind, op, f1, f2, blank, show_error = rule
        if not show_error:
            return True
        if text == "":
            return blank or kind == 0
        if kind in (1, 2, 6):
            if kind == 6:
                x = float(len(text))
            else:
                x = number(text, self.ru)
                if x is None or (kind == 1 and not x.is_integer()):
                    return False
            if f1 == "=B1":
                b1 = self.left.get(row)
                if b1 is None:
                    return False
                b2 = b1
            else:
                b1 = float(f1)
                b2 = float(f2) if f2 else b1
            lo, hi = min(b1, b2), max(b1, b2)
            return {0: lo <= x <= hi, 1: x < lo or x > hi, 2: x == b1, 3: x != b1, 4: x > b1, 5: x < b1,
                    6: x >= b1, 7: x <= b1}[op]
        if kind == 3:
            items = LIST_ITEMS if f1 is None else [shown(v, self.ru) if not isinstance(v, str) else v
                                                   for v in RANGE_VALUES if v is not None]
            n = number(text, self.ru)
            for item in items:
                if item.lower() == text.lower():
                    return True
                m = number(item, self.ru)
                if n is not None and m is not None and n == m:
                    return True
            return False
        if kind == 7:
            x = number(text, self.ru)
            # A text compares above every number.
            return True if x is None else x > 0
        return True


def run_locale(ffi, lib, checks, locale, count, seed, path):
    check, error = checks.check, checks.error
    ok = lambda rc, what="": check(rc == 0, f"{what} {error()}")
    ru = locale == b"ru"
    book = checks.new_book(locale)
    model = Model(ru)
    rng = random.Random(seed)
    for r, v in enumerate(RANGE_VALUES):
        if v is not None:
            ok(lib.tavrinel_book_set_input(book, 0, r, 5, (shown(v, ru) if not isinstance(v, str) else v).encode()))
    for r in range(0, 100, 3):
        x = rng.randint(-5, 5)
        model.left[r] = float(x)
        ok(lib.tavrinel_book_set_input(book, 0, r, 1, str(x).encode()))
    sep = ";" if ru else ","
    for i, (r1, c1, r2, c2, kind, op, f1, f2, blank, show_error) in enumerate(RULES):
        v = ffi.new("TavrinelValidation*")
        v.row1, v.col1, v.row2, v.col2, v.kind, v.op = r2, c2, r1, c1, kind, op
        v.allow_blank, v.show_error, v.in_cell_list, v.show_input = blank, show_error, i % 2, 1
        v.error_style = i % 3
        first = f1 if f1 is not None else f" {sep} ".join(LIST_ITEMS)
        if ru and first.startswith("=J"):
            first = "=J1>0"
        ok(lib.tavrinel_book_add_validation(book, 0, v, first.encode(), f2.encode(), f"Подсказка {i}".encode(),
                                            f"prompt {i}".encode(), f"Ошибка {i}".encode(), b"", ffi.NULL),
           f"rule {i}")
    flag = ffi.new("uint8_t*")
    length = ffi.new("uint64_t*")
    buf = ffi.new("char[512]")
    for _ in range(count):
        row, col = rng.randrange(101), rng.randrange(12)
        text = entry(rng, ru)
        rc = lib.tavrinel_book_validate_input(book, 0, row, col, text.encode(), flag, buf, 512, length)
        check(rc == 0, f"validate_input {text!r}: {error()}")
        want = model.passes(row, col, text)
        message = ffi.string(buf, length[0]).decode()
        check(bool(flag[0]) == want, f"{locale.decode()} ({row}, {col}) {text!r}: kernel {flag[0]}, model {want}")
        default = ("Значение не подходит под условия проверки этой ячейки." if ru
                   else "The value does not meet the validation rule of this cell.")
        check(message == ("" if want else default), f"message {message!r}")
    ok(lib.tavrinel_book_save_xlsx(book, path.encode()))
    lib.tavrinel_book_free(book)


def read_back(path, ru, check):
    ws = openpyxl.load_workbook(path).active
    rules = ws.data_validations.dataValidation
    with zipfile.ZipFile(path) as z:
        part = z.read("xl/worksheets/sheet1.xml").decode()
    raw = {"1": " ".join(re.findall(r'<dataValidation [^>]*showErrorMessage="1"[^>]*>', part))}
    check(len(rules) == len(RULES), f"{len(rules)} rules")
    kinds = [None, "whole", "decimal", "list", "date", "time", "textLength", "custom"]
    ops = ["between", "notBetween", "equal", "notEqual", "greaterThan", "lessThan", "greaterThanOrEqual",
           "lessThanOrEqual"]
    styles = ["stop", "warning", "information"]
    for i, (dv, want) in enumerate(zip(rules, RULES)):
        r1, c1, r2, c2, kind, op, f1, f2, blank, show_error = want
        ref = f"{openpyxl.utils.get_column_letter(c1 + 1)}{r1 + 1}:{openpyxl.utils.get_column_letter(c2 + 1)}{r2 + 1}"
        check(str(dv.sqref) == ref, f"rule {i} sqref {dv.sqref}")
        check(dv.type == kinds[kind], f"rule {i} type {dv.type}")
        check((dv.operator or "between") == ops[op], f"rule {i} operator {dv.operator}")
        stored = '"' + ",".join(LIST_ITEMS) + '"' if f1 is None else f1.lstrip("=")
        check(dv.formula1 == stored, f"rule {i} formula1 {dv.formula1!r}, want {stored!r}")
        check((dv.formula2 or "") == f2, f"rule {i} formula2 {dv.formula2!r}")
        check(bool(dv.showDropDown) == (i % 2 == 0), f"rule {i} showDropDown {dv.showDropDown}")
        # openpyxl takes a missing showErrorMessage as set; the file's own default is off.
        check(bool(dv.allow_blank) == blank and (f'sqref="{ref}"' in raw.get("1", "")) == show_error,
              f"rule {i} flags")
        check(bool(dv.showInputMessage), f"rule {i} showInputMessage")
        check((dv.errorStyle or "stop") == styles[i % 3], f"rule {i} errorStyle {dv.errorStyle}")
        check(dv.promptTitle == f"Подсказка {i}" and dv.prompt == f"prompt {i}", f"rule {i} prompt")
        check(dv.errorTitle == f"Ошибка {i}" and not dv.error, f"rule {i} error texts")


def main():
    library, header, compiler, folder, count = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
    ffi, lib = load(library, header, compiler)
    checks = Checks(ffi, lib)
    os.makedirs(folder, exist_ok=True)
    for seed, locale in enumerate([b"en", b"ru"]):
        path = os.path.join(folder, f"validation-{locale.decode()}.xlsx")
        run_locale(ffi, lib, checks, locale, count, seed, path)
        read_back(path, locale == b"ru", checks.check)
    for f in checks.faults[:50]:
        print(f)
    if len(checks.faults) > 50:
        print(f"... {len(checks.faults) - 50} more")
    sys.exit(1 if checks.faults else 0)


main()
