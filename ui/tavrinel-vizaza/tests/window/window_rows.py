#!/usr/bin/python3
"""The spreadsheet's window on an X server of its own: one program start a row.

usage: window_rows.py PROGRAM FONTS PEER [BROKER] [--only ROW]

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../kernel/testing"))
from frame_log import FrameLog  # noqa: E402
from x_server import XServer  # noqa: E402

PROGRAM, FONTS, PEER = (os.path.abspath(a) for a in sys.argv[1:4])
BROKER = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 and not sys.argv[4].startswith("--") else None
failures = []


def run_rows(walks, tools=("Xvfb", "xdotool", "xprop")):
    """Each walk over one X server of its own; 77 when a tool is missing, 1 when a row failed."""
    missing = [t for t in tools if not shutil.which(t)]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    start_office_later()
    server = Server()
    try:
        for walk in walks:
            walk(server)
    finally:
        server.end()
    return 1 if failures else 0


def check(row, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + row + ("" if ok else ": " + str(detail)[:2000]), flush=True)
    if not ok:
        failures.append(row)


def office_later():
    """The folder of rows left for LibreOffice, one a CTest run: the walk and
    its office test are both children of the run, and copies of the tests
    running side by side in one build folder keep apart."""
    later = os.environ.get("TAVRINEL_OFFICE_LATER")
    return "%s.%d" % (later, os.getppid()) if later else None


def start_office_later():
    """Empties the folder of rows left for LibreOffice, so that none of an earlier run is made again."""
    later = office_later()
    if later:
        shutil.rmtree(later, ignore_errors=True)
        os.makedirs(later)


def office_row(row, reading, files, *args):
    """A row LibreOffice decides: reading(folder, files, *args) gives (ok,
    detail), `folder` a scratch folder of its own, the arguments as JSON
    gives them back. With TAVRINEL_OFFICE_LATER naming a folder, copies of the
    files and the call are kept there instead, and office_rows.py makes it
    under the office's lock: the walk in the window holds no LibreOffice."""
    args = json.loads(json.dumps(args))
    later = office_later()
    if not later:
        with tempfile.TemporaryDirectory() as folder:
            ok, detail = reading(folder, files, *args)
        check(row, ok, detail)
        return
    job = tempfile.mkdtemp(dir=later, prefix="%03d-" % len(os.listdir(later)))
    kept = []
    for i, f in enumerate(files):
        kept.append(os.path.join(job, "%d-%s" % (i, os.path.basename(f))))
        if os.path.exists(f):
            shutil.copy(f, kept[-1])
    module = sys.modules[reading.__module__]
    with open(os.path.join(job, "job.json"), "w", encoding="utf-8") as out:
        json.dump({"row": row, "module": os.path.abspath(module.__file__), "function": reading.__name__,
                   "files": kept, "args": args}, out, ensure_ascii=False)
    print("left for LibreOffice: " + row, flush=True)


def wait_for(test, timeout=30, step=0.02):
    """Polls `test` until it gives something true or the deadline passes."""
    deadline = time.monotonic() + timeout
    while True:
        got = test()
        if got or time.monotonic() > deadline:
            return got
        time.sleep(step)


