#!/usr/bin/python3
"""The peak memory typing adds on a long document, beside LibreOffice's:

- ours: the word processor from the program folder on an Xvfb of its own,
  the DOCX (long_docx.py, 326 pages) on its command line; the window's
  VmHWM once the first frame is shown and its pages are laid out, then
  after CHARS characters typed at the end of the first paragraph with
  xdotool, each batch waited for by the frame that shows it (--frame-log);
- LibreOffice (python3-uno, hidden): the same file loaded, VmHWM of
  soffice.bin, then the same characters inserted one call each at the same
  place, and VmHWM again.

The line: our rise at most 32 MiB for 10,000 characters.

usage: typing_memory.py BIN [--chars N] [--pages N] [--no-peers] [--system-fonts]
BIN is the program folder (build/<type>/bin). Prints the load average
before and after, as the machine is shared. --system-fonts lets the window
search the installed fonts as it does for a user (off by default, so the
figure does not depend on what the machine has installed).
"""
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "kernel", "testing"))
sys.path.insert(0, os.path.join(HERE, "..", "tavrinel-vizaza"))

import long_docx  # noqa: E402
from files_bench import Server  # noqa: E402
from memory_bench import load_average, mib, option, status_field  # noqa: E402  (BIN first on both command lines)

BIN = os.path.abspath(sys.argv[1])
LINE = 32 << 20
BATCH = 200  # characters a batch typed before waiting for their frame
SETTLE = 10  # seconds for the layout of the whole document before the first reading
TEXT = "typing memory "  # repeated; spaces make words for the layout to wrap


def typed_text(chars):
    return (TEXT * (chars // len(TEXT) + 1))[:chars]


class Frames:
    """The program's frame log: the inputs the last shown frame had taken."""

    def __init__(self, proc):
        self.proc, self.shown, self.window = proc, 0, None
        self.changed = threading.Condition()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for raw in self.proc.stdout:
            line = raw.decode("utf-8", "replace")
            with self.changed:
                m = re.match(r"frame \d+: input (\d+)", line)
                if m:
                    self.shown = int(m.group(1))
                m = re.match(r"window id: (\d+)", line)
                if m:
                    self.window = int(m.group(1))
                self.changed.notify_all()

    def wait(self, test, timeout=120):
        deadline = time.monotonic() + timeout
        with self.changed:
            while not test():
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self.changed.wait(min(left, 1))
        return True


def run_ours(server, home, path, chars):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_"))}
    env.update(DISPLAY=server.display, HOME=home, XDG_RUNTIME_DIR=home + "/runtime", QUOBRIX_PROFILE=home + "/profile",
               QUOBRIX_NO_RECOVER="1", QUOBRIX_NO_BROKER="1")
    if "--system-fonts" not in sys.argv:
        env["TAVRINEL_NO_SYSTEM_FONTS"] = "1"
    p = subprocess.Popen([os.path.join(BIN, "tavrinel-write"), "--quit-after", "3600000", "--frame-log", path],
                         cwd=home, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    frames = Frames(p)
    if not frames.wait(lambda: frames.window is not None, 60):
        p.kill()
        raise SystemExit("tavrinel-write: no window id line")
    x = {"DISPLAY": server.display, "PATH": os.environ["PATH"]}
    subprocess.run(["xdotool", "windowactivate", "--sync", str(frames.window)], env=x, check=False)
    time.sleep(SETTLE)
    subprocess.run(["xdotool", "key", "End"], env=x, check=True)
    frames.wait(lambda: frames.shown >= 1)
    opened = status_field(p.pid, "VmHWM")
    text = typed_text(chars)
    sent = 1
    start = time.perf_counter()
    for at in range(0, chars, BATCH):
        piece = text[at:at + BATCH]
        subprocess.run(["xdotool", "type", "--delay", "2", piece], env=x, check=True)
        sent += len(piece)
        if not frames.wait(lambda: frames.shown >= sent):
            print(f"  frame for {sent} inputs not shown (shown {frames.shown})", flush=True)
            break
    typed_for = time.perf_counter() - start
    peak = status_field(p.pid, "VmHWM")
    resident = status_field(p.pid, "VmRSS")
    p.kill()
    p.wait()
    return opened, peak, resident, typed_for


def office_peak(pid):
    for p in [pid] + [int(q) for q in os.listdir("/proc") if q.isdigit()]:
        try:
            if b"soffice.bin" in open(f"/proc/{p}/cmdline", "rb").read():
                return status_field(p, "VmHWM"), p
        except OSError:
            pass
    return 0, pid


def run_office(path, chars):
    from office_uno import connect, prop
    import uno
    profile = tempfile.mkdtemp(prefix="typing-memory-office-")
    office, desktop = connect(profile, "typing_memory")
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
    text = doc.getText()
    cursor = text.createTextCursorByRange(text.getStart())
    cursor.gotoEndOfParagraph(False)
    _ = doc.getCurrentController().PageCount  # laid out whole
    opened, pid = office_peak(office.pid)
    for ch in typed_text(chars):
        text.insertString(cursor, ch, False)
    _ = doc.getCurrentController().PageCount
    peak, _ = office_peak(pid)
    doc.close(True)
    try:
        desktop.terminate()
    except Exception:
        pass
    office.wait(timeout=60)
    return opened, peak


def main():
    chars, pages = option("--chars", 10_000), option("--pages", 326)
    home = tempfile.mkdtemp(prefix="typing-memory-")
    os.makedirs(home + "/runtime", mode=0o700)
    docx = home + "/long.docx"
    long_docx.main(docx, pages)
    print(f"DOCX {pages} pages, {os.path.getsize(docx) / 1e6:.1f} MB; {chars} characters typed", flush=True)
    print("load average before:", load_average(), flush=True)
    server = Server()
    try:
        opened, peak, resident, took = run_ours(server, home, docx, chars)
        rise = peak - opened
        print(f"tavrinel-write: peak {mib(opened)} opened, {mib(peak)} after typing ({took:.0f} s), rise {mib(rise)} "
              f"(line {mib(LINE)}: {'ok' if rise <= LINE else 'OVER'}); resident after {mib(resident)}", flush=True)
    finally:
        server.end()
    if "--no-peers" not in sys.argv:
        o_opened, o_peak = run_office(docx, chars)
        print(f"LibreOffice: peak {mib(o_opened)} loaded, {mib(o_peak)} after the same insertions, "
              f"rise {mib(o_peak - o_opened)}", flush=True)
    print("load average after:", load_average(), flush=True)


if __name__ == "__main__":
    main()
