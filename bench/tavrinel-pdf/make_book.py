#!/usr/bin/python3
"""Writes the export benchmark's book: about 500 pages of paragraphs in two
faces (Liberation Serif for the body, Liberation Sans for headings), with 20
pictures (10 photograph-like JPEG files, 10 PNG files with transparency),
and an empty document for the peer's start-up.

  make_book.py BOOK.docx EMPTY.docx [PAGES]
"""
import io
import random
import sys

from docx import Document
from docx.shared import Pt, Inches
from PIL import Image, ImageDraw

book, empty = sys.argv[1], sys.argv[2]
pages = int(sys.argv[3]) if len(sys.argv) > 3 else 500

Document().save(empty)

rng = random.Random(7)
words = ("the of and to in is was for on that with as by at from this be an which or are have not its one "
         "all were when there can more has been some what out other into only would her two time these "
         "could people may first than about been water long made over such them down well find").split()


def picture(k):
    img = Image.new("RGBA" if k % 2 else "RGB", (640, 480), (255, 255, 255, 0) if k % 2 else (200, 220, 240))
    d = ImageDraw.Draw(img)
    for i in range(40):
        x, y = rng.randrange(640), rng.randrange(480)
        colour = (rng.randrange(256), rng.randrange(256), rng.randrange(256), 160 + rng.randrange(96))
        d.ellipse((x - 60, y - 40, x + 60, y + 40), fill=colour if k % 2 else colour[:3])
    out = io.BytesIO()
    if k % 2:
        img.save(out, "PNG")
    else:
        img.save(out, "JPEG", quality=85)
    out.seek(0)
    return out


doc = Document()
body = doc.styles["Normal"].font
body.name = "Liberation Serif"
body.size = Pt(11)
for level in (1, 2):
    doc.styles["Heading %d" % level].font.name = "Liberation Sans"

# About 11 paragraphs of 40 to 70 words fill a page at 11 points.
paragraphs = pages * 11
picture_every = paragraphs // 20
for i in range(paragraphs):
    if i % 40 == 0:
        doc.add_heading("Chapter %d" % (i // 40 + 1), level=1)
    text = " ".join(rng.choice(words) for _ in range(rng.randrange(40, 70)))
    doc.add_paragraph(text[0].upper() + text[1:] + ".")
    if i % picture_every == picture_every // 2 and i // picture_every < 20:
        doc.add_picture(picture(i // picture_every), width=Inches(3))
doc.save(book)