class Server(XServer):
    def tool_env(self):
        return {"DISPLAY": self.display, "PATH": os.environ["PATH"], "LC_ALL": "C.UTF-8"}

    def env(self, home, extra=None):
        e = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_", "TAVRINEL_"))}
        e.update(DISPLAY=self.display, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_RUNTIME_DIR=home + "/runtime",
                 QUOBRIX_PROFILE=home + "/profile", QUOBRIX_FONTS_DIR=FONTS, TAVRINEL_NO_SYSTEM_FONTS="1", TZ="UTC")
        e.update(extra or {})
        return e

    def dpi(self, value):
        """Xft.dpi on the root window, or none."""
        text = "Xft.dpi: %s\n" % value if value else ""
        subprocess.run(["xrdb", "-load", "-"], input=text.encode(), env=self.tool_env(), check=True)

    def end(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def home():
    d = tempfile.mkdtemp(prefix="tavrinel-vizaza-rows-")
    os.makedirs(d + "/config")
    os.makedirs(d + "/profile")
    os.makedirs(d + "/runtime", mode=0o700)
    return d


def start(server, args, folder, extra=None):
    return subprocess.Popen([PROGRAM] + args, cwd=folder, env=server.env(folder, extra), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def run(server, args, folder, extra=None, timeout=120):
    p = start(server, args, folder, extra)
    out, err = p.communicate(timeout=timeout)
    return p.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


def first_line(p, timeout=60):
    """The first line of standard output, read with a deadline."""
    deadline = time.monotonic() + timeout
    line = b""
    os.set_blocking(p.stdout.fileno(), False)
    while time.monotonic() < deadline and not line.endswith(b"\n"):
        try:
            part = p.stdout.read(1)
        except BlockingIOError:
            part = None
        if part:
            line += part
        elif p.poll() is not None:
            break
        else:
            time.sleep(0.01)
    os.set_blocking(p.stdout.fileno(), True)
    return line.decode("utf-8", "replace")


def window_of(line):
    m = re.match(r"window id: (\d+)\n", line)
    return int(m.group(1)) if m else None


def finish(p, timeout=120):
    out, err = p.communicate(timeout=timeout)
    return p.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


def stop(p):
    if p.poll() is None:
        p.kill()
    p.communicate()


def window_size(server, window):
    r = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True, env=server.tool_env())
    w = re.search(r"Width: (\d+)", r.stdout)
    h = re.search(r"Height: (\d+)", r.stdout)
    return (int(w.group(1)), int(h.group(1))) if w and h else None


def find_window(server, proc, timeout=60):
    """The window of `proc`. Windows of other runs of the row may be listed
    beside it (a walk running at once, a run just killed), and keys sent to
    one of those are lost; xdotool's search takes a window meeting any one of
    its conditions unless told --all."""
    def look():
        r = subprocess.run(["xdotool", "search", "--all", "--pid", str(proc.pid), "--class", "TavrinelWindow"],
                           capture_output=True, text=True, env=server.tool_env())
        ids = r.stdout.split()
        return int(ids[0]) if ids else None
    return wait_for(look, timeout)


def shown_window(server, log, timeout=60):
    """The window of the logged program once its first frame is shown: a
    window is listed before it is mapped, and a click sent by then lands
    on whatever lies under the pointer instead."""
    log.wait(lambda: log.frames >= 1, timeout)
    return find_window(server, log.proc, timeout)


def pixels(path):
    from PIL import Image
    import numpy
    return numpy.asarray(Image.open(path).convert("RGBA")).astype(numpy.int32)


# A run closed early may draw a frame after its dump: the line is found wherever it is.
DUMPED = re.compile(r"frame dumped: (\S+) \((\d+)x(\d+), scale ([0-9.]+), frames (\d+)\)$", re.M)


def size_rows(server):
    # At 144 dpi the window's 2160 × 1350 is cut to the 1920 × 1200 screen it opens on.
    for dpi, args, size, scale in [(None, [], (1440, 900), "1"), (96, [], (1440, 900), "1"),
                                   (90, [], (1440, 900), "1"), (144, [], (1920, 1200), "1.5"),
                                   (120, [], (1800, 1125), "1.25"), (None, ["--size", "800x500"], (800, 500), "1"),
                                   (144, ["--size", "800x500"], (1200, 750), "1.5")]:
        folder = home()
        server.dpi(dpi)
        log, window = timed_logged(server, ["--dump-frame", "f.png"] + args, folder)
        shown = window_size(server, window) if window else None
        status, out = closed(server, log, window, folder)
        err = log.errors
        m = DUMPED.search(out)
        ok = (status == 0 and shown == size and m is not None and (int(m.group(2)), int(m.group(3))) == size and
              m.group(4) == scale)
        check("Xft.dpi %s %s: the window is %dx%d at scale %s" % (dpi, " ".join(args), size[0], size[1], scale), ok,
              "xwininfo %s, out %r, err %r" % (shown, out, err))
        shutil.rmtree(folder)
    server.dpi(None)


def timed_run_rows(server):
    folder = home()
    # The build's program folder holds the broker: a missing one is named.
    status, out, err = run(server, ["--quit-after", "1500", "--dump-frame", "f.png"], folder,
                           {"QUOBRIX_BROKER_EXE": folder + "/no-broker-here"})
    lines = out.splitlines(keepends=True)
    check("a timed run prints its window first and its dump last, status 0",
          status == 0 and len(lines) >= 2 and window_of(lines[0]) is not None and DUMPED.match(lines[-1]) and
          DUMPED.match(lines[-1]).group(1) == "f.png" and os.path.getsize(folder + "/f.png") > 0, (status, out, err))
    unavailable = "брокер недоступен / broker unavailable: "
    check("without a broker program the message comes once and the window works",
          err.count(unavailable) == 1 and err.startswith(unavailable) and err.count("\n") == 1, err)

    status, out, err = run(server, ["--quit-after", "0", "--dump-frame", "z.png"], folder)
    m = DUMPED.search(out)
    check("--quit-after 0 ends at the first wake after one frame", status == 0 and m and m.group(5) == "1",
          (status, out, err))

    status, out, err = run(server, ["--quit-after", "800", "--dump-frame", "/nonexistent/f.png"], folder)
    check("an unwritable dump is one line on standard error, status 0",
          status == 0 and err.endswith("/nonexistent/f.png: No such file or directory\n") and
          "frame dumped" not in out, (status, out, err))

    # Without a timed run the dump is never written; the close ends it with 0.
    p = start(server, ["--dump-frame", "never.png"], folder)
    window = find_window(server, p)
    if window:
        subprocess.run(["/usr/bin/python3", PEER, "delete", str(window)], env=server.env(folder))
    try:
        status, out, err = finish(p, timeout=30)
    except subprocess.TimeoutExpired:
        stop(p)
        status = None
    check("--dump-frame alone writes nothing; a close without changes ends with 0",
          window is not None and status == 0 and not os.path.exists(folder + "/never.png"), (window, status))
    shutil.rmtree(folder)


def capture_row(server):
    folder = home()
    log, window = timed_logged(server, ["--dump-frame", "d.png"], folder)
    cap = folder + "/cap.png"
    if window:
        log.wait(lambda: settled(log))
        subprocess.run(["import", "-window", str(window), cap], env=server.tool_env())
    status, out = closed(server, log, window, folder)
    err = log.errors
    subprocess.run([PROGRAM, "--screenshot", "s.png", "--size", "1440x900", "--scale", "1", "--theme", "light"],
                   cwd=folder, env=server.env(folder), capture_output=True)
    ok = False
    detail = "window %s, status %s, %s" % (window, status, err)
    if window and status == 0 and os.path.exists(cap):
        dump, shot, got = pixels(folder + "/d.png"), pixels(folder + "/s.png"), pixels(cap)
        differ = (dump[:, :, :3] != got[:, :, :3]).any(axis=2).sum() if dump.shape == got.shape else -1
        # The window's title bar has its own buttons, and its search and version beside them, which a run
        # without a window leaves out: the rest is the same.
        beside = dump.copy()
        if dump.shape == shot.shape:
            beside[:36] = shot[:36]
        shot_differ = (beside != shot).any(axis=2).sum() if dump.shape == shot.shape else -1
        ok = differ == 0 and shot_differ == 0 and (dump[:, :, 3] == 255).all()
        detail += " capture differs in %d pixels, screenshot in %d" % (differ, shot_differ)
    check("the window's pixels are the dump, and the dump is --screenshot of the same state", ok, detail)
    shutil.rmtree(folder)


def theme_rows(server):
    for saved, args, colour in [("dark", ["--theme", "light"], (0xFF, 0xFF, 0xFF)), ("dark", [], (0x1F, 0x22, 0x28)),
                                (None, ["--theme", "hc"], (0, 0, 0)), ("hc", [], (0, 0, 0)), (None, [], (0xFF, 0xFF, 0xFF))]:
        folder = home()
        if saved:
            with open(folder + "/profile/settings.tsv", "w") as f:
                f.write("theme\t%s\n" % saved)
        status, out, err = settled_run(server, ["--dump-frame", "t.png"] + args, folder)
        # The title bar's surface above its middle, clear of the search box.
        picture = pixels(folder + "/t.png") if status == 0 else None
        got = tuple(int(v) for v in picture[2, picture.shape[1] // 2, :3]) if picture is not None else None
        check("saved theme %s with %s: the title bar's surface is %02X%02X%02X" % ((saved, args) + colour),
              got == colour, (status, got, err))
        shutil.rmtree(folder)


def accessibility_rows(server):
    folder = home()
    status, out, err = run(server, ["--quit-after", "800", "--ax-dump"], folder)
    lines = out.splitlines()
    head = re.match(r"ax: (\d+) элементов / nodes$", lines[1]) if len(lines) > 1 else None
    nodes = [l for l in lines[2:] if l.startswith("ax: ")]
    node = re.compile(r"ax: (\S+) «(.*)» \[-?\d+, -?\d+, \d+×\d+\]$")
    ok = status == 0 and head and int(head.group(1)) == len(nodes) and all(node.match(l) for l in nodes)
    check("--ax-dump prints the count and then every node", ok, out + err)
    # Texts and the grid itself take no press.
    names = [m.group(2) for m in map(node.match, nodes)
             if m and m.group(2) and m.group(1) not in ("Text", "DataGrid")]
    if names:
        status, out, err = run(server, ["--quit-after", "800", "--ax-press", names[0]], folder)
        check("--ax-press of a visible name is ok", status == 0 and ("ax-press «%s»: ok\n" % names[0]) in out,
              out + err)
    else:
        # Until the window draws named widgets there is nothing to press.
        print("wait --ax-press of a visible name: no named node in the frame yet", flush=True)
    started = time.monotonic()
    status, out, err = run(server, ["--quit-after", "1200", "--ax-press", "нет такого"], folder)
    check("--ax-press of an unknown name says no node and the window stays open",
          status == 0 and "ax-press «нет такого»: нет элемента / no node\n" in out and
          time.monotonic() - started >= 1.2, out + err)
    shutil.rmtree(folder)


MEMBERS = ["schema_version", "status", "assessment", "source", "profile", "cpu_ms", "interval_ms",
           "observed_under_16_67ms_cpu_budget", "observed_under_16_67ms_interval_budget", "note"]


def frame_stats_rows(server):
    folder = home()
    status, out, err = run(server, ["--frame-stats", "r.json", "--frame-count", "30"], folder)
    report = text = None
    try:
        with open(folder + "/r.json") as f:
            text = f.read()
        report = json.loads(text)
    except (OSError, ValueError) as e:
        err += repr(e)
    summary = re.match(r"frame stats: r\.json \(30 frames, CPU p95 \d+\.\d{3} ms, interval p95 \d+\.\d{3} ms\)\n$", out)
    ok = status == 0 and summary and report and list(report) == MEMBERS
    if ok:
        lists = re.findall(r'"samples": \[([^\]]*)\]', text)
        ok = (len(lists) == 2 and all(len(l.split(",")) == 30 for l in lists) and
              all(re.fullmatch(r"\d+\.\d{6}", v) for l in lists for v in l.split(",")) and
              report["profile"]["frames"] == 30 and report["profile"]["warmup_frames"] == 10 and
              report["profile"]["width_px"] == 1440 and report["profile"]["scale"] == 1 and
              report["source"] == {"commit": "unavailable", "tree_sha256": "unavailable", "dirty": False} and
              report["cpu_ms"]["p95"] == sorted(report["cpu_ms"]["samples"])[28] and
              report["cpu_ms"]["median"] == sorted(report["cpu_ms"]["samples"])[15])
    check("--frame-stats 30 frames: the summary and a report python reads, members in order", ok,
          (status, out, err, text))

    status, out, err = run(server, ["--frame-stats", "/nonexistent/r.json", "--frame-count", "30"], folder,
                           {"QUOBRIX_SOURCE_COMMIT": "abc"})
    check("an unwritable report is one line on standard error and status 0",
          status == 0 and err.endswith("/nonexistent/r.json: No such file or directory\n") and out == "",
          (status, out, err))

    # On a screen that holds them: a first size is cut to the screen.
    large = Server("3840x2160x24")
    try:
        for size, four_k in [("3840x2160", True), ("3839x2160", False)]:
            status, out, err = run(large, ["--frame-stats", "k.json", "--frame-count", "30", "--size", size], folder,
                                   {"QUOBRIX_SOURCE_COMMIT": "abc"})
            report = json.load(open(folder + "/k.json")) if status == 0 else {}
            check("a %s surface is four_k %s" % (size, four_k),
                  report.get("profile", {}).get("four_k_surface") == four_k and report["source"]["commit"] == "abc",
                  (status, out, err, report.get("profile")))
    finally:
        large.end()
    server.dpi(120)
    status, out, err = run(server, ["--frame-stats", "s.json", "--frame-count", "30", "--size", "800x500"], folder)
    report = json.load(open(folder + "/s.json")) if status == 0 else {}
    check("at Xft.dpi 120 the report says scale 1.25",
          report.get("profile", {}).get("scale") == 1.25 and '"scale": 1.25,' in open(folder + "/s.json").read(),
          (status, out, err))
    server.dpi(None)
    shutil.rmtree(folder)


def pointer_row(server):
    folder = home()
    log, window = timed_logged(server, ["--dump-frame", "m.png"], folder)
    if window:
        subprocess.run(["/usr/bin/python3", PEER, "motions", "1000"], env=server.env(folder), check=False)
        log.wait(lambda: settled(log))
    status, out = closed(server, log, window, folder)
    err = log.errors
    m = DUMPED.search(out)
    frames = int(m.group(5)) if m else -1
    check("1,000 pointer moves give a few frames, not 1,000", status == 0 and 0 < frames <= 60,
          "status %s, frames %d, %s" % (status, frames, err))
    shutil.rmtree(folder)


def key_burst_row(server):
    folder = home()
    log, window = timed_logged(server, ["--dump-frame", "k.png"], folder)
    burst = ["a", "ctrl+a", "Escape", "Tab", "F10", "shift+F10", "Down", "ctrl+z"] * 1250
    taken = False
    if window:
        xdotool = ["xdotool", "key", "--window", str(window), "--delay", "0"]
        for i in range(0, len(burst), 500):
            subprocess.run(xdotool + burst[i:i + 500], env=server.tool_env(), check=False, stderr=subprocess.DEVNULL)
        # The run is closed once a frame has taken every key.
        taken = log.shown_after(len(burst), timeout=180)
    status, out = closed(server, log, window, folder, asks=True)
    check("10,000 key presses in one burst: every one is taken and the run ends normally",
          window and taken and status == 0 and DUMPED.search(out), (status, last_frame_line(log), log.errors[-2000:]))
    shutil.rmtree(folder)


def make_book(path, text):
    """A workbook saved by the program itself through its demo folder is not
    needed: openpyxl writes the fixture."""
    import openpyxl
    book = openpyxl.Workbook()
    book.active["A1"] = text
    book.save(path)


def started_with(parent, argument, prefix=False):
    """The children of `parent` whose first argument is `argument` (or begins
    with it), with their state."""
    r = subprocess.run(["ps", "-o", "pid=,stat=", "--ppid", str(parent)], capture_output=True, text=True)
    found = []
    for l in r.stdout.splitlines():
        pid, stat = l.split()[:2]
        try:
            args = open("/proc/%s/cmdline" % pid, "rb").read().split(b"\0")
        except OSError:
            continue
        if args[1:2] == [argument.encode()] or (prefix and len(args) > 1 and args[1].startswith(argument.encode())):
            found.append((int(pid), stat))
    return found


def drop_row(server):
    folder = home()
    make_book(folder + "/shown.xlsx", "shown")
    make_book(folder + "/dropped.xlsx", "dropped")
    dropped = folder + "/dropped.xlsx"
    log, window = timed_logged(server, ["shown.xlsx"], folder)
    p = log.proc
    child = None
    if window:
        subprocess.run(["/usr/bin/python3", PEER, "drop", str(window), "plain", "file://" + dropped],
                       env=server.env(folder), capture_output=True, timeout=60)
        child = wait_for(lambda: started_with(p.pid, dropped), timeout=30)
    gone = False
    if child:
        pid = child[0][0]
        os.kill(pid, signal.SIGKILL)
        # Collected by the window's waiter: a zombie would keep its entry.
        gone = wait_for(lambda: not os.path.exists("/proc/%d" % pid), timeout=30)
    closed(server, log, window, folder)
    check("a file dropped on a shown workbook starts a second process with it, and no zombie stays",
          child and gone, child)
    shutil.rmtree(folder)


def drop_many_row(server):
    folder = home()
    make_book(folder + "/shown.xlsx", "shown")
    log, window = timed_logged(server, ["--dump-frame", "many.png", "shown.xlsx"], folder)
    p = log.proc
    uris = ["file://%s/missing-%04d.xlsx" % (folder, i) for i in range(1000)]
    started = []
    if window:
        subprocess.run(["/usr/bin/python3", PEER, "drop", str(window), "plain"] + uris, env=server.env(folder),
                       capture_output=True, timeout=120)
        # The first batch starts at once; wait until the count stops growing.
        def settled():
            now = started_with(p.pid, folder + "/missing-", prefix=True)
            if len(now) == len(started) and now:
                return now
            started[:] = now
            return None
        wait_for(settled, timeout=30, step=0.5)
    for pid, _ in started:
        os.kill(pid, signal.SIGKILL)
    status, out = closed(server, log, window, folder)
    err = log.errors
    # The started processes write to the same standard error, at times inside this line.
    refused = sum(int(n) for n in re.findall(r"too many at once: (\d+)", err))
    check("a drop of 1,000 files starts a few processes, names the rest in a line, and the window goes on",
          window and 0 < len(started) <= 8 and len(started) + refused == 1000 and status == 0 and
          DUMPED.search(out), (len(started), refused, status, err[-800:]))
    shutil.rmtree(folder)


def brokers_of(folder):
    """The broker processes serving this fixture's profile."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            args = open("/proc/%s/cmdline" % pid, "rb").read().split(b"\0")
        except OSError:
            continue
        if args[:1] == [BROKER.encode()] and (folder + "/profile").encode() in args:
            found.append(int(pid))
    return found


def broker_rows(server):
    if BROKER is None:
        print("wait broker rows: no broker program given", flush=True)
        return
    folder = home()
    make_book(folder + "/report.final.xlsx", "report")
    extra = {"QUOBRIX_BROKER_EXE": BROKER}
    status, out, err = settled_run(server, ["--dump-frame", "b.png", "report.final.xlsx"], folder, extra)
    recent = folder + "/profile/recent.tsv"
    line = wait_for(lambda: os.path.exists(recent) and next(
        (l for l in open(recent, encoding="utf-8") if l.startswith(folder + "/report.final.xlsx\t")), None), 30)
    check("with the broker running nothing is printed, and the shown file is a recent use titled report.final",
          status == 0 and err == "" and line and line.split("\t")[1:3] == ["vizaza", "report.final"],
          (status, err, line))
    pids = brokers_of(folder)
    # Killed mid-run: the window goes on without a flood of messages.
    log, window = timed_logged(server, ["--dump-frame", "k.png", "report.final.xlsx"], folder, extra)
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    if window:
        send_keys(server, window, log, *(["F9", "Escape"] * 20))
    status, out = closed(server, log, window, folder)
    err = log.errors
    check("a broker killed with kill -9 mid-run: the window goes on quietly and ends with 0",
          pids and window and status == 0 and DUMPED.search(out) and err.count("\n") <= 1, (pids, status, err))
    for pid in brokers_of(folder):
        os.kill(pid, signal.SIGKILL)
    shutil.rmtree(folder)


def title(server, window):
    r = subprocess.run(["xprop", "-id", str(window), "_NET_WM_NAME"], capture_output=True, env=server.tool_env())
    m = re.search(rb'= "(.*)"', r.stdout)
    return m.group(1).decode() if m else None


def keys(server, window, *names):
    subprocess.run(["xdotool", "key", "--window", str(window)] + server.key_names(names), env=server.tool_env(),
                   check=False, stderr=subprocess.DEVNULL)


# The frame log of the program a row drives, for the helpers that click.
current_log = None


def logged(server, args, folder, extra=None):
    """The program started with --frame-log, its log read as it comes."""
    global current_log
    # Walks run on threads at once: the global may be another's by the time it is read back.
    log = FrameLog(start(server, ["--frame-log"] + args, folder, extra))
    current_log = log
    return log


def live_log():
    """The frame log of the program still running, if it was started logged."""
    return current_log if current_log is not None and current_log.proc.poll() is None else None


# A timer far past any row: the row ends the run by closing the window.
UNTIL_CLOSED = "600000"


def timed_logged(server, args, folder, extra=None):
    """A timed run with its frame log, and its window once the first frame is shown."""
    log = logged(server, ["--quit-after", UNTIL_CLOSED] + args, folder, extra)
    window = log.wait(lambda: next((window_of(l) for l in log.lines if l and l.startswith("window id:")), None), 60)
    return log, window


def settled_run(server, args, folder, extra=None):
    """run(), but the window is closed once it has settled on a frame that
    asks for no other, which the close dumps: no timer races the first
    frames of a loaded machine. The status, the output and the errors."""
    log, window = timed_logged(server, args, folder, extra)
    if window:
        log.wait(lambda: settled(log))
    status, out = closed(server, log, window, folder)
    return status, out, log.errors


def closed(server, log, window, folder, timeout=60, asks=False):
    """Ends a timed run by the window manager's close, which dumps what the
    window shows as its deadline would; the status and the output. A window
    with changes `asks` before it closes: its run ends once the frame is
    dumped, with status 0 when it was."""
    if window:
        subprocess.run(["/usr/bin/python3", PEER, "delete", str(window)], env=server.env(folder))
    if asks:
        dumped = log.wait(lambda: any(l and l.startswith("frame dumped") for l in log.lines), timeout)
        log.end()
        return (0 if dumped else None), "".join(l for l in log.lines if l)
    try:
        log.proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        pass
    log.end()
    return log.proc.returncode, "".join(l for l in log.lines if l)


def frame_taking(log, inputs):
    """The first frame shown once `inputs` key and button events were taken."""
    for line in log.lines:
        m = re.match(r"frame (\d+): input (\d+)", line or "")
        if m and int(m.group(2)) >= inputs:
            return int(m.group(1))
    return None


def last_frame_line(log):
    return next((l.rstrip() for l in reversed(log.lines) if l and l.startswith("frame ")), "")


def busy(log):
    """Whether the last frame shown had a background job running."""
    return last_frame_line(log).endswith(", busy")


def settled(log):
    """Whether the last frame shown asked for no other and had no job running."""
    line = last_frame_line(log)
    return bool(line) and ", next asked" not in line and ", busy" not in line


def frame_says(log, frame, what):
    """Whether the frame log's line of `frame` holds `what`."""
    if frame is None:
        return False
    line = next((l for l in log.lines if l and l.startswith("frame %d:" % frame)), "")
    return what in line


def asked_next(log, frame):
    """Whether the frame log says `frame` asked for the one after it itself,
    rather than leaving it to a timer or the next input."""
    return frame_says(log, frame, ", next asked")


def send_keys(server, window, log, *names):
    """Each key once the frame that took the one before is shown, and the
    one that frame asked for: a key the window reads late would otherwise
    meet the next one in its frame, and what a key opens is drawn by then."""
    for name in names:
        taken = log.taken
        keys(server, window, name)
        if not log.shown_after(taken + 1):
            check("the frame after %s is shown" % name, False, "frame log: %s" % log.lines[-3:])
            return False
        took = frame_taking(log, taken + 1)
        if asked_next(log, took):
            log.wait(lambda: log.frames > took)
    return True


def send_click(server, window, log, at, repeat=1):
    """A click (or `repeat` of them) at `at` in the window, waited for by the
    frame that took its presses and releases."""
    taken = log.taken
    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(at[0]), str(at[1]), "click", "--repeat",
                    str(repeat), "--delay", "120", "1"], env=server.tool_env(), check=False)
    return log.shown_after(taken + 2 * repeat)


def send_click_drawn(server, window, log, at, repeat=1):
    """send_click, then the frame the release's frame asked for: what the
    click opened (a flyout, a menu) is drawn and can be clicked."""
    taken = log.taken
    if not send_click(server, window, log, at, repeat):
        return False
    took = frame_taking(log, taken + 2 * repeat)
    return not asked_next(log, took) or log.wait(lambda: log.frames > took)


def edit_rows(server):
    """A typed cell marks the title; the close then asks, and a killed process leaves the file as saved."""
    folder = home()
    make_book(folder + "/kept.xlsx", "kept")
    before = open(folder + "/kept.xlsx", "rb").read()
    listing = sorted(os.listdir(folder))
    log = logged(server, ["kept.xlsx"], folder)
    p = log.proc
    window = shown_window(server, log)
    untouched = typed = None
    stays = False
    if window:
        # The first frame names the workbook; before it the window has the program's title.
        untouched = wait_for(lambda: (title(server, window) or "").startswith("kept") and title(server, window),
                             timeout=30)
        send_keys(server, window, log, "7", "Return")
        typed = wait_for(lambda: "•" in (title(server, window) or "") and title(server, window), timeout=30)
        seen = log.frames
        subprocess.run(["/usr/bin/python3", PEER, "delete", str(window)], env=server.env(folder))
        # The close draws its prompt in the frame after it, with the window still there.
        stays = bool(log.wait(lambda: log.frames > seen)) and p.poll() is None
    check("xprop shows the workbook's title, and a typed cell marks it",
          untouched == "kept.xlsx — Quobrix Vizaza" and typed == "kept.xlsx • — Quobrix Vizaza", (untouched, typed))
    check("a close with an unsaved edit keeps the window open (the close prompt)", stays)
    log.end()
    after = open(folder + "/kept.xlsx", "rb").read()
    left = sorted(os.listdir(folder))
    status, out, err = settled_run(server, ["--dump-frame", "k.png", "kept.xlsx"], folder)
    check("kill -9 after an edit leaves the file as saved, nothing beside it, and the next start opens it",
          after == before and left == listing and status == 0 and err == "",
          (len(before), len(after), listing, left, status, err))
    shutil.rmtree(folder)


def f9_row(server):
    """F9 in the cell editor computes the formula typed so far: the saved cell holds its value."""
    import openpyxl
    folder = home()
    make_book(folder + "/f9.xlsx", "x")
    log = logged(server, ["f9.xlsx"], folder)
    window = shown_window(server, log)
    saved = None
    if window:
        wait_for(lambda: (title(server, window) or "").startswith("f9"), timeout=30)
        send_keys(server, window, log, "equal", "2", "asterisk", "parenleft", "3", "plus", "4", "parenright", "F9",
                  "Return")
        wait_for(lambda: "•" in (title(server, window) or ""), timeout=30)
        send_keys(server, window, log, "ctrl+s")
        wait_for(lambda: "•" not in (title(server, window) or "x•"), timeout=30)
        saved = openpyxl.load_workbook(folder + "/f9.xlsx").active["A1"].value
    log.end()
    check("F9 while typing =2*(3+4) leaves =14 in the saved cell", saved == "=14", saved)
    shutil.rmtree(folder)


def save_dialog_row(server):
    """Ctrl+S on a changed new workbook opens the save dialog over the window: a typed name and Enter write it into
    Documents, which openpyxl reads back, the title then names the file and Ctrl+W closes at once."""
    import openpyxl
    folder = home()
    os.makedirs(folder + "/Documents")
    target = folder + "/Documents/trial.xlsx"
    log = logged(server, [], folder)
    p = log.proc
    window = shown_window(server, log)
    value, named, status = None, None, None
    if window:
        wait_for(lambda: (title(server, window) or "").endswith("Quobrix Vizaza"), timeout=30)
        send_keys(server, window, log, "7", "Return")
        wait_for(lambda: "•" in (title(server, window) or ""), timeout=30)
        # The dialog opens in the frame that takes Ctrl+S and takes the keys after it.
        send_keys(server, window, log, "ctrl+s", "Delete", "t", "r", "i", "a", "l", "Return")
        named = wait_for(lambda: (title(server, window) or "").startswith("trial.xlsx") and title(server, window),
                         timeout=30)
        if os.path.exists(target):
            value = openpyxl.load_workbook(target).active["A1"].value
        keys(server, window, "ctrl+w")
        try:
            status = p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            pass
    check("Ctrl+S, a typed name and Enter write the book where the dialog shows; the title names it, Ctrl+W closes",
          value == 7 and named == "trial.xlsx — Quobrix Vizaza" and status == 0, (value, named, status))
    log.end()
    shutil.rmtree(folder)


def close_rows(server):
    """An unchanged window closes on the window manager's close and on Ctrl+W, at once and with status 0."""
    folder = home()
    make_book(folder + "/clean.xlsx", "clean")
    for how in ("WM_DELETE_WINDOW", "Ctrl+W"):
        p = start(server, ["clean.xlsx"], folder)
        window = find_window(server, p)
        status = None
        if window:
            wait_for(lambda: (title(server, window) or "").startswith("clean"), timeout=30)
            if how == "Ctrl+W":
                keys(server, window, "ctrl+w")
            else:
                subprocess.run(["/usr/bin/python3", PEER, "delete", str(window)], env=server.env(folder))
            try:
                status = p.wait(timeout=20)
            except subprocess.TimeoutExpired:
                pass
        check("an unchanged workbook closes on " + how, status == 0, status)
        stop(p)
    shutil.rmtree(folder)


def idle_rows(server):
    folder = home()
    # Without a broker, whose first events may wake the window once more.
    status, out, err = run(server, ["--quit-after", "2000", "--dump-frame", "idle.png"], folder,
                           {"QUOBRIX_BROKER_EXE": folder + "/no-broker-here"})
    m = DUMPED.search(out)
    # The first frame, and at most one more when the server exposes the new window.
    check("an idle window draws one or two frames in 2 s", status == 0 and m and int(m.group(5)) <= 2, out + err)
    idle = pixels(folder + "/idle.png") if status == 0 else None
    # F9's notice lasts 4 s: one more frame without input takes it away, so
    # the window ends on the idle picture. The server may expose a new window
    # once more under load, so the frames alone do not tell that one: the
    # window is captured until it shows the idle picture again.
    log, window = timed_logged(server, ["--dump-frame", "f9.png"], folder,
                               {"QUOBRIX_BROKER_EXE": folder + "/no-broker-here"})
    noticed = back = None
    if window and idle is not None:
        send_keys(server, window, log, "F9")
        noticed = log.frames
        cap = folder + "/cap.png"

        def shows_idle():
            subprocess.run(["import", "-window", str(window), cap], env=server.tool_env())
            return os.path.exists(cap) and pixels(cap).shape == idle.shape and (pixels(cap) == idle).all()
        back = wait_for(lambda: log.frames > noticed and shows_idle(), timeout=30, step=0.3)
    status, out = closed(server, log, window, folder)
    m = DUMPED.search(out)
    frames = int(m.group(5)) if status == 0 and m else -1
    expired = idle is not None and frames > 0 and (pixels(folder + "/f9.png") == idle).all()
    check("F9 draws its frames, and the notice's expiry one more that leaves the idle picture",
          back and expired and noticed is not None and frames > noticed > 1, (noticed, frames, back, expired))
    shutil.rmtree(folder)


def xclip_owner(server, data):
    """xclip owns CLIPBOARD with these bytes until it is ended."""
    p = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"], stdin=subprocess.PIPE,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=server.tool_env())
    p.stdin.write(data)
    p.stdin.close()
    wait_for(lambda: b"UTF8_STRING" in subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"],
                                                       capture_output=True, env=server.tool_env()).stdout, timeout=30)
    return p


