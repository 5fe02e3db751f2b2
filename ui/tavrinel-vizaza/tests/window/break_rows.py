#!/usr/bin/python3
"""The page-break preview in the real window, as a person uses it: the
status bar's view button clicked by xdotool, a page boundary dragged from
the rectangle --ax-dump lists for its handle, Ctrl+S, and the saved file's
breaks read by openpyxl; the window's capture equals --dump-frame.

usage: break_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drawn as d  # noqa: E402
import window_rows as w  # noqa: E402

VIEW = "Страничный режим"
HANDLE = "Граница страниц перед строкой "


def row_breaks(path):
    import openpyxl
    return sorted(b.id for b in openpyxl.load_workbook(path).worksheets[0].row_breaks.brk)


def mouse(server, window, log, *steps):
    """Each step once the frame that took the one before is shown: a move
    is waited for by a frame after it, a press or release by its count."""
    for step in steps:
        taken, seen = log.taken, log.frames
        subprocess.run(["xdotool"] + [str(s) for s in step], env=server.tool_env(), check=False)
        if step[0] in ("mousedown", "mouseup"):
            log.shown_after(taken + 1)
        else:
            log.wait(lambda: log.frames > seen)


def drag_row(server):
    """In the overlay book (breaks before rows 21 and 41) the boundary before
    row 21 dragged to row 15: the saved breaks are 14 and 40."""
    folder = w.home()
    shutil.copy(w.OVERLAY, folder + "/o.xlsx")
    first, after, _ = d.walk(server, folder, "o.xlsx", [VIEW])
    handles = {name: rect for _, name, rect in after if name.startswith(HANDLE)}
    cells = next((rect for _, name, rect in after if name == "Лист «Лист1»"), None)
    found = VIEW in first and HANDLE + "21" in handles and cells is not None
    w.check("the preview's --ax-dump lists the boundary before row 21", found, (VIEW in first, handles, cells))
    if not found:
        shutil.rmtree(folder)
        return
    x, y, width, height = handles[HANDLE + "21"]
    sx, sy = x + width // 2, y + height // 2
    # Twenty rows above the boundary: the middle of row 15 is 5.5 rows above row 21's top.
    row = (sy - cells[1]) / 20
    ty = int(sy - 5.5 * row)
    log, window = w.timed_logged(server, ["--dump-frame", "drag.png", "o.xlsx"], folder)
    saved = False
    cap = folder + "/drag.cap.png"
    shot = None
    if window:
        vx, vy, vw, vh = first[VIEW]
        w.send_click_drawn(server, window, log, (vx + vw // 2, vy + vh // 2))
        mouse(server, window, log, ["mousemove", "--window", window, sx, sy], ["mousedown", "1"],
              ["mousemove", "--window", window, sx, sy - 4 * row], ["mousemove", "--window", window, sx, ty],
              ["mouseup", "1"])
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
        # Past the save's notice, so the capture and the last frame show the same.
        saved = d.saved(server, window, log, "o.xlsx")
        shot = d.still(server, window, log, cap)
    status, out = w.closed(server, log, window, folder)
    got = row_breaks(folder + "/o.xlsx") if saved else None
    w.check("the dragged boundary is saved as the breaks openpyxl reads", saved and got == [14, 40],
            (saved, got, status, out[-500:]))
    dump = folder + "/drag.png"
    same = status == 0 and os.path.exists(dump) and d.same_pictures(w.pixels(dump), shot)
    w.check("the preview after the drag: import -window equals --dump-frame", same, (status, out[-500:]))
    shutil.rmtree(folder)


def main():
    return w.run_rows([drag_row], tools=("Xvfb", "xdotool", "xprop", "import"))


if __name__ == "__main__":
    sys.exit(main())
