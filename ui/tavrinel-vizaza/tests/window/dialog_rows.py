#!/usr/bin/python3
"""The small navigation and input dialogs in the real window, as a person
uses them: Ctrl+G and a typed reference, the formula bar's "fx" button and
the function wizard by xdotool, Ctrl+S, and the saved file read by openpyxl;
Ctrl+1 and a control on each page of the Format Cells dialog, the saved
cell read by openpyxl and by LibreOffice through python3-uno.

usage: dialog_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402


def book(path):
    import openpyxl
    wb = openpyxl.Workbook()
    wb.active["A1"] = "не трогать"
    wb.save(path)


def read(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return ws["A1"].value, ws["C5"].value


def rows(server):
    folder = w.home()
    book(folder + "/f.xlsx")
    s.read = lambda path: read(path)
    # Go To moves to C5; the wizard's Enter inserts the first function of
    # the catalogue, whose call is finished by typing.
    done, missing, (a1, c5) = s.walk(server, folder, "f.xlsx", [
        ("keys", "ctrl+g"), ("keys", "C 5 Return"), ("click", "Вставить функцию"), ("keys", "Return"),
        ("keys", "minus 4 parenright Return")])
    w.check("Ctrl+G C5, then fx and Enter: the wizard's function saved in C5 (openpyxl)",
            done and not missing and a1 == "не трогать" and isinstance(c5, str)
            and re.fullmatch(r"=[^()]+\(-4\)", c5), (done, missing, a1, c5))
    shutil.rmtree(folder)


FONTS = sys.argv[2] if len(sys.argv) > 2 else ""
PAGES = ["Число", "Выравнивание", "Шрифт", "Граница", "Заливка", "Защита"]


def text_width(text, bold):
    """The label's width at 12 px as the toolkit shapes it, by hb-shape."""
    face = os.path.join(FONTS, "Inter-SemiBold.ttf" if bold else "Inter-Regular.ttf")
    out = subprocess.run(["hb-shape", "--font-size=1200", "--output-format=json", face, text],
                         capture_output=True, text=True, check=True).stdout
    return sum(g["ax"] for g in json.loads(out)) / 100


def tab_centre(page, open_page):
    """The centre of a page's tab from the panel's corner: tabs run from
    x = 16, each its label and 24 px wide, the open one's label bold."""
    x = 16
    for i, label in enumerate(PAGES):
        width = text_width(label, i == open_page) + 24
        if i == page:
            return x + width / 2, 46 + 15
        x += width
    return None


def format_book(path):
    import openpyxl
    wb = openpyxl.Workbook()
    wb.active["A1"] = 1234.5
    wb.save(path)


def read_format(path):
    import openpyxl
    c = openpyxl.load_workbook(path).worksheets[0]["A1"]
    return {"format": c.number_format, "font": (c.font.name, bool(c.font.b), c.font.sz),
            "fill": (c.fill.fgColor.rgb or "")[-6:] if c.fill and c.fill.fill_type == "solid" else None,
            "align": c.alignment.horizontal,
            "borders": tuple(getattr(c.border, side).style for side in ("left", "right", "top", "bottom")),
            "protection": (c.protection.locked, c.protection.hidden)}


CALC_READ = """
import sys, uno
from com.sun.star.beans import PropertyValue
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % sys.argv[1])
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
hidden = PropertyValue(); hidden.Name = "Hidden"; hidden.Value = True
doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(sys.argv[2]), "_blank", 0, (hidden,))
cell = doc.Sheets.getByIndex(0).getCellByPosition(0, 0)
keys = doc.NumberFormats
code = keys.getByKey(cell.NumberFormat).FormatString
prot = cell.CellProtection
print("\t".join([code, cell.CharFontName, str(cell.CharWeight > 100), str(cell.CharHeight),
                 "%06X" % (cell.CellBackColor & 0xFFFFFF), str(cell.HoriJustify.value),
                 str(cell.LeftBorder.OuterLineWidth > 0), str(cell.BottomBorder.OuterLineWidth > 0),
                 str(prot.IsLocked), str(prot.IsFormulaHidden), cell.getString()]))
doc.close(True)
"""


