#!/usr/bin/python3
"""One wheel notch in the spreadsheet's real window beside LibreOffice Calc's,
one after the other on the same Xvfb, in one run:

- a sheet of 5,000 rows x 20 columns of different short texts, at
  1920 x 1080 scale 1 and at 3840 x 2160 scale 2;
- the sheet of bench-vizaza-cond (10,000 rows x 10 columns of numbers under
  10,000 conditional-format rules) at 1920 x 1080.

  wheel_bench.py PROGRAM FONTS [--office DIR] [--notches N] [--only 1080|4k] [--sheets text,cond]

Both workbooks are written at the start into a scratch folder (openpyxl)
and removed at the end. Each notch is an XTest press and release of button
5 with the pointer over the grid, after the last one settled. Measured for
each notch:

- ours: the seconds from the press to the frame log's line of the first
  frame presented after the wheel event ("--frame-log": ", wheel N");
- both: a rectangle in the middle of the grid read with XShmGetImage every
  half millisecond from the press; the first read that differs from the one
  before the press ("first pixels") and the first read that holds what the
  rectangle shows once settled, 0.25 s on ("settled").

At 4K our window takes scale 2 from Xft.dpi 192; Calc takes it from its own
SAL_FORCEDPI=192 (with Xft.dpi alone only its fonts grow, not its icons and
bars), so both show their whole window at twice the size, the grid at 100 %
zoom. Medians and p95 of N notches (default 60); the lines are checked on
our frame log's rows: 8 ms median and 16 ms p95 at 1920 x 1080, 12 ms median
and 16 ms p95 at 4K.

LibreOffice runs windowed (SAL_USE_VCLPLUGIN=gen) from --office DIR, a
program folder holding libvclplug_genlo.so; without it its rows are skipped
and the script says so. The load average is printed before, between and
after the runs, as the machine is shared."""
import ctypes
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "kernel", "testing"))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import key_probe  # noqa: E402
from key_probe import Probe  # noqa: E402
from key_to_pixels import end, fresh_home, load_average, ours_env, start, xdo  # noqa: E402
from x_server import XServer  # noqa: E402

SIZES = {"1080": (1920, 1080, 96), "4k": (3840, 2160, 192)}
# The rows run: (sheet, size).
ROWS = [("text", "1080"), ("text", "4k"), ("cond", "1080")]
# A rectangle of the grid's middle, below both programs' bars and away from
# anything that blinks: its place in logical pixels, its size in device
# pixels at every scale, so that its reads take the X server no longer at 4K.
WATCH_BOX = (320, 420, 400, 200)
POLL = 0.0005
WATCH = 0.25  # seconds a notch's pixels are read after the press
PAUSE = 0.1  # seconds between notches once the last one settled
LINES = {"1080": (8.0, 16.0), "4k": (12.0, 16.0)}
WORDS = ("отчёт", "river", "данные", "meeting", "число", "abstract", "задача", "ответ", "пример", "stone")

key_probe._xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
key_probe._xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                  ctypes.c_ulong]


def option(name, default):
    if name in sys.argv:
        return sys.argv[sys.argv.index(name) + 1]
    return default


def text_book(path):
    """5,000 rows x 20 columns, each cell a short text of its own."""
    from openpyxl import Workbook
    wb = Workbook(write_only=True)
    ws = wb.create_sheet("Тексты")
    for r in range(5000):
        ws.append(["%s %d" % (WORDS[(r * 7 + c * 3) % len(WORDS)], r * 20 + c) for c in range(20)])
    wb.save(path)


