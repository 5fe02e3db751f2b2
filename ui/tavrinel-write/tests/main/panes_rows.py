#!/usr/bin/python3
"""The side panes and the find card in the real window, driven by xdotool:
Ctrl+F, a Cyrillic query, Tab to the replacement and Ctrl+Shift+Enter to
replace every match, read from a PDF copy made through the palette; a click
on a card of the styles pane and Ctrl+S, read back with python3-docx; a
comment resolved and one deleted by their buttons, read back with lxml.

usage: panes_rows.py PROGRAM FONTS PEER
"""
import os
import shutil
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_rows as wr  # noqa: E402  (reads PROGRAM FONTS PEER from argv)
import session_rows as sr  # noqa: E402

TEXT = "Кот спит. КОТ ест. Рыжий кот и кошка."
WANT = "Пёс спит. Пёс ест. Рыжий Пёс и кошка."


def make_docx(path, text=TEXT):
    code = "import docx, sys\nd = docx.Document()\nd.add_paragraph(sys.argv[2])\nd.save(sys.argv[1])\n"
    subprocess.run(["/usr/bin/python3", "-c", code, path, text], check=True)


def wait_for(path, p, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and p.poll() is None:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return True
        time.sleep(0.1)
    return os.path.exists(path)


def replace_all_row(server):
    folder = wr.home()
    make_docx(folder + "/doc.docx")
    env = {"DISPLAY": server.display, "PATH": os.environ["PATH"]}
    subprocess.run(["setxkbmap", "-layout", "us,ru", "-option", "grp:alt_shift_toggle"], env=env, check=False)
    s = sr.Session(server, folder, ["--quit-after", "60000", "doc.docx"])
    target = folder + "/doc.pdf"
    written = False
    if s.window:
        s.x("key", "ctrl+f")
        s.wait_shown("find")
        s.x("type", "--delay", "30", "кот")
        s.x("key", "Tab")
        s.x("type", "--delay", "30", "Пёс")
        s.x("key", "ctrl+shift+Return")
        # Escape gives the keys back to the document; the palette exports it.
        s.x("key", "Escape")
        s.wait_shown("find", present=False)
        s.x("key", "ctrl+shift+p")
        s.wait_shown("palette")
        s.x("type", "--delay", "30", "экспорт в pdf")
        s.x("key", "Return")
        s.wait_shown("file-dialog")
        s.x("key", "Return")
        written = wait_for(target, s.proc)
    out, err = s.end()
    text = ""
    if written:
        r = subprocess.run(["pdftotext", "-enc", "UTF-8", target, "-"], capture_output=True)
        text = " ".join(r.stdout.decode("utf-8", "replace").split())
    wr.check("replace all typed into the find card reaches the document", text == WANT,
             "window %s, written %s, text %r, %s%s" % (s.window, written, text, out[-2000:], err))
    shutil.rmtree(folder)


def style_card_row(server):
    folder = wr.home()
    path = folder + "/doc.docx"
    make_docx(path, "Абзац для стиля")
    before = os.path.getmtime(path)
    width = 1400
    s = sr.Session(server, folder, ["--quit-after", "60000", "--size", "%dx900" % width, "doc.docx"])
    saved = False
    if s.window:
        # The third card, "Заголовок 1": the pane's body starts 46 px below the
        # ribbon, under two cards of 30 px and their 2 px gaps.
        s.click(width - 300 + 40, 163 + 46 + 64 + 15)
        s.x("key", "ctrl+s")
        saved = sr.wait_for(lambda: os.path.getmtime(path) != before, 30) is not None
    out, err = s.end()
    style = ""
    if saved:
        code = "import docx, sys\nprint(docx.Document(sys.argv[1]).paragraphs[0].style.name)\n"
        style = subprocess.run(["/usr/bin/python3", "-c", code, path], capture_output=True, text=True).stdout.strip()
    wr.check("a click on a styles pane card applies its style to the saved paragraph", style == "Heading 1",
             "window %s, saved %s, style %r, %s%s" % (s.window, saved, style, out[-2000:], err))
    shutil.rmtree(folder)

W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
W14 = "{http://schemas.microsoft.com/office/word/2010/wordml}"
W15 = "{http://schemas.microsoft.com/office/word/2012/wordml}"


def commented_docx(path):
    """A python3-docx file with one comment by Анна over its paragraph."""
    base = path + ".base"
    subprocess.run(["/usr/bin/python3", "-c", "import docx, sys\nd = docx.Document()\nd.save(sys.argv[1])\n", base],
                   check=True)
    with zipfile.ZipFile(base) as zin, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "word/document.xml":
                t = data.decode()
                at = t.index("<w:body>") + len("<w:body>")
                body = ('<w:p><w:commentRangeStart w:id="0"/><w:r><w:t>Текст с примечанием</w:t></w:r>'
                        '<w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r></w:p>')
                data = (t[:at] + body + t[at:]).encode()
            elif item.filename == "[Content_Types].xml":
                data = data.replace(b"</Types>", b'<Override PartName="/word/comments.xml" ContentType="application/'
                                    b'vnd.openxmlformats-officedocument.wordprocessingml.comments+xml"/></Types>')
            elif item.filename == "word/_rels/document.xml.rels":
                data = data.replace(b"</Relationships>", b'<Relationship Id="rIdC1" Type="http://schemas.openxml'
                                    b'formats.org/officeDocument/2006/relationships/comments" Target="comments.xml"/>'
                                    b'</Relationships>')
            zout.writestr(item, data)
        zout.writestr("word/comments.xml", ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:comments '
                                            'xmlns:w="%s"><w:comment w:id="0" w:author="Анна" w:initials="А" '
                                            'w:date="2024-03-05T14:07:00Z"><w:p><w:r><w:t>Проверить</w:t></w:r>'
                                            '</w:p></w:comment></w:comments>' % W_NS).encode())
    os.remove(base)


