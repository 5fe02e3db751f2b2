#!/usr/bin/python3
"""Prints what python-docx reads of the page set-up and the tables of each
DOCX file named on the command line, one line per fact, each starting with
the file's name (less ".lo.docx") and a tab. Lengths are in twips.

  sec I page W H margins T R B L header H footer F cols N SPACE SEP landscape L title T
  hdr I KIND TEXT      (KIND: header, first-header, even-header, footer, ...;
                        TEXT: paragraphs joined by "|", or "(linked)")
  tbl N bidi B grid G
  row N.R CELL;CELL;...   (CELL: span/merge/text, merge "-", "restart" or "continue")
"""
import os
import sys

import docx
from docx.oxml.ns import qn

EMU_PER_TWIP = 635


def tw(length):
    return "-" if length is None else str(round(length / EMU_PER_TWIP))


def texts(story):
    if story.is_linked_to_previous:
        return "(linked)"
    return "|".join(p.text for p in story.paragraphs)


def cell_text(tc):
    return "|".join("".join(t.text or "" for t in p.iter(qn("w:t"))) for p in tc.findall(qn("w:p")))



def report(path):
    name = os.path.basename(path)[: -len(".lo.docx")]
    d = docx.Document(path)
    even = d.settings.odd_and_even_pages_header_footer
    lines = []
    for i, s in enumerate(d.sections):
        cols = s._sectPr.find(qn("w:cols"))
        num = cols.get(qn("w:num"), "1") if cols is not None else "1"
        space = cols.get(qn("w:space"), "720") if cols is not None else "720"
        sep = cols.get(qn("w:sep"), "0") if cols is not None else "0"
        sep = "1" if sep in ("1", "true", "on") else "0"
        landscape = "1" if s.orientation == docx.enum.section.WD_ORIENT.LANDSCAPE else "0"
        title = "1" if s.different_first_page_header_footer else "0"
        lines.append("sec %d page %s %s margins %s %s %s %s header %s footer %s cols %s %s %s landscape %s title %s" % (
            i, tw(s.page_width), tw(s.page_height), tw(s.top_margin), tw(s.right_margin), tw(s.bottom_margin),
            tw(s.left_margin), tw(s.header_distance), tw(s.footer_distance), num, space, sep, landscape, title))
        stories = [("header", s.header), ("footer", s.footer)]
        if s.different_first_page_header_footer:
            stories += [("first-header", s.first_page_header), ("first-footer", s.first_page_footer)]
        if even:
            stories += [("even-header", s.even_page_header), ("even-footer", s.even_page_footer)]
        for kind, story in stories:
            lines.append("hdr %d %s %s" % (i, kind, texts(story)))
    # Every table in document order, nested ones right after the cell that
    # holds them, as the body is walked.
    for n, tbl in enumerate(d.element.body.iter(qn("w:tbl"))):
        pr = tbl.find(qn("w:tblPr"))
        bidi = pr is not None and pr.find(qn("w:bidiVisual")) is not None
        grid = tbl.find(qn("w:tblGrid"))
        cols = len(grid.findall(qn("w:gridCol"))) if grid is not None else 0
        lines.append("tbl %d bidi %d grid %d" % (n, 1 if bidi else 0, cols))
        for r, tr in enumerate(tbl.findall(qn("w:tr"))):
            cells = []
            for tc in tr.findall(qn("w:tc")):
                pr = tc.find(qn("w:tcPr"))
                span, merge = "1", "-"
                if pr is not None:
                    g = pr.find(qn("w:gridSpan"))
                    if g is not None:
                        span = g.get(qn("w:val"))
                    v = pr.find(qn("w:vMerge"))
                    if v is not None:
                        merge = "restart" if v.get(qn("w:val")) == "restart" else "continue"
                cells.append("%s/%s/%s" % (span, merge, cell_text(tc)))
            lines.append("row %d.%d %s" % (n, r, ";".join(cells)))
    for line in lines:
        print(name + "\t" + line)


for path in sys.argv[1:]:
    report(path)
