#!/usr/bin/python3
"""Adds seeds made from real workbook replies: openpyxl writes a few books,
a real worker decodes each one, and its request and reply become seeds of the
worker-request and worker-reply targets.

    make_book_seeds.py WORKER

WORKER is a program that serves as parse worker when its first argument is
"--tavrinel-parse-worker" (the client tests' executable does)."""
import io
import os
import re
import struct
import subprocess
import sys
import zipfile

import openpyxl
from openpyxl.comments import Comment
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

HERE = os.path.dirname(os.path.abspath(__file__))


def leb128(n: int) -> bytes:
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        if n:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def saved(wb) -> bytes:
    buffer = io.BytesIO()
    wb.save(buffer)
    return buffer.getvalue()


def rich_book() -> bytes:
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    ws["A1"] = 2
    ws["A2"] = 3.5
    ws["A2"].number_format = "0.00"
    ws["A3"] = "=A1*A2+1"
    ws["A4"] = "=SUM(A1:A3)"
    ws["A5"] = '=IF(A4>10,"много","мало")'
    ws["B1"] = "текст"
    ws["B1"].font = Font(bold=True, italic=True, color="FF0000")
    ws["B2"] = True
    ws["B2"].fill = PatternFill("solid", fgColor="FFFF00")
    ws["B3"] = "по центру"
    ws["B3"].alignment = Alignment(horizontal="center", wrap_text=True)
    ws["B3"].border = Border(bottom=Side(style="thin"))
    ws["C1"] = "примечание"
    ws["C1"].comment = Comment("заметка", "автор")
    ws.merge_cells("D1:E2")
    ws["D1"] = "объединено"
    ws.column_dimensions["B"].width = 24
    ws.row_dimensions[3].height = 30
    ws.freeze_panes = "A2"
    second = wb.create_sheet("Второй")
    second["C2"] = "='Data'!A4*2"
    second["A1"] = 1e-300
    second["A2"] = -0.0
    return saved(wb)


def plain_book() -> bytes:
    wb = openpyxl.Workbook()
    ws = wb.active
    for row in range(1, 6):
        ws.cell(row=row, column=1, value=row)
        ws.cell(row=row, column=2, value=f"=A{row}*A{row}")
    ws["C1"] = "=SUM(B1:B5)"
    return saved(wb)


def unreadable_formula() -> bytes:
    wb = openpyxl.Workbook()
    wb.active["A1"] = "=SUM((1,2))"
    return saved(wb)


def without_sheets() -> bytes:
    source = zipfile.ZipFile(io.BytesIO(plain_book()))
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as dst:
        for item in source.infolist():
            data = source.read(item.filename)
            if item.filename == "xl/workbook.xml":
                data = re.sub(rb"<sheet [^>]*/>", b"", data)
            dst.writestr(item, data)
    return buffer.getvalue()


def read_exact(stream, n: int) -> bytes:
    data = stream.read(n)
    if len(data) != n:
        sys.exit("the worker ended before its reply")
    return data


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    books = {
        "book-rich": rich_book(),
        "book-plain": plain_book(),
        "book-formula-refused": unreadable_formula(),
        "book-no-sheets": without_sheets(),
    }
    worker = subprocess.Popen([sys.argv[1], "--tavrinel-parse-worker"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE)
    # DecodeBook is the request's second variant: its tag, then the bytes.
    requests = {name: b"\x01" + leb128(len(data)) + data for name, data in books.items()}
    replies = {}
    for name, request in requests.items():
        worker.stdin.write(struct.pack("<I", len(request)) + request)
        worker.stdin.flush()
        (length,) = struct.unpack("<I", read_exact(worker.stdout, 4))
        replies[name] = read_exact(worker.stdout, length)
    worker.stdin.close()
    worker.wait()

    for name, request in requests.items():
        with open(os.path.join(HERE, "corpus", "worker-request", name), "wb") as f:
            f.write(request)
    # The reply target's first byte chooses the record: 0 a reply, 2 a workbook.
    for name, reply in replies.items():
        with open(os.path.join(HERE, "corpus", "worker-reply", name), "wb") as f:
            f.write(b"\x00" + reply)
        # A Book reply (tag 1) holds the workbook record right after its tag.
        if reply[0] == 1:
            with open(os.path.join(HERE, "corpus", "worker-reply", "decoded-" + name), "wb") as f:
                f.write(b"\x02" + reply[1:])
        print(name, "reply tag", reply[0], len(reply), "bytes")


if __name__ == "__main__":
    main()
