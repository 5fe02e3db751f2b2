#!/usr/bin/python3
"""The suite's front door over a program folder, as a person starts it: with
no file the start centre, with files the program that opens each through the
broker, and Ctrl+Q typed by xdotool ending the start centre and the writer.

usage: front_door_rows.py BIN    the program folder (a build's or the Release one)

Prints one line a row; ends with 1 when a row fails, 77 when a tool is missing.
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import suite_rows as s  # noqa: E402  (reads BIN from argv)

FRONT_DOOR = os.path.join(HERE, "../../../../tools/front-door")


def door(row, *args, wait=True):
    p = subprocess.Popen([FRONT_DOOR, s.BIN] + list(args), cwd=row.home, env=row.env(), stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    row.started.append(p)
    if not wait:
        return p, None, None
    try:
        out, err = p.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        return p, "", "timed out"
    return p, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


def ended(p, timeout=60):
    try:
        return p.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def quit_by_keys(server, window):
    server.front(window)
    server.x("key", "ctrl+q")


def start_centre_row(server):
    """No file: the start centre's window; Ctrl+Q ends it with 0."""
    row = s.Row(server)
    try:
        p, _, _ = door(row, wait=False)
        window = row.window_of(p.pid)
        # exec: the front door's process is the start centre's.
        exe = os.path.basename(os.readlink(f"/proc/{p.pid}/exe")) if p.poll() is None else None
        status = None
        if window:
            time.sleep(1)
            quit_by_keys(server, window)
            status = ended(p)
        s.check("the front door without a file opens the start centre, and Ctrl+Q ends it",
                window is not None and exe == "tavrinel-hub" and status == 0,
                "window %s, program %s, status %s" % (window, exe, status))
    finally:
        row.end()


def file_row(server):
    """A document: the writer opens it through the broker; Ctrl+Q, with nothing
    changed, ends the writer."""
    row = s.Row(server)
    try:
        path = row.document("Отчёт.docx", "Текст отчёта")
        p, out, err = door(row, path)
        writers = s.wait_for(lambda: row.ours("tavrinel-write"), 60) or []
        window = row.window_of(writers[0]) if writers else None
        # The title names the document once it has opened, a frame or more after the window.
        named = window and s.wait_for(lambda: "Отчёт.docx" in s.name_of(server, window), 30)
        title = s.name_of(server, window) if window else ""
        s.check("the front door hands a document to the writer through the broker",
                p.returncode == 0 and window is not None and bool(named),
                "status %s, writers %s, window %s, title %r, %s%s" % (p.returncode, writers, window, title, out, err))
        gone = None
        if window:
            time.sleep(1)
            quit_by_keys(server, window)
            gone = s.wait_for(lambda: not row.ours("tavrinel-write"), 60)
        s.check("Ctrl+Q in the writer with nothing changed ends it", gone is not None, "writers %s" %
                row.ours("tavrinel-write"))
    finally:
        row.end()


def refused_rows(server):
    """Files no program takes: each named on the error output, status 1, no window."""
    row = s.Row(server)
    try:
        odd = os.path.join(row.docs, "заметки.xyz")
        with open(odd, "w", encoding="utf-8") as f:
            f.write("x")
        cases = [
            ("a missing file", [os.path.join(row.docs, "нет.docx")], "нет.docx: нет такого файла / no such file"),
            ("a file no program opens", [odd], "заметки.xyz: ни одна программа пакета не открывает этот файл"),
            ("an option without a program", ["--size"], "name a program first"),
        ]
        for name, args, said in cases:
            p, out, err = door(row, *args)
            s.check("the front door refuses " + name, p.returncode in (1, 2) and said in err and
                    not row.ours("tavrinel-write"), "status %s, %r" % (p.returncode, err))
    finally:
        row.end()


def main():
    for tool in ("Xvfb", "xdotool", "openbox"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is missing")
            return 77
    server = s.Server()
    try:
        for row in (start_centre_row, file_row, refused_rows):
            row(server)
    finally:
        server.end()
    return 1 if s.failures else 0


if __name__ == "__main__":
    sys.exit(main())
