#!/usr/bin/python3
"""Key to glyph: an XTest key press to the first frame whose pixels hold the
typed letter, in the writer's window beside LibreOffice Writer's, one after
another on the same Xvfb, at 1920 x 1080 scale 1 and at 3840 x 2160 scale 2
(Xft.dpi 192).

  key_to_glyph.py BIN [--keys N] [--pages N] [--office DIR] [--only 1080|4k] [--no-office] [--enter]

BIN is the program folder (build/<type>/bin, the fonts beside it). The
document is long_docx.py's (326 pages, Letter, three paragraphs a page) with
a one-line heading opening every page; "x" is typed N times (default 24) at
the end of the heading of page 1 and of the middle page (found with Ctrl+F).
For each key the heading's pixels are read with XShmGetImage every half
millisecond from the press; the glyph is what the line shows once it has
settled, less the caret's columns before and after the key and the rows
under the baseline where spelling marks go; the key's time is the first read
that holds it. Also the first two keys after the window opens. With --enter,
Enter at both places, each taken back by BackSpace: the first read that
changed under the caret's line, and the first that holds the lines below as
they settle (read 0.3 s on, before the caret's first blink). Medians and
p95; the line is 8 ms at the median and 16 ms at p95 at 1080p, and at 4K no
more than LibreOffice's median plus one frame (16.7 ms).

LibreOffice runs windowed (SAL_USE_VCLPLUGIN=gen) from --office DIR, a
program folder with libvclplug_genlo.so (a window build unpacked beside the
system's headless one needs its libraries on LD_LIBRARY_PATH), or from the
system's when its window build is installed; otherwise its rows are left
out and the script says so. The load average is printed before, between and after the runs, as
the machine is shared."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "kernel", "testing"))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from key_probe import Probe, find_blink  # noqa: E402
from key_to_pixels import end, fresh_home, load_average, wait_window, xdo  # noqa: E402
from x_server import XServer  # noqa: E402

WORDS = ("отчёт", "данные", "страница", "пример", "abstract", "river", "число", "meeting", "задача", "ответ")
MARKER = "zqmiddle"
FRAME_MS = 1000 / 60
POLL = 0.0005
WATCH = 1.5  # seconds a key's pixels are read after the press
PAUSE = 0.25  # seconds between keys once the last one settled
SYSTEM_OFFICE = "/usr/lib/libreoffice/program"
DUMP = None
DUMPED = 0
ENTER = False
SIZES = {"1080": (1920, 1080, 96), "4k": (3840, 2160, 192)}


def option(name, default):
    if name in sys.argv:
        return sys.argv[sys.argv.index(name) + 1]
    return default


def headed_docx(path, pages):
    """long_docx.py's pages, each opened by a one-line heading; the middle one holds the marker."""
    from docx import Document
    from docx.enum.text import WD_BREAK
    d = Document()
    for page in range(pages):
        d.add_heading("Глава %d%s " % (page + 1, " " + MARKER if page == pages // 2 else ""), level=1)
        for index in range(3):
            words = [WORDS[(page * 7 + index * 3 + k) % len(WORDS)] for k in range(80)]
            p = d.add_paragraph("Страница %d, абзац %d: " % (page + 1, index + 1) + " ".join(words) + ".")
            if index == 2 and page < pages - 1:
                p.add_run().add_break(WD_BREAK.PAGE)
    d.save(path)


def start(argv, e):
    return subprocess.Popen(argv, env=e, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)


class Line:
    """The rectangle of a heading's end: the caret and room for the letters typed after it."""

    def __init__(self, display, box, scale, width, height, keys):
        x, y, w, h = box
        self.display = display
        self.left, self.top = max(0, x - 2 * scale), max(0, y)
        # Room for every letter of the row: a heading's "x" is under 16 logical pixels wide.
        self.width = min(width - self.left, w + 4 * scale + 16 * scale * keys)
        self.height = min(height - self.top, h)
        self.caret = (x - self.left, w)
        self.probe = Probe(display, self.left, self.top, self.width, self.height)
        self.stride = self.probe.size // self.height

    def close(self):
        self.probe.close()

    def pixel(self, data, x, y):
        at = y * self.stride + x * 4
        return data[at:at + 3]

    def glyph(self, base, final, caret_before, caret_after):
        """The pixels the letter changed: differences of the settled line from the one before,
        off both carets' columns and above the rows spelling marks take."""
        rows = int(self.height * 0.75)
        skip = set()
        for left, w in (caret_before, caret_after):
            skip.update(range(left - 1, left + w + 1))
        out = []
        for y in range(rows):
            for x in range(self.width):
                if x in skip:
                    continue
                if self.pixel(base, x, y) != self.pixel(final, x, y):
                    out.append((x, y, self.pixel(final, x, y)))
        return out

    def caret_after(self, base, final):
        """The columns that are dark over nearly the whole height in the final read and were not before:
        the caret's new place (or the old place again when it is hidden)."""
        columns = []
        for x in range(self.width):
            dark = sum(1 for y in range(self.height) if sum(self.pixel(final, x, y)) < 200)
            was = sum(1 for y in range(self.height) if sum(self.pixel(base, x, y)) < 200)
            if dark >= 0.85 * self.height and was < 0.85 * self.height:
                columns.append(x)
        if not columns:
            return self.caret
        return (min(columns), max(columns) - min(columns) + 1)

    def key(self, name):
        """Seconds from the press to the first read holding the glyph, or None."""
        base = self.probe.read()
        reads = pressed(self.probe, name, WATCH)
        final = reads[-1][1]
        after = self.caret_after(base, final)
        glyph = self.glyph(base, final, self.caret, after)
        # The next letter goes after this one.
        self.caret = after
        if not glyph:
            return None
        if DUMP:
            self.dump(reads, glyph)
        for t, data in reads:
            if all(self.pixel(data, x, y) == p for x, y, p in glyph):
                return t
        return None

    def dump(self, reads, glyph):
        """Each distinct read of the key as a PPM in --dump DIR, its time in the name."""
        global DUMPED
        DUMPED += 1
        last = None
        for t, data in reads:
            if data == last:
                continue
            last = data
            rgb = bytearray()
            for y in range(self.height):
                for x in range(self.width):
                    b, g, r = self.pixel(data, x, y)
                    rgb += bytes((r, g, b))
            name = os.path.join(DUMP, "key%03d-%07.2fms.ppm" % (DUMPED, t * 1e3))
            with open(name, "wb") as f:
                f.write(b"P6 %d %d 255\n" % (self.width, self.height) + bytes(rgb))


def percentile(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(q * (len(values) - 1))))]


