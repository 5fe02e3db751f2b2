#!/usr/bin/python3
"""The spreadsheet's background jobs in a real window: the job scenes on the
first frame, the keys the progress card takes, and a killed program.

usage: bulk_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_rows as w  # noqa: E402
from window_rows import Server, check, home, start  # noqa: E402

SIZE = (800, 500)


SIZE_ARGS = ["--size", "%dx%d" % SIZE]
# The status bar's and the title bar's heights at scale 1.
STATUS_BAR = 24
TITLE_BAR = 36


def finish(p, timeout=120):
    try:
        out, err = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
        return None, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")
    return p.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


def run(server, args, folder, timeout=120):
    return finish(start(server, args, folder), timeout)


def window_id(p, timeout=60):
    """The window of a timed run, from its first line."""
    return w.window_of(w.first_line(p, timeout))


def pixels(path):
    from PIL import Image
    import numpy
    return numpy.asarray(Image.open(path).convert("RGBA")).astype(numpy.int32)


def card():
    width = min(max(SIZE[0] - 32, 240), 560)
    return round((SIZE[0] - width) / 2), round((SIZE[1] - 240) / 2), width


def without_progress(image):
    """The picture with the card's status line and bar blanked: they move with the job and the clock."""
    x, y, w = card()
    out = image.copy()
    out[y + 60:y + 120, x:x + w] = 0
    return out


def without_status(image):
    """The picture with the status bar's notice blanked."""
    out = image.copy()
    out[-STATUS_BAR:, :] = 0
    return out


def differing(a, b):
    """Pixels that differ below the title bar: a window fills its bar with its own buttons (and moves the
    search and version beside them), which a screenshot without a window leaves out."""
    if a.shape != b.shape:
        return -1
    return int((a[TITLE_BAR:, :, :3] != b[TITLE_BAR:, :, :3]).any(axis=2).sum())


def screenshot(server, folder, name, scene=None):
    args = ["--screenshot", name, "--scale", "1", "--theme", "light"] + SIZE_ARGS
    if scene:
        args += ["--scene", scene]
    subprocess.run([w.PROGRAM] + args, cwd=folder, env=server.env(folder), capture_output=True)
    return pixels(folder + "/" + name)


JOB_SCENES = ("bulk-paste", "bulk-fill", "bulk-history", "csv-import")


def first_frame_rows(server):
    for scene in JOB_SCENES + ("history-budget",):
        folder = home()
        args = ["--scene", scene, "--dump-frame", "f.png", "--ax-dump", "--theme", "light"] + SIZE_ARGS
        if scene in JOB_SCENES:
            status, out, err = run(server, ["--quit-after", "0"] + args, folder)
        else:
            # The ribbon folds what does not fit once it has measured its groups: a scene that shows it settles
            # on a frame that asks for no other, and the run is closed then.
            log, window = w.timed_logged(server, args, folder)
            log.wait(lambda: log.frames >= 2 and w.settled(log))
            status, out = w.closed(server, log, window, folder, asks=True)
            err = ""
        job = scene in JOB_SCENES
        shows_card = "«Подготавливаем данные…»" in out and "«Отмена»" in out
        ok = status == 0 and shows_card == job
        detail = (status, out[-600:], err)
        if scene == "csv-import":
            files = os.listdir(folder + "/runtime/quobrix") if os.path.isdir(folder + "/runtime/quobrix") else []
            ok = ok and len(files) == 1 and files[0].startswith("quobrix-csv-scene-")
            detail += (files,)
        if ok:
            got = pixels(folder + "/f.png")
            shot = screenshot(server, folder, "s.png", scene)
            n = differing(without_progress(got), without_progress(shot))
            ok = n == 0
            detail = "first frame and screenshot differ in %d pixels" % n
        check("--scene %s: the first frame is its screenshot%s" % (scene, ", the job's card" if job else ""), ok,
              detail)
        shutil.rmtree(folder)


