#!/usr/bin/python3
"""The built-in templates in the real window: each id on the command line
starts its workbook under the template's title, untouched (Ctrl+W closes at
once), and an unknown id says so while the window starts all the same.

usage: template_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_rows as w  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def catalogue():
    """(id, title) in the catalogue's order, read from its one table."""
    import re
    path = os.path.join(HERE, "..", "..", "..", "tavrinel-broker", "builtin_templates.h")
    text = open(path, encoding="utf-8").read()
    sheets = text[text.index("SHEETS = {{"):]
    return re.findall(r'\{"([a-z-]+)", "([^"]+)",', sheets[:sheets.index("}};")])


def started(server, args, name=""):
    """The window's title once it names the workbook (`name`, else any title
    of the program) and how Ctrl+W ends it."""
    folder = w.home()
    p = w.start(server, args, folder)
    window = w.find_window(server)
    shown, status = None, None
    if window:
        def named():
            t = w.title(server, window) or ""
            return t if "Vizaza" in t and t.startswith(name) else None
        shown = w.wait_for(named, timeout=30) or w.title(server, window)
        time.sleep(0.3)
        w.keys(server, window, "ctrl+w")
        try:
            status = p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            pass
    err = p.stderr.read().decode("utf-8", "replace") if status is not None else ""
    w.stop(p)
    shutil.rmtree(folder)
    return shown, status, err


def rows(server):
    entries = catalogue()
    w.check("the catalogue lists thirty templates", len(entries) == 30, entries)
    for ident, name in entries:
        shown, status, err = started(server, ["--template", ident], name)
        w.check("--template %s starts «%s», unmarked, and Ctrl+W closes at once" % (ident, name),
                shown and shown.startswith(name) and "•" not in shown and status == 0 and err == "",
                (shown, status, err))
    shown, status, err = started(server, ["--template", "Budget"])
    w.check("--template Budget says there is no such template and the window starts",
            shown and status == 0 and "шаблон / template: нет шаблона «Budget» / no such template\n" in err,
            (shown, status, err))


def main():
    return w.run_rows([rows])


if __name__ == "__main__":
    sys.exit(main())
