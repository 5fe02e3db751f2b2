#!/usr/bin/python3
"""A new user's first steps in the real window, on a 1280 × 800 screen where
the print panel is taller than the window: the first save of a new book,
the print panel scrolled by real wheel turns and its export reached, the
command search, Файл left with Escape, Enter after a run of Tabs, dialogs
at rest, an opened text file's widths, the tab menu's select-all, the
status average, the template cards, the file dialog's names; keys and
wheel by xdotool, the window's capture against its dumped frame, the saved
files read by openpyxl.

usage: first_use_rows.py PROGRAM FONTS PEER [--only ROW]

PROGRAM is any build's program: the same rows run against the sanitized
test build and the Release program folder.
"""
import os
import re
import shutil
import subprocess
import sys

import window_rows as w  # noqa: E402  (reads PROGRAM, FONTS and PEER from the same arguments)

SCREEN = "1280x800x24"
# Файл's list of pages ends here; the print page's column starts right of it.
SIDEBAR = 240
# Letters as xdotool names them, for typing a file name into the dialog.
NAMED = {".": "period", "-": "minus", " ": "space"}


def typed(text):
    return [NAMED.get(c, c) for c in text]


def started(server, folder, args=()):
    """The program on a new book with its frame log, its window found and its title shown."""
    log = w.logged(server, list(args), folder)
    window = w.shown_window(server, log)
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").endswith("Quobrix Vizaza"), timeout=30)
    return log, window


def ended(run):
    """Ends a run started logged or plain."""
    if isinstance(run, subprocess.Popen):
        w.stop(run)
    else:
        run.end()


def typing(server, window, *names):
    """Each key once the frame that took the one before is shown: a dialog a
    key opens takes the next keys whenever it is drawn."""
    w.send_keys(server, window, w.live_log(), *names)


def last_nodes(out, right_of=None):
    """The nodes of the frame the window held as it closed, by name; with
    `right_of`, only those whose left edge lies at or past that x."""
    nodes = {}
    for line in out.splitlines():
        m = w.LAST_NODE.match(line)
        if m:
            rect = tuple(int(m.group(i)) for i in range(3, 7))
            if right_of is None or rect[0] >= right_of:
                nodes.setdefault(m.group(2), rect)
    return nodes


def walk(server, folder, presses):
    """--ax-dump of a new book with the names pressed in turn: the first
    frame's rectangles by name, and the nodes after the last press."""
    first, after, _ = w.ax_walk(server, folder, None, presses)
    return first, after


def first_save(server, documents):
    """A typed number, Ctrl+S, a typed name and Enter: where the file went."""
    import openpyxl
    folder = w.home()
    if documents:
        os.makedirs(folder + "/Documents")
    p, window = started(server, folder)
    named = value = None
    if window:
        typing(server, window, "5", "Return")
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=30)
        typing(server, window, "ctrl+s")
        typing(server, window, *typed("trial.xlsx"), "Return")
        named = w.wait_for(lambda: (w.title(server, window) or "").startswith("trial.xlsx") and
                           w.title(server, window), timeout=30)
    ended(p)
    where = folder + ("/Documents" if documents else "")
    if os.path.exists(where + "/trial.xlsx"):
        value = openpyxl.load_workbook(where + "/trial.xlsx").active["A1"].value
    books = sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, files in os.walk(folder) for f in files
                   if f.endswith(".xlsx") and "/profile" not in d)
    shutil.rmtree(folder)
    return named, value, books


def first_save_rows(server):
    """The suggested «Книга1» is replaced by the typed name, and the dialog
    opens on a folder it can write: Documents, else the home folder."""
    for documents, where in [(False, "trial.xlsx"), (True, "Documents/trial.xlsx")]:
        named, value, books = first_save(server, documents)
        w.check("the first save of a new book with%s Documents: typed «trial.xlsx» and Enter write %s"
                % ("" if documents else "out", where),
                named == "trial.xlsx — Quobrix Vizaza" and value == 5 and books == [where], (named, value, books))


