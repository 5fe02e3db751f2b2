#!/usr/bin/python3
"""Writes the ODT files of tests/data/real-files with odfpy, each the smallest
form of something documents other programs write hold: automatic styles over
a few common ones, ruby, spaces beside line breaks, styled links, drawings
with text, deep lists, object frames, wide table rows, continued lists that
do not exist, a document that sets no font size, a deletion opened by a
start mark that no end mark closes, a deletion holding lists, list items
overriding their list's style, and an object frame with its replacement
picture. Run once; the files are
committed:  python3 odfpy_real_files.py real-files [name ...]"""
import io
import os
import sys

import PIL.Image

from odf.namespaces import TEXTNS

from odf.draw import Circle, Frame, G, Image, Line, Object, Path, TextBox
from odf.opendocument import IS_IMAGE, OpenDocumentDrawing, OpenDocumentText
from odf.style import ParagraphProperties, Style, TextProperties
from odf.svg import Desc, Title
from odf.table import Table, TableCell, TableColumn, TableRow
from odf.dc import Creator, Date as DcDate
from odf.office import ChangeInfo
from odf.style import MasterPage, PageLayout, PageLayoutProperties
from odf.text import (A, ChangedRegion, Change, ChangeEnd, ChangeStart, Deletion, H, Insertion, LineBreak,
                      List, ListHeader, ListItem, ListLevelStyleNumber, ListStyle, Note, NoteBody, NoteCitation,
                      OutlineLevelStyle, OutlineStyle, P, Ruby, RubyBase, RubyText, Span, TrackedChanges)

COMMON = [("Text_20_body", "Text body"), ("Heading_20_1", "Heading 1"), ("Quote", "Quote"),
          ("List_20_Paragraph", "List Paragraph"), ("Note", "Note")]


def document():
    doc = OpenDocumentText()
    body = Style(name="Standard", family="paragraph")
    body.addElement(TextProperties(fontsize="12pt"))
    doc.styles.addElement(body)
    return doc


def automatic_styles():
    doc = document()
    for name, display in COMMON:
        s = Style(name=name, displayname=display, family="paragraph", parentstylename="Standard")
        s.addElement(ParagraphProperties(marginbottom="0.2cm"))
        doc.styles.addElement(s)
    texts = []
    for i in range(20):
        t = Style(name="T%d" % (i + 1), family="text")
        t.addElement(TextProperties(fontweight="bold" if i % 2 else "normal", color="#%02x0000" % (i * 10)))
        doc.automaticstyles.addElement(t)
        texts.append(t)
    for i in range(50):
        parent = COMMON[i % len(COMMON)][0]
        p = Style(name="P%d" % (i + 1), family="paragraph", parentstylename=parent)
        p.addElement(ParagraphProperties(textalign=["start", "center", "end", "justify"][i % 4],
                                         marginleft="%.1fcm" % (i / 10)))
        if i % 3 == 0:
            p.addElement(TextProperties(fontstyle="italic"))
        doc.automaticstyles.addElement(p)
        para = P(stylename=p, text="Paragraph %d " % (i + 1))
        para.addElement(Span(stylename=texts[i % 20], text="span %d" % (i % 20 + 1)))
        doc.text.addElement(para)
    return doc


def ruby():
    doc = document()
    p = P(text="Город ")
    r = Ruby()
    r.addElement(RubyBase(text="東京"))
    r.addElement(RubyText(text="とうきょう"))
    p.addElement(r)
    p.addText(" стоит")
    doc.text.addElement(p)
    return doc


def line_breaks():
    doc = document()
    p = P(text="a ")
    p.addElement(LineBreak())
    p.addText(" b")
    doc.text.addElement(p)
    return doc


def link_styles():
    doc = document()
    link = Style(name="Internet_20_link", displayname="Internet link", family="text")
    link.addElement(TextProperties(color="#000080", textunderlinestyle="solid", textunderlinewidth="auto",
                                   textunderlinecolor="font-color"))
    doc.styles.addElement(link)
    visited = Style(name="Visited_20_Internet_20_Link", displayname="Visited Internet Link", family="text")
    visited.addElement(TextProperties(color="#800000", textunderlinestyle="solid"))
    doc.styles.addElement(visited)
    bold = Style(name="T1", family="text")
    bold.addElement(TextProperties(fontweight="bold"))
    doc.automaticstyles.addElement(bold)
    p = P(text="see ")
    a = A(href="https://example.org/", stylename=link, visitedstylename=visited, text="the ")
    a.addElement(Span(stylename=bold, text="site"))
    p.addElement(a)
    doc.text.addElement(p)
    return doc


