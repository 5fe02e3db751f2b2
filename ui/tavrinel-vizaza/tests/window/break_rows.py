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
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_rows as w  # noqa: E402

VIEW = "Страничный режим"
HANDLE = "Граница страниц перед строкой "


def row_breaks(path):
    import openpyxl
    return sorted(b.id for b in openpyxl.load_workbook(path).worksheets[0].row_breaks.brk)


def mouse(server, window, *steps):
    for step in steps:
        subprocess.run(["xdotool"] + [str(s) for s in step], env=server.tool_env(), check=False)
        time.sleep(0.3)


def drag_row(server):
    """In the overlay book (breaks before rows 21 and 41) the boundary before
    row 21 dragged to row 15: the saved breaks are 14 and 40."""
    folder = w.home()
    shutil.copy(w.OVERLAY, folder + "/o.xlsx")
    first, after, _ = w.ax_walk(server, folder, "o.xlsx", [VIEW])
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
    p = w.start(server, ["--quit-after", "20000", "--dump-frame", "drag.png", "o.xlsx"], folder)
    window = w.window_of(w.first_line(p))
    saved = False
    cap = folder + "/drag.cap.png"
    if window:
        vx, vy, vw, vh = first[VIEW]
        mouse(server, window, ["mousemove", "--window", window, vx + vw // 2, vy + vh // 2, "click", "1"],
              ["mousemove", "--window", window, sx, sy], ["mousedown", "1"],
              ["mousemove", "--window", window, sx, sy - 4 * row], ["mousemove", "--window", window, sx, ty],
              ["mouseup", "1"])
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
        w.keys(server, window, "ctrl+s")
        saved = bool(w.wait_for(lambda: (w.title(server, window) or "").startswith("o.xlsx —"), timeout=30))
        # Past the save's notice, so the capture and the last frame show the same.
        time.sleep(5)
        subprocess.run(["import", "-window", str(window), cap], env=server.tool_env())
    status, _, err = w.finish(p)
    got = row_breaks(folder + "/o.xlsx") if saved else None
    w.check("the dragged boundary is saved as the breaks openpyxl reads", saved and got == [14, 40],
            (saved, got, status, err[-500:]))
    dump = folder + "/drag.png"
    same = status == 0 and os.path.exists(dump) and os.path.exists(cap)
    if same:
        a, b = w.pixels(dump), w.pixels(cap)
        same = a.shape == b.shape and (a[:, :, :3] == b[:, :, :3]).all()
    w.check("the preview after the drag: import -window equals --dump-frame", same, (status, err[-500:]))
    shutil.rmtree(folder)


def main():
    return w.run_rows([drag_row], tools=("Xvfb", "xdotool", "xprop", "import"))


if __name__ == "__main__":
    sys.exit(main())
