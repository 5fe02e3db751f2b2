#!/usr/bin/python3
"""Creating, opening and saving text documents through ctypes, checked by
the readers of other projects: python3-docx, python3-odf, msoffcrypto-tool,
zipfile, qpdf and poppler's tools.
Usage: open_save.py <libtavrinel.so> <fixture folder>"""
import ctypes
import fcntl
import hashlib
import io
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile
from ctypes import POINTER, byref, c_int64, c_size_t, c_uint8, c_void_p, create_string_buffer

import docx
import msoffcrypto
from odf import teletype
from odf import text as odf_text
from odf.namespaces import TEXTNS
from odf.opendocument import load as odf_load

import tavrinel_ctypes as t

FIXTURES = sys.argv[2]
PASSWORD = "пароль-secret"
# What the fixtures were written with (make_open_fixtures.py).
PARAGRAPHS = ["Заголовок документа", "Первый абзац с кириллицей.", "Second paragraph in English.",
              "", "Ещё один абзац: числа 1 2 3."]
FILE_CHANGED = "Файл изменён. Сохраните правки под другим именем. / File changed; use Save As."
SAVE_IN_PROGRESS = "Файл сейчас сохраняется. Повторите попытку. / Save in progress; retry."
IMPORT_REFUSED = ("Импорт не может заменить исходник. Сохраните отдельную копию / save an imported document as a "
                  "separate copy")
EXPORT_REFUSED = "Экспорт не может заменить исходный документ. Выберите другое имя / export cannot replace its source"
TEMPLATE_CHANGED = ("Шаблон изменился после выбора. Обновите галерею и выберите его снова. / Template changed; refresh "
                    "the gallery.")

faults = []
lib = t.library()
# The sanitizer's runtime is preloaded for this process only; the tools run without it.
TOOLS_ENV = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}


def check(ok, what):
    if not ok:
        faults.append(what)


def err():
    return t.last_error(lib)


def enc(text):
    return None if text is None else text.encode("utf-8")


class Handle(t.Doc):
    def __init__(self, handle):
        self.lib = lib
        self.handle = handle


def new():
    return Handle(t.Doc(lib).handle)


def open_doc(path, password=None):
    """(status, handle or None); checks that a failure leaves NULL behind."""
    out = c_void_p(12345)
    if password is None:
        status = lib.tavrinel_doc_open(enc(path), byref(out))
    else:
        status = lib.tavrinel_doc_open_with_password(enc(path), enc(password), byref(out))
    if status != 0:
        check(out.value is None, f"{path}: a failed open leaves NULL")
        return status, None
    return status, Handle(out)


def docx_paragraphs(data):
    return [p.text for p in docx.Document(io.BytesIO(data)).paragraphs]


def odf_paragraphs(path):
    document = odf_load(path)
    body = document.text
    out = []

    def walk(node):
        for child in node.childNodes:
            if child.qname in ((TEXTNS, "p"), (TEXTNS, "h")):
                out.append(teletype.extractText(child))
            elif child.nodeType == child.ELEMENT_NODE:
                walk(child)
    walk(body)
    return out


def read(path):
    with open(path, "rb") as f:
        return f.read()


EMU_MM = 36000
LETTER = (7772400, 10058400)
A4 = (7560310, 10692130)
INCH = 914400
RU = (720090, 539750, 720090, 1080135)  # top, right, bottom, left


def creating(folder):
    cases = [("ru-RU", A4, RU), ("en", LETTER, (INCH,) * 4), ("de-DE", A4, (INCH,) * 4), ("pt_BR", A4, (INCH,) * 4),
             ("es-MX", LETTER, (INCH,) * 4), ("", LETTER, (INCH,) * 4), (None, LETTER, (INCH,) * 4)]
    for locale, page, margins in cases:
        out = c_void_p()
        status = lib.tavrinel_doc_new_locale(enc(locale), byref(out))
        check(status == 0, f"new_locale {locale!r}: {status} {err()}")
        if status != 0:
            continue
        d = Handle(out)
        path = os.path.join(folder, f"locale-{locale}.docx")
        check(lib.tavrinel_doc_save_docx(d.handle, enc(path)) == 0, f"save {locale!r}: {err()}")
        s = docx.Document(path).sections[0]
        got = (s.page_width, s.page_height, s.top_margin, s.right_margin, s.bottom_margin, s.left_margin,
               s.header_distance, s.footer_distance)
        want = page + margins + (457200, 457200)
        check(got == want, f"locale {locale!r}: page {got}, want {want}")
        d.close()
    out = c_void_p(7)
    check(lib.tavrinel_doc_new_locale(b"ru-\xff", byref(out)) == -3, "locale not UTF-8 is -3")
    check(err() == "локаль не UTF-8 / locale is not UTF-8", f"locale message: {err()}")
    check(out.value == 7, "a failed create leaves the pointer alone")