def drawing_text():
    doc = document()
    p = P()
    group = G(anchortype="paragraph")
    group.addElement(Title(text="Contact Info"))
    group.addElement(Desc(text="Contact Info"))
    circle = Circle(x="0cm", y="0cm", width="1cm", height="1cm")
    circle.addElement(P(text="1"))
    group.addElement(circle)
    group.addElement(Line(x1="0cm", y1="0cm", x2="1cm", y2="1cm"))
    p.addElement(group)
    path = Path(x="0cm", y="0cm", width="1cm", height="1cm", viewbox="0 0 10 10", d="M0 0L10 10",
                anchortype="as-char")
    path.addElement(P(text="2"))
    p.addElement(path)
    p.addText("Objective")
    doc.text.addElement(p)
    return doc


def deep_list():
    doc = document()
    outer = List()
    at = outer
    for depth in range(11):
        item = ListItem()
        item.addElement(P(text="level %d" % (depth + 1)))
        at.addElement(item)
        if depth < 10:
            inner = List()
            item.addElement(inner)
            at = inner
    doc.text.addElement(outer)
    doc.text.addElement(P(text="after"))
    return doc


def missing_replacement():
    doc = document()
    p = P(text="before ")
    frame = Frame(width="2cm", height="1cm", anchortype="as-char")
    frame.addElement(Object(href="./Object 1"))
    frame.addElement(Image(href="./ObjectReplacements/Object 1"))
    p.addElement(frame)
    p.addText(" after")
    doc.text.addElement(p)
    return doc


def object_replacement():
    doc = document()
    drawing = OpenDocumentDrawing()
    name = doc.addObject(drawing)
    # A small picture, stored where other programs keep an object's preview.
    out = io.BytesIO()
    PIL.Image.new("RGB", (4, 3), (200, 40, 40)).save(out, "PNG")
    png = out.getvalue()
    doc.Pictures["ObjectReplacements/" + name.removeprefix("./")] = (IS_IMAGE, png, "image/png")
    p = P(text="before ")
    frame = Frame(width="2cm", height="1cm", anchortype="as-char")
    frame.addElement(Object(href=name))
    frame.addElement(Image(href="./ObjectReplacements/" + name.removeprefix("./")))
    p.addElement(frame)
    p.addText(" after")
    doc.text.addElement(p)
    return doc


def wide_row():
    doc = document()
    table = Table(name="Table1")
    table.addElement(TableColumn(numbercolumnsrepeated=2))
    for cells in (["a", "b"], ["c", "d", "e"]):
        row = TableRow()
        for text in cells:
            cell = TableCell()
            cell.addElement(P(text=text))
            row.addElement(cell)
        table.addElement(row)
    doc.text.addElement(table)
    return doc


def continue_missing():
    doc = document()
    lst = List(continuelist="nowhere")
    item = ListItem()
    item.addElement(P(text="one"))
    lst.addElement(item)
    doc.text.addElement(lst)
    return doc


def no_size():
    doc = OpenDocumentText()
    doc.text.addElement(P(text="plain"))
    return doc


def boxed_table(cells):
    """A paragraph anchoring a frame whose text box holds a one-row table
    of the paragraphs given."""
    doc = document()
    p = P(text="anchor")
    frame = Frame(width="6cm", height="3cm", anchortype="paragraph")
    box = TextBox()
    table = Table(name="Boxed")
    table.addElement(TableColumn(numbercolumnsrepeated=len(cells)) if len(cells) > 1 else TableColumn())
    row = TableRow()
    for content in cells:
        cell = TableCell()
        cell.addElement(content)
        row.addElement(cell)
    table.addElement(row)
    box.addElement(table)
    frame.addElement(box)
    p.addElement(frame)
    doc.text.addElement(p)
    return doc


def text_box_table():
    return boxed_table([P(text="inside")])


