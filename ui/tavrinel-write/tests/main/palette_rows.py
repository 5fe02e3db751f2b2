#!/usr/bin/python3
"""The palette in the real window: typed with xdotool on a us,ru keyboard,
the query lands in the palette and Enter runs the first result, here an
export whose copy must then be on disk.

usage: palette_rows.py PROGRAM FONTS PEER DOCX
"""
import os
import shutil
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_rows as wr  # noqa: E402  (reads PROGRAM FONTS PEER from argv)

DOCX = os.path.abspath(sys.argv[4])


def wait_for(path, p, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and p.poll() is None:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return True
        time.sleep(0.1)
    return os.path.exists(path)


def export_row(server, layouts, query, extension, panel):
    folder = wr.home()
    shutil.copy(DOCX, folder + "/doc.docx")
    env = {"DISPLAY": server.display, "PATH": os.environ["PATH"]}
    subprocess.run(["setxkbmap", "-layout", layouts, "-option", "grp:alt_shift_toggle"], env=env, check=False)
    p = wr.start(server, ["--quit-after", "20000", "doc.docx"], folder)
    window = wr.window_of(wr.first_line(p))
    target = folder + "/doc." + extension
    written = False
    if window:
        time.sleep(1)
        wr.xdotool(server, "windowfocus", window)
        wr.xdotool(server, "key", "ctrl+shift+p")
        time.sleep(0.3)
        wr.xdotool(server, "type", "--delay", "30", query)
        time.sleep(0.5)
        wr.xdotool(server, "key", "Return")
        time.sleep(0.5)
        if panel:
            wr.xdotool(server, "key", "Return")
            time.sleep(0.5)
        # The save dialog offers the document's name in its folder.
        wr.xdotool(server, "key", "Return")
        written = wait_for(target, p)
    if p.poll() is None:
        p.kill()
    out, err = p.communicate()
    sound = False
    if written and extension == "pdf":
        sound = subprocess.run(["qpdf", "--check", target], capture_output=True).returncode == 0
    elif written:
        with zipfile.ZipFile(target) as z:
            sound = z.infolist()[0].filename == "mimetype" and b"opendocument.text" in z.read("mimetype")
    wr.check("palette typed on %s runs its first result: %s" % (layouts, query), written and sound,
             "window %s, written %s, %s" % (window, written, err.decode("utf-8", "replace")))
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "setxkbmap", "qpdf") if not shutil.which(t)]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    server = wr.Server()
    try:
        export_row(server, "us,ru", "экспорт в pdf", "pdf", False)
        export_row(server, "ru,us", "экспорт в odt", "odt", True)
    finally:
        server.end()
    return 1 if wr.failures else 0


if __name__ == "__main__":
    sys.exit(main())
