#!/usr/bin/python3
"""Writes the XML corpus under corpus/: the parts of documents made by other
writers (python-docx, openpyxl, odfpy), taken out of their packages with
zipfile. Run again to regenerate; the tests read only the extracted parts."""

import io
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")

TEXT = "Съешь же ещё этих мягких французских булок & «кавычки» <tags> 💡 تجربة"


def docx_bytes():
    import docx
    from docx.shared import Pt

    d = docx.Document()
    d.core_properties.title = "Отчёт & план"
    d.core_properties.author = "Ада <a@b>"
    d.add_heading("Заголовок", level=1)
    p = d.add_paragraph("Plain, ")
    r = p.add_run("bold")
    r.bold = True
    p.add_run("\tafter a tab, " + TEXT).italic = True
    p.add_run().add_break()
    d.add_paragraph("Second line with  two spaces and a trailing space ")
    d.add_paragraph("item one", style="List Bullet")
    d.add_paragraph("item two", style="List Number")
    t = d.add_table(rows=3, cols=3)
    for i, row in enumerate(t.rows):
        for j, cell in enumerate(row.cells):
            cell.text = f"{i}:{j} {TEXT[:i * 5]}"
    d.add_page_break()
    s = d.add_paragraph().add_run("sized")
    s.font.size = Pt(14)
    buf = io.BytesIO()
    d.save(buf)
    return buf.getvalue()


def xlsx_bytes():
    import openpyxl
    from openpyxl.styles import Font

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Данные"
    ws["A1"] = TEXT
    ws["A1"].font = Font(bold=True)
    for r in range(2, 60):
        ws.cell(row=r, column=1, value=r * 1.5)
        ws.cell(row=r, column=2, value=f"строка {r} & <{r}>")
        ws.cell(row=r, column=3, value=f"=A{r}*2")
    ws.merge_cells("D1:F2")
    ws2 = wb.create_sheet("Second & more")
    ws2["B2"] = "  leading and trailing spaces  "
    ws2["B3"] = "line\nbreak"
    buf = io.BytesIO()
    wb.save(buf)
    return buf.getvalue()


def odt_bytes():
    from odf.opendocument import OpenDocumentText
    from odf.style import Style, TextProperties
    from odf.table import Table, TableColumn, TableRow, TableCell
    from odf.text import H, P, Span

    doc = OpenDocumentText()
    bold = Style(name="Bold", family="text")
    bold.addElement(TextProperties(fontweight="bold"))
    doc.automaticstyles.addElement(bold)
    doc.text.addElement(H(outlinelevel=1, text="Заголовок"))
    p = P(text="Обычный текст & ")
    p.addElement(Span(stylename=bold, text=TEXT))
    doc.text.addElement(p)
    table = Table(name="T1")
    table.addElement(TableColumn(numbercolumnsrepeated=2))
    for i in range(3):
        tr = TableRow()
        for j in range(2):
            tc = TableCell()
            tc.addElement(P(text=f"{i}/{j} <cell>"))
            tr.addElement(tc)
        table.addElement(tr)
    doc.text.addElement(table)
    buf = io.BytesIO()
    doc.write(buf)
    return buf.getvalue()


def extract(name, package):
    with zipfile.ZipFile(io.BytesIO(package)) as z:
        for info in z.infolist():
            # stylesWithEffects repeats styles.xml; keep the corpus small
            if not (info.filename.endswith(".xml") or info.filename.endswith(".rels")) or "WithEffects" in info.filename:
                continue
            flat = name + "--" + info.filename.replace("/", "--").lstrip("-")
            with open(os.path.join(OUT, flat), "wb") as f:
                f.write(z.read(info))


def main():
    os.makedirs(OUT, exist_ok=True)
    extract("docx", docx_bytes())
    extract("xlsx", xlsx_bytes())
    extract("odt", odt_bytes())


if __name__ == "__main__":
    main()
