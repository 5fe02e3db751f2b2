#!/usr/bin/python3
"""The kernel in the programs users run, where the limits the sanitized
build changes hold. parse_worker: the spreadsheet and the word processor
open large files decoded in the kernel's parse worker, and the worker each
program keeps is read from outside (its /proc limits, filter, environment
and resident size); the spreadsheet's PDF export of a large book, without a
window, is read back by pdfinfo; so are the kernel's workbooks with formulas
(tests/data/books), each total computed in the worker, and a book of 200,000
formula cells opens in the spreadsheet. formula_depth: a LAMBDA that recurses a
million times ends as an error value in the exported PDF, not in a crash.

usage: kernel_rows.py BIN FONTS [ROW…]    the rows named (parse_worker, formula_depth), or both

Prints one line a row; ends with 1 when a row fails, 77 when a tool is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BOOKS = os.path.join(HERE, "../data/books")
sys.path.insert(0, os.path.join(HERE, "../../../testing"))
sys.path.insert(0, BOOKS)
from x_server import XServer  # noqa: E402
import make_books  # noqa: E402

BIN, FONTS = (os.path.abspath(a) for a in sys.argv[1:3])
WORKER_ARGUMENT = b"--tavrinel-parse-worker"
# What the kernel gives its worker (tavrinel-ffi/sandbox/client.h).
MEMORY_LIMIT = str(2 << 30)
CPU_SECONDS = ("60", "61")
# The most a worker kept for the next request holds (tavrinel-sandbox/sandbox.h KEPT_RESIDENT).
KEPT_RESIDENT = 8 << 20
failures = []


def check(row, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + row + ("" if ok else ": " + str(detail)[:2000]), flush=True)
    if not ok:
        failures.append(row)
    return ok


def wait_for(what, timeout=60, step=0.2):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        got = what()
        if got:
            return got
        time.sleep(step)
    return None


def read(path, mode="r"):
    try:
        with open(path, mode) as f:
            return f.read()
    except OSError:
        return None


def workers_of(pid):
    """The parse workers the process started."""
    found = []
    for child in (int(d) for d in os.listdir("/proc") if d.isdigit()):
        status = read("/proc/%d/status" % child) or ""
        args = (read("/proc/%d/cmdline" % child, "rb") or b"").split(b"\0")
        if re.search(r"^PPid:\s+%d$" % pid, status, re.M) and len(args) > 1 and args[1] == WORKER_ARGUMENT:
            found.append(child)
    return found


def limits(pid):
    """(soft, hard) by the name /proc gives each limit."""
    rows = {}
    for line in (read("/proc/%d/limits" % pid) or "").splitlines()[1:]:
        m = re.match(r"(.+?)\s{2,}(\S+)\s+(\S+)", line)
        if m:
            rows[m.group(1)] = (m.group(2), m.group(3))
    return rows


def confinement(pid):
    """What is seen of a worker from outside, as one record."""
    status = read("/proc/%d/status" % pid) or ""
    field = lambda name: (re.search(r"^%s:\s+(\S+)" % name, status, re.M) or [None, None])[1]  # noqa: E731
    given = limits(pid)
    try:
        folder = os.readlink("/proc/%d/cwd" % pid)
    except OSError:
        folder = None
    resident = field("VmRSS")
    return {"address space": given.get("Max address space"), "cpu": given.get("Max cpu time"),
            "core": given.get("Max core file size"), "filter": field("Seccomp"), "no new privileges":
            field("NoNewPrivs"), "environment": read("/proc/%d/environ" % pid, "rb"), "folder": folder,
            "kept": resident is not None and int(resident) * 1024 <= KEPT_RESIDENT}


WANTED = {"address space": (MEMORY_LIMIT, MEMORY_LIMIT), "cpu": CPU_SECONDS, "core": ("0", "0"), "filter": "2",
          "no new privileges": "1", "environment": b"", "folder": "/", "kept": True}


def env(server, home):
    e = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_", "TAVRINEL_", "DISPLAY"))}
    e.update(HOME=home, XDG_RUNTIME_DIR=home + "/runtime", XDG_CONFIG_HOME=home + "/config",
             QUOBRIX_PROFILE=home + "/profile", QUOBRIX_FONTS_DIR=FONTS, TAVRINEL_NO_SYSTEM_FONTS="1", TZ="UTC")
    if server:
        e["DISPLAY"] = server.display
    return e


def title(server, pid):
    """The name of the program's visible window, or None."""
    e = {"DISPLAY": server.display, "PATH": os.environ["PATH"]}
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", "."],
                           capture_output=True, text=True, env=e).stdout.split()
    if not found:
        return None
    return subprocess.run(["xdotool", "getwindowname", found[0]], capture_output=True, text=True,
                          env=e).stdout.strip()


def book(path, rows):
    import openpyxl
    made = openpyxl.Workbook()
    sheet = made.active
    for r in range(1, rows + 1):
        sheet.append([r, "Строка %d" % r, r * 1.5, "=A%d*C%d" % (r, r)])
    made.save(path)