def summary(times):
    ms = [t * 1e3 for t in times if t is not None]
    if not ms:
        return "no glyph seen", None
    missed = len(times) - len(ms)
    text = "median %.1f ms, p95 %.1f ms, max %.1f ms (%d keys%s)" % (
        statistics.median(ms), percentile(ms, 0.95), max(ms), len(ms), ", %d unseen" % missed if missed else "")
    return text, (statistics.median(ms), percentile(ms, 0.95))


def verdicts(results):
    """The line for each place typed at: 8 ms median and 16 ms p95 at 1080p, LibreOffice's median plus a frame at 4K."""
    for (who, size, name), figures in sorted(results.items()):
        if who != "ours" or figures is None or name == "first two keys" or name.startswith("Enter"):
            continue
        median, p95 = figures
        if size == "1080":
            ok = median <= 8 and p95 <= 16
            print("line, 1080, %s: %s (median %.1f <= 8, p95 %.1f <= 16)" % (name, "met" if ok else "MISSED", median, p95))
        else:
            office = results.get(("office", size, name))
            if office is None:
                print("line, 4k, %s: no LibreOffice figure to hold it against" % name)
                continue
            ok = median <= office[0] + FRAME_MS
            print("line, 4k, %s: %s (median %.1f <= %.1f + %.1f)" % (name, "met" if ok else "MISSED", median,
                                                                     office[0], FRAME_MS))