def clipboard_rows(server):
    folder = home()
    for label, data in [("no owner", None), ("a 64 MiB offer", b"x" * (64 * 1024 * 1024)), ("a short text", b"5")]:
        owner = xclip_owner(server, data) if data is not None else None
        log, window = timed_logged(server, ["--dump-frame", "c.png"], folder)
        if window:
            send_keys(server, window, log, "ctrl+v", "ctrl+v")
        # A pasted text changes the book, which then asks before it closes.
        status, out = closed(server, log, window, folder, asks=True)
        err = log.errors
        if owner:
            owner.kill()
            owner.wait()
        check("Ctrl+V with %s: the clipboard is read and the run ends normally" % label,
              window and status == 0 and DUMPED.search(out) and "ERROR" not in err, (status, out, err[-1500:]))
    shutil.rmtree(folder)


def wm_state(server, window):
    r = subprocess.run(["xprop", "-id", str(window), "WM_STATE"], capture_output=True, text=True,
                       env=server.tool_env())
    m = re.search(r"window state: (\w+)", r.stdout)
    return m.group(1) if m else None


def minimised_rows(server):
    folder = home()
    wm = server.window_manager(server.env(folder))
    counts = {}
    twenty = ["F9", "Escape"] * 10
    for minimise in (False, True):
        log, window = timed_logged(server, [], folder)
        state = None
        before = log.frames
        if window and not minimise:
            # Each key once the frame that took the one before is shown.
            send_keys(server, window, log, *twenty)
            counts[minimise] = (log.frames - before, log.taken)
        elif window:
            subprocess.run(["xdotool", "windowminimize", str(window)], env=server.tool_env(), check=False)
            state = wait_for(lambda: wm_state(server, window) == "Iconic" and "Iconic", timeout=30)
            drawn = log.frames
            subprocess.run(["xdotool", "key", "--window", str(window), "--delay", "80"] + twenty,
                           env=server.tool_env(), check=False, stderr=subprocess.DEVNULL)
            # Shown again, the window draws a frame that says how many keys it took while iconified.
            subprocess.run(["xdotool", "windowactivate", str(window)], env=server.tool_env(), check=False,
                           stderr=subprocess.DEVNULL)
            log.wait(lambda: log.frames > drawn and wm_state(server, window) != "Iconic")
            taken = log.taken
            first_again = frame_taking(log, len(twenty))
            counts[minimise] = ((first_again or log.frames + 1) - 1 - before, taken, state)
        closed(server, log, window, folder)
    wm.terminate()
    wm.wait()
    shown, iconic = counts.get(False, (0, 0)), counts.get(True, (99, 0, None))
    check("an iconified window (openbox, WM_STATE Iconic) draws nothing for the keys that draw when shown",
          # the frames before it is shown again are those of the state change
          # only: the window manager's property and configure events may come
          # a frame apart on a loaded machine; shown, the twenty keys draw
          # twenty frames or more
          iconic[2] == "Iconic" and iconic[1] == len(twenty) and iconic[0] <= 4 and shown[0] >= 20 and
          shown[1] == len(twenty), counts)
    shutil.rmtree(folder)


