#!/usr/bin/python3
"""The ribbon in the real window, as a person uses it: Alt and each tab's
key tip typed by xdotool on a Russian layout (and one on a Latin one), each
tab clicked, a
collapsed group's button in a narrow window and a command in its flyout, a
double click on the selected tab. Each picture is set beside the frame the
program draws after pressing the same names itself (--ax-press).

usage: ribbon_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import audit_rows as a  # noqa: E402
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402

# Each tab's top-level tip as the keysym a Russian layout sends for it; the
# window opens on «Главная», so its tip comes after another tab's.
TOP_TIPS = [
    ("Вставка", "Cyrillic_ve"),
    ("Главная", "Cyrillic_ghe"),
    ("Разметка страницы", "Cyrillic_er"),
    ("Формулы", "Cyrillic_o"),
    ("Данные", "Cyrillic_de"),
    ("Рецензирование", "Cyrillic_ie"),
    ("Вид", "Cyrillic_i"),
    # "l" is where a Latin layout has Д.
    ("Данные", "l"),
]
TABS = ["Главная", "Вставка", "Разметка страницы", "Формулы", "Данные", "Рецензирование", "Вид"]


def book(path):
    import openpyxl
    wb = openpyxl.Workbook()
    wb.active["A1"] = "текст"
    wb.save(path)


def band(rects):
    """From the tab row's top to the formula bar's: the ribbon as drawn."""
    top = min(r[1] for n, r in rects.items() if n in dict(TOP_TIPS))
    return (0, top, rects["Свернуть ленту"][0] + 24, rects["Поле имени"][1] - 4 - top)


def keytip_rows(server):
    """Alt, a tab's tip, then Escape twice: the tab shown is the one its
    press shows; each tab clicked likewise; Alt and Ф open the file view as
    its press does."""
    folder = w.home()
    name = "k.xlsx"
    book(os.path.join(folder, name))
    subprocess.run(["xdotool", "mousemove", str(a.REST[0]), str(a.REST[1])], env=server.tool_env(), check=False)
    first, _, _ = w.ax_walk(server, folder, name, [])
    dumps = {tab: w.ax_walk(server, folder, name, [tab], "%d.png" % i)[2] for i, tab in
             enumerate(sorted({t for t, _ in TOP_TIPS} | {"Файл"}))}
    missing = [n for n in [t for t, _ in TOP_TIPS] + ["Файл", "Свернуть ленту", "Поле имени"] if n not in first]
    w.check("the tabs and the formula bar are in the first frame's dump", not missing, missing)
    if missing:
        shutil.rmtree(folder)
        return
    ribbon = band(first)
    # The file view's list of pages, below the tab row.
    view = (0, ribbon[1] + 40, 240, 400)
    shots = {}
    w.check("the tips' keysyms are on keys of their own",
            server.bind_keysyms([k for _, k in TOP_TIPS if k.startswith("Cyrillic_")] + ["Cyrillic_ef"]))
    log = w.logged(server, [name], folder)
    window = w.shown_window(server, log)
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
        a.rest(server, window)
        for i, (tab, keysym) in enumerate(TOP_TIPS):
            shown = a.capture(server, window, os.path.join(folder, "s%d.png" % i))
            w.send_keys(server, window, log, "alt")
            # A tip typed before its badges are drawn is a letter for the
            # cell: a loaded machine draws them late.
            a.capture(server, window, os.path.join(folder, "b%d.png" % i), a.unlike(shown, ribbon))
            w.send_keys(server, window, log, keysym)
            shots[(tab, "tips")] = a.capture(server, window, os.path.join(folder, "t%d.png" % i),
                                             a.unlike(dumps[tab], ribbon))
            w.send_keys(server, window, log, "Escape", "Escape")
            shots[(tab, keysym)] = a.capture(server, window, os.path.join(folder, "e%d.png" % i),
                                             a.like(dumps[tab], ribbon))
        # Then each tab clicked where the dump puts it, from the last one back.
        for i, tab in enumerate(reversed(TABS)):
            x, y, width, height = first[tab]
            w.send_click(server, window, log, (x + width // 2, y + height // 2))
            a.rest(server, window)
            shots[(tab, "click")] = a.capture(server, window, os.path.join(folder, "c%d.png" % i),
                                              a.like(dumps[tab], ribbon))
        w.send_keys(server, window, log, "alt")
        a.capture(server, window, os.path.join(folder, "fb.png"), a.unlike(shots[("Главная", "click")], ribbon))
        w.send_keys(server, window, log, "Cyrillic_ef")
        shots["Файл"] = a.capture(server, window, os.path.join(folder, "file.png"), a.like(dumps["Файл"], view))
    log.end()
    server.unbind_letters()
    for tab, keysym in TOP_TIPS:
        got, tips = shots.get((tab, keysym)), shots.get((tab, "tips"))
        w.check("Alt, %s, Escape twice: «%s» is shown as its press shows it, the badges came and went" %
                (keysym, tab), a.same(got, dumps[tab], ribbon) and not a.same(tips, got, ribbon),
                "no capture" if got is None else "ribbon differs")
    for tab in TABS:
        w.check("«%s» clicked: the ribbon is the frame its press draws" % tab,
                a.same(shots.get((tab, "click")), dumps[tab], ribbon), "ribbon differs")
    w.check("Alt, Cyrillic_ef: the file view opens as the press of «Файл» opens it",
            a.same(shots.get("Файл"), dumps["Файл"], view), "file view differs")
    shutil.rmtree(folder)


def grab(server, window, path):
    subprocess.run(["import", "-window", str(window), path], env=server.tool_env())
    return w.pixels(path) if os.path.exists(path) else None


def tab_click_row(server):
    """A tab clicked and the pointer left on it: with no further input, the
    frame after the one that took the release shows the tab strip as the
    tab's press draws it (its underline moved), and the window then rests."""
    folder = w.home()
    name = "u.xlsx"
    book(os.path.join(folder, name))
    subprocess.run(["xdotool", "mousemove", str(a.REST[0]), str(a.REST[1])], env=server.tool_env(), check=False)
    first, _, _ = w.ax_walk(server, folder, name, [])
    dumps = {tab: w.ax_walk(server, folder, name, [tab], "%d.png" % i)[2] for i, tab in enumerate(TABS[:3])}
    missing = [t for t in TABS if t not in first]
    w.check("the tabs are in the first frame's dump", not missing, missing)
    if missing:
        shutil.rmtree(folder)
        return
    # The tab row with room below it for the underline.
    tops = [first[t] for t in TABS]
    strip = (0, min(r[1] for r in tops), max(r[0] + r[2] for r in tops) + 8, max(r[3] for r in tops) + 6)
    got = {}
    log, window = w.timed_logged(server, [name], folder)
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
        # Each tab twice: a tab shown the first time measures its groups and
        # asks for a frame of its own accord.
        for i, tab in enumerate(["Вставка", "Разметка страницы", "Главная"] * 2):
            x, y, width, height = first[tab]
            taken = log.taken
            if not w.send_click(server, window, log, (x + width // 2, y + height // 2)):
                got[(i, tab)] = "the release's frame was not shown"
                continue
            took = w.frame_taking(log, taken + 2)
            # The release's frame asks for the next itself: a window that
            # waited for more input or its autosave timer kept the old underline.
            if not w.asked_next(log, took):
                got[(i, tab)] = "the release's frame %d left the next to a timer: %s" % (took, log.lines[-3:])
                continue
            if not log.wait(lambda: log.frames > took, timeout=30):
                got[(i, tab)] = "no frame after the release's frame %d" % took
                continue
            shot = grab(server, window, os.path.join(folder, "u%d.png" % i))
            got[(i, tab)] = bool(a.same(shot, dumps[tab], strip)) or "the tab strip differs from the press's frame"
    status, _ = w.closed(server, log, window, folder)
    for (i, tab), result in got.items():
        w.check("«%s» clicked (%s time), the pointer left on it: the next frame underlines it as its press does"
                % (tab, "first" if i < 3 else "second"), result is True, result)
    w.check("the clicks' run ends on its close with 0", window and status == 0 and len(got) == 6, status)
    shutil.rmtree(folder)


# «Полужирный» is the first П of the Home tab's panel, which has more targets
# than the alphabet: its tip is ПА.
BOLD_TIP = ["Cyrillic_pe", "Cyrillic_a"]


def level_two_row(server):
    """Alt, г, then П and А: the Home tab's badges come, П hides those not
    starting with it, and А runs «Полужирный» as its press does: the window
    the press draws, A1 bold in the saved file (openpyxl)."""
    folder = w.home()
    name = "l.xlsx"
    book(os.path.join(folder, name))
    subprocess.run(["xdotool", "mousemove", str(a.REST[0]), str(a.REST[1])], env=server.tool_env(), check=False)
    first, _, _ = w.ax_walk(server, folder, name, [])
    _, after, pressed = w.ax_walk(server, folder, name, ["Полужирный"], "bold.png")
    grid = a.rect_of(after, "Лист «Sheet»")
    missing = [n for n in [t for t, _ in TOP_TIPS] + ["Свернуть ленту", "Поле имени"] if n not in first]
    w.check("the tabs, the formula bar and the grid are in the dumps", not missing and grid, missing)
    if missing or not grid or pressed is None:
        shutil.rmtree(folder)
        return
    ribbon = band(first)
    shots = {}
    done = bold = None
    w.check("the tips' keysyms are on keys of their own", server.bind_keysyms(["Cyrillic_ghe"] + BOLD_TIP))
    log = w.logged(server, [name], folder)
    window = w.shown_window(server, log)
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
        a.rest(server, window)
        shots["plain"] = a.capture(server, window, os.path.join(folder, "plain.png"))
        # Each key once the previous one's badges are drawn: a tip typed
        # before them is a letter for the cell.
        last = "plain"
        for shot, keysym in [("tabs", "alt"), ("home", "Cyrillic_ghe"), ("lead", BOLD_TIP[0])]:
            w.send_keys(server, window, log, keysym)
            shots[shot] = a.capture(server, window, os.path.join(folder, shot + ".png"),
                                    a.unlike(shots[last], ribbon))
            last = shot
        w.send_keys(server, window, log, BOLD_TIP[1])
        shots["run"] = a.capture(server, window, os.path.join(folder, "run.png"),
                                 lambda got: a.same(got, pressed, ribbon) and a.same(got, pressed, grid))
        done = bool(s.saved(server, window, name))
    log.end()
    server.unbind_letters()
    if done:
        import openpyxl
        bold = bool(openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0]["A1"].font.b)
    shot = shots.get
    w.check("Alt, г: the Home tab's own badges replace the tabs' and the panel stays «Главная»",
            shot("home") is not None and not a.same(shot("home"), shot("tabs"), ribbon) and
            not a.same(shot("home"), shot("plain"), ribbon))
    w.check("П of a two-character tip leaves fewer badges, not none",
            shot("lead") is not None and not a.same(shot("lead"), shot("home"), ribbon) and
            not a.same(shot("lead"), shot("plain"), ribbon))
    w.check("А completes ПА: the ribbon and the grid are the frame the press of «Полужирный» draws, the badges gone",
            a.same(shot("run"), pressed, ribbon) and a.same(shot("run"), pressed, grid),
            "no capture" if shot("run") is None else "window differs")
    w.check("the key tips made A1 bold in the saved file (openpyxl)", bold is True, (done, bold))
    shutil.rmtree(folder)


def flyout_row(server):
    """At 800 px the font group is a button; its flyout's «Полужирный»
    makes A1 bold (openpyxl reads it back)."""
    folder = w.home()
    name = "f.xlsx"
    book(os.path.join(folder, name))
    size = ["--size", "800x500"]
    # The first frame lays out unmeasured groups: the collapsed ones show from the second.
    group = a.rect_of(w.ax_walk(server, folder, name, ["Главная"], extra=size)[1], "Шрифт: группа")
    flyout = a.rect_of(w.ax_walk(server, folder, name, ["Главная", "Шрифт: группа"], extra=size)[1], "Полужирный")
    bold = done = None
    if group and flyout:
        log = w.logged(server, size + [name], folder)
        window = w.shown_window(server, log)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
            # The collapsed groups show from the second frame.
            log.wait(lambda: log.frames >= 2)
            for rect in (group, flyout):
                w.send_click_drawn(server, window, log, (rect[0] + rect[2] // 2, rect[1] + rect[3] // 2))
            w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
            done = bool(s.saved(server, window, name))
        log.end()
    if done:
        import openpyxl
        bold = bool(openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0]["A1"].font.b)
    w.check("at 800 px «Шрифт: группа» opens its flyout and its «Полужирный» makes A1 bold (openpyxl)",
            bold is True, (group, flyout, done, bold))
    shutil.rmtree(folder)


def collapse_row(server):
    """A double click on the selected tab collapses the ribbon as «Свернуть
    ленту» does; the file is untouched."""
    folder = w.home()
    name = "c.xlsx"
    book(os.path.join(folder, name))
    with open(os.path.join(folder, name), "rb") as f:
        before = f.read()
    subprocess.run(["xdotool", "mousemove", str(a.REST[0]), str(a.REST[1])], env=server.tool_env(), check=False)
    first, after, collapsed = w.ax_walk(server, folder, name, ["Свернуть ленту"], "collapsed.png")
    grid = a.rect_of(after, "Лист «Sheet»")
    shot = marked = None
    below = (0, grid[1] - 60, grid[0] + grid[2], grid[3] + 60) if grid else None
    if "Главная" in first and grid:
        log = w.logged(server, [name], folder)
        window = w.shown_window(server, log)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
            x, y, width, height = first["Главная"]
            w.send_click_drawn(server, window, log, (x + width // 2, y + height // 2), repeat=2)
            a.rest(server, window)
            shot = a.capture(server, window, os.path.join(folder, "shot.png"), a.like(collapsed, below))
            marked = "•" in (w.title(server, window) or "")
        log.end()
    w.check("a double click on «Главная» collapses the ribbon: the grid moves up as «Свернуть ленту» moves it",
            below is not None and a.same(shot, collapsed, below), (grid, shot is not None))
    with open(os.path.join(folder, name), "rb") as f:
        w.check("collapsing marks nothing and leaves the file", marked is False and f.read() == before, marked)
    shutil.rmtree(folder)


# Items of the cells' menu that no place relabels.
CELL_ITEMS = ["Вырезать", "Копировать", "Вставить", "Специальная вставка…", "Очистить содержимое",
              "Сортировка по возрастанию", "Сортировка по убыванию", "Формат ячеек…", "Ссылка…"]


def context_row(server):
    """A right click on C5 opens the cells' menu under the pointer: the
    window's picture is the frame the program dumps as it closes, and the
    menu's items are among that frame's access nodes, below and right of
    the click."""
    folder = w.home()
    name = "m.xlsx"
    book(os.path.join(folder, name))
    subprocess.run(["xdotool", "mousemove", str(a.REST[0]), str(a.REST[1])], env=server.tool_env(), check=False)
    first, _, _ = w.ax_walk(server, folder, name, [])
    grid, handle, box = first.get("Лист «Sheet»"), first.get("Маркер заполнения"), first.get("Поле имени")
    w.check("the grid, A1's fill handle and the name box are in the first frame's dump", grid and handle and box,
            (grid, handle, box))
    if not grid or not handle or not box:
        shutil.rmtree(folder)
        return
    # A1's size from its fill handle, centred on the cell's lower right corner.
    width, height = handle[0] + handle[2] // 2 - grid[0], handle[1] + handle[3] // 2 - grid[1]
    at = (grid[0] + width * 5 // 2, grid[1] + height * 9 // 2)
    # The row ends the run by closing it, which dumps the frame it shows then.
    log, window = w.timed_logged(server, ["--ax-dump", "--dump-frame", "menu.png", name], folder)
    plain = shot = None
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
        plain = a.capture(server, window, os.path.join(folder, "plain.png"))
        taken = log.taken
        subprocess.run(["xdotool", "mousemove", "--window", str(window), str(at[0]), str(at[1]), "click", "3"],
                       env=server.tool_env(), check=False)
        # The name box is drawn above the grid: it names C5 from the frame after the click.
        log.shown_after(taken + 2)
        shot = a.capture(server, window, os.path.join(folder, "menu.cap.png"),
                         lambda got: not a.same(got, plain, grid) and not a.same(got, plain, box))
        # Then the window at rest: two captures alike with no frame between them.
        for _ in range(20 if shot is not None else 0):
            seen = log.frames
            again = a.capture(server, window, os.path.join(folder, "menu.again.png"))
            if again is None or log.frames == seen and a.same(again, shot, (0, 0, shot.shape[1], shot.shape[0])):
                break
            shot = again
    status, out = w.closed(server, log, window, folder)
    dump = w.pixels(os.path.join(folder, "menu.png")) if os.path.exists(os.path.join(folder, "menu.png")) else None
    whole = (0, 0, dump.shape[1], dump.shape[0]) if dump is not None else None
    w.check("a right click on C5 opens a menu and the name box follows: import -window equals the frame the "
            "program dumps",
            whole is not None and a.same(shot, dump, whole) and not a.same(plain, dump, grid),
            (status, shot is not None))
    last = {}
    for line in out.splitlines():
        m = w.LAST_NODE.match(line)
        if m:
            last.setdefault(m.group(2), tuple(int(m.group(i)) for i in range(3, 7)))
    # «Вставить» is a ribbon button too: only the nodes past the click count.
    placed = {n: r for n, r in last.items() if r[0] >= at[0] - 2 and r[1] >= at[1] - 2}
    missing = [n for n in CELL_ITEMS if n not in placed]
    w.check("the menu's items are access nodes of that frame, below and right of the click", not missing,
            (missing, sorted(placed)[:40]))
    shutil.rmtree(folder)


def main():
    return w.run_rows([keytip_rows, tab_click_row, level_two_row, context_row, flyout_row, collapse_row],
                      tools=("Xvfb", "xdotool", "xprop", "import"))


if __name__ == "__main__":
    sys.exit(main())