def window_size_row(server):
    """The window's own first size (1440 × 900) fits the 1280 × 800 screen."""
    folder = w.home()
    log, window = w.timed_logged(server, ["--dump-frame", "s.png"], folder)
    shown = w.window_size(server, window) if window else None
    status, out = w.closed(server, log, window, folder)
    m = w.DUMPED.search(out)
    w.check("on a 1280 × 800 screen the window opens 1280 × 800",
            status == 0 and shown == (1280, 800) and m and (int(m.group(2)), int(m.group(3))) == (1280, 800),
            (shown, out))
    shutil.rmtree(folder)


WHEEL = re.compile(r", wheel (\d+)")


def wheel_taken(log):
    """The wheel turns the last frame shown had taken."""
    m = WHEEL.search(w.last_frame_line(log))
    return int(m.group(1)) if m else 0


def print_panel(server, folder, turns, then=()):
    """Ctrl+P, `turns` real wheel turns down over the settings column, then
    the actions in `then`: the last frame's nodes, its pixels and the
    window's capture, each step once the frame that took the one before is
    shown; the close then dumps the frame it ends on."""
    log, window = w.timed_logged(server, ["--ax-dump", "--dump-frame", "p.png"], folder)
    cap = folder + "/p.cap.png"
    if window:
        w.send_keys(server, window, log, "ctrl+p")
        # Over the settings column, right of Файл's list of pages: the wheel turns where the pointer is.
        subprocess.run(["xdotool", "mousemove", "--window", str(window), "420", "500"], env=server.tool_env())
        for turn in range(turns):
            subprocess.run(["xdotool", "click", "5"], env=server.tool_env())
            if not log.wait(lambda: wheel_taken(log) > turn):
                w.check("the frame after wheel turn %d is shown" % (turn + 1), False, log.lines[-3:])
                break
        for action in then:
            action(window)
        log.wait(lambda: w.settled(log))
        subprocess.run(["import", "-window", str(window), cap], env=server.tool_env())
    status, out = w.closed(server, log, window, folder, asks=True)
    dump = folder + "/p.png"
    got = w.pixels(dump) if status == 0 and os.path.exists(dump) else None
    shot = w.pixels(cap) if os.path.exists(cap) else None
    return last_nodes(out, right_of=SIDEBAR), got, shot, (status, out[-800:])


def inside(rect, height=800):
    return rect is not None and rect[1] >= 0 and rect[1] + rect[3] <= height and rect[3] > 0


def print_panel_rows(server):
    """The print panel's settings column scrolls down with the wheel: «Экспорт
    в PDF…» and «Печать…», below the edge at first, come into the window;
    a click on the export and a typed name write the PDF."""
    folder = w.home()
    nodes, got, shot, detail = print_panel(server, folder, 0)
    w.check("Файл → Печать at 1280 × 800: the settings column is taller than the window",
            "Печать…" not in nodes or not inside(nodes.get("Печать…")), (nodes.get("Печать…"), detail))
    nodes, got, shot, detail = print_panel(server, folder, 12)
    export, print_button = nodes.get("Экспорт в PDF…"), nodes.get("Печать…")
    w.check("twelve wheel turns down over the column bring «Экспорт в PDF…» and «Печать…» into the window",
            inside(export) and inside(print_button), (export, print_button, detail))
    w.check("the scrolled print panel: import -window equals --dump-frame",
            got is not None and shot is not None and got.shape == shot.shape and
            (got[:, :, :3] == shot[:, :, :3]).all(), detail)
    if inside(export):
        x, y = export[0] + export[2] // 2, export[1] + export[3] // 2

        def click_export(window):
            log = w.live_log()
            w.send_click_drawn(server, window, log, (x, y))
            w.send_keys(server, window, log, *typed("panel"), "Return")
            w.wait_for(lambda: os.path.exists(folder + "/panel.pdf"), timeout=30)

        print_panel(server, folder, 12, [click_export])
    pdf = open(folder + "/panel.pdf", "rb").read(5) if os.path.exists(folder + "/panel.pdf") else b""
    w.check("a click on the scrolled-to «Экспорт в PDF…» and a typed name write panel.pdf", pdf == b"%PDF-", pdf)
    shutil.rmtree(folder)