def type_at(display, width, height, scale, keys, box=None):
    """`keys` presses of "x" at the caret: the one that blinks, or at `box` when given."""
    box = box or find_blink(display, width, height)
    if box is None:
        return None, None
    line = Line(display, box, scale, width, height, keys)
    try:
        times = []
        for _ in range(keys):
            times.append(line.key("x"))
            time.sleep(PAUSE)
        return times, box
    finally:
        line.close()


SETTLED = 0.3  # seconds after Enter the lines below are read as settled, before the caret's first blink


def pressed(probe, name, watch):
    """Presses `name` and reads the probe every POLL seconds for `watch`
    seconds: the reads, each with its seconds since the press."""
    reads = []
    t0 = time.perf_counter()
    probe.key(name)
    next_read = t0
    while True:
        data = probe.read()
        t = time.perf_counter() - t0
        reads.append((t, data))
        if t > watch:
            return reads
        next_read += POLL
        delay = next_read - time.perf_counter()
        if delay > 0:
            time.sleep(delay)


def enter_at(display, width, height, scale, keys, box):
    """`keys` presses of Enter at the caret, each taken back by BackSpace: for each, the seconds from
    the press to the first read that changed under the caret's line and to the first read that holds
    what the lines below show once settled."""
    x, y, w, h = box
    left, top = max(0, x - 500 * scale), max(0, y)
    probe = Probe(display, left, top, min(width - left, 800 * scale), min(height - top, 300 * scale))
    first, moved = [], []
    try:
        for _ in range(keys):
            base = probe.read()
            reads = pressed(probe, "Return", SETTLED)
            final = reads[-1][1]
            first.append(next((t for t, data in reads if data != base), None))
            moved.append(next((t for t, data in reads if data == final), None) if final != base else None)
            probe.key("BackSpace")
            time.sleep(PAUSE + 0.6)
    finally:
        probe.close()
    return first, moved


def opened(argv, e, size, office):
    """The program started, its window filling the screen and focused."""
    width, height, _ = SIZES[size]
    p = start(argv, e)
    try:
        window = wait_window(e, name="LibreOffice", seconds=120) if office else wait_window(e, pid=p.pid, seconds=120)
    except BaseException:
        end(p)
        raise
    xdo(e, "windowsize", window, str(width), str(height))
    xdo(e, "windowmove", window, "0", "0")
    xdo(e, "windowactivate", "--sync", window)
    return p


def run(argv, e, display, size, keys, find_keys, office):
    width, height, dpi = SIZES[size]
    scale = dpi // 96
    rows = {}
    p = opened(argv, e, size, office)
    try:
        time.sleep(10.0 if office else 4.0)
        xdo(e, "key", "ctrl+Home")
        xdo(e, "key", "End")
        time.sleep(1.0)
        rows["page 1"], box = type_at(display, width, height, scale, keys)
        if ENTER and box:
            rows["Enter on page 1, first pixel"], rows["Enter on page 1, lines moved"] = enter_at(
                display, width, height, scale, keys, find_blink(display, width, height) or box)
        xdo(e, "key", *find_keys)
        time.sleep(1.0)
        xdo(e, "type", MARKER)
        xdo(e, "key", "Return")
        time.sleep(1.5)
        xdo(e, "key", "Escape")
        time.sleep(0.5)
        xdo(e, "key", "End")
        time.sleep(2.0)
        rows["middle page"], middle = type_at(display, width, height, scale, keys)
        if ENTER and middle:
            rows["Enter on the middle page, first pixel"], rows["Enter on the middle page, lines moved"] = enter_at(
                display, width, height, scale, keys, find_blink(display, width, height) or middle)
    finally:
        end(p)
    if box is None:
        return rows
    # Again from the start, typing at once where the caret was found: the first keys after opening.
    p = opened(argv, e, size, office)
    try:
        if office:
            time.sleep(6.0)  # its window appears before the document is in it
        xdo(e, "key", "ctrl+Home")
        xdo(e, "key", "End")
        rows["first two keys"], _ = type_at(display, width, height, scale, 2, box)
    finally:
        end(p)
    return rows


