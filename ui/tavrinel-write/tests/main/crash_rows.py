#!/usr/bin/python3
"""The writer killed with SIGKILL on a real X server, and started again.

usage: crash_rows.py PROGRAM FONTS

Types into a window, waits for its recovery copy, types more and kills the
process; the copy left holds the text of a whole autosave (read here from
the package's content.xml). The next start adopts it, and once that window
has written its own copy the adopted one is gone and the text is the same.
Prints one line a row and ends with 1 when a row fails, 77 without Xvfb or
xdotool. Waits two autosave intervals of the default 5 s, so it takes ~20 s.
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../kernel/testing"))
from x_server import XServer  # noqa: E402

PROGRAM, FONTS = (os.path.abspath(a) for a in sys.argv[1:3])
failures = []


def check(row, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + row + ("" if ok else ": " + detail[:2000]), flush=True)
    if not ok:
        failures.append(row)


class Server(XServer):
    def env(self, home):
        e = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_"))}
        e.update(DISPLAY=self.display, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_RUNTIME_DIR=home + "/runtime",
                 QUOBRIX_PROFILE=home + "/profile", QUOBRIX_FONTS_DIR=FONTS, QUOBRIX_NO_BROKER="1",
                 TAVRINEL_NO_SYSTEM_FONTS="1")
        return e

    def end(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def xdotool(server, *args, check_status=True):
    return subprocess.run(["xdotool"] + [str(a) for a in args], check=check_status, capture_output=True, text=True,
                          env={"DISPLAY": server.display, "PATH": os.environ["PATH"], "LC_ALL": "C.UTF-8"})


def window_of(server, pid, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        r = xdotool(server, "search", "--all", "--onlyvisible", "--pid", pid, "--class", "TavrinelWindow", check_status=False)
        if r.stdout.split():
            return int(r.stdout.split()[0])
        time.sleep(0.1)
    return None


def text_of(copy):
    """The paragraphs of a native package, joined by line feeds; None when unreadable."""
    try:
        with zipfile.ZipFile(copy) as z:
            xml = z.read("content.xml").decode("utf-8")
    except (OSError, KeyError, zipfile.BadZipFile, UnicodeDecodeError):
        return None
    paragraphs = re.findall(r"<t:p\b[^>]*?(?:/>|>(.*?)</t:p>)", xml, re.S)
    return "\n".join("".join(re.findall(r"<t:r\b[^>]*>(.*?)</t:r>", p or "", re.S)) for p in paragraphs)


def copies(folder):
    return sorted(glob.glob(os.path.join(folder, "v2-*.kzx")))


def wait_for(test, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        got = test()
        if got:
            return got
        time.sleep(0.1)
    return None


def crash_row(server):
    home = tempfile.mkdtemp(prefix="tavrinel-write-crash-")
    os.makedirs(home + "/config")
    os.makedirs(home + "/runtime", mode=0o700)
    folder = home + "/profile/recovery"
    env = server.env(home)
    first = subprocess.Popen([PROGRAM, "--window"], cwd=home, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    second = None
    try:
        window = window_of(server, first.pid)
        if window is None:
            check("a killed window's copy is adopted by the next start", False, "no window")
            return
        # No window manager: the focus is set directly, retried until the server takes it.
        wait_for(lambda: xdotool(server, "windowfocus", window, check_status=False).returncode == 0, 30)
        wait_for(lambda: xdotool(server, "getwindowfocus", check_status=False).stdout.strip() == str(window), 30)
        xdotool(server, "type", "--delay", "30", "abcdefgh")
        saved = wait_for(lambda: [c for c in copies(folder) if text_of(c) == "abcdefgh"], 30)
        xdotool(server, "type", "--delay", "10", "XYZ")
        first.send_signal(signal.SIGKILL)
        first.wait()
        left = copies(folder)
        texts = [text_of(c) for c in left]
        whole = bool(saved) and len(left) == 1 and texts[0] is not None and texts[0].startswith("abcdefgh") and \
            "abcdefghXYZ".startswith(texts[0])
        check("the killed window leaves one copy of a whole revision", whole, "copies %s, texts %r" % (left, texts))
        if not whole:
            return
        with open(left[0][:-4] + ".txt", encoding="utf-8") as f:
            sidecar = f.read()
        check("the copy's sidecar names its tab", sidecar == "Документ 1\n\n", repr(sidecar))

        second = subprocess.Popen([PROGRAM, "--window"], cwd=home, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        # Adopted: the copy moves under the new window's lease; then that
        # window's own copy of the recovered tab replaces it.
        moved = wait_for(lambda: left[0] not in copies(folder) and copies(folder), 30)
        own = wait_for(lambda: [c for c in copies(folder) if c.endswith("-1.kzx") and text_of(c) == texts[0]]
                       if len(copies(folder)) == 1 else None, 30)
        check("the next start adopts the copy and keeps its text", bool(moved) and bool(own),
              "after adoption %s, own copy %s, now %s" % (moved, own, copies(folder)))
    finally:
        for p in (first, second):
            if p and p.poll() is None:
                p.kill()
            if p:
                p.communicate()
        shutil.rmtree(home, ignore_errors=True)


def main():
    missing = [t for t in ("Xvfb", "xdotool") if not shutil.which(t)]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    server = Server()
    try:
        crash_row(server)
    finally:
        server.end()
    return 1 if failures else 0


sys.exit(main())
