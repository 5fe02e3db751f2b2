#!/usr/bin/python3
"""The font toggles in the real window, as a person uses them: A1:C3 taken
in the name box at the rectangle --ax-dump lists, Ctrl+B, Ctrl+I, Ctrl+U and
Ctrl+5, Ctrl+S, and openpyxl's bold, italic, underline and strike of every
cell beside LibreOffice Calc's CharWeight, CharPosture, CharUnderline and
CharStrikeout; the window's capture after the save equals --dump-frame.

usage: styling_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drawn as d  # noqa: E402
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402

NAME_BOX = "Поле имени"


def book(path):
    """A1:D4 texts; D4 stays outside the selection."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for r in range(1, 5):
        ws.append(["т%d%d" % (r, c) for c in range(1, 5)])
    wb.save(path)


def fonts(path):
    """Each cell of A1:D4 as (bold, italic, underline, strike)."""
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return {ws.cell(row=r, column=c).coordinate: (bool(ws.cell(row=r, column=c).font.b),
                                                   bool(ws.cell(row=r, column=c).font.i),
                                                   ws.cell(row=r, column=c).font.u,
                                                   bool(ws.cell(row=r, column=c).font.strike))
            for r in range(1, 5) for c in range(1, 5)}


def calc_fonts(path):
    """Each cell of A1:D4 as Calc reads it, in the same terms as fonts()."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../kernel/testing"))
    import tempfile
    import uno
    from office_uno import connect, prop
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_styling_row")
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                           (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        out = {}
        for r in range(4):
            for c in range(4):
                cell = sheet.getCellByPosition(c, r)
                # FontWeight BOLD 150, FontSlant ITALIC, FontUnderline SINGLE 1, FontStrikeout SINGLE 1.
                out["ABCD"[c] + str(r + 1)] = (cell.CharWeight >= 150, cell.CharPosture.value == "ITALIC",
                                               "single" if cell.CharUnderline == 1 else None,
                                               cell.CharStrikeout == 1)
        doc.close(True)
        return out
    finally:
        office.terminate()


def calc_agrees(folder, files, got):
    """LibreOffice's reading of the saved file against openpyxl's."""
    calc = calc_fonts(files[0]) if files and os.path.exists(files[0]) else None
    calc = json.loads(json.dumps(calc))
    return calc is not None and calc == got, (calc, got)


def toggles_row(server):
    folder = w.home()
    book(folder + "/f.xlsx")
    rects = d.rects(server, folder, "f.xlsx")
    if NAME_BOX not in rects:
        w.check("--ax-dump lists the name box", False, sorted(rects)[:20])
        shutil.rmtree(folder)
        return
    log, window = w.timed_logged(server, ["--dump-frame", "f.png", "f.xlsx"], folder)
    saved = False
    cap = folder + "/f.cap.png"
    shot = None
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith("f.xlsx"), timeout=30)
        s.click(server, window, rects[NAME_BOX])
        w.send_keys(server, window, log, "A", "1", "colon", "C", "3", "Return", "ctrl+b", "ctrl+i", "ctrl+u", "ctrl+5")
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
        # Past the save's notice, so the capture and the last frame show the same.
        saved = d.saved(server, window, log, "f.xlsx")
        shot = d.still(server, window, log, cap)
    status, out = w.closed(server, log, window, folder)
    got = fonts(folder + "/f.xlsx") if saved else None
    expected = {c: (True, True, "single", True) if c[0] in "ABC" and c[1] in "123" else (False, False, None, False)
                for c in (got or {})}
    w.check("Ctrl+B, I, U and 5 on A1:C3: openpyxl reads them bold, italic, underlined and struck, D4 and row 4 plain",
            saved and got is not None and len(got) == 16 and got == expected, (saved, got, status, out[-500:]))
    w.office_row("LibreOffice's CharWeight, CharPosture, CharUnderline and CharStrikeout agree with openpyxl",
                 calc_agrees, [folder + "/f.xlsx"] if saved else [], got)
    dump = folder + "/f.png"
    same = status == 0 and os.path.exists(dump) and d.same_pictures(w.pixels(dump), shot)
    w.check("the styled cells after the save: import -window equals --dump-frame", same, (status, out[-500:]))
    shutil.rmtree(folder)


def main():
    return w.run_rows([toggles_row], tools=("Xvfb", "xdotool", "xprop", "import"))


if __name__ == "__main__":
    sys.exit(main())