def ours_env(server, home, fonts):
    e = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_"))}
    e.update(DISPLAY=server.display, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_RUNTIME_DIR=home + "/runtime",
             QUOBRIX_PROFILE=home + "/profile", QUOBRIX_FONTS_DIR=fonts, QUOBRIX_NO_RECOVER="1", QUOBRIX_NO_BROKER="1",
             LC_ALL="C.UTF-8")
    return e


def office_folder():
    given = option("--office", None)
    for folder in ([given] if given else []) + [SYSTEM_OFFICE]:
        if folder and os.path.exists(os.path.join(folder, "libvclplug_genlo.so")):
            return folder
    return None


def main():
    global DUMP, ENTER
    bin_dir = os.path.abspath(sys.argv[1])
    DUMP = option("--dump", None)
    ENTER = "--enter" in sys.argv
    keys = int(option("--keys", 24))
    pages = int(option("--pages", 326))
    only = option("--only", None)
    office = None if "--no-office" in sys.argv else office_folder()
    folder = tempfile.mkdtemp(prefix="key-to-glyph-")
    docx = os.path.join(folder, "headed-%d.docx" % pages)
    headed_docx(docx, pages)
    print("DOCX %d pages, %d keys a place; load average before: %s" % (pages, keys, load_average()), flush=True)
    results = {}
    try:
        for size in ([only] if only else ["1080", "4k"]):
            width, height, dpi = SIZES[size]
            server = XServer("%dx%dx24" % (width, height))
            x = {"DISPLAY": server.display, "PATH": os.environ["PATH"]}
            subprocess.run(["xrdb", "-load", "-"], input=("Xft.dpi: %d\n" % dpi).encode(), env=x, check=True)
            wm = server.window_manager(x)
            try:
                home = fresh_home("key-to-glyph-write-")
                scale = dpi // 96
                argv = [os.path.join(bin_dir, "tavrinel-write"), "--window", "--size",
                        "%dx%d" % (width // scale, height // scale), docx]
                rows = run(argv, ours_env(server, home, os.path.join(bin_dir, "fonts")), server.display, size, keys,
                           ["ctrl+f"], False)
                shutil.rmtree(home, ignore_errors=True)
                for name, times in rows.items():
                    text, figures = summary(times or [])
                    results[("ours", size, name)] = figures
                    print("%s, tavrinel-write, %s: %s" % (size, name, text), flush=True)
                print("load average: %s" % load_average(), flush=True)
                if office:
                    profile = tempfile.mkdtemp(prefix="key-to-glyph-office-")
                    e = {**os.environ, "DISPLAY": server.display, "SAL_USE_VCLPLUGIN": "gen"}
                    argv = [os.path.join(office, "soffice"), "--norestore", "--nologo",
                            "-env:UserInstallation=file://" + profile, "--writer", docx]
                    rows = run(argv, e, server.display, size, keys, ["ctrl+f"], True)
                    shutil.rmtree(profile, ignore_errors=True)
                    for name, times in rows.items():
                        text, figures = summary(times or [])
                        results[("office", size, name)] = figures
                        print("%s, LibreOffice Writer, %s: %s" % (size, name, text), flush=True)
                    print("load average: %s" % load_average(), flush=True)
            finally:
                wm.kill()
                wm.wait()
                server.end()
        if not office and "--no-office" not in sys.argv:
            print("LibreOffice: no window build found (--office DIR, or the system's); its rows are not run")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    verdicts(results)
    print("load average after: %s" % load_average(), flush=True)


if __name__ == "__main__":
    main()