def pdf_search_rows(server):
    """«PDF» typed into the command search finds the export, and Файл lists it."""
    folder = w.home()
    p, window = started(server, folder)
    if window:
        typing(server, window, "alt+q")
        typing(server, window, "P", "D", "F")
        typing(server, window, "Return")
        typing(server, window, *typed("search"), "Return")
        w.wait_for(lambda: os.path.exists(folder + "/search.pdf"), timeout=30)
    ended(p)
    pdf = open(folder + "/search.pdf", "rb").read(5) if os.path.exists(folder + "/search.pdf") else b""
    w.check("«PDF» in the command search and Enter open the export; a typed name writes the PDF", pdf == b"%PDF-",
            pdf)
    first, after = walk(server, folder, ["Файл"])
    names = [name for _, name, _ in after]
    w.check("Файл lists «Экспорт в PDF…» beside «Печать»", "Экспорт в PDF…" in names and "Печать" in names, names)
    shutil.rmtree(folder)


def file_view_escape_row(server):
    """Escape leaves Файл: the frame after it is the sheet's again."""
    folder = w.home()
    status, out, err = w.run(server, ["--quit-after", "800", "--dump-frame", "plain.png"], folder)
    plain = w.pixels(folder + "/plain.png") if status == 0 else None
    first, after = walk(server, folder, ["Файл"])
    log, window = w.timed_logged(server, ["--dump-frame", "back.png"], folder)
    rect = first.get("Файл")
    if window and rect:
        w.send_click_drawn(server, window, log, (rect[0] + rect[2] // 2, rect[1] + rect[3] // 2))
        w.send_keys(server, window, log, "Escape")
        # The pointer off the tab, so that no hover is drawn; the frame that took the move is dumped.
        seen = log.frames
        subprocess.run(["xdotool", "mousemove", "--window", str(window), "1270", "790"], env=server.tool_env())
        log.wait(lambda: log.frames > seen)
        log.wait(lambda: w.settled(log))
    status, out = w.closed(server, log, window, folder)
    back = w.pixels(folder + "/back.png") if status == 0 else None
    opened = any(name == "Сведения" for _, name, _ in after)
    w.check("Файл opens its page, and Escape goes back to the sheet",
            opened and plain is not None and back is not None and plain.shape == back.shape and
            (plain[:, :, :3] == back[:, :, :3]).all(), (opened, status, out[-500:]))
    shutil.rmtree(folder)


def tab_enter_row(server):
    """A1 Tab B1 Tab C1 Enter: the next value goes into A2, where the Tab run
    started, as LibreOffice and the usual spreadsheets put it."""
    import openpyxl
    folder = w.home()
    p, window = started(server, folder)
    got = {}
    if window:
        typing(server, window, "1", "Tab", "2", "Tab", "3", "Return", "4", "Return")
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=30)
        typing(server, window, "ctrl+s")
        typing(server, window, *typed("tabs.xlsx"), "Return")
        w.wait_for(lambda: (w.title(server, window) or "").startswith("tabs.xlsx"), timeout=30)
    ended(p)
    if os.path.exists(folder + "/tabs.xlsx"):
        sheet = openpyxl.load_workbook(folder + "/tabs.xlsx").active
        got = {c.coordinate: c.value for row in sheet.iter_rows() for c in row if c.value is not None}
    w.check("1 Tab 2 Tab 3 Enter 4 Enter: the 4 lands in A2", got == {"A1": 1, "B1": 2, "C1": 3, "A2": 4}, got)
    shutil.rmtree(folder)


def timed(server, folder, args, actions=(), quit_after=None):
    """A run with --ax-dump and --dump-frame: the actions (each given the
    window) while it runs, then its frame count, the last frame's nodes and
    the nodes after its --ax-press names. With `quit_after` it ends by that
    timer (a row counting the frames of a time); otherwise by its close once
    the window has settled after the actions and its presses."""
    base = ["--ax-dump", "--dump-frame", "t.png"] + list(args)
    if quit_after is not None:
        p = w.start(server, ["--quit-after", str(quit_after)] + base, folder)
        window = w.window_of(w.first_line(p))
        if window:
            for action in actions:
                action(window)
        status, out, err = w.finish(p)
    else:
        log, window = w.timed_logged(server, base, folder)
        if window:
            for action in actions:
                action(window)
            pressed = "--ax-press" not in args or (lambda: any(l and l.startswith("ax-pressed:") for l in log.lines))
            log.wait(lambda: (pressed is True or pressed()) and w.settled(log))
        # A window with typed changes asks before it closes: its frame is dumped first.
        status, out = w.closed(server, log, window, folder, asks=True)
        err = ""
    m = w.DUMPED.search(out)
    pressed = {}
    for line in out.splitlines():
        n = w.PRESSED_NODE.match(line)
        if n:
            pressed.setdefault(n.group(2), tuple(int(n.group(i)) for i in range(3, 7)))
    return (int(m.group(5)) if status == 0 and m else None), last_nodes(out), pressed, err[-500:]


def keyed(server, *names):
    def act(window):
        log = w.live_log()
        if log:
            w.send_keys(server, window, log, *names)
        else:
            # A run counting the frames of a time: the keys at once.
            w.keys(server, window, *names)
    return act


def dialog_frames_rows(server):
    """The spelling dialog and «Защитить лист» left open draw about as many
    frames as the idle window, not thousands."""
    folder = w.home()
    w.make_book(folder + "/b.xlsx", "ошибкка")
    idle, _, _, detail = timed(server, folder, ["b.xlsx"], quit_after=4000)
    for name, args, actions in [
            ("the spelling dialog (F7)", ["b.xlsx"], [keyed(server, "F7")]),
            ("«Защитить лист»", ["--ax-press", "Рецензирование", "--ax-press", "Защитить лист", "b.xlsx"], [])]:
        frames, _, _, detail = timed(server, folder, args, actions, quit_after=4000)
        w.check("%s open for 4 s draws a few frames, as the idle window does (%s)" % (name, idle),
                idle is not None and frames is not None and frames <= idle + 30, (frames, idle, detail))
    shutil.rmtree(folder)


def import_widths_row(server):
    """A text file of dates opened as a book shows them whole: its columns
    widen as typing a date does, and the saved book keeps the widths."""
    import openpyxl
    folder = w.home()
    with open(folder + "/dates.csv", "w", encoding="utf-8") as f:
        f.write("Дата;Сумма\n15.01.2024;1234567,5\n28.02.2024;7,25\n")
    p, window = started(server, folder, ["dates.csv"])
    width = None
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith("dates"), timeout=30)
        typing(server, window, "ctrl+s")
        typing(server, window, *typed("dates.xlsx"), "Return")
        # The save is done when the title names the new file.
        w.wait_for(lambda: (w.title(server, window) or "").startswith("dates.xlsx"), timeout=30)
    ended(p)
    if os.path.exists(folder + "/dates.xlsx"):
        sheet = openpyxl.load_workbook(folder + "/dates.xlsx").active
        width = (sheet.column_dimensions["A"].width, sheet.column_dimensions["B"].width, sheet["A2"].value)
    w.check("an opened text file's date and number columns widen past the default 8.43 to show their cells",
            width is not None and width[0] and width[0] > 8.43 and width[1] and width[1] > 8.43, width)
    shutil.rmtree(folder)