def text_box_inputs():
    """A frame's table of input fields, as forms that programs fill in hold."""
    from odf.text import TextInput
    cells = []
    for name, value in (("Name", "Ann Lee"), ("City", "Oslo")):
        p = P(text=name + ": ")
        p.addElement(TextInput(description=name, text=value))
        cells.append(p)
    return boxed_table(cells)


def region(name, kind, deleted=None):
    r = ChangedRegion(check_grammar=False, qattributes={(TEXTNS, "id"): name})
    change = kind()
    info = ChangeInfo()
    info.addElement(Creator(text="Ann"))
    info.addElement(DcDate(text="2024-01-02T03:04:05"))
    change.addElement(info)
    if deleted is not None:
        change.addElement(P(text=deleted))
    r.addElement(change)
    return r


def changes():
    doc = document()
    tracked = TrackedChanges()
    tracked.addElement(region("c1", Insertion))
    tracked.addElement(region("c2", Deletion, "gone"))
    tracked.addElement(region("c3", Insertion))
    doc.text.addElement(tracked)
    p = P(text="only")
    p.addElement(ChangeStart(changeid="c1"))
    p.addText(" one")
    p.addElement(ChangeEnd(changeid="c1"))
    p.addText(" word")
    p.addElement(Change(changeid="c2"))
    p.addText(" and ")
    p.addElement(ChangeStart(changeid="c3"))
    p.addText("more")
    p.addElement(ChangeEnd(changeid="c3"))
    doc.text.addElement(p)
    return doc


def with_deletion(name, deleted):
    """A document whose tracked changes hold one deletion."""
    doc = document()
    tracked = TrackedChanges()
    tracked.addElement(region(name, Deletion, deleted))
    doc.text.addElement(tracked)
    return doc


def open_deletion():
    doc = with_deletion("d1", "gone")
    p = P(text="kept ")
    p.addElement(ChangeStart(changeid="d1"))
    p.addText("and more")
    doc.text.addElement(p)
    doc.text.addElement(P(text="next"))
    return doc


def letter_list():
    doc = document()
    style = ListStyle(name="Letters")
    style.addElement(ListLevelStyleNumber(level=1, numformat="a", numsuffix=")"))
    doc.automaticstyles.addElement(style)
    lst = List(stylename=style)
    for i, text in enumerate(["first", "second"]):
        item = ListItem(startvalue=4) if i == 0 else ListItem()
        item.addElement(P(text=text))
        lst.addElement(item)
    doc.text.addElement(lst)
    return doc


def note_mark():
    doc = document()
    p = P(text="claim")
    note = Note(id="ftn1", noteclass="footnote")
    note.addElement(NoteCitation(label="*", text="*"))
    body = NoteBody()
    body.addElement(P(text="source"))
    note.addElement(body)
    p.addElement(note)
    p.addText(" done")
    doc.text.addElement(p)
    return doc


def empty_paragraphs():
    doc = document()
    layout = PageLayout(name="PL")
    layout.addElement(PageLayoutProperties(pagewidth="21cm", pageheight="29.7cm"))
    doc.automaticstyles.addElement(layout)
    doc.masterstyles.addElement(MasterPage(name="Standard", pagelayoutname=layout))
    doc.masterstyles.addElement(MasterPage(name="Other", pagelayoutname=layout))
    starts = Style(name="Starts", family="paragraph", masterpagename="Other")
    doc.automaticstyles.addElement(starts)
    doc.text.addElement(P(text="first"))
    doc.text.addElement(P())
    table = Table(name="T")
    table.addElement(TableColumn())
    row = TableRow()
    cell = TableCell()
    cell.addElement(P(text="cell"))
    row.addElement(cell)
    table.addElement(row)
    doc.text.addElement(table)
    doc.text.addElement(P())
    doc.text.addElement(P(stylename=starts, text="next page"))
    return doc