def calc_read(folder, path):
    """LibreOffice's reading of the saved file through python3-uno, or None
    when LibreOffice is not installed."""
    if not shutil.which("soffice"):
        return None
    pipe = "vizaza-format-%d" % os.getpid()
    office = subprocess.Popen(["soffice", "-env:UserInstallation=file://" + folder + "/calc-profile", "--headless",
                               "--invisible", "--norestore", "--accept=pipe,name=%s;urp;" % pipe],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(120):
            r = subprocess.run(["/usr/bin/python3", "-c", CALC_READ, pipe, path], capture_output=True, text=True)
            if r.returncode == 0:
                return r.stdout.strip().split("\t")
            time.sleep(0.5)
        return ["failed", r.stderr[-300:]]
    finally:
        office.terminate()
        office.wait(timeout=30)


def format_cells_row(server):
    """Ctrl+1, one control on each of the six pages, "ОК", Ctrl+S."""
    folder = w.home()
    name = "fmt.xlsx"
    format_book(os.path.join(folder, name))
    log = w.logged(server, [name], folder)
    window = w.shown_window(server, log)
    done = False
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
        width, height = w.window_size(server, window)
        px, py = round((width - 660) / 2), round((height - 500) / 2)
        ox, oy = px + 20, py + 92

        # Each click once the frame its release asked for is shown: a page's
        # controls are there to be clicked.
        def at(x, y):
            w.send_click_drawn(server, window, log, (int(x), int(y)))

        def tab(page, open_page):
            x, y = tab_centre(page, open_page)
            at(px + x, py + y)

        w.send_keys(server, window, log, "ctrl+1")
        at(ox + 85, oy + 18 + 25 * 2 + 12)           # «Денежный»
        tab(1, 0)
        at(ox + 100, oy + 18 + 28 * 2 + 13)          # «По центру»
        tab(2, 1)
        at(ox + 95, oy + 18 + 28 + 13)               # «Arial»
        at(ox + 220 + 90, oy + 18 + 28 * 2 + 13)     # «Полужирный»
        at(ox + 480 + 28, oy + 18 + 28 * 2 + 13)     # 14
        tab(3, 2)
        at(ox + 300 + 52, oy + 18 + 15)              # «Внешние»
        tab(4, 3)
        at(ox + 24 * 3 + 10, oy + 18 + 30 + 24 + 10)  # #FFFF00
        tab(5, 4)
        at(ox + 140, oy + 34 + 14)                   # «Скрыть формулы»
        at(px + 660 - 20 - 48, py + 500 - 50 + 16)   # «ОК»
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
        done = bool(s.saved(server, window, name))
    log.end()
    path = os.path.join(folder, name)
    got = read_format(path) if done else None
    want = {"format": "#,##0.00 ₽", "font": ("Arial", True, 14), "fill": "FFFF00", "align": "center",
            "borders": ("thin",) * 4, "protection": (True, True)}
    w.check("Ctrl+1, each page, «ОК»: openpyxl reads format, font, fill, alignment, borders and protection",
            got == want, (done, got))
    if done and shutil.which("soffice"):
        w.office_row("LibreOffice reads the same cell", calc_same_cell, [path])
    shutil.rmtree(folder)


def calc_same_cell(folder, files):
    calc = calc_read(folder, files[0])
    # Calc writes the code its own way: its parts are checked.
    return (calc is not None and len(calc) >= 10 and "0.00" in calc[0] and "₽" in calc[0]
            and calc[1:10] == ["Arial", "True", "14.0", "FFFF00", "CENTER", "True", "True", "True", "True"], calc)


def main():
    return w.run_rows([rows, format_cells_row])


if __name__ == "__main__":
    sys.exit(main())
