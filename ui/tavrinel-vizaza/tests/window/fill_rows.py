#!/usr/bin/python3
"""The fill handle in the real window, as a person drags it: xdotool holds
the handle down over a target cell, the window's picture is taken while the
tip shows beside the pointer, the button is let go, and the saved file is
read by openpyxl. A tip's picture is set beside the tip of a value copied
the same way (a number, a blank and the number again repeat themselves):
equal pictures mean equal texts.

usage: fill_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import audit_rows as a  # noqa: E402
import clipboard_rows as c  # noqa: E402
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402

# Every drag ends in this row (counted from 1), so each tip stands on the same grid.
LAST = 9
# The tip's box starts 16 px right of and below the pointer; the part read
# keeps clear of its rounded corners and reaches past the widest tip here.
TIP = (18, 18, 70, 18)

# (column, the first row of the cells, the cells down from it, Ctrl held,
# what row LAST gets as openpyxl reads it)
DRAGS = [
    (0, 1, [1, 3], False, 17),                   # a step of 2 counted on
    (2, 1, [0.1, 0.2], False, 0.9),              # a decimal step: the tip's twelve decimals are what is written
    (4, LAST - 3, [17, None, 17], False, 17),    # copies of themselves
    (6, LAST - 3, [0.9, None, 0.9], False, 0.9),
    (8, LAST - 3, [18, None, 18], False, 18),    # a different text draws a different tip
    (10, LAST - 1, [8.5], True, 9.5),            # with Ctrl one number counts on by one, not by its last digit
    (12, LAST - 3, [9.5, None, 9.5], False, 9.5),
]


def book(path):
    import openpyxl
    wb = openpyxl.Workbook()
    for col, top, cells, _, _ in DRAGS:
        for i, v in enumerate(cells):
            if v is not None:
                wb.active.cell(row=top + i, column=col + 1, value=v)
    wb.save(path)


def handle(row, col):
    """The fill handle at the bottom-right corner of the cell."""
    return c.LEFT + (col + 1) * c.WIDTH - 1, c.TOP + (row + 1) * c.HEIGHT - 1


def drag_with_tip(server, window, folder, col, top, cells, ctrl):
    """Selects the column's cells, holds the handle over row LAST and returns
    the tip's pixels before the button is let go."""
    first, last = top - 1, top + len(cells) - 2
    c.click(server, c.centre(first, col))
    if last > first:
        c.xdo(server, "keydown", "shift")
        c.click(server, c.centre(last, col))
        c.xdo(server, "keyup", "shift")
    start = handle(last, col)
    end = c.centre(LAST - 1, col)
    c.xdo(server, "mousemove", *start)
    if ctrl:
        c.xdo(server, "keydown", "ctrl")
    c.xdo(server, "mousedown", 1)
    c.xdo(server, "mousemove", start[0], (start[1] + end[1]) // 2)
    c.xdo(server, "mousemove", *end)
    # The move's frame, with the tip beside the pointer, is shown by now.
    path = os.path.join(folder, "tip-%d.png" % col)
    picture = grab(server, window, path)
    c.xdo(server, "mouseup", 1)
    if ctrl:
        c.xdo(server, "keyup", "ctrl")
    if picture is None:
        return None
    x, y = end[0] + TIP[0], end[1] + TIP[1]
    return picture[y:y + TIP[3], x:x + TIP[2], :3]


def rows(server):
    import openpyxl
    folder = w.home()
    name = "f.xlsx"
    book(os.path.join(folder, name))
    log = w.logged(server, [name], folder)
    window = w.shown_window(server, log)
    tips, done = {}, False
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
        for col, top, cells, ctrl, _ in DRAGS:
            tips[col] = drag_with_tip(server, window, folder, col, top, cells, ctrl)
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
        done = bool(s.saved(server, window, name))
    log.end()
    got = {}
    if done:
        ws = openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0]
        got = {d[0]: ws.cell(row=LAST, column=d[0] + 1).value for d in DRAGS}

    def same(x, y):
        return tips.get(x) is not None and tips.get(y) is not None and (tips[x] == tips[y]).all()

    drawn = tips.get(0) is not None and (tips[0] != tips[0][0, 0]).any()
    w.check("a fill drag shows its tip while the button is held (the tip's picture has text)", drawn,
            {k: v is not None for k, v in tips.items()})
    w.check("1, 3 dragged to A%d: the tip shows what 17 copied shows, and A%d holds 17 (openpyxl)" % (LAST, LAST),
            same(0, 4) and got.get(0) == 17 and got.get(4) == 17, (done, got))
    w.check("0,1, 0,2 dragged to C%d: the tip shows what 0,9 copied shows, and C%d holds 0.9 exactly (openpyxl)"
            % (LAST, LAST), same(2, 6) and got.get(2) == 0.9 and got.get(6) == 0.9, (done, got))
    w.check("8,5 dragged one cell with Ctrl: the tip shows what 9,5 copied shows, and K%d holds 9.5 (openpyxl)" % LAST,
            same(10, 12) and got.get(10) == 9.5 and got.get(12) == 9.5, (done, got))
    w.check("the tips of 17 and 18 differ: the picture tells the texts apart", not same(4, 8) and drawn, (done, got))
    shutil.rmtree(folder)