def opening(folder):
    docx_cases = ["python.docx", "office.docx"]
    odf_cases = ["python.odt", "office.odt", "python.ott", "office.ott"]
    for name in docx_cases + odf_cases + ["plain.kzx"]:
        path = os.path.join(FIXTURES, name)
        status, d = open_doc(path)
        check(status == 0, f"open {name}: {status} {err()}")
        if d is None:
            continue
        if name in docx_cases:
            want = docx_paragraphs(read(path))
        elif name in odf_cases:
            want = odf_paragraphs(path)
        else:
            want = PARAGRAPHS
        check(d.texts() == want, f"{name}: {d.texts()} != {want}")
        template = lib.tavrinel_doc_is_text_template(d.handle)
        check(template == name.endswith(".ott"), f"{name}: template flag {template}")
        d.close()

    # An imported template is never written over; a native package saves in place.
    for name in ("python.ott", "python.odt", "python.docx"):
        copy = os.path.join(folder, name)
        with open(copy, "wb") as f:
            f.write(read(os.path.join(FIXTURES, name)))
        status, d = open_doc(copy)
        before = read(copy)
        if name.endswith(".docx"):
            check(lib.tavrinel_doc_save_docx(d.handle, enc(copy)) == 0, f"DOCX saves over itself: {err()}")
        else:
            check(lib.tavrinel_doc_save_docx(d.handle, enc(copy)) == -1, f"{name}: saving over the import source")
            check(err() == copy + ": " + IMPORT_REFUSED, f"{name}: import text {err()}")
            check(read(copy) == before, f"{name}: left as it was")
        d.close()
    native = os.path.join(folder, "native.kzx")
    with open(native, "wb") as f:
        f.write(read(os.path.join(FIXTURES, "plain.kzx")))
    status, d = open_doc(native)
    d.type("Новое. ")
    check(lib.tavrinel_doc_save_kzx(d.handle, enc(native), None) == 0, f"native saves in place: {err()}")
    d.close()
    status, d = open_doc(native)
    check(d.texts()[0] == "Новое. " + PARAGRAPHS[0], f"the saved edit: {d.texts()}")
    d.close()

    # Templates through the digest.
    ott = os.path.join(FIXTURES, "python.ott")
    digest = bytearray(hashlib.sha256(read(ott)).digest())
    for changed, want in ((False, 0), (True, -7)):
        sha = bytearray(digest)
        if changed:
            sha[31] ^= 1
        out = c_void_p(99)
        status = lib.tavrinel_doc_open_from_template_verified(enc(ott), (c_uint8 * 32)(*sha), byref(out))
        check(status == want, f"verified open, changed {changed}: {status} {err()}")
        if changed:
            check(err() == TEMPLATE_CHANGED, f"template text: {err()}")
            check(out.value is None, "a changed template leaves NULL")
        else:
            d = Handle(out)
            check(lib.tavrinel_doc_is_text_template(d.handle), "opened from a template")
            d.close()
    out = c_void_p()
    check(lib.tavrinel_doc_open_from_template(enc(os.path.join(FIXTURES, "python.docx")), byref(out)) == 0,
          "any document opens as a template")
    check(lib.tavrinel_doc_is_text_template(out), "and is then one")
    lib.tavrinel_doc_free(out)

    # Encrypted documents.
    for name in ("agile-officecrypto.docx", "standard-officecrypto.docx", "sealed.kzx"):
        path = os.path.join(FIXTURES, name)
        for password in (None, "wrong"):
            status, d = open_doc(path, password)
            check(status == -6, f"{name} with {password!r}: {status} {err()}")
            check(err().startswith(path + ": "), f"{name}: the path first: {err()}")
        status, d = open_doc(path, PASSWORD)
        check(status == 0, f"{name} with the password: {status} {err()}")
        if d:
            check(d.texts() == PARAGRAPHS, f"{name}: {d.texts()}")
            d.close()

    # Files that cannot be read.
    for path in (folder, os.path.join(folder, "missing.docx"), ""):
        status, d = open_doc(path)
        check(status == -1, f"open {path!r}: {status}")
        check(err().startswith(path + ": "), f"open {path!r}: the path first: {err()}")


def lock_name(path):
    name = os.path.basename(path)
    return os.path.join(os.path.dirname(path), ".quobrix-lock-" + hashlib.sha256(name.lower().encode()).hexdigest())


