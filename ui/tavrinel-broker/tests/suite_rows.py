#!/usr/bin/python3
"""The suite run from its one program folder, as a person starts it, on an X
server of its own: each program finds the broker and the fonts beside
itself, and a workbook chosen in the writer's open dialog starts the
spreadsheet with it.

usage: suite_rows.py BIN               the programs in the folder BIN
       suite_rows.py --install BUILD   the tree `cmake --install BUILD` lays
                                       out under a fresh prefix

No font folder or broker path is given to the programs: they find both
beside themselves. The workbook is made with openpyxl. Prints one line a row; ends with
1 when any row fails, 77 when a tool is missing.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../kernel/testing"))
from x_server import XServer  # noqa: E402

failures = []


def check(row, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + row + ("" if ok else ": " + detail[:2000]), flush=True)
    if not ok:
        failures.append(row)


def wait_for(what, timeout=60, step=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        got = what()
        if got:
            return got
        time.sleep(step)
    return None


class Server(XServer):
    """An Xvfb on a free display, ended with the script."""

    def x(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True, timeout=30,
                              env={"DISPLAY": self.display, "PATH": os.environ["PATH"]})


class Row:
    """A fresh home, runtime folder and profile; whatever the row started is ended with it."""

    def __init__(self, server, bin_dir):
        self.server, self.bin = server, bin_dir
        self.root = tempfile.mkdtemp(prefix="tavrinel-suite-rows-")
        # The home holds only what a row puts there: the open dialog starts in it.
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        self.profile = os.path.join(self.root, "profile")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        self.started = []
        self.spawned = []

    def env(self):
        e = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_", "TAVRINEL_"))}
        e.update(DISPLAY=self.server.display, HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                 XDG_CONFIG_HOME=os.path.join(self.root, "config"), QUOBRIX_PROFILE=self.profile,
                 QUOBRIX_NO_RECOVER="1", TAVRINEL_NO_SYSTEM_FONTS="1")
        return e

    def start(self, program, args=()):
        p = subprocess.Popen([os.path.join(self.bin, program)] + list(args), cwd=self.home, env=self.env(),
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.started.append(p)
        return p

    def window(self, pid):
        def found():
            r = self.server.x("search", "--all", "--pid", pid, "--class", "TavrinelWindow")
            return int(r.stdout.split()[0]) if r.stdout.split() else None
        return wait_for(found)

    def ours(self, program, *words):
        """Processes started from the folder's program whose arguments hold every word."""
        path = os.path.join(self.bin, program).encode()
        found = []
        for p in (int(d) for d in os.listdir("/proc") if d.isdigit()):
            try:
                args = open(f"/proc/{p}/cmdline", "rb").read().split(b"\0")
            except OSError:
                continue
            if args and args[0] == path and all(w.encode() in args for w in words):
                found.append(p)
        return found

    def end(self):
        for p in self.started:
            if p.poll() is None:
                p.kill()
            p.wait()
        # The broker of this profile, and what it started for the row.
        for pid in self.ours("tavrinel-broker", "--profile", self.profile) + self.spawned:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        shutil.rmtree(self.root, ignore_errors=True)


def stderr_of(p, wait=0):
    time.sleep(wait)
    if p.poll() is None:
        p.kill()
    return p.communicate()[1].decode("utf-8", "replace")


def spreadsheet_starts_the_broker(server, bin_dir):
    row = Row(server, bin_dir)
    try:
        sheet = row.start("tavrinel-vizaza")
        window = row.window(sheet.pid)
        broker = wait_for(lambda: row.ours("tavrinel-broker", "--profile", row.profile), 30)
        err = stderr_of(sheet, 1)
        check("the spreadsheet from the program folder shows its window", window is not None, err)
        check("the spreadsheet from the program folder starts the broker beside it", bool(broker), err)
        check("the spreadsheet prints no broker error", "broker unavailable" not in err and "execve" not in err, err)
    finally:
        row.end()


def workbook_from_the_writers_dialog(server, bin_dir):
    from openpyxl import Workbook
    row = Row(server, bin_dir)
    try:
        target = os.path.join(row.home, "книга.xlsx")
        made = Workbook()
        made.active["A1"] = 65.2857142857143
        made.save(target)
        writer = row.start("tavrinel-write")
        window = row.window(writer.pid)
        check("the writer from the program folder shows its window", window is not None)
        if window is None:
            return
        # The broker is there before the dialog hands it the file.
        wait_for(lambda: row.ours("tavrinel-broker", "--profile", row.profile), 30)
        server.x("windowfocus", "--sync", window)
        server.x("key", "--window", window, "ctrl+o")
        time.sleep(1.5)
        # The home holds the workbook alone: the first entry, opened with Enter.
        server.x("key", "--window", window, "Down")
        time.sleep(0.5)
        server.x("key", "--window", window, "Return")
        sheet = wait_for(lambda: row.ours("tavrinel-vizaza", target), 60)
        row.spawned += sheet or []
        if not sheet:
            check("a workbook chosen in the writer's open dialog starts the spreadsheet with it", False,
                  stderr_of(writer))
            return
        check("a workbook chosen in the writer's open dialog starts the spreadsheet with it", True)

        def titled():
            r = server.x("search", "--all", "--pid", sheet[0], "--class", "TavrinelWindow")
            for w in r.stdout.split():
                if "книга" in server.x("getwindowname", w).stdout:
                    return True
            return False
        check("the spreadsheet's window shows the workbook", bool(wait_for(titled, 60)))
        check("the writer keeps running beside it", writer.poll() is None, str(writer.poll()))
    finally:
        row.end()


def main():
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is missing")
            sys.exit(77)
    prefix = None
    if sys.argv[1] == "--install":
        build = sys.argv[2]
        prefix = tempfile.mkdtemp(prefix="tavrinel-suite-install-")
        done = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
        check("cmake --install lays out the suite", done.returncode == 0, done.stderr)
        bin_dir = os.path.join(prefix, "bin")
        for name in ("tavrinel-write", "tavrinel-vizaza", "tavrinel-broker"):
            check(f"the installed tree holds {name} in bin/", os.access(os.path.join(bin_dir, name), os.X_OK))
        fonts = os.path.join(bin_dir, "fonts")
        check("the installed tree holds the fonts in bin/fonts",
              os.path.isdir(fonts) and not os.path.islink(fonts) and len(os.listdir(fonts)) > 0)
    else:
        bin_dir = os.path.abspath(sys.argv[1])
    server = Server()
    try:
        spreadsheet_starts_the_broker(server, bin_dir)
        workbook_from_the_writers_dialog(server, bin_dir)
    finally:
        server.end()
        if prefix:
            shutil.rmtree(prefix, ignore_errors=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
