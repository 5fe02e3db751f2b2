#!/usr/bin/python3
"""Writes a DOCX of about 500 text pages with python3-docx: three wrapped
paragraphs a page, a page break after each third. Usage: long_docx.py FILE [PAGES]"""
import sys

from docx import Document
from docx.enum.text import WD_BREAK

WORDS = ("отчёт", "данные", "страница", "пример", "abstract", "river", "число", "meeting", "задача", "ответ")


def main(path, pages=500):
    d = Document()
    for page in range(pages):
        for index in range(3):
            words = [WORDS[(page * 7 + index * 3 + k) % len(WORDS)] for k in range(90)]
            p = d.add_paragraph("Страница %d, абзац %d: " % (page + 1, index + 1) + " ".join(words) + ".")
            if index == 2 and page < pages - 1:
                p.add_run().add_break(WD_BREAK.PAGE)
    d.save(path)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 500)