def cond_book(path):
    """bench-vizaza-cond's sheet: its numbers, 9,990 rules of the eleven kinds each over a row of its own,
    and ten colour scales and data bars over all of it."""
    from openpyxl import Workbook
    from openpyxl.formatting.rule import (CellIsRule, ColorScaleRule, DataBarRule, FormulaRule, IconSetRule, Rule)
    from openpyxl.styles import PatternFill
    from openpyxl.styles.differential import DifferentialStyle
    rows, cols = 10000, 10
    wb = Workbook()
    ws = wb.active
    for r in range(rows):
        ws.append([((r * 7919 + c * 104729) % 100003) / 7.0 for c in range(cols)])
    fill = PatternFill(start_color="FFC7CE", end_color="FFC7CE", fill_type="solid")
    dxf = DifferentialStyle(fill=fill)

    def scale():
        return ColorScaleRule(start_type="min", start_color="63BE7B", mid_type="percentile", mid_value=50,
                              mid_color="FFEB84", end_type="max", end_color="F8696B")

    def rule(i, top):
        kind = i % 11
        if kind == 0:
            return CellIsRule(operator="between", formula=["1000", "9000"], fill=fill)
        if kind == 1:
            return Rule(type="containsText", operator="containsText", text="1", dxf=dxf,
                        formula=['NOT(ISERROR(SEARCH("1",%s)))' % top])
        if kind == 2:
            return Rule(type="duplicateValues", dxf=dxf)
        if kind == 3:
            return Rule(type="uniqueValues", dxf=dxf)
        if kind == 4:
            return scale()
        if kind == 5:
            return DataBarRule(start_type="min", end_type="max", color="638EC6")
        if kind == 6:
            return Rule(type="top10", rank=10, percent=True, dxf=dxf)
        if kind == 7:
            return Rule(type="aboveAverage", aboveAverage=True, dxf=dxf)
        if kind == 8:
            return FormulaRule(formula=["$A%s>5000" % top[1:]], fill=fill)
        if kind == 9:
            return IconSetRule("3Arrows", "percent", [0, 33, 67])
        return Rule(type="timePeriod", timePeriod="today", dxf=dxf, formula=["FLOOR(%s,1)=TODAY()" % top])

    for i in range(10000 - 10):
        ws.conditional_formatting.add("A%d:J%d" % (i + 1, i + 1), rule(i, "A%d" % (i + 1)))
    for i in range(10):
        whole = DataBarRule(start_type="min", end_type="max", color="63BE7B") if i % 2 else scale()
        ws.conditional_formatting.add("A1:J%d" % rows, whole)
    wb.save(path)


def percentile(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(q * (len(values) - 1))))]


class Log:
    """Our frame log read on a thread: for each frame line, when it came and the wheel events taken before it."""
    WHEEL = re.compile(r"frame (\d+): .*, wheel (\d+)")

    def __init__(self, proc):
        self.frames = []  # (seconds, wheel count)
        self.changed = threading.Condition()
        self.thread = threading.Thread(target=self._read, args=(proc,), daemon=True)
        self.thread.start()

    def _read(self, proc):
        for raw in proc.stdout:
            t = time.perf_counter()
            m = self.WHEEL.match(raw.decode("utf-8", "replace"))
            with self.changed:
                self.frames.append((t, int(m.group(2)) if m else 0))
                self.changed.notify_all()

    def shown(self, wheels, seconds=10):
        """When the first frame after `wheels` wheel events came, or None."""
        deadline = time.monotonic() + seconds
        with self.changed:
            while True:
                for t, n in self.frames:
                    if n >= wheels:
                        return t
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.changed.wait(left)