def saving(folder):
    status, d = open_doc(os.path.join(FIXTURES, "python.docx"))
    original = docx.Document(os.path.join(FIXTURES, "python.docx"))
    saved = os.path.join(folder, "saved.docx")
    check(lib.tavrinel_doc_save_docx(d.handle, enc(saved)) == 0, f"save_docx: {err()}")
    back = docx.Document(saved)
    check([p.text for p in back.paragraphs] == [p.text for p in original.paragraphs], "saved paragraphs")
    check([p.style.name for p in back.paragraphs] == [p.style.name for p in original.paragraphs],
          f"saved styles: {[p.style.name for p in back.paragraphs]}")
    check(len(back.sections) == len(original.sections), "saved sections")

    # Encrypted DOCX.
    secret = os.path.join(folder, "secret.docx")
    check(lib.tavrinel_doc_save_docx_with_password(d.handle, enc(secret), enc(PASSWORD)) == 0, f"encrypted: {err()}")
    with open(secret, "rb") as f:
        office = msoffcrypto.OfficeFile(f)
        office.load_key(password=PASSWORD)
        plain = io.BytesIO()
        office.decrypt(plain)
    check(docx_paragraphs(plain.getvalue()) == PARAGRAPHS, "decrypted paragraphs")
    empty = os.path.join(folder, "empty-password.docx")
    check(lib.tavrinel_doc_save_docx_with_password(d.handle, enc(empty), b"") == -3, "empty password is -3")
    check(err() == "пустой пароль / empty password", f"empty password text: {err()}")
    check(not os.path.exists(empty), "and writes nothing")

    # Native packages, plain and sealed.
    for password, name in ((None, "plain.kzx"), ("", "empty.kzx"), (PASSWORD, "sealed.kzx")):
        path = os.path.join(folder, name)
        check(lib.tavrinel_doc_save_kzx(d.handle, enc(path), enc(password)) == 0, f"save_kzx {name}: {err()}")
        status, back = open_doc(path)
        check(status == (-6 if password else 0), f"{name} opens without a password: {status}")
        if password:
            status, back = open_doc(path, password)
        if back:
            check(back.texts() == PARAGRAPHS, f"{name} reads back")
            back.close()
    d.close()

    # Someone else changes the file between the open and the save.
    path = os.path.join(folder, "changed.kzx")
    with open(path, "wb") as f:
        f.write(read(os.path.join(FIXTURES, "plain.kzx")))
    status, d = open_doc(path)
    subprocess.run(["/usr/bin/python3", "-c", "import sys; open(sys.argv[1], 'wb').write(b'theirs')", path],
                   check=True)
    check(lib.tavrinel_doc_save_kzx(d.handle, enc(path), None) == -7, "a changed file is -7")
    check(err() == FILE_CHANGED, f"changed text: {err()}")
    check(read(path) == b"theirs", "the other writer's bytes stay")

    # A save lock held elsewhere.
    path = os.path.join(folder, "locked.docx")
    check(lib.tavrinel_doc_save_docx(d.handle, enc(path)) == 0, "a new file")
    fd = os.open(lock_name(path), os.O_RDWR | os.O_CREAT, 0o600)
    fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_WRLCK, 0, 0, 0, 0))
    check(lib.tavrinel_doc_save_docx(d.handle, enc(path)) == -7, "a held lock is -7")
    check(err() == SAVE_IN_PROGRESS, f"lock text: {err()}")
    os.close(fd)
    check(lib.tavrinel_doc_save_docx(d.handle, enc(path)) == 0, f"saves once the lock is gone: {err()}")

    # ODF exports.
    for call, name, mimetype in ((lib.tavrinel_doc_save_odt, "out.odt", "application/vnd.oasis.opendocument.text"),
                                 (lib.tavrinel_doc_save_ott, "out.ott",
                                  "application/vnd.oasis.opendocument.text-template")):
        target = os.path.join(folder, name)
        check(call(d.handle, enc(target)) == 0, f"{name}: {err()}")
        check(odf_paragraphs(target) == PARAGRAPHS, f"{name} in python3-odf: {odf_paragraphs(target)}")
        with zipfile.ZipFile(target) as z:
            first = z.infolist()[0]
            check(first.filename == "mimetype" and first.compress_type == zipfile.ZIP_STORED, f"{name}: mimetype")
            check(z.read("mimetype") == mimetype.encode(), f"{name}: mimetype text")
    check(lib.tavrinel_doc_save_odt(d.handle, enc(path)) == -1, "an export onto its own file")
    check(err() == path + ": " + EXPORT_REFUSED, f"export text: {err()}")
    # Core properties set through the interface reach the DOCX.
    core = ("<cp:coreProperties xmlns:cp='http://schemas.openxmlformats.org/package/2006/metadata/core-properties' "
            "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title>Зимний отчёт</dc:title>"
            "<dc:creator>Анна</dc:creator></cp:coreProperties>").encode()
    check(lib.tavrinel_doc_set_properties_xml(d.handle, 3, core, len(core)) == 0, f"core properties: {err()}")
    check(lib.tavrinel_doc_properties_format(d.handle) == 3, "stored as core properties")
    with_core = os.path.join(folder, "core.docx")
    check(lib.tavrinel_doc_save_docx(d.handle, enc(with_core)) == 0, f"save with core properties: {err()}")
    props = docx.Document(with_core).core_properties
    check((props.title, props.author) == ("Зимний отчёт", "Анна"), f"core properties read back: {props.title!r}")
    warnings = t.read_text(lambda dst, c, n: lib.tavrinel_doc_odt_warnings(d.handle, dst, c, n))
    check(warnings == "", f"a plain document loses nothing: {warnings!r}")
    d.close()