def context_menu_rows(server):
    """Shift+F10 and a right click open the cells' menu; its sort item, reached
    with the arrow keys, sorts the block and marks the title."""
    import openpyxl
    for how, downs in (("Shift+F10", 7), ("a right click", 8)):
        folder = home()
        book = openpyxl.Workbook()
        book.active["A1"], book.active["A2"] = 2, 1
        book.save(folder + "/two.xlsx")
        log = logged(server, ["two.xlsx"], folder)
        window = shown_window(server, log)
        named = marked = None
        if window:
            named = wait_for(lambda: (title(server, window) or "").startswith("two") and title(server, window),
                             timeout=30)
            if how == "Shift+F10":
                send_keys(server, window, log, "shift+F10")
            else:
                # Column A's first cell lies right of the row headers and below the bands; the menu is
                # drawn in the frame the release's asks for.
                taken = log.taken
                subprocess.run(["xdotool", "mousemove", "--window", str(window), "80", "224", "click", "3"],
                               env=server.tool_env(), check=False, stderr=subprocess.DEVNULL)
                log.shown_after(taken + 2)
                took = frame_taking(log, taken + 2)
                if asked_next(log, took):
                    log.wait(lambda: log.frames > took)
            # The mouse leaves nothing highlighted, so its first Down reaches "Вырезать".
            send_keys(server, window, log, *(["Down"] * downs + ["Return"]))
            marked = wait_for(lambda: "•" in (title(server, window) or "") and title(server, window), timeout=30)
        log.end()
        check(how + " opens the cells' menu and its sort item sorts", named and marked, (named, marked))
        shutil.rmtree(folder)


