#!/usr/bin/python3
"""The spreadsheet's window under Xvfb beside LibreOffice Calc and openpyxl,
in one run:

- process start to the "window id" line (printed once the first frame is
  presented) with the 100,000-row bench workbook on the command line, beside
  Calc's hidden loadComponentFromURL of the same file and openpyxl's load
  (book_peers.py);
- "--frame-stats" scrolling the million-row sheet at 1920 x 1080, scale 1,
  and at 3840 x 2160, scale 2 (Xft.dpi 192), beside Calc's getDataArray of a
  visible block per scroll step (book_peers.py);
- "--quit-after 0" with an empty workbook to the "window id" line.

usage: window_bench.py PROGRAM FONTS [ROUNDS] [--no-peers]
Medians of ROUNDS (default 5) runs; the load average is printed before and
after, as the machine is shared.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "kernel", "testing"))
from x_server import XServer  # noqa: E402

PROGRAM, FONTS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3].isdigit() else 5


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def load_average():
    return open("/proc/loadavg").read().split()[:3]


class Server(XServer):
    def __init__(self):
        super().__init__("3840x2160x24")

    def dpi(self, value):
        text = "Xft.dpi: %s\n" % value if value else ""
        subprocess.run(["xrdb", "-load", "-"], input=text.encode(), env={"DISPLAY": self.display,
                                                                       "PATH": os.environ["PATH"]}, check=True)


def env(server, home):
    e = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_"))}
    e.update(DISPLAY=server.display, HOME=home, XDG_RUNTIME_DIR=home + "/runtime", QUOBRIX_PROFILE=home + "/profile",
             QUOBRIX_FONTS_DIR=FONTS, TAVRINEL_NO_SYSTEM_FONTS="1")
    return e


def to_window_id(server, home, args):
    """Seconds from the start to the "window id" line."""
    t0 = time.perf_counter()
    p = subprocess.Popen([PROGRAM] + args, cwd=home, env=env(server, home), stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = p.stdout.readline()
    t = time.perf_counter() - t0
    p.communicate()
    if not line.startswith(b"window id: "):
        raise SystemExit("no window id line: %r" % line)
    return t


def frame_stats(server, home, size):
    report = home + "/stats.json"
    subprocess.run([PROGRAM, "--frame-stats", report, "--frame-count", "240", "--size", size], cwd=home,
                   env=env(server, home), stdin=subprocess.DEVNULL, capture_output=True, check=True)
    return json.load(open(report))


def main():
    home = tempfile.mkdtemp(prefix="vizaza-window-bench-")
    os.makedirs(home + "/runtime", mode=0o700)
    big, small = home + "/big.xlsx", home + "/small.xlsx"
    subprocess.run(["/usr/bin/python3", HERE + "/make_book_bench.py", big, small], check=True)
    print("load average before:", " ".join(load_average()), flush=True)
    server = Server()
    try:
        opened = [to_window_id(server, home, ["--quit-after", "0", big]) for _ in range(ROUNDS)]
        print(f"vizaza start to the first frame of the 100,000-row book: {median(opened) * 1e3:.0f} ms", flush=True)
        empty = [to_window_id(server, home, ["--quit-after", "0"]) for _ in range(ROUNDS)]
        print(f"vizaza --quit-after 0, empty workbook, to the window id line: {median(empty) * 1e3:.0f} ms "
              f"(line 250 ms)", flush=True)
        for dpi, size, label in [(None, "1920x1080", "1920 x 1080, scale 1"), (192, "1920x1080", "3840 x 2160, scale 2")]:
            server.dpi(dpi)
            r = frame_stats(server, home, size)
            print(f"vizaza --frame-stats {label}: CPU p95 {r['cpu_ms']['p95']:.3f} ms (median "
                  f"{r['cpu_ms']['median']:.3f}), interval p95 {r['interval_ms']['p95']:.3f} ms, budget flags "
                  f"{r['observed_under_16_67ms_cpu_budget']} / {r['observed_under_16_67ms_interval_budget']}, "
                  f"surface {r['profile']['width_px']}x{r['profile']['height_px']}", flush=True)
        server.dpi(None)
    finally:
        server.end()
    if "--no-peers" not in sys.argv:
        subprocess.run(["/usr/bin/python3", HERE + "/book_peers.py", big, small, str(ROUNDS)], check=True)
    print("load average after:", " ".join(load_average()), flush=True)


if __name__ == "__main__":
    main()
