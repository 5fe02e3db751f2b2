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
import session_rows as sr  # noqa: E402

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
    # Each step waits for the frame that shows it, and a key that opens the
    # palette, a panel or the save dialog for the frame that shows that.
    s = sr.Session(server, folder, ["--quit-after", "60000", "doc.docx"])
    target = folder + "/doc." + extension
    written = False
    if s.window:
        s.x("key", "ctrl+shift+p")
        s.wait_shown("palette")
        s.x("type", "--delay", "30", query)
        s.x("key", "Return")
        s.wait_shown("palette", present=False)
        if panel:
            s.wait_shown("export-panel")
            s.x("key", "Return")
        # The save dialog offers the document's name in its folder.
        s.wait_shown("file-dialog")
        s.x("key", "Return")
        written = wait_for(target, s.proc)
    out, err = s.end()
    sound = False
    if written and extension == "pdf":
        sound = subprocess.run(["qpdf", "--check", target], capture_output=True).returncode == 0
    elif written:
        with zipfile.ZipFile(target) as z:
            sound = z.infolist()[0].filename == "mimetype" and b"opendocument.text" in z.read("mimetype")
    wr.check("palette typed on %s runs its first result: %s" % (layouts, query), written and sound,
             "window %s, written %s, %s%s" % (s.window, written, out[-2000:], err))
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
