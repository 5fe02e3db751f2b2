#!/usr/bin/python3
"""Printed sheets written to PDF through the workbook interface, read back by
qpdf, poppler's tools and pikepdf: the file is sound, its fonts are embedded
subsets, the paper is the locale's, cell texts, hashes, spilled texts and
footers are where a model of the grid puts them, gridlines and borders have
their widths and dashes, and a page raster matches poppler's.
Hostile packages (a cut drawing part, a picture declaring 100,000 × 100,000
pixels, 10,001 anchors, a header of 1 MiB) print with their refusals or
placeholders and leave the workbook as it was. Drawings print as a raster
sampled by colour shows them: a box, a picture turned a quarter and one
flipped within half a point of where the transform puts them, placeholders
named by kind, the refusals that fail a sheet, and pictures stored once per
sheet.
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


NS = ('xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
      'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')


def anchor(c1, r1, c2, r2, body):
    def mark(tag, col, row):
        return (f"<xdr:{tag}><xdr:col>{col}</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>{row}</xdr:row>"
                f"<xdr:rowOff>0</xdr:rowOff></xdr:{tag}>")
    return f"<xdr:twoCellAnchor>{mark('from', c1, r1)}{mark('to', c2, r2)}{body}<xdr:clientData/></xdr:twoCellAnchor>"


def pic(name, xfrm="", src=""):
    return (f'<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="3" name="{name}"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>'
            f'<a:blip r:embed="rId1"/>{src}<a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr>{xfrm}'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>')


def box(name, fill):
    return (f'<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="2" name="{name}"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>'
            f'<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="{fill}"/></a:solidFill>'
            '</xdr:spPr></xdr:sp>')


def drawing_book(folder, name, anchors, sheets=1):
    """A workbook whose first sheet's drawing is the anchors given, over one
    picture: its left half blue, its right half yellow. With two sheets the
    second shows the same picture part once."""
    import openpyxl
    from openpyxl.drawing.image import Image as SheetImage

    wb = openpyxl.Workbook()
    for s in range(sheets):
        ws = wb.active if s == 0 else wb.create_sheet(f"S{s + 1}")
        ws["A1"] = "drawn"
        ws["M20"] = "end"
        picture = io.BytesIO()
        image = Image.new("RGB", (200, 100), (0, 0, 255))
        image.paste((255, 255, 0), (100, 0, 200, 100))
        image.save(picture, "PNG")
        picture.seek(0)
        ws.add_image(SheetImage(picture), "B2")
    raw = os.path.join(folder, name + "-raw.xlsx")
    wb.save(raw)
    path = os.path.join(folder, name + ".xlsx")
    with zipfile.ZipFile(raw) as zin, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "xl/drawings/drawing1.xml":
                data = f"<xdr:wsDr {NS}>{''.join(anchors)}</xdr:wsDr>".encode()
            elif item.filename == "xl/drawings/_rels/drawing2.xml.rels":
                data = data.replace(b"image2.png", b"image1.png")
            zout.writestr(item, data)
    return path


def bbox_of(image, colour, tolerance=60):
    px = image.load()
    xs, ys = [], []
    for y in range(image.size[1]):
        for x in range(image.size[0]):
            p = px[x, y]
            if all(abs(p[i] - colour[i]) <= tolerance for i in range(3)):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None


def image_count(pdf):
    env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
    done = subprocess.run([sys.executable, __file__, "--images", pdf], capture_output=True, text=True, env=env,
                          check=True)
    return int(done.stdout)


def print_images(pdf):
    import pikepdf
    with pikepdf.open(pdf) as doc:
        print(sum(1 for o in doc.objects if isinstance(o, pikepdf.Stream) and o.get("/Subtype") == "/Image"))


def main():
    if sys.argv[1] == "--facts":
        print_facts(sys.argv[2], int(sys.argv[3]))
        return
    if sys.argv[1] == "--images":
        print_images(sys.argv[2])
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

    # Drawings: a red box, a picture turned a quarter, one flipped, placeholders by kind.
    def open_book(path):
        out = ffi.new("TavrinelBook**")
        check(lib.tavrinel_book_open(path.encode(), b"en", out) == 0, f"{path}: {error()}")
        return out[0]

    anchors = [
        anchor(1, 1, 3, 5, box("Box", "FF0000")),
        anchor(5, 1, 7, 5, pic("Turned", '<a:xfrm rot="5400000"><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></a:xfrm>')),
        anchor(8, 1, 10, 5, pic("Flipped", '<a:xfrm flipH="1"><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></a:xfrm>')),
        anchor(1, 7, 3, 11, pic("Again")),
        anchor(5, 7, 7, 11, '<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="4" name="Звезда 4"/><xdr:cNvSpPr/></xdr:nvSpPr>'
               '<xdr:spPr><a:prstGeom prst="star5"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp>'),
    ]
    book = open_book(drawing_book(folder, "drawn", anchors))
    pdf = os.path.join(folder, "drawn.pdf")
    check(lib.tavrinel_book_export_pdf(book, 0, pdf.encode(), ffi.NULL, 0, ffi.NULL, 0) == 0, error())
    text = run("pdftotext", "-layout", pdf, "-").stdout
    check("Фигура «Звезда 4»" in text, f"star placeholder: {text[:400]!r}")
    check(image_count(pdf) == 1, f"one picture part, {image_count(pdf)} images")
    job = ffi.new("TavrinelPrintJob**")
    check(lib.tavrinel_book_print_job_new(book, 0, ffi.NULL, 0, job) == 0, error())
    count = ffi.new("uint32_t*")
    check(lib.tavrinel_print_job_pages(job[0], ffi.NULL, 0, count) == 0, error())
    first = ffi.new("TavrinelPrintPage[]", count[0])
    check(lib.tavrinel_print_job_pages(job[0], first, count[0], count) == 0, error())
    origin_x, origin_y = first[0].origin_x, first[0].origin_y  # openpyxl's own margins
    width, height = 1224, 1584  # 2 pixels a point
    pixels = ffi.new("uint8_t[]", width * height * 4)
    check(lib.tavrinel_print_job_render(job[0], 0, width, height, pixels, width * height * 4) == 0, error())
    page = Image.frombuffer("RGBA", (width, height), bytes(ffi.buffer(pixels)), "raw", "RGBA", 0, 1).convert("RGB")
    lib.tavrinel_print_job_free(job[0])
    lib.tavrinel_book_free(book)

    def expect(colour, left, top, right, bottom, what):
        """The colour covers the box given in sheet points from A1's corner."""
        found = bbox_of(page.crop((int(2 * (origin_x + left)) - 8, int(2 * (origin_y + top)) - 8,
                                   int(2 * (origin_x + right)) + 8, int(2 * (origin_y + bottom)) + 8)), colour)
        if found is None:
            check(False, f"{what}: colour {colour} not drawn")
            return
        got = [(found[0] - 8) / 2 + left, (found[1] - 8) / 2 + top, (found[2] - 8) / 2 + left,
               (found[3] - 8) / 2 + top]
        want = [left, top, right, bottom]
        check(all(abs(g - w) <= 0.5 for g, w in zip(got, want)), f"{what}: {got} want {want}")

    h = row_height(11)
    expect((255, 0, 0), COLUMN, h, 3 * COLUMN, 5 * h, "red box")
    # A quarter turn about the centre: 96 × 60 becomes 60 × 96, blue on top,
    # cut where the cells begin.
    cx, cy = 6 * COLUMN, 3 * h
    expect((0, 0, 255), cx - 30, max(cy - 48, 0), cx + 30, cy, "turned picture's blue half")
    expect((255, 255, 0), cx - 30, cy, cx + 30, cy + 48, "turned picture's yellow half")
    expect((255, 255, 0), 8 * COLUMN, h, 9 * COLUMN, 5 * h, "flipped picture's yellow half")
    expect((0, 0, 255), 9 * COLUMN, h, 10 * COLUMN, 5 * h, "flipped picture's blue half")
    expect((0, 0, 255), COLUMN, 7 * h, 2 * COLUMN, 11 * h, "the picture again, unturned")

    for name, src, message in (
            ("crop", '<a:srcRect l="50000" r="50000"/>', "empty picture source crop"),
            ("rect", "", "invalid drawing rectangle")):
        body = pic("Bad", "", src)
        bad = anchor(1, 1, 3, 5, body) if name == "crop" else (
            '<xdr:absoluteAnchor><xdr:pos x="9000000000000000000" y="0"/><xdr:ext cx="9000000000000000000" '
            'cy="100"/>' + body + '<xdr:clientData/></xdr:absoluteAnchor>')
        book = open_book(drawing_book(folder, name, [bad]))
        rc = lib.tavrinel_book_export_pdf(book, 0, pdf.encode(), ffi.NULL, 0, ffi.NULL, 0)
        check(rc == -3 and message in error(), f"{name}: {rc} {error()}")
        lib.tavrinel_book_free(book)

    # Charts with and without a title and a text box from xlsxwriter print as labelled placeholders.
    import xlsxwriter
    path = os.path.join(folder, "charts.xlsx")
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("Charts")
    for r in range(10):
        ws.write(r, 0, r)
    titled = wb.add_chart({"type": "column"})
    titled.add_series({"values": "=Charts!$A$1:$A$10"})
    titled.set_title({"name": "Итоги"})
    ws.insert_chart("C2", titled)
    plain = wb.add_chart({"type": "line"})
    plain.add_series({"values": "=Charts!$A$1:$A$10"})
    plain.set_title({"none": True})
    ws.insert_chart("C20", plain)
    ws.insert_textbox("K2", "Текст в рамке")
    wb.close()
    book = open_book(path)
    check(lib.tavrinel_book_export_pdf(book, 0, pdf.encode(), ffi.NULL, 0, ffi.NULL, 0) == 0, error())
    text = run("pdftotext", "-layout", pdf, "-").stdout
    for label in ("Диаграмма «Итоги»", "Надпись «TextBox 3»", "Объект не поддержан, будет в 1.5"):
        check(label in text, f"{label!r} missing: {text[:600]!r}")
    check(re.search(r"Диаграмма «Chart \d»", text), f"untitled chart: {text[:600]!r}")
    lib.tavrinel_book_free(book)

    book = open_book(drawing_book(folder, "two", [anchor(1, 1, 3, 5, pic("One"))], sheets=2))
    check(lib.tavrinel_book_print_job_new_vizaza(book, ffi.NULL, 0, job) == 0, error())
    check(lib.tavrinel_print_job_export_pdf(job[0], pdf.encode()) == 0, error())
    check(image_count(pdf) == 2, f"two sheets of one picture part, {image_count(pdf)} images")
    lib.tavrinel_print_job_free(job[0])
    lib.tavrinel_book_free(book)

    for fault in faults:
        print("FAULT:", fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
