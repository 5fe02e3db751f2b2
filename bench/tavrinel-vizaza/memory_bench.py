#!/usr/bin/python3
"""Resident memory of the suite's programs with a large file open, beside
LibreOffice with the same file loaded, in one run:

- the spreadsheet with a 200,000 x 6 workbook (about 9 MB), the word
  processor with a 300-page DOCX: the window started from the program folder
  on an Xvfb of its own with the file on its command line; 30 s after the
  "window id" line (the first frame shown) the resident memory of every
  process of ours (the window, its parse workers, the broker), summed, and
  the window's peak;
- 5 s after that line, each parse worker of the window: gone, or its
  resident size (at most 8 MiB between jobs);
- LibreOffice (python3-uno, headless): loadComponentFromURL of the same file
  hidden, then 30 s later the resident memory of its processes, summed.

usage: memory_bench.py BIN [--rows N] [--pages N] [--no-peers]
BIN is the program folder (build/<type>/bin). The load average is printed
before and after, as the machine is shared.
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "kernel", "testing"))
sys.path.insert(0, os.path.join(HERE, "..", "tavrinel-write"))

import long_docx  # noqa: E402  (the writer's bench document)
from files_bench import Server  # noqa: E402  (an Xvfb of its own)

BIN = os.path.abspath(sys.argv[1])
SETTLE = 30
WORKER_LOOK = 5
WORKER_LINE = 8 << 20


def option(name, default):
    return int(sys.argv[sys.argv.index(name) + 1]) if name in sys.argv else default


def load_average():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def make_book(path, rows):
    from openpyxl import Workbook
    wb = Workbook(write_only=True)
    ws = wb.create_sheet("Данные")
    words = ["альфа", "бета", "гамма", "дельта", "эпсилон", "дзета", "эта", "тета"]
    for r in range(1, rows + 1):
        ws.append([r, (r * 37 % 100003) / 7, f"{words[r % 8]} {r % 977}", r * 1.5, f"код-{r % 4099}",
                   (r * 7919 % 1000003) / 3])
    wb.save(path)


def status_field(pid, name):
    try:
        for line in open(f"/proc/{pid}/status"):
            if line.startswith(name + ":"):
                return int(line.split()[1]) * 1024
    except OSError:
        pass
    return 0


def cmdline(pid):
    try:
        return open(f"/proc/{pid}/cmdline", "rb").read().split(b"\0")
    except OSError:
        return []


def parent_of(pid):
    try:
        return int(open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return 0


def processes():
    return [int(p) for p in os.listdir("/proc") if p.isdigit()]


def tree(root):
    """The process and every descendant."""
    found, changed = {root}, True
    everyone = processes()
    while changed:
        changed = False
        for p in everyone:
            if p not in found and parent_of(p) in found:
                found.add(p)
                changed = True
    return found


def ours(window, profile):
    """The window's tree and the broker of this run's profile."""
    found = tree(window)
    for p in processes():
        args = cmdline(p)
        if args and args[0].decode(errors="replace") == BIN + "/tavrinel-broker" and profile.encode() in args:
            found |= tree(p)
    return found


def summed(pids):
    return sum(status_field(p, "VmRSS") for p in pids)


def run_ours(server, home, program, path):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_"))}
    env.update(DISPLAY=server.display, HOME=home, XDG_RUNTIME_DIR=home + "/runtime", QUOBRIX_PROFILE=home + "/profile",
               QUOBRIX_NO_RECOVER="1", TAVRINEL_NO_SYSTEM_FONTS="1")
    p = subprocess.Popen([os.path.join(BIN, program), "--quit-after", str((SETTLE + 20) * 1000), path], cwd=home,
                         env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    t0 = time.perf_counter()
    line = p.stdout.readline()
    shown = time.perf_counter() - t0
    if not line.startswith(b"window id: "):
        p.kill()
        raise SystemExit(f"{program}: no window id line: {line!r}")
    time.sleep(WORKER_LOOK)
    workers = []
    for w in tree(p.pid):
        if b"--tavrinel-parse-worker" in cmdline(w):
            workers.append(status_field(w, "VmRSS"))
    time.sleep(SETTLE - WORKER_LOOK)
    pids = ours(p.pid, home + "/profile")
    total = summed(pids)
    peak = status_field(p.pid, "VmHWM")
    p.kill()
    p.wait()
    return shown, total, len(pids), peak, workers


def run_office(path):
    from office_uno import connect, prop
    import uno
    profile = tempfile.mkdtemp(prefix="memory-bench-office-")
    office, desktop = connect(profile, "memory_bench")
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
    time.sleep(SETTLE)
    total = summed(tree(office.pid))
    doc.close(True)
    try:
        desktop.terminate()
    except Exception:
        pass
    office.wait(timeout=60)
    return total


def mib(n):
    return f"{n / (1 << 20):.0f} MiB"


def main():
    rows, pages = option("--rows", 200_000), option("--pages", 300)
    home = tempfile.mkdtemp(prefix="memory-bench-")
    os.makedirs(home + "/runtime", mode=0o700)
    book, docx = home + "/book.xlsx", home + "/long.docx"
    make_book(book, rows)
    long_docx.main(docx, pages)
    print(f"workbook {rows} x 6, {os.path.getsize(book) / 1e6:.1f} MB; DOCX {pages} pages, "
          f"{os.path.getsize(docx) / 1e6:.1f} MB", flush=True)
    print("load average before:", load_average(), flush=True)
    server = Server()
    try:
        for program, path, label in [("tavrinel-vizaza", book, f"{rows}-row workbook"),
                                     ("tavrinel-write", docx, f"{pages}-page DOCX")]:
            shown, total, count, peak, workers = run_ours(server, home, program, path)
            print(f"{program}, {label}: shown after {shown * 1e3:.0f} ms; {SETTLE} s later {mib(total)} resident in "
                  f"{count} processes (the window's peak {mib(peak)})", flush=True)
            if workers:
                verdict = "ok" if all(w < WORKER_LINE for w in workers) else "OVER"
                print(f"  parse workers {WORKER_LOOK} s after: " + ", ".join(mib(w) for w in workers) +
                      f" (line {mib(WORKER_LINE)}: {verdict})", flush=True)
            else:
                print(f"  parse workers {WORKER_LOOK} s after: none left", flush=True)
            if "--no-peers" not in sys.argv:
                print(f"LibreOffice, {label}: {SETTLE} s after loadComponentFromURL {mib(run_office(path))} resident",
                      flush=True)
    finally:
        server.end()
    print("load average after:", load_average(), flush=True)


if __name__ == "__main__":
    main()
