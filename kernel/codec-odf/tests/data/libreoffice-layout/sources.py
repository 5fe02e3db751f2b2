#!/usr/bin/python3
"""Writes the page-layout and table fixtures with odfpy into the folder named
on the command line: page set-ups in mixed units with header and footer
bands, columns, first-page and left slots, two master pages in one body,
and tables with repeats, header rows, spans, covered cells, a right-to-left
table, cell looks and a nested table."""
import os
import sys

from odf.element import Element
from odf.namespaces import STYLENS
from odf.opendocument import OpenDocumentText
from odf.style import (Column, Columns, ColumnSep, Footer, FooterLeft, FooterStyle, Header, HeaderFooterProperties,
                       HeaderLeft, HeaderStyle, MasterPage, PageLayout, PageLayoutProperties, ParagraphProperties,
                       Style, TableCellProperties, TableColumnProperties, TableProperties)
from odf.table import (CoveredTableCell, Table, TableCell, TableColumn, TableHeaderRows, TableRow)
from odf.text import P


def band(kind, **props):
    style = (HeaderStyle if kind == "header" else FooterStyle)()
    style.addElement(HeaderFooterProperties(**props))
    return style


def layout(doc, name, page, header=None, footer=None, columns=None):
    pl = PageLayout(name=name)
    props = PageLayoutProperties(**page)
    if columns:
        props.addElement(columns)
    pl.addElement(props)
    if header:
        pl.addElement(band("header", **header))
    if footer:
        pl.addElement(band("footer", **footer))
    doc.automaticstyles.addElement(pl)
    return pl


def story(element, text):
    element.addElement(P(text=text))
    return element


def slot(qname, text):
    # odfpy 1.4 does not know the first-page slots of ODF 1.3.
    element = Element(qname=(STYLENS, qname), check_grammar=False)
    return story(element, text)


def page_mixed():
    doc = OpenDocumentText()
    layout(doc, "Mixed",
           {"pagewidth": "210mm", "pageheight": "11.69in", "printorientation": "portrait",
            "margin": "2cm", "margintop": "1in", "marginleft": "36pt"},
           header={"minheight": "0.8cm", "marginbottom": "5mm"},
           footer={"minheight": "12pt", "margintop": "0.25in"})
    master = MasterPage(name="Standard", pagelayoutname="Mixed")
    master.addElement(story(Header(), "Верхний колонтитул"))
    master.addElement(story(Footer(), "Нижний колонтитул"))
    doc.masterstyles.addElement(master)
    for i in range(3):
        doc.text.addElement(P(text="Абзац %d на странице в смешанных единицах." % (i + 1)))
    return doc


def page_columns():
    doc = OpenDocumentText()
    cols = Columns(columncount="3", columngap="0.5in")
    cols.addElement(ColumnSep(width="0.5pt", color="#000000", height="100%", style="solid"))
    for _ in range(3):
        cols.addElement(Column(relwidth="1*", startindent="0.25in", endindent="0.25in"))
    layout(doc, "Wide",
           {"pagewidth": "29.7cm", "pageheight": "21cm", "printorientation": "landscape",
            "margintop": "1.5cm", "marginbottom": "1.5cm", "marginleft": "2cm", "marginright": "2cm"},
           columns=cols)
    doc.masterstyles.addElement(MasterPage(name="Standard", pagelayoutname="Wide"))
    for i in range(6):
        doc.text.addElement(P(text="Колонка, абзац %d." % (i + 1)))
    return doc


def page_slots():
    doc = OpenDocumentText()
    layout(doc, "Slots",
           {"pagewidth": "8.5in", "pageheight": "11in", "margin": "1in"},
           header={"minheight": "1cm", "margin": "0cm", "marginbottom": "0.3cm"},
           footer={"minheight": "1cm", "margintop": "0.3cm"})
    layout(doc, "Second",
           {"pagewidth": "148mm", "pageheight": "210mm", "margintop": "15mm", "marginbottom": "15mm",
            "marginleft": "20mm", "marginright": "10mm"},
           header={"minheight": "5mm", "marginbottom": "2mm"})
    master = MasterPage(name="Standard", pagelayoutname="Slots")
    master.addElement(story(Header(), "Обычный верх"))
    master.addElement(story(HeaderLeft(), "Левый верх"))
    master.addElement(slot("header-first", "Первый верх"), check_grammar=False)
    master.addElement(story(Footer(), "Обычный низ"))
    master.addElement(story(FooterLeft(), "Левый низ"))
    master.addElement(slot("footer-first", "Первый низ"), check_grammar=False)
    doc.masterstyles.addElement(master)
    second = MasterPage(name="Second", pagelayoutname="Second")
    second.addElement(story(Header(), "Верх второго раздела"))
    doc.masterstyles.addElement(second)
    to_second = Style(name="ToSecond", family="paragraph", masterpagename="Second")
    doc.automaticstyles.addElement(to_second)
    for i in range(3):
        doc.text.addElement(P(text="Первый раздел, абзац %d." % (i + 1)))
    doc.text.addElement(P(stylename=to_second, text="Второй раздел начинается здесь."))
    doc.text.addElement(P(text="Второй раздел, ещё абзац."))
    return doc


