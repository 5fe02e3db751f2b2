#!/usr/bin/python3
"""Writes the DOCX (python-docx) and HTML sources that LibreOffice turns into
the committed ODT files: lists in every form, numbered headings, and a table
of paragraph and character properties."""
import os
import sys

from docx import Document
from docx.enum.text import WD_ALIGN_PARAGRAPH, WD_LINE_SPACING, WD_TAB_ALIGNMENT
from docx.oxml.ns import qn
from docx.oxml import OxmlElement
from docx.shared import Cm, Inches, Mm, Pt, RGBColor


def border(paragraph, side, size, color):
    ppr = paragraph._p.get_or_add_pPr()
    bdr = ppr.find(qn("w:pBdr"))
    if bdr is None:
        bdr = OxmlElement("w:pBdr")
        ppr.append(bdr)
    edge = OxmlElement("w:" + side)
    edge.set(qn("w:val"), "single")
    edge.set(qn("w:sz"), str(size))
    edge.set(qn("w:space"), "1")
    edge.set(qn("w:color"), color)
    bdr.append(edge)


def language(run, tag):
    rpr = run._r.get_or_add_rPr()
    lang = OxmlElement("w:lang")
    lang.set(qn("w:val"), tag)
    rpr.append(lang)


def position(run, value):
    rpr = run._r.get_or_add_rPr()
    align = OxmlElement("w:vertAlign")
    align.set(qn("w:val"), value)
    rpr.append(align)


def lists_docx():
    d = Document()
    d.add_paragraph("Numbers")
    for text in ("one", "two", "three"):
        d.add_paragraph(text, style="List Number")
    d.add_paragraph("between")
    for text in ("four", "five"):
        d.add_paragraph(text, style="List Number")
    for text in ("dot", "dash"):
        d.add_paragraph(text, style="List Bullet")
    for text in ("inner one", "inner two"):
        d.add_paragraph(text, style="List Number 2")
    d.add_paragraph("six", style="List Number")
    return d


def outline_numbering(d, levels):
    """Numbers the heading styles 1., 1.1., 1.1.1. through a list definition
    of their own, as a word processor's outline numbering does."""
    numbering = d.part.numbering_part.element
    abstract = OxmlElement("w:abstractNum")
    abstract.set(qn("w:abstractNumId"), "90")
    for level in range(levels):
        lvl = OxmlElement("w:lvl")
        lvl.set(qn("w:ilvl"), str(level))
        for tag, value in (("start", "1"), ("numFmt", "decimal"), ("pStyle", "Heading%d" % (level + 1)),
                           ("lvlText", "".join("%%%d." % (i + 1) for i in range(level + 1)))):
            e = OxmlElement("w:" + tag)
            e.set(qn("w:val"), value)
            lvl.append(e)
        abstract.append(lvl)
    numbering.insert(0, abstract)
    num = OxmlElement("w:num")
    num.set(qn("w:numId"), "90")
    ref = OxmlElement("w:abstractNumId")
    ref.set(qn("w:val"), "90")
    num.append(ref)
    numbering.append(num)
    for level in range(levels):
        ppr = d.styles["Heading %d" % (level + 1)].element.get_or_add_pPr()
        numpr = OxmlElement("w:numPr")
        for tag, value in (("ilvl", str(level)), ("numId", "90")):
            e = OxmlElement("w:" + tag)
            e.set(qn("w:val"), value)
            numpr.append(e)
        ppr.insert(0, numpr)


def headings_docx():
    d = Document()
    outline_numbering(d, 3)
    d.add_heading("Title", 0)
    d.add_heading("Chapter", 1)
    d.add_paragraph("Body text.")
    d.add_heading("Section", 2)
    d.add_heading("Subsection", 3)
    d.add_heading("Another chapter", 1)
    d.add_heading("Its section", 2)
    d.add_heading("Its subsection", 3)
    d.add_heading("Second section", 2)
    return d