def tab_select_all_row(server):
    """«Выделить все ячейки» in the sheet tab's menu selects the sheet: the
    status bar then counts its three values."""
    folder = w.home()
    first, _ = walk(server, folder, [])
    tab = first.get("Лист Лист1")

    def act(window):
        log = w.live_log()
        w.send_keys(server, window, log, "1", "Return", "2", "Return", "3", "Return")
        if tab:
            taken = log.taken
            subprocess.run(["xdotool", "mousemove", "--window", str(window), str(tab[0] + tab[2] // 2),
                            str(tab[1] + tab[3] // 2), "click", "3"], env=server.tool_env())
            # The menu is drawn in the frame the release's frame asks for.
            log.shown_after(taken + 2)
            took = w.frame_taking(log, taken + 2)
            if w.asked_next(log, took):
                log.wait(lambda: log.frames > took)
        w.send_keys(server, window, log, "Up", "Return")
    _, nodes, _, detail = timed(server, folder, [], [act])
    w.check("the tab menu's «Выделить все ячейки» selects the whole sheet (the status bar counts 3)",
            "Количество: 3 — щелчок копирует" in nodes, ([n for n in nodes if "щелчок" in n], detail))
    shutil.rmtree(folder)


def status_average_row(server):
    """The status bar's average of 20, 20,75 and 21 is the General text 20,58333333."""
    folder = w.home()
    _, nodes, _, detail = timed(server, folder, [], [keyed(
        server, "2", "0", "Return", "2", "0", "comma", "7", "5", "Return", "2", "1", "Return", "ctrl+Home",
        "shift+Down", "shift+Down")])
    w.check("the status bar shows «Среднее: 20,58333333»", "Среднее: 20,58333333 — щелчок копирует" in nodes,
            ([n for n in nodes if n.startswith("Среднее")], detail))
    shutil.rmtree(folder)


def template_cards_row(server):
    """Each template's card in Файл → Создать draws its own first page: two
    cards' pictures differ."""
    folder = w.home()
    frames, nodes, pressed, detail = timed(server, folder, ["--ax-press", "Файл", "--ax-press", "Создать"])
    cards = [r for n, r in nodes.items() if n.startswith("Шаблон: ") and n != "Шаблон: Пустая книга"]
    picture = w.pixels(folder + "/t.png") if os.path.exists(folder + "/t.png") else None
    differ = False
    if picture is not None and len(cards) >= 2:
        a, b = cards[0], cards[1]
        pa = picture[a[1] + 12:a[1] + 100, a[0] + 12:a[0] + 188]
        pb = picture[b[1] + 12:b[1] + 100, b[0] + 12:b[0] + 188]
        differ = pa.shape == pb.shape and (pa != pb).any()
    w.check("two template cards show different first pages", differ, (len(cards), detail))
    shutil.rmtree(folder)


def dialog_names_row(server):
    """The file dialog's icon buttons read by their Russian names."""
    folder = w.home()
    _, nodes, _, detail = timed(server, folder, [], [keyed(server, "5", "Return", "ctrl+s")])
    w.check("the save dialog's icon buttons are «Закрыть», «Назад», «На уровень вверх»",
            all(n in nodes for n in ("Закрыть", "Назад", "На уровень вверх")) and
            not any(n in nodes for n in ("close", "arrow-left", "chevron-up")), (sorted(nodes)[:40], detail))
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "import", "xwininfo", "xprop") if not shutil.which(t)]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    server = w.Server(SCREEN)
    rows = [first_save_rows, window_size_row, print_panel_rows, pdf_search_rows, file_view_escape_row, tab_enter_row,
            dialog_frames_rows, import_widths_row, tab_select_all_row, status_average_row, template_cards_row,
            dialog_names_row]
    try:
        if "--only" in sys.argv:
            rows = [globals()[name] for name in sys.argv[sys.argv.index("--only") + 1].split(",")]
        for row in rows:
            row(server)
    finally:
        server.end()
    return 1 if w.failures else 0


if __name__ == "__main__":
    sys.exit(main())