def key_rows(server):
    # Escape cancels: the last frame is the untouched window.
    # The row ends each run by closing it, which dumps the frame it shows then.
    folder = home()
    log, window = w.timed_logged(server, ["--scene", "bulk-paste", "--dump-frame", "e.png", "--theme", "light"] +
                                 SIZE_ARGS, folder)
    if window:
        w.send_keys(server, window, log, "Escape")
        log.wait(lambda: w.settled(log))
    status, out = w.closed(server, log, window, folder)
    err = out[-500:]
    plain = screenshot(server, folder, "plain.png")
    # The status bar says the job was cancelled; the rest is the untouched window.
    n = differing(without_status(pixels(folder + "/e.png")), without_status(plain)) if status == 0 else None
    check("Escape during a job: the window ends as it was before it", window and status == 0 and n == 0,
          (window, status, n, err))
    shutil.rmtree(folder)

    # Typing, Enter and Ctrl+Z reach nothing: the card stays, captured as the program draws it.
    folder = home()
    log, window = w.timed_logged(server, ["--scene", "bulk-paste", "--dump-frame", "k.png", "--theme", "light"] +
                                 SIZE_ARGS, folder)
    cap = folder + "/cap.png"
    running = False
    if window:
        w.send_keys(server, window, log, "a", "b", "c", "Return", "ctrl+z", "Down")
        subprocess.run(["import", "-window", str(window), cap], env=server.tool_env())
        running = w.busy(log)
    status, out = w.closed(server, log, window, folder)
    err = ("the job ended before the keys were taken", out[-500:]) if not running else out[-500:]
    shot = screenshot(server, folder, "s.png", "bulk-paste")
    ok = window and status == 0 and running and os.path.exists(cap)
    detail = (window, status, err)
    if ok:
        dumped, got = without_progress(pixels(folder + "/k.png")), without_progress(pixels(cap))
        ok = differing(dumped, without_progress(shot)) == 0 and differing(got, dumped) == 0
        detail = "dump/screenshot %d, capture/dump %d" % (differing(dumped, without_progress(shot)),
                                                          differing(got, dumped))
    check("keys during a job reach nothing; a capture of the window is the program's frame", ok, detail)
    shutil.rmtree(folder)

    # Ctrl+W: a clean window closes once the job has ended; one with changes asks first.
    for scene, closes in (("bulk-paste", True), ("bulk-history", False)):
        folder = home()
        log = w.logged(server, ["--scene", scene] + SIZE_ARGS, folder)
        p = log.proc
        window = w.shown_window(server, log)
        status = None
        if window:
            # The job runs from the second frame.
            log.wait(lambda: log.frames >= 2)
            w.send_keys(server, window, log, "ctrl+w")
            if closes:
                try:
                    status = p.wait(timeout=60)
                except subprocess.TimeoutExpired:
                    pass
            else:
                # The job cancelled, and two frames after it drawn with the window
                # still open: a close would have come in the first of them.
                log.wait(lambda: not w.busy(log))
                idle = log.frames
                log.wait(lambda: log.frames >= idle + 2 or p.poll() is not None, timeout=30)
                status = p.poll()
        log.end()
        ok = window is not None and ((status == 0) if closes else (status is None))
        check("Ctrl+W during %s: %s" % (scene, "cancels and closes" if closes else "cancels, then asks about changes"),
              ok, (window, status))
        shutil.rmtree(folder)


WORKBOOK = """
import openpyxl, sys
wb = openpyxl.Workbook()
ws = wb.active
for r in range(1, 21):
    ws.cell(r, 1, r)
    ws.cell(r, 2, "=A%d*2" % r)
wb.save(sys.argv[1])
"""


def killed_row(server):
    folder = home()
    book = folder + "/kept.xlsx"
    subprocess.run(["/usr/bin/python3", "-c", WORKBOOK, book], check=True)
    with open(book, "rb") as f:
        before = f.read()
    log = w.logged(server, [book, "--scene", "bulk-paste"] + SIZE_ARGS, folder)
    p = log.proc
    ids = w.find_window(server, p)
    # Killed while the job runs, a few of its frames in.
    log.wait(lambda: log.frames >= 4 and w.busy(log) or p.poll() is not None)
    running = p.poll() is None and w.busy(log)
    log.end()
    with open(book, "rb") as f:
        after = f.read()
    status, out, err = run(server, [book, "--quit-after", "800"], folder)
    opened = status == 0 and "not built" not in err and all("kept.xlsx" not in line for line in err.splitlines())
    check("kill -9 during a job leaves the saved file as it was, and it opens again",
          ids and running and after == before and opened, (bool(ids), running, after == before, status, err))
    shutil.rmtree(folder)


def main():
    if not all(shutil.which(t) for t in ("Xvfb", "xdotool", "import")):
        print("Xvfb, xdotool or ImageMagick missing: skipped")
        return 77
    server = Server()
    try:
        first_frame_rows(server)
        key_rows(server)
        killed_row(server)
    finally:
        server.end()
    return 1 if w.failures else 0


if __name__ == "__main__":
    sys.exit(main())
