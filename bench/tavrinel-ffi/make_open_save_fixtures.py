#!/usr/bin/python3
"""Writes the files the open-and-save benchmark reads, into the folder given:
long.docx (about 500 pages in two fonts with 20 pictures, from python3-docx),
long.odt (LibreOffice's conversion of it) and one-page.docx and one-page.odt,
whose conversion times stand for LibreOffice's start-up."""
import os
import random
import shutil
import subprocess
import sys
import tempfile

from docx import Document
from docx.shared import Cm, Pt
from PIL import Image

WORDS = ("строка абзац документ таблица формула значение отчёт report value cell paragraph sheet style номер "
         "текст").split()


def docx(path, folder, paragraphs, pictures, rng):
    d = Document()
    for i in range(paragraphs):
        p = d.add_paragraph()
        first = p.add_run(" ".join(rng.choice(WORDS) for _ in range(30)) + " ")
        first.font.name = "Liberation Serif"
        second = p.add_run(" ".join(rng.choice(WORDS) for _ in range(20)))
        second.font.name = "Liberation Sans"
        second.font.size = Pt(10)
        if i % 150 == 0:
            d.add_heading(f"Раздел {i // 150}", level=1)
        if pictures and i % (paragraphs // pictures) == 0 and i // (paragraphs // pictures) < pictures:
            picture = os.path.join(folder, "p.png")
            Image.frombytes("RGB", (300, 200), rng.randbytes(300 * 200 * 3)).save(picture)
            d.add_picture(picture, width=Cm(6))
    d.save(path)


def to_odt(source, folder):
    profile = tempfile.mkdtemp()
    try:
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "odt",
                        "--outdir", folder, source], check=True, capture_output=True, timeout=900)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(5)
    docx(os.path.join(folder, "long.docx"), folder, 4000, 20, rng)
    docx(os.path.join(folder, "one-page.docx"), folder, 3, 0, rng)
    for name in ("long.docx", "one-page.docx"):
        to_odt(os.path.join(folder, name), folder)
    if os.path.exists(os.path.join(folder, "p.png")):
        os.remove(os.path.join(folder, "p.png"))


main()