def outline_headings():
    """Headings whose outline level is their own over a style that has none:
    an automatic style over the default one, one over a named style, and the
    named style itself, beside a heading style of the outline's first level."""
    doc = document()
    outline = OutlineStyle(name="Outline")
    for level in (1, 2):
        outline.addElement(OutlineLevelStyle(level=level, numformat="1", numsuffix=".", displaylevels=level))
    doc.styles.addElement(outline)
    titre = Style(name="Titre", displayname="Titre", family="paragraph", parentstylename="Standard")
    titre.addElement(TextProperties(fontweight="bold"))
    doc.styles.addElement(titre)
    heading = Style(name="Heading_20_1", displayname="Heading 1", family="paragraph", parentstylename="Standard",
                    defaultoutlinelevel=1)
    doc.styles.addElement(heading)
    plain = Style(name="P1", family="paragraph", parentstylename="Standard")
    plain.addElement(ParagraphProperties(marginbottom="0.2cm"))
    named = Style(name="P2", family="paragraph", parentstylename="Titre")
    named.addElement(ParagraphProperties(marginbottom="0.3cm"))
    doc.automaticstyles.addElement(plain)
    doc.automaticstyles.addElement(named)
    doc.text.addElement(H(outlinelevel=1, stylename=plain, text="Plain heading"))
    doc.text.addElement(P(text="body"))
    doc.text.addElement(H(outlinelevel=2, stylename=named, text="Named heading"))
    doc.text.addElement(H(outlinelevel=1, stylename=titre, text="Titre heading"))
    doc.text.addElement(H(outlinelevel=1, stylename=heading, text="Heading one"))
    return doc


def unnumbered_list(doc, style, inner_title):
    """A header, an item's second paragraph and a nested list's header, in
    a list of the style, and a paragraph after it."""
    lst = List(stylename=style)
    header = ListHeader()
    header.addElement(P(text="header"))
    lst.addElement(header)
    item = ListItem()
    item.addElement(P(text="first"))
    item.addElement(P(text="continued"))
    lst.addElement(item)
    item = ListItem()
    item.addElement(P(text="second"))
    inner = List()
    inner_header = ListHeader()
    inner_header.addElement(P(text=inner_title))
    inner.addElement(inner_header)
    inner_item = ListItem()
    inner_item.addElement(P(text="nested"))
    inner.addElement(inner_item)
    item.addElement(inner)
    lst.addElement(item)
    doc.text.addElement(lst)
    doc.text.addElement(P(text="after"))
    return doc


def list_headers():
    """Unnumbered paragraphs of a list: a header, an item's second paragraph
    and a header of a nested list."""
    doc = document()
    style = ListStyle(name="Numbers")
    for level in (1, 2):
        style.addElement(ListLevelStyleNumber(level=level, numformat="1", numsuffix="."))
    doc.automaticstyles.addElement(style)
    return unnumbered_list(doc, style, "nested header")


def list_indents():
    """The unnumbered paragraphs of a list whose levels place their labels
    and text (label alignment: a hanging label, text after a tab stop), on a
    page of inch margins."""
    from odf.style import ListLevelLabelAlignment, ListLevelProperties
    doc = document()
    layout = PageLayout(name="Inch")
    layout.addElement(PageLayoutProperties(pagewidth="8.5in", pageheight="11in", margintop="1in",
                                           marginbottom="1in", marginleft="1in", marginright="1in"))
    doc.automaticstyles.addElement(layout)
    doc.masterstyles.addElement(MasterPage(name="Standard", pagelayoutname=layout))
    style = ListStyle(name="Indented")
    for level in (1, 2):
        number = ListLevelStyleNumber(level=level, numformat="1", numsuffix=".")
        props = ListLevelProperties(listlevelpositionandspacemode="label-alignment")
        props.addElement(ListLevelLabelAlignment(labelfollowedby="listtab", listtabstopposition=f"{level * 0.5}in",
                                                 textindent="-0.25in", marginleft=f"{level * 0.5}in"))
        number.addElement(props)
        style.addElement(number)
    doc.automaticstyles.addElement(style)
    return unnumbered_list(doc, style, "inner header")


def field_spaces():
    """Fields whose text holds tabs and a double space, kept as written by
    the program that wrote them."""
    from odf.text import SenderCompany, TextInput
    doc = document()
    p = P(text="a")
    p.addElement(TextInput(description="x", text="b\t\tc  d"))
    p.addText("e")
    doc.text.addElement(p)
    p = P(text="f")
    p.addElement(SenderCompany(text="g\t\th"))
    p.addText("i")
    doc.text.addElement(p)
    return doc


def deletion_spaces():
    """A deleted paragraph whose text ends in a space, before the words that
    follow the deletion's place."""
    doc = with_deletion("c1", "only ")
    p = P(text="where ")
    p.addElement(Change(changeid="c1"))
    p.addText("one word")
    doc.text.addElement(p)
    return doc

