#!/usr/bin/python3
"""The forms in the real window: each filled by xdotool typing on a us,ru
keyboard, submitted with Enter, the document saved with Ctrl+S and read back
by python-docx and lxml. Each step waits for the frame that shows it, and a
key that opens or submits a form for the frame with or without the form.

usage: form_rows.py PROGRAM FONTS PEER [--only ROW]
"""
import os
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import session_rows as s_rows  # noqa: E402  (the same arguments: PROGRAM FONTS PEER)
import window_rows as w  # noqa: E402

check = w.check
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def make_file(path, text):
    import docx
    d = docx.Document()
    d.add_paragraph(text)
    d.save(path)


def part(path, name):
    try:
        with zipfile.ZipFile(path) as z:
            return z.read(name).decode("utf-8") if name in z.namelist() else None
    except Exception:  # a file being written is read again
        return None


def session(server, text, env=None):
    folder = w.home()
    path = os.path.join(folder, "форма.docx")
    make_file(path, text)
    subprocess.run(["setxkbmap", "-layout", "us,ru", "-option", "grp:alt_shift_toggle"], env=s_rows.x_env(server),
                   check=False)
    s = s_rows.Session(server, folder, ["--window", path], env)
    return s, path, folder


def keys(s, *names):
    for n in names:
        s.x("key", n)


def link_row(server):
    s, path, folder = session(server, "Сайт компании")
    address = "https://example.org/путь?a=1&b=д"
    if s.window:
        keys(s, "ctrl+a", "ctrl+k")
        s.wait_shown("form")
        s.type(address)
        keys(s, "Return")
        s.wait_shown("form", present=False)
        keys(s, "ctrl+s")
    rels = s_rows.wait_for(lambda: (lambda t: t if t and address.replace("&", "&amp;") in t else None)(
        part(path, "word/_rels/document.xml.rels")), 20)
    body = part(path, "word/document.xml") or ""
    out, err = s.end()
    check("the link form typed on us,ru stores the address exactly as typed",
          rels is not None and "<w:hyperlink" in body, "rels %r, %s" % (rels, err))
    shutil.rmtree(folder)


def paragraph_row(server):
    import docx
    s, path, folder = session(server, "Абзац с отступом")
    if s.window:
        keys(s, "ctrl+shift+p")
        s.wait_shown("palette")
        s.type("абзац")
        keys(s, "Return")
        s.wait_shown("form")
        # The left indent shows "0": replaced; Tab on to the line spacing and the stops.
        keys(s, "BackSpace")
        s.type("1,5")
        keys(s, "Tab", "Tab", "Tab", "Tab", "Tab")
        keys(s, *(["BackSpace"] * 12))
        s.type("НЕ МЕНЬШЕ 14пт")
        keys(s, "Tab")
        s.type("120 справа точки; 20")
        keys(s, "Return")
        s.wait_shown("form", present=False)
        keys(s, "ctrl+s")

    def applied():
        try:
            f = docx.Document(path).paragraphs[0].paragraph_format
        except Exception:
            return None
        return f if f.left_indent is not None and abs(f.left_indent - 540000) < 635 else None
    f = s_rows.wait_for(applied, 20)
    out, err = s.end()
    stops = [(t.position, int(t.alignment), int(t.leader)) for t in f.tab_stops] if f else []
    ok = (f is not None and f.line_spacing is not None and abs(f.line_spacing - 177800) < 635 and len(stops) == 2
          and stops[1][1:] == (2, 1))
    check("the paragraph form typed on us,ru sets the indent, the line spacing and the stops", ok,
          "format %s, stops %s, %s" % (f and (f.left_indent, f.line_spacing), stops, err))
    shutil.rmtree(folder)


def comment_row(server):
    s, path, folder = session(server, "Цифры отчёта", {"QUOBRIX_USER": "Анна Мария", "USER": "root"})
    if s.window:
        keys(s, "ctrl+a", "ctrl+alt+m")
        s.wait_shown("form")
        s.type("Проверить цифры")
        keys(s, "Return")
        s.wait_shown("form", present=False)
        keys(s, "ctrl+s")
    comments = s_rows.wait_for(lambda: part(path, "word/comments.xml"), 20) or ""
    out, err = s.end()
    from lxml import etree
    got = []
    if comments:
        for c in etree.fromstring(comments.encode("utf-8")).iter(W + "comment"):
            got.append((c.get(W + "author"), c.get(W + "initials"), "".join(t.text or "" for t in c.iter(W + "t"))))
    check("the comment form records the author and initials of QUOBRIX_USER",
          got == [("Анна Мария", "АМ", "Проверить цифры")], "comments %s, %s" % (got, err))
    shutil.rmtree(folder)


def select_all_row(server):
    """Ctrl+A then typing replaces a one-line field's text: in the palette's
    query (Ctrl+A on the Cyrillic layout), then in the paragraph form's left
    indent, which python-docx reads back."""
    import docx
    from docx.shared import Cm
    folder = w.home()
    path = os.path.join(folder, "отступ.docx")
    d = docx.Document()
    d.add_paragraph("Абзац с отступом").paragraph_format.left_indent = Cm(1)
    d.save(path)
    subprocess.run(["setxkbmap", "-layout", "us,ru", "-option", "grp:alt_shift_toggle"], env=s_rows.x_env(server),
                   check=False)
    s = s_rows.Session(server, folder, ["--window", path])
    if s.window:
        keys(s, "ctrl+shift+p")
        s.wait_shown("palette")
        s.type("шрифт")
        keys(s, "ctrl+Cyrillic_ef")
        s.type("абзац")
        keys(s, "Return")
        s.wait_shown("form")
        # The field shows "1": Ctrl+A, and the typed value replaces it.
        keys(s, "ctrl+a")
        s.type("2,5")
        keys(s, "Return")
        s.wait_shown("form", present=False)
        keys(s, "ctrl+s")

    def applied():
        try:
            f = docx.Document(path).paragraphs[0].paragraph_format
        except Exception:
            return None
        # Until saved the file reads 1 cm, as 567 twips.
        return f if f.left_indent is not None and abs(f.left_indent - Cm(1)) > 635 else None
    f = s_rows.wait_for(applied, 20)
    out, err = s.end()
    check("Ctrl+A then typing replaces the palette's query and a form field's value",
          f is not None and abs(f.left_indent - Cm(2.5)) < 635,
          "left indent %s (want %s), late %s, %s" % (f and f.left_indent, Cm(2.5), s.late, err[-1000:]))
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "xprop", "openbox", "setxkbmap") if not shutil.which(t)]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    server = w.Server()
    folder = w.home()
    # Activating a window needs a window manager.
    wm = server.window_manager(server.env(folder))
    try:
        rows = [link_row, paragraph_row, comment_row, select_all_row]
        if "--only" in sys.argv:
            rows = [globals()[sys.argv[sys.argv.index("--only") + 1]]]
        for row in rows:
            row(server)
    finally:
        wm.terminate()
        wm.wait()
        server.end()
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if w.failures else 0


if __name__ == "__main__":
    sys.exit(main())