def saved_comments(path):
    """(author, text, done) of each comment of a saved file."""
    from lxml import etree
    w = "{%s}" % W_NS
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        if "word/comments.xml" not in names:
            return []
        done = {}
        if "word/commentsExtended.xml" in names:
            for e in etree.fromstring(z.read("word/commentsExtended.xml")):
                done[e.get(W15 + "paraId")] = e.get(W15 + "done")
        out = []
        for c in etree.fromstring(z.read("word/comments.xml")).findall(w + "comment"):
            flags = [done[p.get(W14 + "paraId")] for p in c.findall(w + "p") if p.get(W14 + "paraId") in done]
            out.append((c.get(w + "author"), "".join(c.itertext()), flags[-1] if flags else "0"))
        return out


def comment_button_row(server, button, want):
    folder = wr.home()
    path = folder + "/doc.docx"
    commented_docx(path)
    before = os.path.getmtime(path)
    s = sr.Session(server, folder, ["--quit-after", "60000", "--size", "1400x900", "--ax-press", button, "doc.docx"])
    saved = False
    if s.window:
        # The press is made after the first frame and said on a line of its
        # own; the keys after it are taken after it.
        sr.wait_for(lambda: any(l and l.startswith("ax-press") for l in list(s.lines)), 30)
        s.x("key", "ctrl+s")
        saved = sr.wait_for(lambda: os.path.getmtime(path) != before, 30) is not None
    out, err = s.end()
    got = saved_comments(path) if saved else None
    wr.check("the comments pane's «%s» reaches the saved comments part" % button, got == want,
             "window %s, saved %s, comments %r, %s" % (s.window, saved, got, out[-2000:]))
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "setxkbmap", "pdftotext") if not shutil.which(t)]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    server = wr.Server()
    try:
        replace_all_row(server)
        style_card_row(server)
        comment_button_row(server, "Решено", [("Анна", "Проверить", "1")])
        comment_button_row(server, "Удалить", [])
    finally:
        server.end()
    return 1 if wr.failures else 0


if __name__ == "__main__":
    sys.exit(main())
