#!/usr/bin/python3
"""The built-in templates in the real window: each id on the command line
starts its workbook under the template's title, untouched (Ctrl+W closes at
once), and an unknown id says so while the window starts all the same; and
the gallery as a person opens it: «Файл», «Создать» and a template's tile
clicked where --ax-dump puts them fill the blank window with the template,
the same picture the command line's start of it draws.

usage: template_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import audit_rows as a  # noqa: E402
import drawn as dr  # noqa: E402
import structure_rows as s  # noqa: E402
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
    log = w.logged(server, args, folder)
    window = w.shown_window(server, log)
    shown, status = None, None
    if window:
        def named():
            t = w.title(server, window) or ""
            return t if "Vizaza" in t and t.startswith(name) else None
        shown = w.wait_for(named, timeout=30) or w.title(server, window)
        dr.settle(log)
        w.keys(server, window, "ctrl+w")
        try:
            status = log.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass
    log.end()
    err = "".join(log.errors) if status is not None else ""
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


def pressed(server, folder, presses):
    """--ax-dump of the blank window with the names pressed in turn: the
    rectangles of the frame after the last press, by name."""
    first, after, _ = dr.walk(server, folder, None, presses)
    if not presses:
        return first
    found = {}
    for _, name, rect in after:
        found.setdefault(name, rect)
    return found


def picture_of(server, window, folder, name):
    """The window's picture once it is steady, the pointer out of the way."""
    a.rest(server, window)
    return dr.still(server, window, w.live_log(), os.path.join(folder, name + ".png"))


def moved(got, before):
    """Whether a tenth of the window changed: a new page, not a hover."""
    if got is None or before is None or got.shape != before.shape:
        return got is not None
    return (got[:, :, :3] != before[:, :, :3]).any(axis=2).mean() > 0.1


def from_gallery(server, folder, rects, ident, title):
    """The blank window's «Файл», «Создать» and the template's tile clicked:
    the title it then shows and its picture."""
    log = w.logged(server, [], folder)
    window = w.shown_window(server, log)
    shown = picture = None
    if window:
        w.wait_for(lambda: "Vizaza" in (w.title(server, window) or ""), timeout=30)
        # A loaded machine may take a click before the frame it was aimed at
        # is drawn: each page is waited for (a change well past a hover's)
        # before the next click, and a click that changed nothing is given again.
        path = os.path.join(folder, "step.png")
        for rect in rects[:-1]:
            before = a.capture(server, window, path)
            for _ in range(2):
                s.click(server, window, rect)
                if a.capture(server, window, path, until=lambda got: moved(got, before)) is not None and \
                        moved(w.pixels(path), before):
                    break
        s.click(server, window, rects[-1])
        shown = w.wait_for(lambda: (w.title(server, window) or "").startswith(title) and w.title(server, window),
                           timeout=30) or w.title(server, window)
        picture = picture_of(server, window, folder, "gallery-" + ident)
    log.end()
    return shown, picture


def from_command_line(server, folder, ident, title):
    log = w.logged(server, ["--template", ident], folder)
    window = w.shown_window(server, log)
    picture = None
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(title), timeout=30)
        picture = picture_of(server, window, folder, "command-" + ident)
    log.end()
    return picture


def gallery_rows(server):
    entries = catalogue()
    folder = w.home()
    file_tab = pressed(server, folder, []).get("Файл")
    create = pressed(server, folder, ["Файл"]).get("Создать")
    tiles = pressed(server, folder, ["Файл", "Создать"])
    # The first template and the last one the gallery shows without scrolling.
    shown = [(ident, title) for ident, title in entries if "Шаблон: " + title in tiles]
    w.check("«Файл», «Создать»: the gallery lists tiles for the templates (--ax-dump)",
            file_tab and create and len(shown) >= 2, (file_tab, create, sorted(tiles)[:40]))
    for ident, title in (shown[:1] + shown[-1:]) if len(shown) >= 2 else []:
        got, picture = from_gallery(server, folder, [file_tab, create, tiles["Шаблон: " + title]], ident, title)
        want = from_command_line(server, folder, ident, title)
        same = picture is not None and want is not None and picture.shape == want.shape and \
            (picture[:, :, :3] == want[:, :, :3]).all()
        differing = int((picture[:, :, :3] != want[:, :, :3]).any(axis=2).sum()) \
            if picture is not None and want is not None and picture.shape == want.shape else None
        w.check("the gallery's tile «%s» fills the blank window with it: titled, unmarked, and drawn as "
                "--template %s draws it" % (title, ident),
                bool(got) and got.startswith(title) and "•" not in got and same, (got, differing))
    shutil.rmtree(folder)


def main():
    rows_wanted = [rows, gallery_rows]
    if "--only" in sys.argv:
        rows_wanted = [globals()[sys.argv[sys.argv.index("--only") + 1]]]
    return w.run_rows(rows_wanted, tools=("Xvfb", "xdotool", "xprop", "import"))


if __name__ == "__main__":
    sys.exit(main())
