#!/usr/bin/python3
"""The side panes and the find card in the real window, driven by xdotool:
Ctrl+F, a Cyrillic query, Tab to the replacement and Ctrl+Shift+Enter to
replace every match, read from a PDF copy made through the palette; a click
on a card of the styles pane and Ctrl+S, read back with python3-docx.

usage: panes_rows.py PROGRAM FONTS PEER
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_rows as wr  # noqa: E402  (reads PROGRAM FONTS PEER from argv)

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
    p = wr.start(server, ["--quit-after", "20000", "doc.docx"], folder)
    window = wr.window_of(wr.first_line(p))
    target = folder + "/doc.pdf"
    written = False
    if window:
        time.sleep(1)
        wr.xdotool(server, "windowfocus", window)
        wr.xdotool(server, "key", "ctrl+f")
        time.sleep(0.3)
        wr.xdotool(server, "type", "--delay", "30", "кот")
        wr.xdotool(server, "key", "Tab")
        wr.xdotool(server, "type", "--delay", "30", "Пёс")
        wr.xdotool(server, "key", "ctrl+shift+Return")
        time.sleep(0.5)
        # Escape gives the keys back to the document; the palette exports it.
        wr.xdotool(server, "key", "Escape")
        wr.xdotool(server, "key", "ctrl+shift+p")
        time.sleep(0.3)
        wr.xdotool(server, "type", "--delay", "30", "экспорт в pdf")
        time.sleep(0.5)
        wr.xdotool(server, "key", "Return")
        time.sleep(0.5)
        wr.xdotool(server, "key", "Return")
        written = wait_for(target, p)
    if p.poll() is None:
        p.kill()
    out, err = p.communicate()
    text = ""
    if written:
        r = subprocess.run(["pdftotext", "-enc", "UTF-8", target, "-"], capture_output=True)
        text = " ".join(r.stdout.decode("utf-8", "replace").split())
    wr.check("replace all typed into the find card reaches the document", text == WANT,
             "window %s, written %s, text %r, %s" % (window, written, text, err.decode("utf-8", "replace")))
    shutil.rmtree(folder)


def style_card_row(server):
    folder = wr.home()
    path = folder + "/doc.docx"
    make_docx(path, "Абзац для стиля")
    before = os.path.getmtime(path)
    width = 1400
    p = wr.start(server, ["--quit-after", "20000", "--size", "%dx900" % width, "doc.docx"], folder)
    window = wr.window_of(wr.first_line(p))
    saved = False
    if window:
        time.sleep(1)
        # The third card, "Заголовок 1": the pane's body starts 46 px below the
        # ribbon, under two cards of 30 px and their 2 px gaps.
        wr.xdotool(server, "mousemove", "--window", window, width - 300 + 40, 163 + 46 + 64 + 15)
        wr.xdotool(server, "click", "1")
        time.sleep(0.5)
        wr.xdotool(server, "key", "ctrl+s")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and not saved:
            saved = os.path.getmtime(path) != before
            time.sleep(0.1)
    if p.poll() is None:
        p.kill()
    out, err = p.communicate()
    style = ""
    if saved:
        code = "import docx, sys\nprint(docx.Document(sys.argv[1]).paragraphs[0].style.name)\n"
        style = subprocess.run(["/usr/bin/python3", "-c", code, path], capture_output=True, text=True).stdout.strip()
    wr.check("a click on a styles pane card applies its style to the saved paragraph", style == "Heading 1",
             "window %s, saved %s, style %r, %s" % (window, saved, style, err.decode("utf-8", "replace")))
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
    finally:
        server.end()
    return 1 if wr.failures else 0


if __name__ == "__main__":
    sys.exit(main())
