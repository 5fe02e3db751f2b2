"""Prints what openpyxl reads of a workbook's protection, validation rules,
links and notes, with each stored password hash checked against hashlib's
own rounds for the password given on the command line."""
import base64
import hashlib
import sys

import zipfile
from xml.etree import ElementTree

import openpyxl

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"

PERMISSIONS = ["selectLockedCells", "selectUnlockedCells", "formatCells", "formatColumns", "formatRows",
               "insertColumns", "insertRows", "insertHyperlinks", "deleteColumns", "deleteRows", "sort",
               "autoFilter", "pivotTables", "objects", "scenarios"]


def hash_ok(algorithm, salt, value, spins, password):
    if algorithm != "SHA-512" or not salt or not value:
        return "no-hash"
    raw = base64.b64decode(salt)
    h = hashlib.sha512(raw + password.encode("utf-16-le")).digest()
    for i in range(int(spins)):
        h = hashlib.sha512(h + i.to_bytes(4, "little")).digest()
    return "salt%d spins%s %s" % (len(raw), spins, "match" if base64.b64encode(h).decode() == value else "differs")


def main():
    path, password = sys.argv[1], sys.argv[2]
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    p = ws.protection
    print("sheet", int(bool(p.sheet)), " ".join("%s=%d" % (n, int(bool(getattr(p, n)))) for n in PERMISSIONS))
    print("sheet-hash", hash_ok(p.algorithmName, p.saltValue, p.hashValue, p.spinCount, password))
    s = wb.security
    print("book", int(bool(s and s.lockStructure)))
    if s:
        print("book-hash", hash_ok(s.workbookAlgorithmName, s.workbookSaltValue, s.workbookHashValue,
                                   s.workbookSpinCount, password))
    # This openpyxl drops protected ranges: read them from the sheet's XML.
    with zipfile.ZipFile(path) as z:
        root = ElementTree.fromstring(z.read("xl/worksheets/sheet1.xml"))
    for r in root.iter("{%s}protectedRange" % MAIN):
        a = r.attrib
        print("range", a.get("name"), a.get("sqref"),
              hash_ok(a.get("algorithmName"), a.get("saltValue"), a.get("hashValue"), a.get("spinCount"), password))
    for dv in ws.data_validations.dataValidation:
        print("rule", dv.sqref, dv.type, dv.operator, dv.formula1, dv.formula2, int(bool(dv.allow_blank)),
              int(not dv.showDropDown), dv.promptTitle, dv.prompt, dv.errorTitle, dv.error, dv.errorStyle)
    for row in ws.iter_rows():
        for c in row:
            if c.hyperlink is not None:
                print("link", c.coordinate, c.hyperlink.target, c.hyperlink.location)
            if c.comment is not None:
                print("note", c.coordinate, c.comment.text, c.comment.author)


main()
