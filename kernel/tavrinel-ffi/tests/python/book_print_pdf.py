#!/usr/bin/python3
"""Printed sheets written to PDF through the workbook interface, read back by
qpdf, poppler's tools and pikepdf: the file is sound, its fonts are embedded
subsets, the paper is the locale's, cell texts, hashes, spilled texts and
footers are where a model of the grid puts them, gridlines and borders have
their widths and dashes, and a page raster matches poppler's.
Hostile packages (a cut drawing part, a picture declaring 100,000 × 100,000
pixels, 10,001 anchors, a header of 1 MiB) print with their refusals or
placeholders and leave the workbook as it was.
Usage: book_print_pdf.py <libtavrinel.so> <tavrinel.h> <C compiler> <folder>"""
import os
import re
import subprocess
import sys

import io
import json
import struct
import zipfile
import zlib

from PIL import Image, ImageChops

MARGIN_X, MARGIN_Y = 0.7 * 72, 0.75 * 72
COLUMN = 48.0  # 8.43 characters: 64 pixels
# Glyph edges are drawn by two different rasterisers, so glyph areas are
# masked; elsewhere the pages agree within this many levels per channel. The
# largest differences are the edges of dots and dashes narrower than a pixel
# (51 levels at 72 dpi), which the two cover differently.
RASTER_BOUND = 64


def row_height(size):
    pixels = -(-size * 1.3125 // 0.75)
    return pixels * 0.75


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=False)


def title(pdf):
    meta = run("pdfinfo", "-meta", pdf).stdout
    m = re.search(r'<dc:title><rdf:Alt><rdf:li xml:lang="x-default">([^<]*)</rdf:li>', meta)
    return m and m.group(1)


def words(pdf, page):
    out = run("pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-").stdout
    found = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', out):
        found.append((m.group(5), *map(float, m.groups()[:4])))
    return found


def facts(pdf, page_index):
    """The document language and the first page's filled rectangles with their
    colours, read by pikepdf in a process of its own: the sanitizer preloaded
    for the library cannot stand qpdf's exceptions."""
    env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
    done = subprocess.run([sys.executable, __file__, "--facts", pdf, str(page_index)], capture_output=True, text=True,
                          env=env, check=True)
    return json.loads(done.stdout)


def print_facts(pdf, page_index):
    import pikepdf
    rects = []
    with pikepdf.open(pdf) as doc:
        colour = None
        for operands, op in pikepdf.parse_content_stream(doc.pages[page_index]):
            name = str(op)
            if name in ("rg", "sc", "scn") and len(operands) == 3:
                colour = [round(float(v), 3) for v in operands]
            elif name == "re" and colour is not None:
                rects.append(colour + [abs(float(operands[2])), abs(float(operands[3]))])
        lang = doc.Root.get("/Lang")
    print(json.dumps({"lang": None if lang is None else str(lang), "rects": rects}))


def grey_rects(pdf, page_index, grey):
    """Filled rectangles in a grey level, as (width, height) in points."""
    return [(w, h) for r, g, b, w, h in facts(pdf, page_index)["rects"] if r == g == b == grey]


