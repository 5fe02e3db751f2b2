#!/usr/bin/python3
"""Spelling in the real program on an X server of its own, with the small
ru_RU and en_US pair of tests/data/spell copied into the profile's
"dictionaries" folder: F7 and Enter correct the first misspelling, a
suggestion chosen from the right-click menu replaces its word, and "Добавить
в словарь" from that menu writes the word to the user's "custom.dic". Every
row reads its outcome back from outside: python-docx for the saved file, the
word list's bytes for the dictionary.

usage: spell_rows.py PROGRAM FONTS PEER

Prints one line a row; ends with 1 when any row fails, 77 when a tool is
missing.
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import window_rows as w  # noqa: E402  (the same arguments: PROGRAM FONTS PEER)
from session_rows import Session, paragraphs, wait_for  # noqa: E402

check = w.check
DICTIONARIES = os.path.join(HERE, "..", "data", "spell")
# The first suggestion of each word with the small pair, as hunspell -a gives it.
FIRST = {"Превет": "Привет"}
# A word neither checker has a suggestion for.
NO_SUGGESTIONS = "Щщщщщщщщщщ"


def hunspell_first(word):
    """hunspell's first suggestion with the same pair, or None."""
    if not shutil.which("hunspell"):
        return None
    d = ",".join(os.path.join(DICTIONARIES, n) for n in ("ru_RU", "en_US"))
    r = subprocess.run(["hunspell", "-i", "utf-8", "-a", "-d", d], input=word + "\n", capture_output=True,
                       text=True, timeout=30)
    for line in r.stdout.splitlines():
        if line.startswith("&"):
            return line.split(":", 1)[1].split(",")[0].strip()
    return None


def folder_with(texts):
    import docx
    from docx.shared import Pt
    folder = w.home()
    os.makedirs(folder + "/profile/dictionaries")
    for name in ("ru_RU.aff", "ru_RU.dic", "en_US.aff", "en_US.dic"):
        shutil.copy(os.path.join(DICTIONARIES, name), folder + "/profile/dictionaries/" + name)
    path = os.path.join(folder, "орфография.docx")
    d = docx.Document()
    for t in texts:
        d.add_paragraph().add_run(t).font.size = Pt(24)
    d.save(path)
    return folder, path


def panel_row(server):
    folder, path = folder_with(["Превет мир", "Hello world"])
    s = Session(server, folder, ["--window", path])
    if not s.window:
        check("the window of a document to check", False, str(s.end()))
        return
    # Marks come once the load thread is collected; the panel then walks to the first miss.
    s.wait_shown("spell-marks")
    s.x("key", "F7")
    s.wait_shown("spell-suggested")
    s.x("key", "Return")
    s.x("key", "Escape")
    s.x("key", "ctrl+s")
    want = FIRST["Превет"] + " мир"
    got = wait_for(lambda: (lambda p: p if p and p[0] == want else None)(paragraphs(path)), 20)
    check("F7 and Enter replace the first misspelling by its first suggestion, read back by python-docx",
          got is not None, "paragraphs %s" % paragraphs(path))
    theirs = hunspell_first("Превет")
    check("the first suggestion is hunspell's first", theirs in (None, FIRST["Превет"]), "hunspell: %r" % theirs)
    s.end()
    shutil.rmtree(folder)


def menu_rows(server):
    lines = ["Превет world", NO_SUGGESTIONS + " мир"]
    folder, path = folder_with(lines)
    s = Session(server, folder, ["--window", path])
    if not s.window or not all(t in s.nodes for t in lines):
        check("the window and its lines", False, "nodes %s, %s" % (s.nodes, s.end()))
        return
    s.wait_shown("spell-marks")
    # The first word of the first line, right-clicked; the first entry is its first suggestion.
    x, y = s.at(lines[0], 12, 16)
    s.click(x, y, button=3)
    s.x("key", "Down")
    s.x("key", "Return")
    s.x("key", "ctrl+s")
    want = FIRST["Превет"] + " world"
    got = wait_for(lambda: (lambda p: p if p and p[0] == want else None)(paragraphs(path)), 20)
    check("a suggestion chosen from the context menu replaces the word in the saved file", got is not None,
          "paragraphs %s" % paragraphs(path))

    # "Добавить в словарь" for a word without suggestions.
    x, y = s.at(lines[1], 12, 16)
    s.click(x, y, button=3)
    custom = folder + "/profile/dictionaries/custom.dic"
    # Without suggestions the first selectable entries are "Пропустить все"
    # and "Добавить в словарь".
    s.x("key", "Down")
    s.x("key", "Down")
    s.x("key", "Return")
    text = wait_for(lambda: (lambda t: t if t == NO_SUGGESTIONS + "\n" else None)(
        open(custom, encoding="utf-8").read() if os.path.exists(custom) else None), 10)
    check("Добавить в словарь writes the word to the user's custom.dic", text is not None,
          "custom.dic %r" % (open(custom, encoding="utf-8").read() if os.path.exists(custom) else None))
    s.end()
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "xprop", "openbox") if not shutil.which(t)]
    try:
        import docx  # noqa: F401
    except ImportError:
        missing.append("python3-docx")
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    server = w.Server()
    folder = w.home()
    wm = server.window_manager(server.env(folder))
    try:
        panel_row(server)
        menu_rows(server)
    finally:
        wm.terminate()
        wm.wait()
        server.end()
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if w.failures else 0


if __name__ == "__main__":
    sys.exit(main())
