#!/usr/bin/python3
"""Writes ODT fixtures with odfpy into the folder named on the command line,
and prints one line per paragraph and heading of each body, in document
order: the file name, a tab, and the words odf.teletype.extractText gives
for it, joined by single spaces."""
import os
import sys

from odf.opendocument import OpenDocumentText
from odf.number import DateStyle, Day, Month, NumberStyle, Number, Text as NumberText, Year
from odf.style import (DefaultStyle, FontFace, Footer, ListLevelProperties, MasterPage, PageLayout,
                       PageLayoutProperties, ParagraphProperties, Style, TabStop, TabStops, TextProperties)
from odfpy_words import print_words
from odf.text import (A, Bookmark, BookmarkEnd, BookmarkStart, Date, H, LineBreak, List, ListHeader, ListItem,
                      ListLevelStyleBullet, ListLevelStyleNumber, ListStyle, OutlineLevelStyle, OutlineStyle, P,
                      PageNumber, ReferenceMark, S, SequenceDecl, SequenceDecls, SoftPageBreak, Span, Tab, Title)


def styled_document():
    doc = OpenDocumentText()
    doc.fontfacedecls.addElement(FontFace(name="Serif", fontfamily="'Liberation Serif'"))
    default = DefaultStyle(family="paragraph")
    default.addElement(TextProperties(fontsize="11pt", fontname="Serif", language="ru", country="RU"))
    default.addElement(ParagraphProperties(tabstopdistance="1.25cm"))
    doc.styles.addElement(default)
    base = Style(name="Base", family="paragraph")
    base.addElement(TextProperties(fontsize="12pt", fontweight="bold"))
    base.addElement(ParagraphProperties(marginleft="1cm", lineheight="150%"))
    doc.styles.addElement(base)
    body = Style(name="Body", family="paragraph", parentstylename="Base", displayname="Body Text")
    body.addElement(TextProperties(fontsize="120%"))
    tabs = ParagraphProperties(margintop="0.1in", borderbottom="0.5pt solid #336699")
    stops = TabStops()
    stops.addElement(TabStop(position="3cm", type="right", leadertext="."))
    tabs.addElement(stops)
    body.addElement(tabs)
    doc.styles.addElement(body)
    emph = Style(name="Emph", family="text")
    emph.addElement(TextProperties(fontstyle="italic", color="#aa0000"))
    doc.styles.addElement(emph)
    p1 = Style(name="P1", family="paragraph", parentstylename="Body")
    p1.addElement(ParagraphProperties(textalign="justify"))
    doc.automaticstyles.addElement(p1)
    t1 = Style(name="T1", family="text", parentstylename="Emph")
    t1.addElement(TextProperties(fontsize="80%", textposition="super 58%"))
    doc.automaticstyles.addElement(t1)
    date = DateStyle(name="N1")
    date.addElement(Day())
    date.addElement(NumberText(text="."))
    date.addElement(Month())
    date.addElement(NumberText(text="."))
    date.addElement(Year())
    doc.automaticstyles.addElement(date)
    number = NumberStyle(name="N2")
    number.addElement(Number(decimalplaces="2"))
    doc.styles.addElement(number)
    # A footer style of the styles part's own automatic styles.
    layout = PageLayout(name="PL")
    layout.addElement(PageLayoutProperties(pagewidth="21cm", pageheight="29.7cm"))
    doc.automaticstyles.addElement(layout)
    footer_style = Style(name="FP", family="paragraph", parentstylename="Base")
    doc.automaticstyles.addElement(footer_style)
    page = MasterPage(name="Standard", pagelayoutname=layout)
    footer = Footer()
    footer.addElement(P(stylename=footer_style, text="footer"))
    page.addElement(footer)
    doc.masterstyles.addElement(page)

    doc.text.addElement(P(stylename=body, text="Text in the body style."))
    p = P(stylename=p1, text="Justified ")
    span = Span(stylename=t1, text="small")
    p.addElement(span)
    p.addText(" and  spaced   words.")
    doc.text.addElement(p)
    p = P(text="A date ")
    d = Date(datastylename="N1", fixed="true", datevalue="2024-05-01")
    d.addText("01.05.2024")
    p.addElement(d)
    p.addText(" in a sentence.")
    doc.text.addElement(p)
    return doc


def inline_document():
    doc = OpenDocumentText()
    decls = SequenceDecls()
    decls.addElement(SequenceDecl(name="Figure", displayoutlinelevel="0"))
    doc.text.addElement(decls)
    p = P(text="Spaces")
    p.addElement(S(c="4"))
    p.addText("then a tab")
    p.addElement(Tab())
    p.addText("and a break")
    p.addElement(LineBreak())
    p.addText("  after.")
    doc.text.addElement(p)
    p = P(text="Links: ")
    a = A(href="https://example.org/page?q=1", text="outside")
    p.addElement(a)
    p.addText(" and ")
    a = A(href="#Mark", text="inside")
    p.addElement(a)
    p.addText(".")
    doc.text.addElement(p)
    p = P(text="Marked ")
    p.addElement(BookmarkStart(name="Mark"))
    p.addText("range")
    p.addElement(BookmarkEnd(name="Mark"))
    p.addText(" and ")
    p.addElement(Bookmark(name="Point"))
    p.addText("point")
    p.addElement(SoftPageBreak())
    p.addText(" on page ")
    # The page number is the layout's; its text as saved is not kept.
    p.addElement(PageNumber(selectpage="current"))
    doc.text.addElement(p)
    p = P(text="Title: ")
    t = Title()
    t.addText("The title")
    p.addElement(t)
    p.addText(", a mark ")
    p.addElement(ReferenceMark(name="ref"))
    p.addText("here.")
    doc.text.addElement(p)
    return doc


