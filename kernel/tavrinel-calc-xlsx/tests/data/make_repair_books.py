"""Packages whose formulas the engine refuses, for the repair tests: books
written by XlsxWriter and openpyxl (which store a decimal comma as written),
then edited with zipfile where no writer makes the case (shared groups,
signatures, scopes, encodings, repeated elements).

  make_repair_books.py DIR          the small books, committed as books/repair-*.xlsx
  make_repair_books.py --big DIR    the two books whose entries declare 256 MiB
                                    and one byte more, made at test time
"""
import io
import os
import re
import sys
import zipfile

import openpyxl
import xlsxwriter

LIMIT = 256 << 20


def xlsxwriter_book(fill):
    out = io.BytesIO()
    wb = xlsxwriter.Workbook(out, {"in_memory": True})
    fill(wb)
    wb.close()
    return out.getvalue()


def entries(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return [(i.filename, z.read(i.filename)) for i in z.infolist()]


def write(path, items):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in items:
            z.writestr(name, data)


def edited(items, name, change):
    return [(n, change(d) if n == name else d) for n, d in items]


def sub(pattern, replacement, count=1):
    def change(data):
        text, done = re.subn(pattern, replacement, data.decode("utf-8"), count=count)
        if done != count:
            raise SystemExit(f"pattern {pattern!r} matched {done} times")
        return text.encode("utf-8")
    return change


def decimal(wb):
    ws = wb.add_worksheet("Данные")
    ws.write_number("A1", 2)
    ws.write_formula("B1", "=SUM((1,5))", None, 1.5)
    ws.write_formula("C1", "=A1*(2,5)", None, 5)
    ws.write_formula("D1", "=(-1,5)+(2,25)", None, 0.75)
    ws.write_formula("E1", '="x(1,5)"&(2,5)')
    ws.write_formula("F1", "=A1+1", None, 3)
    second = wb.add_worksheet("O'Neil")
    second.write_formula("A1", "=SUM((3,5))", None, 3.5)
    wb.define_name("Rate", "=(1,5)")
    wb.define_name("O'Neil!Local", "=(4,5)*2")


def plain(wb):
    ws = wb.add_worksheet("Sheet1")
    ws.write_number("B2", 1)
    ws.write_number("B3", 2)
    ws.write_number("B4", 3)
    ws.write_formula("A1", "=SUM((1,5))", None, 1.5)
    wb.add_worksheet("Sheet2")


SHEET = "xl/worksheets/sheet1.xml"
WORKBOOK = "xl/workbook.xml"
# The members of a group of three in A2:A4, each before its row's value.
MEMBERS = {
    "B2": '<c r="A2"><f t="shared" ref="A2:A4" si="0">SUM((1,5))+B2</f><v>2</v></c>',
    "B3": '<c r="A3"><f t="shared" si="0"/><v>3</v></c>',
    "B4": '<c r="A4"><f t="shared" si="0"/></c>',
}


def with_group(data):
    for ref, member in MEMBERS.items():
        data = sub(f'<c r="{ref}">', member + f'<c r="{ref}">')(data)
    return data


def small(folder):
    books = {}
    books["decimal"] = entries(xlsxwriter_book(decimal))
    base = entries(xlsxwriter_book(plain))
    # A group of three in A2:A4; the workbook loses its calcPr.
    books["shared"] = edited(edited(base, SHEET, with_group), WORKBOOK, sub(r"<calcPr[^>]*/>", ""))
    books["calc-twice"] = edited(base, WORKBOOK, sub(r"(<calcPr[^>]*/>)", r"\1\1"))
    for tag, scope in (("scope-bad", "-1"), ("scope-out", "2"), ("scope-plus", "+1")):
        books[tag] = edited(base, WORKBOOK, sub(
            r"</sheets>", f'</sheets><definedNames><definedName name="Part" localSheetId="{scope}">'
            "(2,5)</definedName></definedNames>"))
    books["signed-entry"] = base + [("_xmlsignatures/origin.sigs", b""),
                                    ("_xmlsignatures/sig1.xml", b"<Signature/>")]
    books["signed-rel"] = edited(base, "_rels/.rels", sub(
        "</Relationships>",
        '<Relationship Id="rIdSig" Type="http://schemas.openxmlformats.org/package/2006/relationships/'
        'digital-signature/origin" Target="_xmlsignatures/origin.sigs"/></Relationships>'))

    def utf16(data):
        text = data.decode("utf-8").replace('encoding="UTF-8"', 'encoding="UTF-16"')
        return text.encode("utf-16")
    books["utf16"] = edited(base, SHEET, utf16)
    books["doctype"] = edited(base, SHEET, sub(r"\?>", "?><!DOCTYPE worksheet>"))
    books["two-v"] = edited(base, SHEET, sub(r"<v>1.5</v>", "<v>1.5</v><v>1.5</v>"))
    for n in (2048, 2049):
        wb = openpyxl.Workbook()
        ws = wb.active
        for r in range(1, n + 1):
            ws.cell(row=r, column=1, value="=SUM((1,5))")
        out = io.BytesIO()
        wb.save(out)
        books[str(n)] = entries(out.getvalue())
    for tag, items in books.items():
        write(os.path.join(folder, f"repair-{tag}.xlsx"), items)


def big(folder):
    base = entries(xlsxwriter_book(plain))
    used = sum(len(d) for _, d in base)
    for tag, extra in (("256mib", 0), ("256mib-over", 1)):
        path = os.path.join(folder, f"repair-{tag}.xlsx")
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            for name, data in base:
                z.writestr(name, data)
            with z.open("xl/media/fill.bin", "w", force_zip64=True) as f:
                left = LIMIT - used + extra
                block = bytes(1 << 20)
                while left:
                    f.write(block[:min(left, len(block))])
                    left -= min(left, len(block))


if __name__ == "__main__":
    if sys.argv[1] == "--big":
        big(sys.argv[2])
    else:
        small(sys.argv[1])
