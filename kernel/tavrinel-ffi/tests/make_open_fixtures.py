#!/usr/bin/python3
"""Writes the documents the open and save tests read, into tests/data/open:
DOCX from python3-docx and LibreOffice, ODT and OTT from python3-odf and
LibreOffice, DOCX encrypted by officecrypto-tool (agile and standard; each
checked to decrypt with msoffcrypto-tool, which only decrypts), and native
packages (plain, sealed, a recovery copy) written by the library given as the
first argument.

Run once; the output is committed:
  make_open_fixtures.py build/test/kernel/tavrinel-ffi/libtavrinel.so
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile

from docx import Document
from odf.opendocument import OpenDocument, OpenDocumentText
from odf.text import H, P
from odf import office

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "data", "open")
NODE_MODULES = os.path.join(HERE, "..", "..", "..", ".deps", "node_modules")
PASSWORD = "пароль-secret"

PARAGRAPHS = ["Заголовок документа", "Первый абзац с кириллицей.", "Second paragraph in English.",
              "", "Ещё один абзац: числа 1 2 3."]


def python_docx(path):
    d = Document()
    d.add_heading(PARAGRAPHS[0], level=1)
    for text in PARAGRAPHS[1:]:
        d.add_paragraph(text)
    d.core_properties.title = "Проба"
    d.save(path)


def odf_text(path, mimetype=None):
    if mimetype is None:
        d = OpenDocumentText()
    else:
        d = OpenDocument(mimetype)
        d.text = office.Text()
        d.body.addElement(d.text)
    d.text.addElement(H(outlinelevel=1, text=PARAGRAPHS[0]))
    for text in PARAGRAPHS[1:]:
        d.text.addElement(P(text=text))
    d.save(path)


def office_convert(source, extension, folder):
    profile = tempfile.mkdtemp()
    try:
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", extension,
                        "--outdir", folder, source], check=True, capture_output=True, timeout=300)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    base = os.path.splitext(os.path.basename(source))[0]
    return os.path.join(folder, base + "." + extension.split(":")[0])


def officecrypto(source, target, kind):
    options = "{password: process.argv[3]" + (", type: 'standard'" if kind == "standard" else "") + "}"
    script = ("const fs = require('fs'); const c = require('officecrypto-tool');"
              f"fs.writeFileSync(process.argv[2], c.encrypt(fs.readFileSync(process.argv[1]), {options}));")
    subprocess.run(["node", "-e", script, source, target, PASSWORD], check=True,
                   env=dict(os.environ, NODE_PATH=os.path.abspath(NODE_MODULES)))


def native(library, folder):
    lib = ctypes.CDLL(library)
    lib.tavrinel_last_error.restype = ctypes.c_char_p
    handle = ctypes.c_void_p()

    def check(status):
        if status != 0:
            raise SystemExit(lib.tavrinel_last_error().decode())

    check(lib.tavrinel_doc_new(ctypes.byref(handle)))
    for i, text in enumerate(PARAGRAPHS):
        data = text.encode()
        check(lib.tavrinel_doc_insert_text(handle, data, ctypes.c_size_t(len(data))))
        if i + 1 < len(PARAGRAPHS):
            check(lib.tavrinel_doc_key(handle, 3, 0))
    check(lib.tavrinel_doc_save_kzx(handle, os.path.join(folder, "plain.kzx").encode(), None))
    check(lib.tavrinel_doc_save_kzx(handle, os.path.join(folder, "sealed.kzx").encode(), PASSWORD.encode()))
    check(lib.tavrinel_doc_save_recovery_kzx(handle, os.path.join(folder, "recovery.kzx").encode(), None))
    lib.tavrinel_doc_free(handle)


def main():
    os.makedirs(OUT, exist_ok=True)
    work = tempfile.mkdtemp()
    try:
        python_docx(os.path.join(OUT, "python.docx"))
        odf_text(os.path.join(OUT, "python.odt"))
        odf_text(os.path.join(OUT, "python.ott"), "application/vnd.oasis.opendocument.text-template")
        shutil.move(office_convert(os.path.join(OUT, "python.odt"), "docx", work), os.path.join(OUT, "office.docx"))
        shutil.move(office_convert(os.path.join(OUT, "python.docx"), "odt", work), os.path.join(OUT, "office.odt"))
        shutil.move(office_convert(os.path.join(OUT, "python.docx"), "ott", work), os.path.join(OUT, "office.ott"))
        officecrypto(os.path.join(OUT, "python.docx"), os.path.join(OUT, "agile-officecrypto.docx"), "agile")
        officecrypto(os.path.join(OUT, "python.docx"), os.path.join(OUT, "standard-officecrypto.docx"), "standard")
        for name in ("agile-officecrypto.docx", "standard-officecrypto.docx"):
            subprocess.run(["msoffcrypto-tool", "-p", PASSWORD, os.path.join(OUT, name), os.path.join(work, name)],
                           check=True)
        native(sys.argv[1], OUT)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