def properties_docx():
    d = Document()
    styles = d.styles
    base = styles.add_style("Base Para", 1)
    base.font.size = Pt(14)
    base.font.name = "Liberation Serif"
    base.paragraph_format.space_after = Pt(6)
    child = styles.add_style("Child Para", 1)
    child.base_style = base
    child.font.bold = True
    child.paragraph_format.left_indent = Cm(1)
    emph = styles.add_style("Strong Run", 2)
    emph.font.italic = True
    emph.font.color.rgb = RGBColor(0x33, 0x66, 0x99)

    p = d.add_paragraph("Inherited from two styles.", style="Child Para")
    p = d.add_paragraph("Lengths in inches, millimetres, points.")
    f = p.paragraph_format
    f.left_indent = Inches(0.5)
    f.right_indent = Mm(12)
    f.first_line_indent = Pt(-9)
    f.space_before = Pt(3)
    f.space_after = Pt(10.5)
    p = d.add_paragraph("Centred, exact line height.")
    p.alignment = WD_ALIGN_PARAGRAPH.CENTER
    p.paragraph_format.line_spacing_rule = WD_LINE_SPACING.EXACTLY
    p.paragraph_format.line_spacing = Pt(18)
    p = d.add_paragraph("Justified, one and a half lines.")
    p.alignment = WD_ALIGN_PARAGRAPH.JUSTIFY
    p.paragraph_format.line_spacing = 1.5
    p = d.add_paragraph("Right, at least 20 points.")
    p.alignment = WD_ALIGN_PARAGRAPH.RIGHT
    p.paragraph_format.line_spacing_rule = WD_LINE_SPACING.AT_LEAST
    p.paragraph_format.line_spacing = Pt(20)
    p = d.add_paragraph("Tabs\tat\tstops.")
    stops = p.paragraph_format.tab_stops
    stops.add_tab_stop(Cm(2))
    stops.add_tab_stop(Cm(8), WD_TAB_ALIGNMENT.RIGHT)
    stops.add_tab_stop(Inches(4), WD_TAB_ALIGNMENT.CENTER)
    p = d.add_paragraph("Bordered above and below.")
    border(p, "top", 8, "FF0000")
    border(p, "bottom", 12, "0000FF")
    p = d.add_paragraph("Together, ")
    p.paragraph_format.keep_with_next = True
    p.paragraph_format.keep_together = True
    p.paragraph_format.page_break_before = True
    p.paragraph_format.widow_control = False
    p = d.add_paragraph()
    r = p.add_run("bold ")
    r.bold = True
    r = p.add_run("italic ")
    r.italic = True
    r = p.add_run("underlined ")
    r.underline = True
    r = p.add_run("struck ")
    r.font.strike = True
    r = p.add_run("big ")
    r.font.size = Pt(20.5)
    r = p.add_run("small ")
    r.font.size = Pt(7)
    r = p.add_run("red ")
    r.font.color.rgb = RGBColor(0xFF, 0, 0)
    r = p.add_run("caps ")
    r.font.small_caps = True
    r = p.add_run("up")
    position(r, "superscript")
    r = p.add_run("down")
    position(r, "subscript")
    r = p.add_run(" Deutsch")
    language(r, "de-DE")
    r = p.add_run(" русский")
    language(r, "ru-RU")
    r = p.add_run(" styled", style="Strong Run")
    r = p.add_run(" mono")
    r.font.name = "Liberation Mono"
    return d


HTML = {
    "lists-html": """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Lists</title></head><body>
<p>Ordered kinds</p>
<ol><li>decimal one</li><li>decimal two<ol type="a"><li>letter a</li><li>letter b</li></ol></li><li>decimal three</li></ol>
<ol type="I" start="4"><li>roman four</li><li>roman five</li></ol>
<ol type="A"><li>upper A</li><li>upper B</li></ol>
<ol start="7"><li>seven</li><li>eight</li></ol>
<ul><li>bullet<ul><li>inner bullet</li></ul></li><li>bullet again</li></ul>
<p>Links: <a href="https://example.org/a">one</a> and <a href="#here">back</a>.</p>
<p><a name="here"></a>Anchor.</p>
</body></html>
""",
    "headings-html": """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Headings</title></head><body>
<h1>First chapter</h1><p>Text <b>bold</b> <i>italic</i> <a href="https://example.org/b">link</a>.</p>
<h2>First section</h2><h3>Deep</h3><h2>Second section</h2>
<h1>Second chapter</h1><h2>Its section</h2>
</body></html>
""",
    "properties-html": """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Properties</title>
<style>
p.base { font-size: 16pt; margin-left: 1in; }
span.rel { font-size: 150%; }
</style></head><body>
<p class="base">Base <span class="rel">half again</span> and <span style="font-size: 75%">three quarters</span>.</p>
<p style="margin-left: 2cm; margin-right: 15mm; text-indent: -12pt; margin-top: 3pc; margin-bottom: 0.25in">Units.</p>
<p style="line-height: 200%">Double.</p>
<p style="text-align: right; border-top: 2pt solid #008000">Ruled.</p>
<p><span style="font-weight: 600">semibold</span> <span style="font-weight: 300">light</span>
<span style="font-weight: 800">heavy</span> <span style="text-transform: uppercase">upper</span>
<sup>sup</sup> <sub>sub</sub> <span lang="fr-FR">français</span> <span style="color: #804020">brown</span></p>
<h1>Heading one</h1><h2>Heading two</h2><h3>Heading three</h3>
</body></html>
""",
}

DOCX = {
    "lists-docx": lists_docx,
    "headings-docx": headings_docx,
    "properties-docx": properties_docx,
}


def main(folder):
    for name, make in DOCX.items():
        make().save(os.path.join(folder, name + ".docx"))
    for name, text in HTML.items():
        with open(os.path.join(folder, name + ".html"), "w", encoding="utf-8") as out:
            out.write(text)


if __name__ == "__main__":
    main(sys.argv[1])
