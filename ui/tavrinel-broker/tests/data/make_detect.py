#!/usr/bin/python3
"""Writes the detection fixtures into detect/ and the detect-app fuzz seeds.
Run once from this folder; the output is committed."""

import io
import os
import shutil
import struct
import zipfile

OUT = "detect"
SEEDS = "../../fuzz/corpus/detect-app"


def package(entries, first_stored_mimetype=None, deflate_mimetype=False, comment=b""):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        if first_stored_mimetype is not None:
            method = zipfile.ZIP_DEFLATED if deflate_mimetype else zipfile.ZIP_STORED
            z.writestr(zipfile.ZipInfo("mimetype"), first_stored_mimetype, compress_type=method)
        for name in entries:
            if name.endswith("/"):
                z.writestr(zipfile.ZipInfo(name), b"")
            else:
                z.writestr(name, b"<x/>" * 20, compress_type=zipfile.ZIP_DEFLATED)
        z.comment = comment
    return buf.getvalue()


def end_record_at(data):
    return data.rindex(b"PK\x05\x06")


def patch_end(data, offset_in_record, value):
    at = end_record_at(data) + offset_in_record
    return data[:at] + struct.pack("<I", value) + data[at + 4:]


DOCX = package(["[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml"])
XLSX = package(["[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml"])
PPTX = package(["[Content_Types].xml", "ppt/presentation.xml"])
ODF_ENTRIES = ["META-INF/manifest.xml", "content.xml", "styles.xml"]

many_late = [f"a/{i}.xml" for i in range(4500)] + ["word/document.xml"] + [f"b/{i}.xml" for i in range(499)]
many_early = ["word/document.xml"] + [f"a/{i}.xml" for i in range(4999)]

CFB_HEAD = (bytes.fromhex("d0cf11e0a1b11ae1") + b"\0" * 16 + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6)
            + b"\0" * 6 + struct.pack("<IIIIIIII", 0, 1, 0, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE)
            + struct.pack("<I", 0xFFFFFFFE) + struct.pack("<I", 0)
            + struct.pack("<109I", *([0] + [0xFFFFFFFF] * 108)))
CFB = CFB_HEAD + b"\xff" * 512 * 2

FILES = {
    "report.DOCX": DOCX,
    "report.xlsx": DOCX,
    "book.xlsx": XLSX,
    "deck.bin": PPTX,
    "sheet.txt": package(ODF_ENTRIES, b"application/vnd.oasis.opendocument.spreadsheet"),
    "template.bin": package(ODF_ENTRIES, b"application/vnd.oasis.opendocument.text-template"),
    "spaced.bin": package(ODF_ENTRIES, b" \r\n\tapplication/vnd.oasis.opendocument.presentation \n"),
    "own.bin": package(ODF_ENTRIES, b"application/vnd.quobrix.vizaza"),
    "other-mime.odt": package(ODF_ENTRIES, b"application/epub+zip"),
    "deflated.odt": package(ODF_ENTRIES, b"application/vnd.oasis.opendocument.spreadsheet", deflate_mimetype=True),
    "deflated.bin": package(ODF_ENTRIES, b"application/vnd.oasis.opendocument.spreadsheet", deflate_mimetype=True),
    "archive.zip": package(["readme.txt", "word/"]),
    "plain.zip": package(["readme.txt"]),
    "commented.bin": package(["word/document.xml"], comment=b"c" * 65535),
    "past-end.docx": patch_end(DOCX, 16, len(DOCX)),
    "past-end.bin": patch_end(DOCX, 16, len(DOCX)),
    "huge-directory.xlsx": patch_end(DOCX, 12, 64 * 1024 * 1024 + 1),
    "many-late.bin": package(many_late),
    "many-early.bin": package(many_early),
    "notes.txt": b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n",
    "letter.doc": CFB,
    "letter.bin": CFB,
    "short.pdf": b"PK\x03",
    "empty.csv": b"",
}

# What detection must answer, kept beside the files for the test to read.
EXPECTED = {
    "report.DOCX": "write", "report.xlsx": "write", "book.xlsx": "vizaza", "deck.bin": "slides",
    "sheet.txt": "vizaza", "template.bin": "write", "spaced.bin": "slides", "own.bin": "vizaza",
    "other-mime.odt": "write", "deflated.odt": "write", "deflated.bin": "-", "archive.zip": "write",
    "plain.zip": "-", "commented.bin": "write", "past-end.docx": "write", "past-end.bin": "-",
    "huge-directory.xlsx": "vizaza", "many-late.bin": "-", "many-early.bin": "write",
    "notes.txt": "pdf", "letter.doc": "write", "letter.bin": "-", "short.pdf": "pdf", "empty.csv": "vizaza",
}

shutil.rmtree(OUT, ignore_errors=True)
os.makedirs(OUT)
for name, data in FILES.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
with open(os.path.join(OUT, "expected.txt"), "w") as f:
    for name, app in EXPECTED.items():
        f.write(f"{name}\t{app}\n")

# Seeds: the first byte picks the name the fuzz target gives the file.
os.makedirs(SEEDS, exist_ok=True)
for index, name in enumerate(["report.DOCX", "sheet.txt", "deflated.bin", "archive.zip", "notes.txt", "letter.doc",
                              "past-end.bin", "huge-directory.xlsx", "commented.bin", "short.pdf"]):
    with open(os.path.join(SEEDS, name), "wb") as f:
        f.write(bytes([index]) + FILES[name])