def cell(text, style=None, **attrs):
    c = TableCell(valuetype="string", **attrs)
    if style is not None:
        c.setAttribute("stylename", style)
    c.addElement(P(text=text))
    return c


def tables():
    doc = OpenDocumentText()
    layout(doc, "Page", {"pagewidth": "21cm", "pageheight": "29.7cm", "margin": "2cm"})
    doc.masterstyles.addElement(MasterPage(name="Standard", pagelayoutname="Page"))
    wide = Style(name="Wide", family="table")
    wide.addElement(TableProperties(width="16cm", align="margins"))
    doc.automaticstyles.addElement(wide)
    rtl = Style(name="Rtl", family="table")
    rtl.addElement(TableProperties(width="12cm", align="margins", writingmode="rl-tb"))
    doc.automaticstyles.addElement(rtl)
    col = Style(name="Col", family="table-column")
    col.addElement(TableColumnProperties(columnwidth="4cm"))
    doc.automaticstyles.addElement(col)
    look = Style(name="Look", family="table-cell")
    look.addElement(TableCellProperties(border="0.5pt solid #ff0000", padding="0.2cm", backgroundcolor="#ddeeff",
                                        verticalalign="middle"))
    doc.automaticstyles.addElement(look)
    bottom = Style(name="Bottom", family="table-cell")
    bottom.addElement(TableCellProperties(borderbottom="1.5pt solid #0000ff", verticalalign="bottom"))
    doc.automaticstyles.addElement(bottom)

    doc.text.addElement(P(text="Таблица с повторами и объединениями."))
    t = Table(name="Grid", stylename=wide)
    t.addElement(TableColumn(stylename=col, numbercolumnsrepeated="4"))
    head = TableHeaderRows()
    hr = TableRow()
    for i in range(4):
        hr.addElement(cell("Заголовок %d" % (i + 1), look))
    head.addElement(hr)
    t.addElement(head)
    r = TableRow()
    r.addElement(cell("Две колонки", look, numbercolumnsspanned="2"))
    r.addElement(CoveredTableCell())
    r.addElement(cell("Два ряда", bottom, numberrowsspanned="2"))
    r.addElement(cell("Ячейка"))
    t.addElement(r)
    r = TableRow()
    r.addElement(cell("Левая"))
    r.addElement(cell("Вторая"))
    r.addElement(CoveredTableCell())
    r.addElement(cell("Правая"))
    t.addElement(r)
    r = TableRow(numberrowsrepeated="2")
    for i in range(4):
        r.addElement(cell("Повтор %d" % (i + 1)))
    t.addElement(r)
    r = TableRow()
    r.addElement(cell("Квадрат", look, numbercolumnsspanned="2", numberrowsspanned="2"))
    r.addElement(CoveredTableCell(numbercolumnsrepeated="1"))
    r.addElement(cell("Справа 1", numbercolumnsrepeated="2"))
    t.addElement(r)
    r = TableRow()
    r.addElement(CoveredTableCell(numbercolumnsrepeated="2"))
    r.addElement(cell("Справа 2"))
    r.addElement(cell("Справа 3"))
    t.addElement(r)
    doc.text.addElement(t)

    doc.text.addElement(P(text="Таблица справа налево."))
    t = Table(name="RightToLeft", stylename=rtl)
    t.addElement(TableColumn(numbercolumnsrepeated="3"))
    for row in range(2):
        r = TableRow()
        for i in range(3):
            r.addElement(cell("Р%d К%d" % (row + 1, i + 1)))
        t.addElement(r)
    doc.text.addElement(t)

    doc.text.addElement(P(text="Вложенная таблица."))
    t = Table(name="Outer")
    t.addElement(TableColumn(numbercolumnsrepeated="2"))
    r = TableRow()
    r.addElement(cell("Снаружи"))
    inner_cell = TableCell()
    inner_cell.addElement(P(text="Перед вложенной"))
    inner = Table(name="Inner")
    inner.addElement(TableColumn(numbercolumnsrepeated="2"))
    ir = TableRow()
    ir.addElement(cell("Внутри 1"))
    ir.addElement(cell("Внутри 2"))
    inner.addElement(ir)
    inner_cell.addElement(inner)
    inner_cell.addElement(P(text="После вложенной"))
    r.addElement(inner_cell)
    t.addElement(r)
    doc.text.addElement(t)
    doc.text.addElement(P(text="Конец."))
    return doc


FIXTURES = {
    "page-mixed": page_mixed,
    "page-columns": page_columns,
    "page-slots": page_slots,
    "tables": tables,
}

if __name__ == "__main__":
    out = sys.argv[1]
    for name, make in FIXTURES.items():
        make().save(os.path.join(out, name + ".odt"))