class Wheel:
    """The grid's watched rectangle and the wheel, through one connection."""

    def __init__(self, display, scale):
        x, y, w, h = WATCH_BOX[0] * scale, WATCH_BOX[1] * scale, WATCH_BOX[2], WATCH_BOX[3]
        self.probe = Probe(display, x, y, w, h)
        self.dpy = self.probe.dpy
        # The pointer over the grid, where the wheel scrolls it.
        key_probe._xtst.XTestFakeMotionEvent(self.dpy, -1, x + w // 2, y + h // 2, 0)
        key_probe._x11.XFlush(self.dpy)

    def close(self):
        self.probe.close()

    def settled(self, seconds=1.0, limit=180.0):
        """Waits until the rectangle shows more than one colour (the cells, not an empty window still
        loading its book) and has not changed for `seconds`; True when it did within `limit` seconds."""
        last, since = self.probe.read(), time.monotonic()
        deadline = since + limit
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = self.probe.read()
            if now != last or now == now[:4] * (len(now) // 4):
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= seconds:
                return True
        return False

    def notch(self):
        """Presses and releases button 5: the press's time, the first read that changed and the first that
        holds the settled rectangle, both in seconds from the press (None when nothing changed)."""
        base = self.probe.read()
        t0 = time.perf_counter()
        key_probe._xtst.XTestFakeButtonEvent(self.dpy, 5, 1, 0)
        key_probe._xtst.XTestFakeButtonEvent(self.dpy, 5, 0, 0)
        key_probe._x11.XFlush(self.dpy)
        first, last, last_at = None, base, None
        next_read = t0
        while True:
            data = self.probe.read()
            t = time.perf_counter() - t0
            if data != last:
                last, last_at = data, t
                if first is None:
                    first = t
            if t > WATCH:
                return t0, first, last_at
            next_read += POLL
            delay = next_read - time.perf_counter()
            if delay > 0:
                time.sleep(delay)


def place(e, window, width, height):
    xdo(e, "windowsize", window, str(width), str(height))
    xdo(e, "windowmove", window, "0", "0")
    xdo(e, "windowactivate", "--sync", window)


def find_window(e, seconds=120, pid=None, name=None):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        query = ["search", "--all", "--onlyvisible"] + (["--pid", str(pid)] if pid else []) + (
            ["--name", name] if name else [])
        r = subprocess.run(["xdotool", *query], env=e, capture_output=True, text=True)
        if r.stdout.split():
            return r.stdout.split()[-1]
        time.sleep(0.2)
    return None


def notches(display, scale, count, log=None):
    """`count` notches down: per notch the seconds to the frame log's frame (ours), the first pixels and
    the settled rectangle."""
    wheel = Wheel(display, scale)
    shown, first, settled = [], [], []
    try:
        if not wheel.settled():
            raise SystemExit("the window kept drawing")
        for i in range(count):
            t0, f, s = wheel.notch()
            first.append(f)
            settled.append(s)
            if log:
                t = log.shown(i + 1)
                shown.append(t - t0 if t is not None else None)
            time.sleep(PAUSE)
    finally:
        wheel.close()
    return {"frame log": shown, "first pixels": first, "settled": settled} if log else {
        "first pixels": first, "settled": settled}


def ours(program, fonts, server, size, book, count):
    width, height, dpi = SIZES[size]
    scale = dpi // 96
    home = fresh_home("wheel-bench-vizaza-")
    e = ours_env(server, home, fonts)
    p = subprocess.Popen([program, "--frame-log", "--size", "%dx%d" % (width // scale, height // scale), book],
                         cwd=home, env=e, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        log = Log(p)
        window = find_window(e, pid=p.pid)
        if window is None:
            raise SystemExit("no window of ours")
        place(e, window, width, height)
        return notches(server.display, scale, count, log)
    finally:
        end(p)
        shutil.rmtree(home, ignore_errors=True)


def quiet_profile(profile):
    """A fresh profile that opens no tip of the day over the grid."""
    os.makedirs(profile + "/user")
    with open(profile + "/user/registrymodifications.xcu", "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                'xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
                '<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse">'
                '<value>false</value></prop></item>\n'
                '<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse">'
                '<value>false</value></prop></item>\n</oor:items>\n')


def calc(office, server, size, book, count):
    width, height, dpi = SIZES[size]
    profile = tempfile.mkdtemp(prefix="wheel-bench-office-")
    quiet_profile(profile)
    e = {**os.environ, "DISPLAY": server.display, "SAL_USE_VCLPLUGIN": "gen"}
    if dpi != 96:
        e["SAL_FORCEDPI"] = str(dpi)
    p = start([os.path.join(office, "soffice"), "--norestore", "--nologo", "--nodefault",
               "-env:UserInstallation=file://" + profile, "--calc", book], e)
    try:
        # The document's own window, named after its file, not the start window before it.
        window = find_window(e, name=os.path.splitext(os.path.basename(book))[0], seconds=180)
        if window is None:
            raise SystemExit("no Calc window")
        place(e, window, width, height)
        return notches(server.display, dpi // 96, count)
    finally:
        end(p)
        shutil.rmtree(profile, ignore_errors=True)
        # Killed, it leaves its lock, and the next run would ask about a document in use.
        folder, name = os.path.split(book)
        lock = os.path.join(folder, ".~lock.%s#" % name)
        if os.path.exists(lock):
            os.remove(lock)


def summary(times):
    ms = [t * 1e3 for t in times if t is not None]
    if not ms:
        return "nothing seen", None
    missed = len(times) - len(ms)
    figures = (statistics.median(ms), percentile(ms, 0.95))
    return "median %.1f ms, p95 %.1f ms, max %.1f ms (%d notches%s)" % (
        figures[0], figures[1], max(ms), len(ms), ", %d unseen" % missed if missed else ""), figures


def main():
    program, fonts = (os.path.abspath(a) for a in sys.argv[1:3])
    count = int(option("--notches", 60))
    only = option("--only", None)
    sheets = option("--sheets", "text,cond").split(",")
    office = option("--office", None)
    if office and not os.path.exists(os.path.join(office, "libvclplug_genlo.so")):
        raise SystemExit("--office %s: no libvclplug_genlo.so there" % office)
    folder = tempfile.mkdtemp(prefix="wheel-bench-")
    books = {"text": os.path.join(folder, "texts-5000x20.xlsx"), "cond": os.path.join(folder, "cond-10000.xlsx")}
    try:
        if "text" in sheets:
            text_book(books["text"])
        if "cond" in sheets:
            cond_book(books["cond"])
        print("%d notches a row; load average before: %s" % (count, load_average()), flush=True)
        if not office:
            print("LibreOffice: no --office DIR given; Calc's rows are skipped", flush=True)
        verdicts = []
        for size in SIZES:
            rows = [(s, z) for s, z in ROWS if z == size and s in sheets and (only is None or only == size)]
            if not rows:
                continue
            width, height, dpi = SIZES[size]
            server = XServer("%dx%dx24" % (width, height))
            x = {"DISPLAY": server.display, "PATH": os.environ["PATH"]}
            subprocess.run(["xrdb", "-load", "-"], input=("Xft.dpi: %d\n" % dpi).encode(), env=x, check=True)
            wm = server.window_manager(x)
            try:
                for sheet, _ in rows:
                    label = "%s, %s" % (size, "5,000 x 20 texts" if sheet == "text" else "10,000 rules")
                    for name, figures in ours(program, fonts, server, size, books[sheet], count).items():
                        text, numbers = summary(figures)
                        print("%s, tavrinel-vizaza, %s: %s" % (label, name, text), flush=True)
                        if name == "frame log":
                            verdicts.append((label, size, numbers))
                    print("load average: %s" % load_average(), flush=True)
                    if office:
                        for name, figures in calc(office, server, size, books[sheet], count).items():
                            print("%s, LibreOffice Calc, %s: %s" % (label, name, summary(figures)[0]), flush=True)
                        print("load average: %s" % load_average(), flush=True)
            finally:
                wm.kill()
                wm.wait()
                server.end()
        for label, size, numbers in verdicts:
            median_line, p95_line = LINES[size]
            if numbers is None:
                print("line, %s: no frame seen" % label)
                continue
            ok = numbers[0] <= median_line and numbers[1] <= p95_line
            print("line, %s: %s (median %.1f <= %g, p95 %.1f <= %g)" % (
                label, "met" if ok else "MISSED", numbers[0], median_line, numbers[1], p95_line))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("load average after: %s" % load_average(), flush=True)


if __name__ == "__main__":
    main()
