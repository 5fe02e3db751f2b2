#!/usr/bin/python3
"""Password hashes by independent code, for the protection tests.

passwords.py IN OUT reads lines "iterate ALG PASSWORD_HEX SALT_HEX SPIN" and
"legacy PASSWORD_HEX" (passwords and salts in hexadecimal, "-" when empty) and writes one line
per input: the digest in hexadecimal, or for the legacy hash
"OPENPYXL SPEC" (openpyxl's hash_password, "-" where openpyxl fails, and a
reference written from the file format's description of the 16-bit hash).

passwords.py --protected OUT writes sheets protected by python3-xlsxwriter
and openpyxl and unpacks their worksheet and workbook parts into OUT.
"""
import hashlib
import os
import sys
import zipfile

NAMES = {"SHA-1": "sha1", "SHA-256": "sha256", "SHA-384": "sha384", "SHA-512": "sha512"}


def iterate(alg, password, salt, spin):
    h = hashlib.new(NAMES[alg], salt + password.encode("utf-16-le")).digest()
    for i in range(spin):
        h = hashlib.new(NAMES[alg], h + i.to_bytes(4, "little")).digest()
    return h


def legacy(password):
    units = password.encode("utf-16-le")
    units = [units[i] for i in range(0, len(units), 2)][:15]
    h = 0
    for c in reversed(units):
        h = (((h >> 14) & 1) | ((h << 1) & 0x7FFF)) ^ c
    h = ((h >> 14) & 1) | ((h << 1) & 0x7FFF)
    return h ^ len(units) ^ 0xCE4B


def hashes(inp, out):
    from openpyxl.utils.protection import hash_password
    with open(inp) as f, open(out, "w") as o:
        for line in f:
            parts = line.split()
            if parts[0] == "iterate":
                alg, pw, salt, spin = parts[1:5]
                pw = "" if pw == "-" else bytes.fromhex(pw).decode("utf-8")
                salt = b"" if salt == "-" else bytes.fromhex(salt)
                o.write(iterate(alg, pw, salt, int(spin)).hex() + "\n")
            else:
                pw = "" if parts[1] == "-" else bytes.fromhex(parts[1]).decode("utf-8")
                try:
                    theirs = hash_password(pw)
                except Exception:
                    theirs = "-"
                o.write(f"{theirs} {legacy(pw):04X}\n")


def protected(out):
    import openpyxl
    import xlsxwriter
    from openpyxl.workbook.protection import WorkbookProtection
    wb = xlsxwriter.Workbook(os.path.join(out, "xlsxwriter.xlsx"))
    ws = wb.add_worksheet()
    ws.unprotect_range("A1:B4", "Range1", "Range-pw")
    ws.protect("Secret15", {"objects": True, "sort": True})
    wb.close()
    book = openpyxl.Workbook()
    book.active.protection.sheet = True
    book.active.protection.password = "opensheet"
    book.security = WorkbookProtection(workbookPassword="openbook", lockStructure=True)
    book.save(os.path.join(out, "openpyxl.xlsx"))
    for name in ("xlsxwriter", "openpyxl"):
        with zipfile.ZipFile(os.path.join(out, name + ".xlsx")) as z:
            for part, file in (("xl/worksheets/sheet1.xml", "-sheet.xml"), ("xl/workbook.xml", "-workbook.xml")):
                with open(os.path.join(out, name + file), "wb") as f:
                    f.write(z.read(part))


if sys.argv[1] == "--protected":
    protected(sys.argv[2])
else:
    hashes(sys.argv[1], sys.argv[2])
