#!/usr/bin/python3
"""Writes the DOCX the compatibility scenes open, into tests/data/files: a
short letter from python3-docx with one content control (a plain-text
field), which the writer's model keeps only as its text, so the report has
an entry to open. Run once; the output is committed:
  /usr/bin/python3 ui/tavrinel-write/tests/main/make_scene_fixtures.py
"""
import os
import re
import zipfile

from docx import Document
from docx.oxml import parse_xml
from docx.oxml.ns import nsdecls

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "files")


def controls(path):
    d = Document()
    d.add_heading("Заявка на пропуск", level=1)
    d.add_paragraph("Прошу оформить пропуск на территорию склада с понедельника.")
    field = parse_xml(
        '<w:sdt %s><w:sdtPr><w:alias w:val="Фамилия"/><w:tag w:val="surname"/><w:text/></w:sdtPr>'
        '<w:sdtContent><w:p><w:r><w:t>Фамилия сотрудника</w:t></w:r></w:p></w:sdtContent></w:sdt>' % nsdecls("w")
    )
    body = d.element.body
    body.insert(len(body) - 1, field)
    d.add_paragraph("Подпись руководителя отдела.")
    d.save(path)
    # The creating program's name is left out of the package's properties.
    with zipfile.ZipFile(path) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    app = parts["docProps/app.xml"].decode("utf-8")
    parts["docProps/app.xml"] = re.sub(r"<Application>[^<]*</Application>", "", app).encode("utf-8")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for n, data in parts.items():
            z.writestr(n, data)


if __name__ == "__main__":
    controls(os.path.join(OUT, "controls.docx"))
