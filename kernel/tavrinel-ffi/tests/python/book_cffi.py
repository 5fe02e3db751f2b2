#!/usr/bin/python3
"""The workbook interface through cffi: a protected workbook saved through it
reads back in openpyxl with its sheet protection, protected ranges and
structure lock, and every stored salted hash verifies its password when
python's hashlib repeats the stored algorithm, salt and spin count.
Usage: book_cffi.py <libtavrinel.so> <tavrinel.h> <C compiler> <folder>"""
import base64
import hashlib
import os
import sys
import zipfile
from xml.etree import ElementTree

import cffi
import openpyxl

from cffi_header import Checks, load


HASHES = {"SHA-512": "sha512", "SHA-384": "sha384", "SHA-256": "sha256", "SHA-1": "sha1"}


def verify(algorithm, salt, spins, stored, password):
    h = hashlib.new(HASHES[algorithm], base64.b64decode(salt) + password.encode("utf-16-le")).digest()
    for i in range(int(spins)):
        h = hashlib.new(HASHES[algorithm], h + i.to_bytes(4, "little")).digest()
    return base64.b64encode(h).decode() == stored


def main():
    library, header, compiler, folder = sys.argv[1:5]
    ffi, lib = load(library, header, compiler)
    checks = Checks(ffi, lib)
    faults, check, error = checks.faults, checks.check, checks.error

    book = checks.new_book(b"ru")
    check(lib.tavrinel_book_set_input(book, 0, 0, 0, "1,5".encode()) == 0, "typing")
    check(lib.tavrinel_book_add_protected_range(book, 0, "Бюджет".encode(), b"B2:C4", b"range-pw") == 0, error())
    check(lib.tavrinel_book_add_protected_range(book, 0, b"Open", b"E1", ffi.NULL) == 0, error())
    check(lib.tavrinel_book_protect_sheet(book, 0, 1, "лист".encode(), 0x3 | 0x20) == 0, error())
    check(lib.tavrinel_book_protect_workbook(book, 1, b"book-pw") == 0, error())
    path = os.path.join(folder, "protected.xlsx")
    check(lib.tavrinel_book_save_xlsx(book, path.encode()) == 0, error())
    lib.tavrinel_book_free(book)

    wb = openpyxl.load_workbook(path)
    ws = wb.active
    p = ws.protection
    check(p.sheet, "sheet protected")
    check(not p.insertColumns and p.insertRows, "insertColumns allowed, insertRows not")
    check(p.formatCells, "formatCells refused")
    check(verify(p.algorithmName, p.saltValue, p.spinCount, p.hashValue, "лист"), "sheet password verifies")
    check(not verify(p.algorithmName, p.saltValue, p.spinCount, p.hashValue, "Лист"), "a wrong password does not")
    check(int(p.spinCount) == 100000 and len(base64.b64decode(p.saltValue)) == 16, "spins and salt")
    # openpyxl keeps no protected ranges of its own: they are read from the sheet's XML.
    ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    sheet = ElementTree.fromstring(zipfile.ZipFile(path).read("xl/worksheets/sheet1.xml"))
    ranges = {r.get("name"): r.attrib for r in sheet.iter(ns + "protectedRange")}
    check(set(ranges) == {"Бюджет", "Open"}, f"ranges {sorted(ranges)}")
    r = ranges.get("Бюджет")
    if r is not None:
        check(r.get("sqref") == "B2:C4", f"sqref {r.get('sqref')}")
        check(verify(r["algorithmName"], r["saltValue"], r["spinCount"], r["hashValue"], "range-pw"),
              "range password verifies")
    check(ranges.get("Open") is not None and "hashValue" not in ranges["Open"], "open range has no hash")
    s = wb.security
    check(s is not None and s.lockStructure, "structure locked")
    if s is not None:
        check(verify(s.workbookAlgorithmName, s.workbookSaltValue, s.workbookSpinCount, s.workbookHashValue,
                     "book-pw"), "workbook password verifies")
    check(ws["A1"].value == 1.5, f"A1 {ws['A1'].value!r}")

    print("\n".join(faults) if faults else "ok")
    sys.exit(1 if faults else 0)


main()
