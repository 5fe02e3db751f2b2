#!/usr/bin/python3
"""Writes a workbook whose first sheet is protected by a salted SHA-512 hash
of "верный" as a hostile file may store it.

usage: make_stored_hash.py PATH SPINS FORM

FORM: "plain" (a 16-byte salt and the hash hashlib makes), "short" (the
hash cut to 63 bytes), "bigsalt" (a salt of 1 MiB). The spin count is
written as given, so a count no writer would make can stand in it."""
import base64
import hashlib
import os
import sys
import zipfile

import openpyxl

path, spins, form = sys.argv[1], sys.argv[2], sys.argv[3]
salt = bytes(range(16)) if form != "bigsalt" else bytes(i * 7 % 251 for i in range(1 << 20))
# A count beyond any bound is stored, not run: its digest is never compared.
rounds = int(spins) if int(spins) <= 1_000_000 else 0
h = hashlib.sha512(salt + "верный".encode("utf-16-le")).digest()
for i in range(rounds):
    h = hashlib.sha512(h + i.to_bytes(4, "little")).digest()
if form == "short":
    h = h[:63]
wb = openpyxl.Workbook()
wb.active["A1"] = "Итог"
base = path + ".base.xlsx"
wb.save(base)
with zipfile.ZipFile(base) as z:
    parts = {n: z.read(n) for n in z.namelist()}
protection = '<sheetProtection algorithmName="SHA-512" hashValue="%s" saltValue="%s" spinCount="%s" sheet="1"/>' % (
    base64.b64encode(h).decode(), base64.b64encode(salt).decode(), spins)
sheet = parts["xl/worksheets/sheet1.xml"].decode()
parts["xl/worksheets/sheet1.xml"] = sheet.replace("</sheetData>", "</sheetData>" + protection, 1).encode()
os.remove(base)
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for n, data in parts.items():
        z.writestr(n, data)
print("ok")