# One cell a row and a column of its own: (column width in characters or None for the default, value, format).
GENERAL_CELLS = [
    (None, 65.2857142857143, "General"),
    (None, 370.142857142857, "General"),
    (None, -65.2857142857143, "General"),
    (None, 123456789012, "General"),
    (None, 1e-7, "General"),
    (None, 0.000123456789, "General"),
    (None, -1234567.891234, "General"),
    (None, "date", "yyyy-mm-dd"),
    (12, "date", "yyyy-mm-dd"),
    (5, 65.2857142857143, "General"),
    (5, 123456789012, "General"),
    (2, 123456789012, "General"),
]


def general_book(path, value=None, fmt=None):
    """GENERAL_CELLS on the diagonal; `value` and `fmt` put the same in every
    cell, and an empty `value` leaves the cells empty."""
    import datetime
    import openpyxl
    from openpyxl.utils import get_column_letter
    book = openpyxl.Workbook()
    sheet = book.active
    for i, (width, own, own_fmt) in enumerate(GENERAL_CELLS):
        if width is not None:
            sheet.column_dimensions[get_column_letter(i + 1)].width = width
        if value == "":
            continue
        got = value if value is not None else own
        cell = sheet.cell(row=i + 1, column=i + 1, value=datetime.date(2026, 12, 30) if got == "date" else got)
        cell.number_format = fmt or own_fmt
    book.save(path)