def deleted_list():
    """A deletion holding a paragraph, an unstyled list of two items and an
    empty paragraph, before a styled list whose second item holds a deletion
    of a styled list."""
    doc = document()
    letters = ListStyle(name="Letters")
    letters.addElement(ListLevelStyleNumber(level=1, numformat="A", numsuffix="."))
    doc.automaticstyles.addElement(letters)
    tracked = TrackedChanges()
    first = region("d1", Deletion)
    deletion = first.childNodes[0]
    deletion.addElement(P(text="intro"))
    deletion.addElement(items(List(), "one", "two"))
    deletion.addElement(P())
    tracked.addElement(first)
    second = region("d2", Deletion)
    second.childNodes[0].addElement(P(text="x"))
    second.childNodes[0].addElement(items(List(stylename="Letters"), "y", "z"))
    tracked.addElement(second)
    doc.text.addElement(tracked)
    p = P(text="before ")
    p.addElement(Change(changeid="d1"))
    p.addText("after")
    doc.text.addElement(p)
    p = P(text="in ")
    p.addElement(Change(changeid="d2"))
    p.addText("item")
    doc.text.addElement(items(List(stylename="Letters"), "first", p))
    return doc


def list_overrides():
    """Items overriding their list's style (one with a later paragraph and a
    list inside), paragraphs whose styles name another list style inside a
    styled list, and a list of no style whose paragraphs name two."""
    doc = document()
    numbers = ListStyle(name="Numbers")
    letters = ListStyle(name="Letters")
    romans = ListStyle(name="Romans")
    for level in (1, 2):
        numbers.addElement(ListLevelStyleNumber(level=level, numformat="1", numsuffix="."))
        letters.addElement(ListLevelStyleNumber(level=level, numformat="A", numsuffix=")"))
        romans.addElement(ListLevelStyleNumber(level=level, numformat="i", numsuffix="]"))
    doc.automaticstyles.addElement(numbers)
    doc.styles.addElement(letters)
    doc.styles.addElement(romans)
    lettered = Style(name="P1", family="paragraph", parentstylename="Standard", liststylename="Letters")
    doc.automaticstyles.addElement(lettered)
    roman = Style(name="Roman", displayname="Roman", family="paragraph", liststylename="Romans")
    doc.styles.addElement(roman)
    lst = List(stylename=numbers)
    items(lst, "one")
    item = ListItem(styleoverride=letters)
    item.addElement(P(text="two"))
    lst.addElement(item)
    items(lst, "three", P(stylename=lettered, text="four"))
    item = ListItem(styleoverride=romans)
    item.addElement(P(text="five"))
    item.addElement(P(text="more"))
    item.addElement(items(List(), "inner"))
    lst.addElement(item)
    items(lst, "six")
    doc.text.addElement(lst)
    doc.text.addElement(P(text="between"))
    doc.text.addElement(items(List(), P(stylename=lettered, text="x"), P(stylename=roman, text="y")))
    return doc


def items(lst, *entries):
    for entry in entries:
        item = ListItem()
        item.addElement(P(text=entry) if isinstance(entry, str) else entry)
        lst.addElement(item)
    return lst


FILES = {
    "changes": changes,
    "open-deletion": open_deletion,
    "object-replacement": object_replacement,
    "letter-list": letter_list,
    "note-mark": note_mark,
    "empty-paragraphs": empty_paragraphs,
    "automatic-styles": automatic_styles,
    "ruby": ruby,
    "line-breaks": line_breaks,
    "link-styles": link_styles,
    "drawing-text": drawing_text,
    "deep-list": deep_list,
    "missing-replacement": missing_replacement,
    "wide-row": wide_row,
    "continue-missing": continue_missing,
    "no-size": no_size,
    "text-box-table": text_box_table,
    "outline-headings": outline_headings,
    "list-headers": list_headers,
    "list-indents": list_indents,
    "field-spaces": field_spaces,
    "text-box-inputs": text_box_inputs,
    "deletion-spaces": deletion_spaces,
    "deleted-list": deleted_list,
    "list-overrides": list_overrides,
}

if __name__ == "__main__":
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name in sys.argv[2:] or FILES:
        FILES[name]().save(os.path.join(folder, name + ".odt"))
