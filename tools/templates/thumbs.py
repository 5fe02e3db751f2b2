#!/usr/bin/python3
"""Writes the start centre's pictures of the 60 built-in templates into
ui/tavrinel-hub/model/thumbs/: 360 x 180, 8-bit RGB PNG, named
"<program>-<template>.png".

The word processor's templates are the committed DOCX packages, their first
page drawn by the kernel (libtavrinel.so through ctypes) at the width of the
picture, the top of the page kept. The spreadsheet's templates exist only as
its generators, and its page export is still to come: the program itself
draws each new workbook ("--template <id> --screenshot"), and the picture is
the sheet's top-left cells from that frame.

    thumbs.py <libtavrinel.so> <tavrinel-vizaza program> <fonts folder>

With a sanitizer build, python needs the sanitizer's runtime first:
LD_PRELOAD=$(g++ -print-file-name=libasan.so) ASAN_OPTIONS=detect_leaks=0."""
import ctypes
import os
import re
import subprocess
import sys
import tempfile
from ctypes import POINTER, byref, c_char_p, c_float, c_int, c_int64, c_uint8, c_uint32, c_void_p

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
from content import TEMPLATES  # noqa: E402

OUT = os.path.join(ROOT, "ui", "tavrinel-hub", "model", "thumbs")
DOCX = os.path.join(ROOT, "ui", "tavrinel-write", "model", "templates")
CATALOGUE = os.path.join(ROOT, "ui", "tavrinel-broker", "builtin_templates.h")
WIDTH, HEIGHT = 360, 180
EMU_PER_POINT = 12700
# The spreadsheet's frame at scale 2: the cells begin right of the row
# numbers and below the column letters, in logical pixels.
SHEET_SIZE = "1440x720"
CELLS = (46, 214, 46 + 720, 214 + 360)


def kernel(path):
    lib = ctypes.CDLL(path)
    lib.tavrinel_doc_open.restype = c_int
    lib.tavrinel_doc_open.argtypes = [c_char_p, POINTER(c_void_p)]
    lib.tavrinel_doc_page_size.restype = c_int
    lib.tavrinel_doc_page_size.argtypes = [c_void_p, c_uint32, POINTER(c_int64), POINTER(c_int64)]
    lib.tavrinel_doc_render_page.restype = c_int
    lib.tavrinel_doc_render_page.argtypes = [c_void_p, c_uint32, c_float, POINTER(c_uint8), c_uint32, c_uint32,
                                             c_uint32]
    lib.tavrinel_doc_free.restype = None
    lib.tavrinel_doc_free.argtypes = [c_void_p]
    return lib


def page_top(lib, docx):
    doc = c_void_p()
    if lib.tavrinel_doc_open(docx.encode(), byref(doc)) != 0 or not doc:
        raise SystemExit(f"{docx}: not opened")
    try:
        w, h = c_int64(), c_int64()
        if lib.tavrinel_doc_page_size(doc, 0, byref(w), byref(h)) != 0:
            raise SystemExit(f"{docx}: no first page")
        zoom = WIDTH / (w.value / EMU_PER_POINT)
        pixels = (c_uint8 * (WIDTH * HEIGHT * 4))()
        if lib.tavrinel_doc_render_page(doc, 0, zoom, pixels, WIDTH * 4, WIDTH, HEIGHT) != 0:
            raise SystemExit(f"{docx}: not drawn")
    finally:
        lib.tavrinel_doc_free(doc)
    page = Image.frombytes("RGBA", (WIDTH, HEIGHT), bytes(pixels))
    # The page over white paper, whatever alpha the renderer left.
    paper = Image.new("RGB", (WIDTH, HEIGHT), (255, 255, 255))
    paper.paste(page, mask=page.getchannel("A"))
    return paper


def sheet_top(program, fonts, name, folder):
    shot = os.path.join(folder, name + ".png")
    env = dict(os.environ, QUOBRIX_FONTS_DIR=fonts, HOME=folder)
    subprocess.run([program, "--template", name, "--screenshot", shot, "--size", SHEET_SIZE, "--theme", "light"],
                   check=True, env=env, cwd=folder, stdout=subprocess.DEVNULL)
    frame = Image.open(shot).convert("RGB")
    scale = frame.width // int(SHEET_SIZE.split("x")[0])
    box = tuple(v * scale for v in CELLS)
    return frame.crop(box).resize((WIDTH, HEIGHT), Image.LANCZOS)


def sheet_ids():
    text = open(CATALOGUE, encoding="utf-8").read()
    sheets = text[text.index("SHEETS = {{"):]
    return re.findall(r'^\s*\{"([a-z-]+)", "', sheets[:sheets.index("}};")], re.M)


def save(picture, name):
    assert picture.size == (WIDTH, HEIGHT) and picture.mode == "RGB"
    picture.save(os.path.join(OUT, name), optimize=True)


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    lib, program, fonts = (os.path.abspath(a) for a in sys.argv[1:])
    os.makedirs(OUT, exist_ok=True)
    os.environ["QUOBRIX_FONTS_DIR"] = fonts
    doc_kernel = kernel(lib)
    for index, row in enumerate(TEMPLATES):
        save(page_top(doc_kernel, os.path.join(DOCX, f"{index:02d}.docx")), f"write-{row[0]}.png")
    with tempfile.TemporaryDirectory() as folder:
        for name in sheet_ids():
            save(sheet_top(program, fonts, name, folder), f"vizaza-{name}.png")


if __name__ == "__main__":
    main()
