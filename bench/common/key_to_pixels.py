#!/usr/bin/python3
"""Key to pixels: an XTest key press to the first changed pixel of a watched
rectangle, read with XShmGetImage every 0.5 ms (key_probe.py), for the
writer and the spreadsheet and, when the window build of LibreOffice is
installed, Writer and Calc, one after another in the same Xvfb at
1920 x 1080.

  key_to_pixels.py WRITER VIZAZA FONTS [ROUNDS] [--no-office]

Writer rows: "x" typed at the start, the middle and the end of a DOCX of
978 flowing paragraphs (about 326 pages) and of the 500-page DOCX of long_docx.py (three paragraphs and
a page break a page). The caret is found by its blinking, the watched
rectangle runs from just before it to 300 px after, and the pixels that
blink by themselves are left out. Spreadsheet rows: Right, a typed digit,
and Enter after a digit in A1 with 10 and with 200,000 dependents, watching
the grid's top left. Medians of ROUNDS (default 5); the load average is
printed before and after, as the machine is shared."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "kernel", "testing"))
sys.path.insert(0, HERE)
from key_probe import Probe, find_blink  # noqa: E402
from x_server import XServer  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
OFFICE_PROGRAM = "/usr/lib/libreoffice/program"
WORDS = ("отчёт", "данные", "страница", "пример", "abstract", "river", "число", "meeting", "задача", "ответ")
MARKER = "zqmiddle"
# The grid's top left in both programs, A1 to about E15 below the ribbons and bars: small enough
# to read within the half millisecond.
GRID = (0, 120, 640, 420)


def load_average():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def office_has_windows():
    """Whether LibreOffice's window build is here, not only the headless one the tests use."""
    try:
        return any(n.startswith("libvclplug_") for n in os.listdir(OFFICE_PROGRAM))
    except FileNotFoundError:
        return False


def flowing_docx(path, pages):
    """Paragraphs that run on over page ends, about three a page, a marker in the middle one."""
    from docx import Document
    d = Document()
    count = pages * 3
    for i in range(count):
        words = [WORDS[(i * 7 + k) % len(WORDS)] for k in range(95)]
        if i == count // 2:
            words[40] = MARKER
        d.add_paragraph("Абзац %d: " % (i + 1) + " ".join(words) + ".")
    d.save(path)


def paged_docx(path, pages):
    """long_docx.py's document with the marker on the middle page."""
    from docx import Document
    from docx.enum.text import WD_BREAK
    d = Document()
    for page in range(pages):
        for index in range(3):
            words = [WORDS[(page * 7 + index * 3 + k) % len(WORDS)] for k in range(90)]
            if page == pages // 2 and index == 1:
                words[40] = MARKER
            p = d.add_paragraph("Страница %d, абзац %d: " % (page + 1, index + 1) + " ".join(words) + ".")
            if index == 2 and page < pages - 1:
                p.add_run().add_break(WD_BREAK.PAGE)
    d.save(path)


def books(folder):
    """A1 with 10 and with 200,000 dependents in column B."""
    from openpyxl import Workbook
    out = {}
    for n in (10, 200000):
        wb = Workbook()
        ws = wb.active
        ws["A1"] = 1
        for r in range(1, n + 1):
            ws.cell(row=r, column=2, value="=A$1+%d" % r)
        path = os.path.join(folder, "dependents-%d.xlsx" % n)
        wb.save(path)
        out[n] = path
    return out