def calc_shows(folder, book):
    """What LibreOffice Calc's PDF of the book shows in each cell, in order,
    or None without LibreOffice."""
    if not shutil.which("soffice") or not shutil.which("pdftotext"):
        return None
    subprocess.run(["soffice", "-env:UserInstallation=file://" + folder + "/calc-profile", "--headless",
                    "--convert-to", "pdf", "--outdir", folder + "/calc", book], capture_output=True, timeout=180)
    pdf = folder + "/calc/" + os.path.basename(book)[:-len(".xlsx")] + ".pdf"
    if not os.path.exists(pdf):
        return []
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
    return [line.strip() for line in text.splitlines() if line.strip()]


def row_bands(picture, top):
    """The grid's data rows below `top`, as (first, last) picture rows between
    its horizontal lines: a line is a picture row that is not white across
    most of the grid."""
    import numpy
    white = (picture[:, :, :3] == 255).all(axis=2)
    lines = [y for y in range(top, picture.shape[0]) if white[y].mean() < 0.2]
    return [(a + 1, b - 1) for a, b in zip([top - 1] + lines, lines) if b - a > 2]


def general_fit_row(server):
    """Long General numbers in default-width and narrow columns show digits
    wherever Calc shows digits: their cells are neither empty nor the hash fill
    a too-wide fixed format gets in the same column."""
    folder = home()
    general_book(folder + "/long.xlsx")
    # A fixed format far wider than any column here always gives hashes.
    general_book(folder + "/hashes.xlsx", 123456789012345, "0.0000000000")
    general_book(folder + "/empty.xlsx", "")
    theirs = calc_shows(folder, folder + "/long.xlsx")
    if theirs is None:
        if os.environ.get("CI") == "true":
            check("General numbers fit their cells: LibreOffice Calc and pdftotext are there", False, "missing")
        else:
            print("wait General numbers fit their cells: no LibreOffice Calc or pdftotext", flush=True)
        shutil.rmtree(folder)
        return
    log, window = timed_logged(server, ["--dump-frame", "long.png", "long.xlsx"], folder)
    cap = folder + "/cap.png"
    if window:
        log.wait(lambda: settled(log))
        subprocess.run(["import", "-window", str(window), cap], env=server.tool_env())
    status, out = closed(server, log, window, folder)
    err = log.errors
    pictures = {}
    for name in ("long", "hashes", "empty"):
        if name != "long":
            settled_run(server, ["--dump-frame", name + ".png", name + ".xlsx"], folder)
        path = folder + "/" + name + ".png"
        pictures[name] = pixels(path) if os.path.exists(path) else None
    same = captured = False
    if window and status == 0 and os.path.exists(cap) and pictures["long"] is not None:
        got = pixels(cap)
        captured = True
        same = got.shape == pictures["long"].shape and (got[:, :, :3] == pictures["long"][:, :, :3]).all()
    check("a book of long General numbers: the window's pixels are its dump", same,
          "window %s, status %s, captured %s, %s" % (window, status, captured, err))
    ok, detail = len(theirs) == len(GENERAL_CELLS) and all(v is not None for v in pictures.values()), []
    if ok:
        # The grid's top from the accessibility dump is the same for every book.
        _, out, _ = run(server, ["--quit-after", "800", "--ax-dump", "empty.xlsx"], folder)
        grid = re.search(r"ax: DataGrid «.*» \[-?\d+, (-?\d+), \d+×\d+\]", out)
        bands = row_bands(pictures["empty"], int(grid.group(1))) if grid else []
        ok = len(bands) >= len(GENERAL_CELLS)
        detail.append("bands %d" % len(bands))
        for (width, value, fmt), shown, (a, b) in zip(GENERAL_CELLS, theirs, bands):
            band = {name: pic[a:b + 1, :, :3] for name, pic in pictures.items()}
            drawn = (band["long"] != band["empty"]).any()
            hashed = (band["long"] == band["hashes"]).all()
            hashes_drawn = (band["hashes"] != band["empty"]).any()
            calc_digits = shown.strip("#") != ""
            good = hashes_drawn and drawn and (not calc_digits or not hashed)
            if not good:
                ok = False
                detail.append("%s %s at width %s: Calc %r, ours drawn %s, hashes %s" %
                              (value, fmt, width, shown, drawn, hashed))
    else:
        detail.append("Calc %r" % theirs)
    check("long General numbers in narrow columns show digits wherever Calc shows digits", ok, "; ".join(detail))
    shutil.rmtree(folder)

OVERLAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../data/overlay.xlsx")
AX_NODE = re.compile(r"ax: (\S+) «(.*)» \[(-?\d+), (-?\d+), (\d+)×(\d+)\]$")


def ax_rects(server, folder, book):
    _, out, _ = run(server, ["--quit-after", "800", "--ax-dump", book], folder)
    rects = {}
    for line in out.splitlines():
        m = AX_NODE.match(line)
        if m:
            rects.setdefault(m.group(2), tuple(int(m.group(i)) for i in range(3, 7)))
    return rects


PRESSED_NODE = re.compile(r"ax-pressed: (\S+) «(.*)» \[(-?\d+), (-?\d+), (\d+)×(\d+)\]$")
# The frame the window held as it closed.
LAST_NODE = re.compile(r"ax-last: (\S+) «(.*)» \[(-?\d+), (-?\d+), (\d+)×(\d+)\]$")


def ax_walk(server, folder, book, presses, dump=None, extra=()):
    """--ax-dump with the names pressed in turn: the first frame's rectangles
    by name, the nodes of the frame after the last press as (role, name,
    rectangle) in order, and that frame's pixels when `dump` names a file."""
    args = ["--ax-dump"] + list(extra)
    for name in presses:
        args += ["--ax-press", name]
    log, window = timed_logged(server, args + (["--dump-frame", dump] if dump else []) + ([book] if book else []),
                               folder)
    out = walked(server, log, window, folder, presses, dump)
    first, after = {}, []
    for line in out.splitlines():
        m = AX_NODE.match(line)
        if m:
            first.setdefault(m.group(2), tuple(int(m.group(i)) for i in range(3, 7)))
        m = PRESSED_NODE.match(line)
        if m:
            after.append((m.group(1), m.group(2), tuple(int(m.group(i)) for i in range(3, 7))))
    path = os.path.join(folder, dump) if dump else None
    return first, after, (pixels(path) if path and os.path.exists(path) else None)


def walked(server, log, window, folder, presses, dump):
    """The output of an --ax-press walk once its last press is drawn (or a
    name was not found) and the window has settled; a run with a dump is
    closed, which dumps the frame it ends on."""
    if window:
        log.wait(lambda: said_whole(log, "ax: ") and (not presses or said_whole(log, "ax-pressed: ") or
                                                        any(l and l.endswith(NO_NODE) for l in log.lines)))
        log.wait(lambda: settled(log))
    if dump:
        return closed(server, log, window, folder, asks=True)[1]
    log.end()
    return "".join(l for l in log.lines if l)


NO_NODE = ": нет элемента / no node\n"


def said_whole(log, prefix):
    """Whether the log holds a whole node dump of `prefix`: its count line
    and as many nodes after it."""
    lines = [l for l in log.lines if l and l.startswith(prefix)]
    m = re.match(re.escape(prefix) + r"(\d+) элементов / nodes", lines[0]) if lines else None
    return bool(m) and len(lines) > int(m.group(1))


