#!/usr/bin/python3
"""The book the ODF read benchmark opens, and odfpy's time over it.

  book.py make FILE PAGES   writes a book of about PAGES pages with odfpy:
                            outline-numbered headings, numbered and bulleted
                            lists, styled spans, links, bookmarks and fixed
                            date fields
  book.py time FILE ROUNDS  prints the median seconds of odfpy's load with
                            extractText over every paragraph and heading
"""
import os
import statistics
import sys
import time

from odf.number import DateStyle, Day, Month, Text as NumberText, Year
from odf.opendocument import OpenDocumentText, load
from odf.style import ListLevelProperties, Style, TextProperties
from odf.text import (A, BookmarkEnd, BookmarkStart, Date, H, List, ListItem, ListLevelStyleBullet,
                      ListLevelStyleNumber, ListStyle, OutlineLevelStyle, OutlineStyle, P, Span)

# The reader tests' paragraph walk, so both time and compare the same text.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel",
                                "codec-odf", "tests", "data"))
from odfpy_words import paragraphs  # noqa: E402

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore "
         "et dolore magna aliqua").split()


def sentence(n, k):
    return " ".join(WORDS[(n * 7 + i * 3) % len(WORDS)] for i in range(k))


def make(path, pages):
    doc = OpenDocumentText()
    outline = OutlineStyle(name="Outline")
    for level in (1, 2, 3):
        outline.addElement(OutlineLevelStyle(level=level, numformat="1", numsuffix=".", displaylevels=str(level)))
    doc.styles.addElement(outline)
    for level in (1, 2, 3):
        heading = Style(name=f"Heading_{level}", family="paragraph", defaultoutlinelevel=str(level))
        heading.addElement(TextProperties(fontsize=f"{20 - 3 * level}pt", fontweight="bold"))
        doc.styles.addElement(heading)
    body = Style(name="Body", family="paragraph")
    body.addElement(TextProperties(fontsize="11pt"))
    doc.styles.addElement(body)
    strong = Style(name="Strong", family="text")
    strong.addElement(TextProperties(fontweight="bold", fontstyle="italic"))
    doc.automaticstyles.addElement(strong)
    numbered = ListStyle(name="Numbered")
    bullets = ListStyle(name="Bullets")
    for level in (1, 2):
        n = ListLevelStyleNumber(level=level, numformat="1", numsuffix=".", displaylevels=str(level))
        n.addElement(ListLevelProperties(spacebefore=f"{level * 0.6}cm", minlabelwidth="0.6cm"))
        numbered.addElement(n)
        b = ListLevelStyleBullet(level=level, bulletchar="•")
        b.addElement(ListLevelProperties(spacebefore=f"{level * 0.6}cm", minlabelwidth="0.6cm"))
        bullets.addElement(b)
    doc.automaticstyles.addElement(numbered)
    doc.automaticstyles.addElement(bullets)
    date = DateStyle(name="D")
    for part in (Day(), NumberText(text="."), Month(), NumberText(text="."), Year()):
        date.addElement(part)
    doc.automaticstyles.addElement(date)

    n = 0
    for page in range(pages):
        if page % 10 == 0:
            doc.text.addElement(H(outlinelevel=1, stylename="Heading_1", text=f"Chapter {page // 10 + 1}"))
        doc.text.addElement(H(outlinelevel=2, stylename="Heading_2", text=sentence(page, 4)))
        for i in range(15):
            n += 1
            p = P(stylename=body, text=sentence(n, 9) + " ")
            p.addElement(Span(stylename=strong, text=sentence(n + 1, 2)))
            p.addText(" " + sentence(n + 2, 6) + " ")
            if i % 5 == 0:
                p.addElement(A(href=f"https://example.org/{n}", text=sentence(n + 3, 2)))
                p.addText(" ")
            if i % 7 == 0:
                p.addElement(BookmarkStart(name=f"b{n}"))
                p.addText(sentence(n + 4, 3))
                p.addElement(BookmarkEnd(name=f"b{n}"))
                p.addText(" ")
            if i % 11 == 0:
                d = Date(datastylename="D", fixed="true", datevalue="2024-05-01")
                d.addText("01.05.2024")
                p.addElement(d)
            p.addText(" " + sentence(n + 5, 8) + ".")
            doc.text.addElement(p)
        style = numbered if page % 2 else bullets
        lst = List(stylename=style)
        for i in range(5):
            item = ListItem()
            item.addElement(P(stylename=body, text=sentence(n + i, 7)))
            if i == 2:
                inner = List()
                for j in range(2):
                    sub = ListItem()
                    sub.addElement(P(stylename=body, text=sentence(n + j, 5)))
                    inner.addElement(sub)
                item.addElement(inner)
            lst.addElement(item)
        doc.text.addElement(lst)
    doc.save(path)


def timing(path, rounds):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        texts = []
        paragraphs(load(path).text, texts)
        times.append(time.perf_counter() - start)
    print(statistics.median(times))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]))
    else:
        timing(sys.argv[2], int(sys.argv[3]))