def document(path, paragraphs):
    import docx
    made = docx.Document()
    for n in range(paragraphs):
        made.add_paragraph("Абзац %d большого документа, набранный для проверки разбора. " % (n + 1) * 3)
    made.save(path)


def window_row(server, home, program, name, make):
    path = os.path.join(home, name)
    make(path)
    p = subprocess.Popen([os.path.join(BIN, program), path], cwd=home, env=env(server, home),
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        shown = wait_for(lambda: (title(server, p.pid) or "").startswith(name) and title(server, p.pid), 120)
        check("%s opens %s, decoded in its parse worker" % (program, name), shown, (title(server, p.pid), p.poll()))
        # The worker kept for the next file, started after the decode's.
        seen = wait_for(lambda: [confinement(w) for w in workers_of(p.pid)], 30)
        check("%s's parse worker runs at the kernel's limits, filtered, with nothing of the program, "
              "and holds at most 8 MiB when kept" % program,
              seen and all(s == WANTED for s in seen), seen)
    finally:
        p.kill()
        p.wait()


def export_row(home):
    path = os.path.join(home, "export.xlsx")
    book(path, 20000)
    out = os.path.join(home, "export.pdf")
    r = subprocess.run([os.path.join(BIN, "tavrinel-vizaza"), "--export-pdf", out, path], cwd=home,
                       env=env(None, home), capture_output=True, text=True, timeout=300)
    said = re.match(r"pdf saved: .* \((\d+) pages\)$", r.stdout.strip())
    info = subprocess.run(["pdfinfo", out], capture_output=True, text=True).stdout if said else ""
    pages = re.search(r"^Pages:\s+(\d+)", info, re.M)
    check("a 20,000-row book exported to PDF without a window: every page there (pdfinfo)",
          r.returncode == 0 and said and pages and pages.group(1) == said.group(1), (r.returncode, r.stdout, r.stderr))


def books_row(home):
    for name in make_books.WORDS:
        out = os.path.join(home, name + ".pdf")
        r = subprocess.run([os.path.join(BIN, "tavrinel-vizaza"), "--export-pdf", out, os.path.join(BOOKS, name)],
                           cwd=home, env=env(None, home), capture_output=True, text=True, timeout=300)
        text = subprocess.run(["pdftotext", out, "-"], capture_output=True, text=True).stdout.split() \
            if r.returncode == 0 else []
        check("%s exported to PDF: its totals over the other sheets and the defined name computed (pdftotext)" % name,
              str(make_books.TOTAL) in text and str(make_books.NET) in text and make_books.WORDS[name] in text,
              (r.returncode, r.stderr[-500:], text[-40:]))


def formula_depth(home):
    import openpyxl
    path = os.path.join(home, "deep.xlsx")
    made = openpyxl.Workbook()
    # g(g, n) adds one n times, each call a level deeper on the stack.
    count = "_xlfn.LET(_xlpm.f,_xlfn.LAMBDA(_xlpm.g,_xlpm.n,IF(_xlpm.n=0,0,1+_xlpm.g(_xlpm.g,_xlpm.n-1))),"
    made.active["A1"] = "=" + count + "_xlpm.f(_xlpm.f,1000000))"
    made.active["A2"] = "=" + count + "_xlpm.f(_xlpm.f,100))"
    made.save(path)
    out = os.path.join(home, "deep.pdf")
    r = subprocess.run([os.path.join(BIN, "tavrinel-vizaza"), "--export-pdf", out, path], cwd=home,
                       env=env(None, home), capture_output=True, text=True, timeout=300)
    text = subprocess.run(["pdftotext", out, "-"], capture_output=True, text=True).stdout.split() \
        if r.returncode == 0 else []
    check("a LAMBDA a million calls deep ends as «#ВЫЧИС!», one 100 deep gives 100 (pdftotext)",
          text[:2] == ["#ВЫЧИС!", "100"], (r.returncode, r.stderr[-500:], text))


def parse_worker(home):
    server = XServer()
    try:
        window_row(server, home, "tavrinel-vizaza", "book.xlsx", lambda p: book(p, 20000))
        window_row(server, home, "tavrinel-write", "long.docx", lambda p: document(p, 3000))
        window_row(server, home, "tavrinel-vizaza", "large.xlsx", make_books.large)
    finally:
        server.end()
    export_row(home)
    books_row(home)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "pdfinfo", "pdftotext") if shutil.which(t) is None]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    rows = [parse_worker, formula_depth]
    if sys.argv[3:]:
        rows = [r for r in rows if r.__name__ in sys.argv[3:]]
    for row in rows:
        home = tempfile.mkdtemp(prefix="tavrinel-kernel-rows-")
        for folder in ("runtime", "config", "profile"):
            os.makedirs(os.path.join(home, folder), mode=0o700)
        try:
            row(home)
        finally:
            shutil.rmtree(home, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