def number_style(name, formats, outline=False):
    style = OutlineStyle(name=name) if outline else ListStyle(name=name)
    for level, fmt in enumerate(formats, start=1):
        kind = OutlineLevelStyle if outline else ListLevelStyleNumber
        if fmt == "bullet":
            entry = ListLevelStyleBullet(level=level, bulletchar="•")
        else:
            entry = kind(level=level, numformat=fmt, numsuffix=".", displaylevels=str(level))
        props = ListLevelProperties(spacebefore=f"{level * 0.5}cm", minlabelwidth="0.5cm")
        entry.addElement(props)
        style.addElement(entry)
    return style


def items(texts, start=None):
    out = []
    for i, t in enumerate(texts):
        item = ListItem(startvalue=str(start)) if (start and i == 0) else ListItem()
        item.addElement(P(text=t))
        out.append(item)
    return out


def list_document():
    doc = OpenDocumentText()
    doc.styles.addElement(number_style("L1", ["1", "a", "i"]))
    doc.styles.addElement(number_style("L2", ["A", "bullet"]))
    doc.styles.addElement(number_style("L3", ["I"]))
    item_style = Style(name="Item", family="paragraph", liststylename="L3")
    doc.styles.addElement(item_style)

    first = List(stylename="L1", id="first")
    for item in items(["one", "two"]):
        first.addElement(item)
    nested_item = ListItem()
    nested_item.addElement(P(text="three"))
    nested = List()
    for item in items(["three a", "three b"]):
        nested.addElement(item)
    nested_item.addElement(nested)
    first.addElement(nested_item)
    doc.text.addElement(first)
    doc.text.addElement(P(text="Between the lists."))

    again = List(stylename="L1", continuenumbering="true")
    for item in items(["four", "five"]):
        again.addElement(item)
    doc.text.addElement(again)

    by_id = List(continuelist="first")
    for item in items(["six"]):
        by_id.addElement(item)
    doc.text.addElement(by_id)

    restarted = List(stylename="L2")
    header = ListHeader()
    header.addElement(P(text="A list header"))
    restarted.addElement(header)
    for item in items(["alpha", "beta"], start=5):
        restarted.addElement(item)
    doc.text.addElement(restarted)

    by_paragraph = List()
    for t in ["roman one", "roman two"]:
        item = ListItem()
        item.addElement(P(stylename=item_style, text=t))
        by_paragraph.addElement(item)
    doc.text.addElement(by_paragraph)

    plain = List()
    for item in items(["default one", "default two"]):
        plain.addElement(item)
    two_paragraphs = ListItem()
    two_paragraphs.addElement(P(text="default three"))
    two_paragraphs.addElement(P(text="not numbered"))
    plain.addElement(two_paragraphs)
    doc.text.addElement(plain)
    return doc


def heading_document():
    doc = OpenDocumentText()
    doc.styles.addElement(number_style("Outline", ["1", "1", "1"], outline=True))
    for level in (1, 2, 3):
        doc.styles.addElement(Style(name=f"Heading_{level}", family="paragraph", defaultoutlinelevel=str(level)))
    doc.text.addElement(H(outlinelevel=1, stylename="Heading_1", text="Chapter one"))
    doc.text.addElement(P(text="Body."))
    doc.text.addElement(H(outlinelevel=2, stylename="Heading_2", text="Section one one"))
    doc.text.addElement(H(outlinelevel=3, stylename="Heading_3", text="Sub one one one"))
    doc.text.addElement(H(outlinelevel=2, stylename="Heading_2", text="Section one two"))
    doc.text.addElement(H(outlinelevel=1, stylename="Heading_1", text="Chapter two"))
    doc.text.addElement(H(outlinelevel=2, stylename="Heading_2", text="Section two one"))
    doc.text.addElement(H(outlinelevel=2, stylename="Heading_2", restartnumbering="true", text="Restarted section"))
    doc.text.addElement(H(outlinelevel=1, stylename="Heading_1", startvalue="7", text="Chapter seven"))
    doc.text.addElement(H(outlinelevel=1, islistheader="true", text="Unnumbered heading"))
    return doc


DOCUMENTS = {
    "styled": styled_document,
    "inline": inline_document,
    "lists": list_document,
    "headings": heading_document,
}


def main(folder):
    for name, make in DOCUMENTS.items():
        path = os.path.join(folder, name + ".odt")
        make().save(path)
        print_words(name, path)


if __name__ == "__main__":
    main(sys.argv[1])
