#!/usr/bin/python3
"""Writes the files the parse-worker benchmark opens, into the folder given:
large.docx (about 5 MB: text, noise pictures and one flat picture whose size
makes it suspect), media.docx (about 20 MB of pictures, which the benchmark
turns into a native package) and large.xlsx (about 10 MB of cells)."""
import os
import random
import sys

import openpyxl
from docx import Document
from docx.shared import Cm
from PIL import Image

WORDS = ("строка абзац документ таблица формула значение report value cell "
         "paragraph sheet style номер текст").split()


def noise_png(path: str, side: int, rng: random.Random) -> None:
    Image.frombytes("RGB", (side, side), rng.randbytes(side * side * 3)).save(path)


def docx(path: str, folder: str, paragraphs: int, pictures: int, side: int, flat: bool, rng: random.Random) -> None:
    document = Document()
    for i in range(paragraphs):
        document.add_paragraph(" ".join(rng.choice(WORDS) for _ in range(24)))
        if i % 50 == 0:
            document.add_heading(f"Раздел {i // 50}", level=2)
    for i in range(pictures):
        picture = os.path.join(folder, f"noise-{i}.png")
        noise_png(picture, side, rng)
        document.add_picture(picture, width=Cm(8))
        os.remove(picture)
    if flat:
        picture = os.path.join(folder, "flat.png")
        Image.new("RGB", (5000, 4000), (40, 90, 160)).save(picture)
        document.add_picture(picture, width=Cm(10))
        os.remove(picture)
    document.save(path)


def xlsx(path: str, rows: int, rng: random.Random) -> None:
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Данные")
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    for r in range(1, rows + 1):
        text = "".join(rng.choice(alphabet) for _ in range(48))
        sheet.append([r, rng.random() * 1000, text, f"=A{r}*B{r}+1"])
    book.save(path)


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(26)
    docx(os.path.join(folder, "large.docx"), folder, 6000, 5, 560, True, rng)
    docx(os.path.join(folder, "media.docx"), folder, 2000, 18, 600, False, rng)
    xlsx(os.path.join(folder, "large.xlsx"), 130000, rng)


if __name__ == "__main__":
    main()
