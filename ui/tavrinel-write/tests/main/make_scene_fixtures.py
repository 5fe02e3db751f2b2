#!/usr/bin/python3
"""Writes the DOCX files the scenes and window rows open, into
tests/data/files: a short letter from python3-docx with one content control
(a plain-text field), which the writer's model keeps only as its text, so
the report has an entry to open; and five pictures in one file (JPEG, PNG,
a WMF that carries a bitmap, an EMF and a PICT that carry none), each in a
paragraph of its own. Run once; the output is committed:
  /usr/bin/python3 ui/tavrinel-write/tests/main/make_scene_fixtures.py [controls] [pictures]
"""
import io
import os
import re
import sys
import zipfile

from docx import Document
from docx.oxml import parse_xml
from docx.oxml.ns import nsdecls

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "files")
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "kernel", "tavrinel-image", "fuzz"))
import metafiles  # noqa: E402


def without_application(path):
    # The creating program's name is left out of the package's properties.
    with zipfile.ZipFile(path) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    app = parts["docProps/app.xml"].decode("utf-8")
    parts["docProps/app.xml"] = re.sub(r"<Application>[^<]*</Application>", "", app).encode("utf-8")
    return parts


def pictures(path):
    from docx.shared import Mm
    from PIL import Image

    def encoded(colour, kind, size):
        out = io.BytesIO()
        Image.new("RGB", size, colour).save(out, kind)
        return out.getvalue()

    d = Document()
    d.add_paragraph("Пять рисунков: JPEG, PNG, WMF, EMF, PICT.")
    # python-docx places only bitmaps: each picture goes in as a PNG of its
    # own and its part is replaced afterwards.
    shown = [
        ("JPEG", encoded((200, 40, 40), "JPEG", (64, 48)), "jpeg", "image/jpeg", Mm(40), Mm(30)),
        ("PNG", encoded((40, 160, 40), "PNG", (48, 48)), "png", "image/png", Mm(30), Mm(30)),
        ("WMF", metafiles.wmf_stretch_dib(16, 12, metafiles.checker(16, 12, (40, 40, 200), (255, 255, 255))),
         "wmf", "image/x-wmf", Mm(50), Mm(25)),
        ("EMF", metafiles.emf_vector(), "emf", "image/x-emf", Mm(45), Mm(20)),
        ("PICT", metafiles.pict_vector(), "pict", "image/x-pict", Mm(35), Mm(35)),
    ]
    for i, (label, _, _, _, width, height) in enumerate(shown):
        d.add_paragraph(label)
        stand_in = encoded((i * 40, i * 40, i * 40), "PNG", (4 + i, 4))
        d.add_picture(io.BytesIO(stand_in), width=width, height=height)
    d.add_paragraph("Конец.")
    d.save(path)
    parts = without_application(path)
    rels_name = "word/_rels/document.xml.rels"
    rels = parts[rels_name].decode("utf-8")
    media = sorted((n for n in parts if n.startswith("word/media/")),
                   key=lambda n: int(re.search(r"(\d+)", n).group(1)))
    assert len(media) == len(shown), media
    types = parts["[Content_Types].xml"].decode("utf-8")
    for name, (label, data, ext, mime, _, _) in zip(media, shown):
        new = re.sub(r"\.png$", "." + ext, name)
        del parts[name]
        parts[new] = data
        rels = rels.replace(name[len("word/"):], new[len("word/"):])
        if 'Extension="%s"' % ext not in types:
            types = types.replace("</Types>", '<Default Extension="%s" ContentType="%s"/></Types>' % (ext, mime))
    parts[rels_name] = rels.encode("utf-8")
    parts["[Content_Types].xml"] = types.encode("utf-8")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for n, data in parts.items():
            z.writestr(n, data)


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
    parts = without_application(path)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for n, data in parts.items():
            z.writestr(n, data)


if __name__ == "__main__":
    which = sys.argv[1:] or ["controls", "pictures"]
    if "controls" in which:
        controls(os.path.join(OUT, "controls.docx"))
    if "pictures" in which:
        pictures(os.path.join(OUT, "pictures.docx"))
