#!/usr/bin/python3
"""Copying, pasting, cutting and dragging blocks in the real window, as a new
user would: xdotool presses, drags and keys, xclip reads the clipboard.

usage: clipboard_rows.py PROGRAM FONTS PEER

One program start for the whole walk; prints one line a row and ends with 1
when any row fails, 77 when the X tools are missing.
"""
import csv
import io
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_rows as w  # noqa: E402

# The cell area's corner and the default cell size of a new window (1440x900, scale 1).
LEFT, TOP, WIDTH, HEIGHT = 46, 214, 64, 22


def centre(row, col):
    return LEFT + col * WIDTH + WIDTH // 2, TOP + row * HEIGHT + HEIGHT // 2


def lower_edge(row, col):
    """Just inside the cell's lower edge: the selection's outline."""
    return LEFT + col * WIDTH + WIDTH // 2, TOP + (row + 1) * HEIGHT - 1


def xdo(server, *args):
    """One xdotool step, done once the window has shown the frame that took
    it: a press, a release or the keys once they are taken, a move once a
    frame after it is drawn. A modifier's own press draws nothing, and the X
    server keeps it in order before the event that follows."""
    log = w.live_log()
    frames, taken = (log.frames, log.taken) if log else (0, 0)
    kind = args[0]
    was = pointer(server) if kind == "mousemove" and log else None
    subprocess.run(["xdotool"] + [str(a) for a in args], env=server.tool_env(), check=False,
                   stderr=subprocess.DEVNULL)
    if not log:
        return
    if kind in ("mousedown", "mouseup", "key"):
        steps = 1 if kind != "key" else len([a for a in args[1:] if not str(a).startswith("--")])
        if not log.shown_after(taken + steps):
            w.check("the frame after xdotool %s is shown" % " ".join(map(str, args)), False, log.lines[-3:])
            return
        # What the step opened is drawn in the frame its own asks for.
        took = w.frame_taking(log, taken + steps)
        if w.asked_next(log, took):
            log.wait(lambda: log.frames > took)
    elif kind == "mousemove" and pointer(server) != was:
        # A press takes what lies under the pointer as the frame of its move drew it (the fill handle, the
        # block's outline), and the window draws a frame for every move.
        if not log.wait(lambda: log.frames > frames):
            w.check("a frame after the move to %s is shown" % (args[1:],), False, log.lines[-3:])
            return
        moved = log.frames
        if w.asked_next(log, moved):
            log.wait(lambda: log.frames > moved)


def pointer(server):
    r = subprocess.run(["xdotool", "getmouselocation"], capture_output=True, text=True, env=server.tool_env())
    return r.stdout.split(" screen:")[0]


def drag(server, start, end, ctrl=False):
    xdo(server, "mousemove", *start)
    if ctrl:
        xdo(server, "keydown", "ctrl")
    xdo(server, "mousedown", 1)
    xdo(server, "mousemove", (start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
    xdo(server, "mousemove", *end)
    xdo(server, "mouseup", 1)
    if ctrl:
        xdo(server, "keyup", "ctrl")


def click(server, at):
    xdo(server, "mousemove", *at)
    xdo(server, "mousedown", 1)
    xdo(server, "mouseup", 1)


def clipboard(server):
    try:
        r = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, env=server.tool_env(),
                           timeout=5)
    except subprocess.TimeoutExpired:
        return None
    return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None


def walk(server):
    folder = w.home()
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet["A1"], sheet["B1"], sheet["A2"], sheet["B2"] = 1, "=A1*10", "x\ty", 2
    book.save(folder + "/book.xlsx")
    # Each step once the window has shown the frame that took the one before;
    # the close then dumps the frame it ends on.
    log, window = w.timed_logged(server, ["--dump-frame", "d.png", "book.xlsx"], folder)
    copied = cut = None
    cap = folder + "/cap.png"
    if window:
        drag(server, centre(0, 0), centre(1, 1))
        xdo(server, "key", "ctrl+c")
        copied = w.wait_for(lambda: clipboard(server), timeout=10)
        click(server, centre(3, 3))
        xdo(server, "key", "ctrl+v")
        # The pasted block D4:E5 dragged by its outline: a move to G8, then a copy with Ctrl to G11.
        drag(server, lower_edge(4, 4), centre(8, 7))
        drag(server, lower_edge(8, 7), centre(11, 7), ctrl=True)
        # Cut the copy and paste it at J2.
        xdo(server, "key", "ctrl+x")
        cut = clipboard(server)
        click(server, centre(1, 9))
        xdo(server, "key", "ctrl+v")
        xdo(server, "key", "ctrl+z")
        xdo(server, "key", "ctrl+y")
        log.wait(lambda: w.settled(log))
        subprocess.run(["import", "-window", str(window), cap], env=server.tool_env())
    status, out = w.closed(server, log, window, folder, asks=True)
    err = out[-800:]
    rows = list(csv.reader(io.StringIO(copied or "", newline=""), delimiter="\t"))
    w.check("Ctrl+C offers the block as tab-separated text that csv reads to the shown cells",
            rows == [["1", "10"], ["x\ty", "2"]], repr(copied))
    w.check("Ctrl+X offers the cut block's text, the same cells as copied", cut == copied, repr(cut))
    ok = False
    detail = "window %s, status %s, %s" % (window, status, err[-800:])
    if window and status == 0 and os.path.exists(cap) and os.path.exists(folder + "/d.png"):
        dump, got = w.pixels(folder + "/d.png"), w.pixels(cap)
        differ = (dump[:, :, :3] != got[:, :, :3]).any(axis=2).sum() if dump.shape == got.shape else -1
        ok = differ == 0
        detail += " capture differs in %d pixels" % differ
    w.check("after the walk and Ctrl+Z, Ctrl+Y the window's pixels are its own frame", ok, detail)
    if ok:
        # Where the blocks went, read from the picture: the moved block's cell G8
        # and the pasted cut at J2 hold ink, the emptied source D4 none.
        dump = w.pixels(folder + "/d.png")

        def inked(row, col):
            x, y = LEFT + col * WIDTH, TOP + row * HEIGHT
            cell = dump[y + 4:y + HEIGHT - 4, x + 4:x + WIDTH - 4, :3]
            return int((cell < 128).all(axis=2).sum())
        marks = {"D4": inked(3, 3), "G8": inked(7, 6), "J2": inked(1, 9), "G11": inked(10, 6)}
        w.check("the move left D4 empty, G8 and the cut's new place J2 hold text, the cut source G11 is empty",
                marks["D4"] == 0 and marks["G8"] > 0 and marks["J2"] > 0 and marks["G11"] == 0, marks)
    shutil.rmtree(folder)


def main():
    return w.run_rows([walk], ("Xvfb", "xdotool", "import", "xclip"))


if __name__ == "__main__":
    sys.exit(main())