def pdf(folder):
    status, d = open_doc(os.path.join(FIXTURES, "office.docx"))
    for _ in range(40):
        d.type("Строка текста, которая повторяется, чтобы вышло несколько страниц. ")
    target = os.path.join(folder, "out.pdf")
    check(lib.tavrinel_doc_export_pdf(d.handle, enc(target)) == 0, f"export_pdf: {err()}")
    check(subprocess.run(["qpdf", "--check", target], capture_output=True).returncode == 0, "qpdf --check")
    info = subprocess.run(["pdfinfo", target], capture_output=True, text=True).stdout
    pages = lib.tavrinel_doc_page_count(d.handle)
    check(re.search(rf"^Pages:\s+{pages}$", info, re.M) is not None, f"page count {pages}: {info}")
    # pdfinfo rounds sizes to a tenth of a point; the page objects hold them exactly.
    plain = os.path.join(folder, "plain.pdf")
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", target, plain], check=True)
    boxes = re.findall(rb"/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\]", read(plain))
    check(len(boxes) == pages, f"{len(boxes)} page boxes")
    for page in range(pages):
        w, h = c_int64(), c_int64()
        lib.tavrinel_doc_page_size(d.handle, page, byref(w), byref(h))
        if page < len(boxes):
            x0, y0, x1, y1 = (float(v) for v in boxes[page])
            check(abs((x1 - x0) - w.value / 12700) < 0.01 and abs((y1 - y0) - h.value / 12700) < 0.01,
                  f"page {page} size {boxes[page]} for {w.value} x {h.value}")
        lines = []
        para, x, y, width, height = ctypes.c_int32(), c_int64(), c_int64(), c_int64(), c_int64()
        for line in range(lib.tavrinel_doc_line_count(d.handle, page)):
            lines.append(t.read_text(lambda dst, c, n: lib.tavrinel_doc_line(
                d.handle, page, line, byref(para), byref(x), byref(y), byref(width), byref(height), dst, c, n)))
        text = subprocess.run(["pdftotext", "-f", str(page + 1), "-l", str(page + 1), "-layout", target, "-"],
                              capture_output=True, text=True).stdout
        check(" ".join(text.split()) == " ".join(" ".join(lines).split()), f"page {page} text")
    fonts = subprocess.run(["pdffonts", target], capture_output=True, text=True).stdout.splitlines()[2:]
    check(fonts and all(re.match(r"[A-Z]{6}\+", f) and " yes " in f for f in fonts), f"fonts: {fonts}")
    d.close()


def office_check(folder):
    """LibreOffice reads every DOCX and ODT written above: one call for all."""
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder)
                   if f.endswith((".docx", ".odt")) and not f.startswith(("secret", ".")))
    out = os.path.join(folder, "pdf")
    profile = tempfile.mkdtemp()
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "pdf",
                    "--outdir", out] + files, capture_output=True, timeout=600, env=TOOLS_ENV)
    for f in files:
        pdf_path = os.path.join(out, os.path.splitext(os.path.basename(f))[0] + ".pdf")
        if not os.path.exists(pdf_path):
            check(False, f"LibreOffice did not convert {f}")
            continue
        text = " ".join(subprocess.run(["pdftotext", pdf_path, "-"], capture_output=True, text=True).stdout.split())
        want = docx_paragraphs(read(f)) if f.endswith(".docx") else odf_paragraphs(f)
        for p in want:
            check(" ".join(p.split()) in text, f"{os.path.basename(f)}: {p!r} not in LibreOffice's PDF")


def main():
    if not t.fonts_ready():
        print("skipped: no font bundle")
        sys.exit(0)
    with tempfile.TemporaryDirectory() as folder:
        creating(folder)
        opening(folder)
        saving(folder)
        pdf(folder)
        if "--office" in sys.argv:
            office_check(folder)
    print("\n".join(faults) if faults else "ok")
    sys.exit(1 if faults else 0)


main()