def release_row(server):
    """1 and 2 in B1:B2, the fill handle dragged to B6 and the pointer held
    still: the frame after the release's own draws 3 to 6 as a later frame
    does, with no further input; B6 holds 6 (openpyxl)."""
    import openpyxl
    folder = w.home()
    name = "r.xlsx"
    wb = openpyxl.Workbook()
    wb.active["B1"], wb.active["B2"] = 1, 2
    wb.save(os.path.join(folder, name))
    # B3:B6 inside their borders.
    cells = (c.LEFT + c.WIDTH + 2, c.TOP + 2 * c.HEIGHT + 2, c.WIDTH - 4, 4 * c.HEIGHT - 4)
    result, done, got = None, False, None
    log, window = w.timed_logged(server, [name], folder)

    def xdo(*args):
        subprocess.run(["xdotool"] + [str(x) for x in args], env=server.tool_env(), check=False)

    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
        w.send_keys(server, window, log, "Right", "shift+Down")
        before = grab(server, window, os.path.join(folder, "before.png"))
        # Each step once the frame that took the one before is shown.
        start = handle(1, 1)
        xdo("mousemove", *start)
        log.next_frame()
        taken = log.taken
        xdo("mousedown", 1)
        log.shown_after(taken + 1)
        for at in [(start[0], start[1] + c.HEIGHT), c.centre(5, 1)]:
            xdo("mousemove", *at)
            log.next_frame()
        xdo("mouseup", 1)
        if not log.shown_after(taken + 2):
            result = "the release's frame was not shown"
        else:
            took = w.frame_taking(log, taken + 2)
            if not w.asked_next(log, took):
                result = "the release's frame %d left the next to a timer: %s" % (took, log.lines[-3:])
            elif not log.wait(lambda: log.frames > took, timeout=30):
                result = "no frame after the release's frame %d" % took
            else:
                shot = grab(server, window, os.path.join(folder, "after.png"))
                # A later frame: the save's, which changes nothing in the cells.
                done = bool(s.saved(server, window, name))
                later = grab(server, window, os.path.join(folder, "later.png"))
                result = (bool(a.same(shot, later, cells)) and not a.same(shot, before, cells)) or \
                    "B3:B6 differ from a later frame's, or show nothing new"
        if not done:
            done = bool(s.saved(server, window, name))
    w.closed(server, log, window, folder)
    if done:
        got = [openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0].cell(row=r, column=2).value
               for r in range(1, 7)]
    w.check("B1:B2 dragged by the fill handle to B6, the pointer held still: the next frame draws the filled values",
            result is True, result)
    w.check("the drag fills B1:B6 with 1 to 6 (openpyxl)", got == [1, 2, 3, 4, 5, 6], (done, got))
    shutil.rmtree(folder)


def grab(server, window, path):
    subprocess.run(["import", "-window", str(window), path], env=server.tool_env())
    return w.pixels(path) if os.path.exists(path) else None


def main():
    return w.run_rows([rows, release_row], tools=("Xvfb", "xdotool", "xprop", "import"))


if __name__ == "__main__":
    sys.exit(main())
