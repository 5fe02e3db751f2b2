# The relationship types, content types and root namespaces that XlsxWriter
# and openpyxl write, one a line: "type URI", "content TYPE", "ns URI".
#
# /usr/bin/python3 their_names.py FOLDER
import os
import re
import sys
import zipfile

import openpyxl
import openpyxl.comments
import xlsxwriter

folder = sys.argv[1]
bin_path = os.path.join(folder, "vbaProject.bin")
with open(bin_path, "wb") as f:
    f.write(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(504))  # an OLE signature is all XlsxWriter looks at

png = os.path.join(folder, "dot.png")
with open(png, "wb") as f:
    f.write(bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                          "1f15c4890000000d49444154789c6360000000000200015e2d0f2c0000000049454e44ae426082"))

books = []
for name, macro in (("xw.xlsx", False), ("xw.xlsm", True)):
    path = os.path.join(folder, name)
    wb = xlsxwriter.Workbook(path)
    wb.set_properties({"title": "t"})
    wb.set_custom_property("k", "v")
    ws = wb.add_worksheet()
    ws.write("A1", "text")
    ws.write_comment("A1", "note")
    ws.write_url("B1", "https://example.org/")
    ws.add_table("C1:D3")
    ws.insert_image("F1", png)
    chart = wb.add_chart({"type": "line"})
    chart.add_series({"values": "=Sheet1!$A$1:$A$3"})
    ws.insert_chart("H1", chart)
    wb.define_name("n", "=Sheet1!$A$1")
    if macro:
        wb.add_vba_project(bin_path)
    wb.close()
    books.append(path)

path = os.path.join(folder, "op.xlsx")
wb = openpyxl.Workbook()
ws = wb.active
ws["A1"] = "x"
ws["A1"].comment = openpyxl.comments.Comment("note", "me")
wb.save(path)
books.append(path)

out = set()
for book in books:
    with zipfile.ZipFile(book) as z:
        for n in z.namelist():
            data = z.read(n).decode("utf-8", "replace")
            if n.endswith(".rels"):
                out.update("type " + t for t in re.findall(r'Type="([^"]+)"', data))
            if n == "[Content_Types].xml":
                out.update("content " + t for t in re.findall(r'ContentType="([^"]+)"', data))
            if n.endswith(".xml") or n.endswith(".rels"):
                m = re.search(r'<(?:\w+:)?\w+[^>]*\sxmlns="([^"]+)"', data)
                if m:
                    out.add("ns " + m.group(1))
                out.update("ns " + u for u in re.findall(r'xmlns:r="([^"]+)"', data))
print("\n".join(sorted(out)))