def clicked_frame(server, folder, book, name, actions):
    """The dumped last frame after clicking the centres of the named nodes and
    typing, with the window's own capture beside it."""
    rects = ax_rects(server, folder, book)
    log, window = timed_logged(server, ["--dump-frame", name + ".png", book], folder)
    cap = folder + "/" + name + ".cap.png"
    missing = [a for a in actions if a[0] == "click" and a[1] not in rects]
    if window and not missing:
        # Each action once the frame that took the one before is shown.
        for kind, what in actions:
            if kind == "click":
                x, y, w, h = rects[what]
                send_click_drawn(server, window, log, (x + w // 2, y + h // 2))
            else:
                send_keys(server, window, log, *what.split())
        log.wait(lambda: settled(log))
        subprocess.run(["import", "-window", str(window), cap], env=server.tool_env())
    # A typed cell asks before the window closes: the frame is dumped first.
    status, out = closed(server, log, window, folder, asks=True)
    err = log.errors
    dump = folder + "/" + name + ".png"
    ok = status == 0 and os.path.exists(dump) and os.path.exists(cap) and not missing
    return ok, (pixels(dump) if ok else None), (pixels(cap) if ok else None), (missing, status, err[-500:])


def chrome_rows(server):
    """The formula bar, name box, outline level button and list button take
    xdotool clicks at their --ax-dump rectangles."""
    folder = home()
    shutil.copy(OVERLAY, folder + "/o.xlsx")
    ok, plain, _, detail = clicked_frame(server, folder, "o.xlsx", "plain", [])
    check("the overlay book opens and dumps its frame", ok, detail)
    rows = [
        ("a level button click collapses the deeper rows", "level",
         [("click", "Показать уровни строк до 2")]),
        ("a name-box click and a typed reference move the selection", "namebox",
         [("click", "Поле имени"), ("keys", "E 2 Return")]),
        ("a click in «Строка формул» opens the cell's input there", "bar", [("click", "Строка формул")]),
        ("a list cell chosen by the name box draws its list button", "list",
         [("click", "Поле имени"), ("keys", "E 2 Return"), ("click", "Список значений")]),
    ]
    for text, name, actions in rows:
        if name == "list":
            # The list button shows once E2 is active, so the first frame's dump has no place for it to click.
            ok, got, cap, detail = clicked_frame(server, folder, "o.xlsx", "list0", actions[:2])
            check(text, ok and got is not None and plain is not None and (got != plain).any(), detail)
            continue
        ok, got, cap, detail = clicked_frame(server, folder, "o.xlsx", name, actions)
        changed = ok and plain is not None and got.shape == plain.shape and (got[:, :, :3] != plain[:, :, :3]).any()
        same = ok and cap.shape == got.shape and (cap[:, :, :3] == got[:, :, :3]).all()
        check(text, changed, detail)
        check(text + ": import -window equals --dump-frame", same, detail)
    shutil.rmtree(folder)


def bar_rows(server):
    """"Новый лист" clicked by xdotool where --ax-dump places it adds a sheet: the title is marked."""
    folder = home()
    make_book(folder + "/kept.xlsx", "kept")
    status, out, err = run(server, ["--quit-after", "800", "--ax-dump", "kept.xlsx"], folder)
    place = re.search(r"ax: \S+ «Новый лист» \[(-?\d+), (-?\d+), (\d+)×(\d+)\]", out)
    marked = None
    if place:
        x, y, w, h = (int(v) for v in place.groups())
        p = start(server, ["kept.xlsx"], folder)
        window = find_window(server, p)
        if window:
            wait_for(lambda: (title(server, window) or "").startswith("kept"), timeout=30)
            subprocess.run(["xdotool", "mousemove", "--window", str(window), str(x + w // 2), str(y + h // 2),
                            "click", "1"], env=server.tool_env(), check=False)
            marked = wait_for(lambda: "•" in (title(server, window) or "") and title(server, window), timeout=30)
        p.send_signal(signal.SIGKILL)
        p.communicate()
    check("a click on «Новый лист» where --ax-dump puts it adds a sheet and marks the title",
          marked == "kept.xlsx • — Quobrix Vizaza", (place and place.group(0), marked, err[-500:]))
    shutil.rmtree(folder)


def bar_click_rows(server):
    """A tab, the zoom control and the undo arrow clicked by xdotool at their --ax-dump rectangles, and Ctrl+F with
    typed text: each frame differs from the one before the last action, and the window's capture equals
    --dump-frame."""
    import openpyxl
    folder = home()
    book = openpyxl.Workbook()
    book.active.title = "Первый"
    book.active["A1"] = "первый"
    book.create_sheet("Второй")["A1"] = "второй"
    book.save(folder + "/two.xlsx")
    typed = ("keys", "4 2 Return")
    rows = [
        ("a click on the second tab shows that sheet", "tab", [("click", "Лист Второй")]),
        ("a click on the zoom control opens the zoom dialog", "zoom", [("click", "Масштаб…")]),
        ("after a typed cell the undo arrow opens the undo list", "undo", [typed, ("click", "Журнал отмены")]),
        ("Ctrl+F, then typed text shows in the find bar", "find", [("keys", "ctrl+f"), ("keys", "a b c")]),
    ]
    before = {}
    for text, name, actions in rows:
        key = tuple(actions[:-1])
        if key not in before:
            ok, frame, _, detail = clicked_frame(server, folder, "two.xlsx", "before-" + name, list(key))
            check("the frame before: " + text, ok, detail)
            before[key] = frame
        ok, got, cap, detail = clicked_frame(server, folder, "two.xlsx", name, actions)
        base = before[key]
        changed = ok and base is not None and got.shape == base.shape and (got[:, :, :3] != base[:, :, :3]).any()
        same = ok and cap.shape == got.shape and (cap[:, :, :3] == got[:, :, :3]).all()
        check(text, changed, detail)
        check(text + ": import -window equals --dump-frame", same, detail)
    shutil.rmtree(folder)


def net_wm_state(server, window):
    r = subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE"], capture_output=True, text=True,
                       env=server.tool_env())
    return r.stdout


def title_button_rows(server):
    """The window's own buttons and title bar under openbox, clicked by xdotool where the bar draws them:
    maximise and restore (_NET_WM_STATE), minimise (WM_STATE Iconic), a press on the bar that moves the
    window, close through the save prompt, and Ctrl+Q through it too."""
    folder = home()
    wm = server.window_manager(server.env(folder))
    button, middle = 46, 18
    env = server.tool_env()

    def geometry(window):
        r = subprocess.run(["xdotool", "getwindowgeometry", str(window)], capture_output=True, text=True, env=env)
        m = re.search(r"Position: (-?\d+),(-?\d+).*Geometry: (\d+)x(\d+)", r.stdout, re.S)
        return tuple(int(v) for v in m.groups()) if m else (0, 0, 0, 0)

    def click(window, index):
        x = geometry(window)[2] - button * (3 - index) + button // 2
        subprocess.run(["xdotool", "mousemove", "--window", str(window), str(x), str(middle), "click", "1"], env=env,
                       check=False)

    def saved(path):
        import openpyxl
        try:
            return openpyxl.load_workbook(path).active["B2"].value
        except Exception:  # a file being written is read again
            return None

    for how in ("the close button", "Ctrl+Q"):
        path = folder + "/t.xlsx"
        make_book(path, "kept")
        log = logged(server, ["--size", "1000x700", "t.xlsx"], folder)
        p = log.proc
        window = shown_window(server, log)
        got = {}
        if window:
            wait_for(lambda: (title(server, window) or "").startswith("t.xlsx"), timeout=30)
            subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], env=env, capture_output=True)
            if how == "the close button":
                click(window, 1)
                got["maximised"] = wait_for(lambda: "MAXIMIZED_VERT" in net_wm_state(server, window)) is not None
                click(window, 1)
                got["restored"] = wait_for(lambda: "MAXIMIZED_VERT" not in net_wm_state(server, window)) is not None
                # A press on the bar beside the buttons: the window manager moves the window with the pointer.
                before = geometry(window)
                grab = before[2] - 3 * button - 8
                subprocess.run(["xdotool", "mousemove", "--window", str(window), str(grab), str(middle),
                                "mousedown", "1"], env=env, check=False)
                for step in range(1, 60):
                    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(grab + 5 * step),
                                    str(middle + 4 * step)], env=env, check=False)
                    if wait_for(lambda: geometry(window)[:2] != before[:2], timeout=0.2):
                        break
                subprocess.run(["xdotool", "mouseup", "1"], env=env, check=False)
                got["moved"] = geometry(window)[:2] != before[:2]
                click(window, 0)
                got["minimised"] = wait_for(lambda: wm_state(server, window) == "Iconic") is not None
                subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], env=env, capture_output=True)
                wait_for(lambda: wm_state(server, window) != "Iconic")
            # A changed book: closing asks first, and Enter there saves it.
            send_keys(server, window, log, "Right", "Down", "7")
            # On a busy server a Return sent by XTEST just after the window
            # took focus can reach the window as its release alone; one the
            # window never took is sent again.
            for _ in range(3):
                taken = log.taken
                keys(server, window, "Return")
                if log.shown_after(taken + 1, timeout=10):
                    break
            got["changed"] = wait_for(lambda: "•" in (title(server, window) or "")) is not None
            taken = log.taken
            if how == "the close button":
                click(window, 2)
                log.shown_after(taken + 2)
            else:
                keys(server, window, "ctrl+q")
                log.shown_after(taken + 1)
            # Enter before the prompt is drawn only moves the selection; the one the prompt takes saves and
            # ends the program. Each Enter once the frame that took the one before is shown.
            for _ in range(10):
                if p.poll() is not None:
                    break
                taken = log.taken
                keys(server, window, "Return")
                log.wait(lambda: log.taken > taken or p.poll() is not None)
            got["value"] = saved(path)
        status = None
        try:
            status = p.wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass
        log.end()
        got["status"] = status
        if how == "the close button":
            check("the maximise button maximises the window (_NET_WM_STATE)", got.get("maximised"), got)
            check("the same button, now restore, restores it", got.get("restored"), got)
            check("a press on the title bar moves the window", got.get("moved"), got)
            check("the minimise button iconifies the window (WM_STATE Iconic)", got.get("minimised"), got)
        check("%s closes a changed book through its save prompt" % how,
              got.get("changed") and status == 0 and got.get("value") == 7, got)
    wm.terminate()
    wm.wait()
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "import", "xwininfo", "xrdb", "xprop", "xclip", "openbox")
               if not shutil.which(t)]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    server = Server()
    rows = [size_rows, timed_run_rows, capture_row, theme_rows, accessibility_rows, frame_stats_rows, pointer_row,
            key_burst_row, drop_row, drop_many_row, edit_rows, f9_row, save_dialog_row, close_rows, idle_rows,
            clipboard_rows,
            minimised_rows, broker_rows, context_menu_rows, chrome_rows, bar_rows]
    # general_fit_row asks LibreOffice: CTest runs it on its own, under the office's lock; bar_click_rows
    # runs on its own too, so the rows above keep within their time.
    try:
        if "--only" in sys.argv:
            rows = [globals()[sys.argv[sys.argv.index("--only") + 1]]]
        for row in rows:
            row(server)
    finally:
        server.end()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