def xdo(e, *args):
    subprocess.run(["xdotool", *args], env=e, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_window(e, pid=None, name=None, seconds=90):
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        query = ["search", "--all", "--onlyvisible"] + (["--pid", str(pid)] if pid else []) + (["--name", name] if name else [])
        r = subprocess.run(["xdotool", *query], env=e, capture_output=True, text=True)
        if r.stdout.split():
            return r.stdout.split()[-1]
        time.sleep(0.2)
    raise SystemExit("no window")


def settle(seconds=1.0):
    time.sleep(seconds)


def presses(probe, key, rounds, before=None, pause=0.3):
    """The median of `key` pressed `rounds` times; `before` readies each press."""
    times = []
    try:
        for _ in range(rounds):
            if before:
                before()
                settle(0.5)
            t = probe.press_to_change(key, probe.blinking())
            if t is not None:
                times.append(t)
            settle(pause)
    finally:
        probe.close()
    return statistics.median(times) if times else None


def caret_rows(display, rounds):
    """"x" typed at the blinking caret, or None when no caret blinks."""
    box = find_blink(display, WIDTH, HEIGHT)
    if box is None:
        return None
    x, y, w, h = box
    left, top = max(0, x - 8), max(0, y - 4)
    return presses(Probe(display, left, top, min(WIDTH - left, w + 320), min(HEIGHT - top, h + 8)), "x", rounds)


def grid_row(display, key, rounds, before=None):
    """`key` pressed with the grid's top left watched."""
    return presses(Probe(display, *GRID), key, rounds, before, pause=1.0)


def positions(e, find_keys):
    """The three places typed at: keys that bring the caret there."""
    return [("start", lambda: xdo(e, "key", "ctrl+Home")),
            ("middle", lambda: (xdo(e, "key", *find_keys), xdo(e, "type", MARKER), xdo(e, "key", "Return"),
                                settle(0.5), xdo(e, "key", "Escape"), xdo(e, "key", "Right"))),
            ("end", lambda: xdo(e, "key", "ctrl+End"))]


def ours_env(server, home, fonts):
    e = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_"))}
    e.update(DISPLAY=server.display, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_RUNTIME_DIR=home + "/runtime",
             QUOBRIX_PROFILE=home + "/profile", QUOBRIX_FONTS_DIR=fonts, QUOBRIX_NO_RECOVER="1", QUOBRIX_NO_BROKER="1",
             TAVRINEL_NO_SYSTEM_FONTS="1", LC_ALL="C.UTF-8")
    return e


def fresh_home(prefix):
    home = tempfile.mkdtemp(prefix=prefix)
    os.makedirs(home + "/config")
    os.makedirs(home + "/runtime", mode=0o700)
    return home


def start(argv, e):
    """The program in a session of its own, so its helpers end with it."""
    return subprocess.Popen(argv, env=e, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)


def end(p):
    try:
        os.killpg(p.pid, 9)
    except ProcessLookupError:
        pass
    p.wait()


def window_of(argv, e, p):
    # LibreOffice's window belongs to the process its launcher starts.
    return wait_window(e, name="LibreOffice") if argv[0] == "soffice" else wait_window(e, pid=p.pid)


def open_window(argv, e):
    """The program started, its window filling the screen and focused."""
    p = start(argv, e)
    try:
        window = window_of(argv, e, p)
    except BaseException:
        end(p)
        raise
    xdo(e, "windowsize", window, str(WIDTH), str(HEIGHT))
    xdo(e, "windowmove", window, "0", "0")
    xdo(e, "windowactivate", "--sync", window)
    settle(3.0)
    return p


def run_writer(argv, e, display, rounds, find_keys, label, report):
    p = open_window(argv, e)
    try:
        for name, go in positions(e, find_keys):
            go()
            settle(1.5)
            t = caret_rows(display, rounds)
            report(f"{label}, {name}", t)
    finally:
        end(p)


def run_sheet(argv, e, display, rounds, label, report):
    p = open_window(argv, e)
    try:
        xdo(e, "key", "ctrl+Home")
        settle(0.5)
        yield_rows = label[1]
        for name, key, before in yield_rows(e):
            report(f"{label[0]}, {name}", grid_row(display, key, rounds, before))
    finally:
        end(p)


def sheet_rows_plain(e):
    return [("Right", "Right", None),
            ("a typed digit", "7", lambda: (xdo(e, "key", "Escape"), xdo(e, "key", "ctrl+Home")))]


def sheet_rows_enter(e):
    # A digit typed into A1, then Enter commits it and its dependents recalculate.
    return [("Enter", "Return", lambda: (xdo(e, "key", "ctrl+Home"), xdo(e, "type", "4")))]


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    writer, vizaza, fonts = (os.path.abspath(a) for a in args[:3])
    rounds = int(args[3]) if len(args) > 3 else 5
    office = "--no-office" not in sys.argv and office_has_windows()
    folder = tempfile.mkdtemp(prefix="key-to-pixels-")
    documents = [("a flowing DOCX of 978 paragraphs (about 326 pages)", os.path.join(folder, "flowing-326.docx")),
                 ("the 500-page DOCX", os.path.join(folder, "paged-500.docx"))]
    flowing_docx(documents[0][1], 326)
    paged_docx(documents[1][1], 500)
    sheets = books(folder)
    print("load average before:", load_average(), flush=True)
    results = []

    def report(name, t):
        results.append((name, t))
        print(f"{name}: " + (f"{t * 1e3:.1f} ms" if t is not None else "no change seen"), flush=True)

    server = XServer(f"{WIDTH}x{HEIGHT}x24")
    wm = server.window_manager({"DISPLAY": server.display, "PATH": os.environ["PATH"]})
    try:
        for title, path in documents:
            home = fresh_home("key-to-pixels-write-")
            run_writer([writer, "--window", "--size", f"{WIDTH}x{HEIGHT}", path], ours_env(server, home, fonts),
                       server.display, rounds, ["ctrl+f"], f"writer, {title}", report)
            shutil.rmtree(home, ignore_errors=True)
        for n, book in sheets.items():
            home = fresh_home("key-to-pixels-sheet-")
            rows = sheet_rows_plain if n == 10 else None
            if rows:
                run_sheet([vizaza, "--size", f"{WIDTH}x{HEIGHT}", book], ours_env(server, home, fonts),
                          server.display, rounds, ("vizaza", rows), report)
            run_sheet([vizaza, "--size", f"{WIDTH}x{HEIGHT}", book], ours_env(server, home, fonts), server.display,
                      rounds, (f"vizaza, {n:,} dependents", sheet_rows_enter), report)
            shutil.rmtree(home, ignore_errors=True)
        if not office:
            print("LibreOffice: its window build is not installed (only the headless one the tests use); "
                  "its rows are not run", flush=True)
        else:
            for title, path in documents:
                profile = tempfile.mkdtemp(prefix="key-to-pixels-office-")
                e = {**os.environ, "DISPLAY": server.display, "SAL_USE_VCLPLUGIN": "gen"}
                run_writer(["soffice", "--norestore", "--nologo", "-env:UserInstallation=file://" + profile, "--writer",
                            path], e, server.display, rounds, ["ctrl+f"], f"LibreOffice Writer, {title}", report)
                shutil.rmtree(profile, ignore_errors=True)
            for n, book in sheets.items():
                profile = tempfile.mkdtemp(prefix="key-to-pixels-office-")
                e = {**os.environ, "DISPLAY": server.display, "SAL_USE_VCLPLUGIN": "gen"}
                argv = ["soffice", "--norestore", "--nologo", "-env:UserInstallation=file://" + profile, "--calc", book]
                if n == 10:
                    run_sheet(argv, e, server.display, rounds, ("LibreOffice Calc", sheet_rows_plain), report)
                run_sheet(argv, e, server.display, rounds, (f"LibreOffice Calc, {n:,} dependents", sheet_rows_enter),
                          report)
                shutil.rmtree(profile, ignore_errors=True)
    finally:
        wm.kill()
        wm.wait()
        server.end()
        shutil.rmtree(folder, ignore_errors=True)
    print("load average after:", load_average(), flush=True)


if __name__ == "__main__":
    main()