def hostile_packages(folder):
    """The fixtures, each a rewrite of one small workbook with a picture."""
    import openpyxl
    from openpyxl.drawing.image import Image as SheetImage

    base = os.path.join(folder, "base.xlsx")
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"] = "intact"
    ws["B3"] = 42
    picture = io.BytesIO()
    Image.new("RGB", (200, 100), (0, 120, 200)).save(picture, "PNG")
    picture.seek(0)
    ws.add_image(SheetImage(picture), "C2")
    wb.save(base)

    def cut(name, data):
        return data[: len(data) // 2] if name == "xl/drawings/drawing1.xml" else data

    def huge(name, data):
        if not name.startswith("xl/media/"):
            return data
        ihdr = struct.pack(">II", 100000, 100000) + data[24:29]
        return data[:16] + ihdr + struct.pack(">I", zlib.crc32(b"IHDR" + ihdr)) + data[33:]

    def many(name, data):
        if name != "xl/drawings/drawing1.xml":
            return data
        text = data.decode()
        m = re.search(r"<oneCellAnchor>.*?</oneCellAnchor>", text, re.S)
        return (text[: m.start()] + m.group(0) * 10001 + text[m.end():]).encode()

    def header(name, data):
        if name != "xl/worksheets/sheet1.xml":
            return data
        own = "<headerFooter><oddHeader>&amp;C" + "x" * (1 << 20) + "</oddHeader><oddFooter>&amp;Cfoot</oddFooter>"
        return data.decode().replace("</worksheet>", own + "</headerFooter></worksheet>").encode()

    out = {}
    for name, change in (("cut", cut), ("huge", huge), ("many", many), ("header", header)):
        path = os.path.join(folder, name + ".xlsx")
        with zipfile.ZipFile(base) as zin, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as zout:
            for item in zin.infolist():
                zout.writestr(item, change(item.filename, zin.read(item.filename)))
        out[name] = path
    return out


def main():
    if sys.argv[1] == "--facts":
        print_facts(sys.argv[2], int(sys.argv[3]))
        return
    from cffi_header import Checks, load
    library, header, compiler, folder = sys.argv[1:5]
    os.makedirs(folder, exist_ok=True)
    ffi, lib = load(library, header, compiler)
    checks = Checks(ffi, lib)
    faults, check, error = checks.faults, checks.check, checks.error

    def put(book, row, col, text, sheet=0):
        check(lib.tavrinel_book_set_input(book, sheet, row, col, text.encode()) == 0, error())

    def setup(book, sheet, **fields):
        s = ffi.new("TavrinelPageSetup*")
        check(lib.tavrinel_book_page_setup(book, sheet, s) == 0, error())
        for k, v in fields.items():
            setattr(s, k, v)
        check(lib.tavrinel_book_set_page_setup(book, sheet, s) == 0, error())

    def border(book, row, col, code):
        st = ffi.new("TavrinelCellStyle*")
        check(lib.tavrinel_book_cell_style(book, 0, row, col, st) == 0, error())
        st.border_style[3] = code
        check(lib.tavrinel_book_set_cell_style(book, 0, row, col, row, col, st) == 0, error())

    # An English sheet of three pages: values, a number too wide, a spilled
    # text stopping at an occupied cell, a merged range, borders and footers.
    book = checks.new_book(b"en")
    put(book, 0, 0, "Name")
    put(book, 0, 1, "Amount")
    put(book, 1, 0, "apples")
    put(book, 1, 1, "123")
    put(book, 2, 2, "12345678901234567890")
    put(book, 4, 0, "spilled over the columns")
    put(book, 4, 3, "stop")
    put(book, 6, 1, "merged once")
    check(lib.tavrinel_book_merge(book, 0, 6, 1, 7, 2) == 0, error())
    border(book, 9, 0, 1)
    border(book, 9, 1, 4)
    border(book, 9, 2, 5)
    for r in range(10, 120):
        put(book, r, 0, f"line {r + 1}")
    setup(book, 0, grid_lines=1)
    check(lib.tavrinel_book_set_header_footer(book, 0, 0, b"&A") == 0, error())
    check(lib.tavrinel_book_set_header_footer(book, 0, 1, b"&P/&N") == 0, error())
    pdf = os.path.join(folder, "sheet.pdf")
    check(lib.tavrinel_book_export_pdf(book, 0, pdf.encode(), ffi.NULL, 0, ffi.NULL, 0) == 0, error())

    qpdf = run("qpdf", "--check", pdf)
    check(qpdf.returncode == 0, f"qpdf: {qpdf.stdout} {qpdf.stderr}")
    fonts = run("pdffonts", pdf).stdout.splitlines()[2:]
    check(fonts, "no fonts")
    for line in fonts:
        cols = line.split()
        check(cols[-5:-3] == ["yes", "yes"] and re.match(r"[A-Z]{6}\+", cols[0]), f"font not an embedded subset: {line}")
    info = run("pdfinfo", pdf).stdout
    check(re.search(r"Pages:\s+3\n", info), f"pages: {info}")
    check("612 x 792 pts" in info, f"paper: {info}")
    check(title(pdf) == "Sheet1", f"title {title(pdf)}")
    lang = facts(pdf, 0)["lang"]
    check(lang == "en-US", f"language {lang}")

    layout = run("pdftotext", "-layout", pdf, "-").stdout
    pages = layout.split("\f")
    for text in ("apples", "123", "Sheet1", "merged once", "stop"):
        check(text in pages[0], f"{text!r} missing from page 1")
    check(re.search(r"#{4,}", pages[0]) and "12345678901234567890" not in layout, "number not printed as hashes")
    check("spilled over the columns" in pages[0], "spilled text cut")
    check("2/3" in pages[1] and "3/3" in pages[2], "footers")
    check(pages[0].count("merged once") == 1, "merged range painted twice")

    # Every cell's words inside the box the grid gives: rows of 15 points for 11-point text.
    h = row_height(11)
    boxes = {"apples": (0, 1), "123": (1, 1), "Amount": (1, 0), "Name": (0, 0), "stop": (3, 4)}
    for word, x0, y0, x1, y1 in words(pdf, 1):
        if word not in boxes:
            continue
        col, row = boxes[word]
        left, top = MARGIN_X + COLUMN * col, MARGIN_Y + h * row
        inside = x0 >= left - 0.5 and x1 <= left + COLUMN + 0.5 and y0 >= top - 0.5 and y1 <= top + h + 0.5
        check(inside, f"{word} at {x0:.2f},{y0:.2f}-{x1:.2f},{y1:.2f} outside {left},{top} +{COLUMN}x{h}")

    # Gridlines half a point wide, a quarter at 40 %; borders by the style table.
    grid = grey_rects(pdf, 0, 0.502)
    check(grid and all(abs(min(w, hh) - 0.5) < 0.01 for w, hh in grid), f"gridlines {sorted(set(grid))[:5]}")
    black = grey_rects(pdf, 0, 0.0)
    thin = [r for r in black if abs(r[1] - 0.75) < 0.01 and abs(r[0] - COLUMN) < 0.01]
    dashes = sorted({round(r[0], 3) for r in black if abs(r[1] - 0.75) < 0.01 and r[0] < COLUMN - 0.01})
    check(len(thin) == 1, f"thin bottom border {len(thin)}")
    check(dashes == [0.75, 2.25], f"dash lengths {dashes}")
    setup(book, 0, scale=40)
    small = os.path.join(folder, "small.pdf")
    check(lib.tavrinel_book_export_pdf(book, 0, small.encode(), ffi.NULL, 0, ffi.NULL, 0) == 0, error())
    grid = grey_rects(small, 0, 0.502)
    check(grid and all(abs(min(w, hh) - 0.25) < 0.01 for w, hh in grid), f"gridlines at 40 % {sorted(set(grid))[:5]}")
    setup(book, 0, scale=100)

    # The page raster against poppler's, glyph areas masked.
    job = ffi.new("TavrinelPrintJob**")
    check(lib.tavrinel_book_print_job_new(book, 0, ffi.NULL, 0, job) == 0, error())
    width, height = 612, 792
    pixels = ffi.new("uint8_t[]", width * height * 4)
    check(lib.tavrinel_print_job_render(job[0], 0, width, height, pixels, width * height * 4) == 0, error())
    ours = Image.frombuffer("RGBA", (width, height), bytes(ffi.buffer(pixels)), "raw", "RGBA", 0, 1).convert("RGB")
    job_pdf = os.path.join(folder, "job.pdf")
    check(lib.tavrinel_print_job_export_pdf(job[0], job_pdf.encode()) == 0, error())
    stem = os.path.join(folder, "poppler")
    run("pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-png", "-singlefile", job_pdf, stem)
    theirs = Image.open(stem + ".png").convert("RGB")
    check(theirs.size == ours.size, f"raster sizes {theirs.size} {ours.size}")
    diff = ImageChops.difference(ours, theirs)
    masked = []
    for word, x0, y0, x1, y1 in words(job_pdf, 1):
        masked.append((word, int(x0) - 2, int(y0) - 2, int(x1) + 3, int(y1) + 3))
        diff.paste((0, 0, 0), (int(x0) - 2, int(y0) - 2, int(x1) + 3, int(y1) + 3))
    worst = max(band.getextrema()[1] for band in diff.split())
    if worst > RASTER_BOUND:
        grey = diff.convert("L").point(lambda v: 255 if v > RASTER_BOUND else 0)
        print("raster differs inside", grey.getbbox())
        diff.save(stem + "-diff.png")
    check(worst <= RASTER_BOUND, f"raster differs by {worst} outside {len(masked)} masked words")
    print(f"raster: worst channel difference {worst} outside {len(masked)} masked glyph areas")
    lib.tavrinel_print_job_free(job[0])
    lib.tavrinel_book_free(book)

    # Russian paper is A4, landscape swapped; a job of two sheets has the workbook's title.
    book = checks.new_book(b"ru")
    index = ffi.new("int32_t*")
    check(lib.tavrinel_book_add_sheet(book, "Второй".encode(), index) == 0, error())
    put(book, 0, 0, "первый")
    put(book, 0, 0, "второй", sheet=1)
    pdf = os.path.join(folder, "ru.pdf")
    check(lib.tavrinel_book_export_pdf(book, 0, pdf.encode(), ffi.NULL, 0, ffi.NULL, 0) == 0, error())
    info = run("pdfinfo", pdf).stdout
    check("595.276 x 841.89 pts" in info, f"A4: {info}")
    setup(book, 0, landscape=1)
    check(lib.tavrinel_book_export_pdf(book, 0, pdf.encode(), ffi.NULL, 0, ffi.NULL, 0) == 0, error())
    info = run("pdfinfo", pdf).stdout
    check("841.89 x 595.276 pts" in info, f"landscape A4: {info}")
    lang = facts(pdf, 0)["lang"]
    check(lang == "ru-RU", f"language {lang}")
    sheets = ffi.new("uint32_t[]", [0, 1])
    check(lib.tavrinel_book_print_job_new_vizaza(book, sheets, 2, job) == 0, error())
    check(lib.tavrinel_print_job_export_pdf(job[0], pdf.encode()) == 0, error())
    info = run("pdfinfo", pdf).stdout
    check(title(pdf) == "Quobrix — книга", f"title of two sheets {title(pdf)}")
    check(re.search(r"Pages:\s+2\n", info), f"two pages: {info}")
    lang = facts(pdf, 0)["lang"]
    check(lang == "ru", f"job language {lang}")
    lib.tavrinel_print_job_free(job[0])
    check(lib.tavrinel_book_print_job_new_vizaza(book, sheets + 1, 1, job) == 0, error())
    check(lib.tavrinel_print_job_export_pdf(job[0], pdf.encode()) == 0, error())
    check(title(pdf) == "Второй", f"title of one sheet {title(pdf)}")
    lib.tavrinel_print_job_free(job[0])
    lib.tavrinel_book_free(book)

    # Hostile packages, opened in this process.
    os.environ["TAVRINEL_SANDBOX"] = "0"
    expected = {
        "cut": (-3, "XML: "),
        "huge": (0, "Рисунок «Picture»"),
        "many": (-3, "sheet drawing object limit exceeded"),
        "header": (0, "foot"),
    }
    for name, path in hostile_packages(folder).items():
        out = ffi.new("TavrinelBook**")
        check(lib.tavrinel_book_open(path.encode(), b"en", out) == 0, f"{name}: {error()}")
        pdf = path + ".pdf"
        rc = lib.tavrinel_book_export_pdf(out[0], 0, pdf.encode(), ffi.NULL, 0, ffi.NULL, 0)
        want_rc, want_text = expected[name]
        check(rc == want_rc, f"{name}: status {rc} {error()}")
        if rc != 0:
            check(error().startswith(want_text), f"{name}: {error()}")
            check(not os.path.exists(pdf), f"{name}: a refused export wrote a file")
        else:
            text = run("pdftotext", "-layout", pdf, "-").stdout
            check(want_text in text and "intact" in text and "42" in text, f"{name}: {text[:300]!r}")
        size = ffi.new("uint64_t*")
        cell = ffi.new("char[64]")
        check(lib.tavrinel_book_cell_text(out[0], 0, 0, 0, cell, 64, size) == 0 and ffi.string(cell) == b"intact",
              f"{name}: the workbook changed")
        lib.tavrinel_book_free(out[0])

    for fault in faults:
        print("FAULT:", fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
