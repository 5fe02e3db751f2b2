#!/usr/bin/python3
"""A table made and edited in the real window, driven by xdotool: Вставка →
Таблица, 2 × 2 picked on the grid, typed into, then rows and columns added
and deleted from the table's context menu and the ribbon, and two cells
merged. After each step the window shows the table's grid with the cells
the step leaves, and Ctrl+S writes a DOCX python-docx reads back (rows,
columns, texts, the merge, the grid borders); the last one is exported as
ODT through the save dialog, LibreOffice reads every file in one run, and
the DOCX opened again shows the grid in the frame the program dumps.

usage: table_rows.py PROGRAM FONTS PEER
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "app", "document"))
import window_rows as wr  # noqa: E402  (reads PROGRAM FONTS PEER from argv)
import session_rows as sr  # noqa: E402
import document_rows as dr  # noqa: E402

# Window pixels at 1920 × 1080, wide enough for the page beside both panes:
# the ribbon's Insert tab, its table button and the picker's grid opened
# under it (its box at the button's left, 2 px below; 10 px padding, a 26 px
# heading, 18 px cells 3 px apart).
SIZE = "1920x1080"
INSERT_TAB = (198, 53)
TABLE_BUTTON = (278, 108)
PICKER_2X2 = (244 + 10 + 21 + 9, 142 + 26 + 21 + 9)
# "Строки и столбцы" opens the table commands below it (at x 480, y 98: 6 px
# padding, 30 px items); "Объединить ячейки" runs at once.
ROWS_COLUMNS = (556, 85)
ROWS_COLUMNS_MENU = (480, 98)
MERGE_BUTTON = (555, 108)
TABLE_COMMANDS = ["Вставить строку выше", "Вставить строку ниже", "Вставить столбец слева", "Вставить столбец справа",
                  "Удалить строку", "Удалить столбец", "Удалить таблицу", "Объединить ячейки"]
# The document's context menu in a table, None a separator line (9 px).
DOC_MENU = ["Вырезать", "Копировать", "Вставить", None, "Выделить всё", None, "Абзац…", None] + TABLE_COMMANDS[:4] + \
    [None] + TABLE_COMMANDS[4:7] + [None, TABLE_COMMANDS[7]]
MENU_PAD, MENU_ITEM, MENU_LINE, WINDOW_H = 6, 30, 9, 1080
# The page area left of the styles pane, below the ruler.
PAGE_AREA = (240, 190, 1600, 1040)


def menu_point(items, label, x, y):
    """Where to click `label` in a menu opened at (x, y) (moved up when it would pass the window's bottom)."""
    height = 2 * MENU_PAD + sum(MENU_LINE if i is None else MENU_ITEM for i in items)
    if y + height > WINDOW_H - 4:
        y = max(y - height, 4)
    top = round(y) + MENU_PAD
    for item in items:
        if item == label:
            return round(x) + 90, top + MENU_ITEM // 2
        top += MENU_LINE if item is None else MENU_ITEM


# The table as the steps leave it: rows of (text, columns spanned).
def blank(n):
    return [("", 1) for _ in range(n)]


def insert_row(rows, r, below):
    rows.insert(r + 1 if below else r, blank(sum(span for _, span in rows[r])))


def insert_column(rows, c, right):
    for row in rows:
        row.insert(c + 1 if right else c, ("", 1))


def delete_row(rows, r, _c):
    del rows[r]


def delete_column(rows, _r, c):
    for row in rows:
        del row[c]


def merge(rows, r, c):
    texts = [t for t, _ in rows[r][c:c + 2] if t]
    rows[r][c:c + 2] = [("\n".join(texts), 2)]


def shape_text(rows):
    """"11|12 / 21|22": cells by "|", rows by " / ", a cell's paragraphs joined by "+", a span as "*2"."""
    return " / ".join("|".join(t.replace("\n", "+") + ("*%d" % s if s > 1 else "") for t, s in row) for row in rows)


READ_DOCX = r'''
import sys, docx
from docx.table import _Cell
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
def lined(e):
    return e is not None and all(e.find(W + s) is not None and e.find(W + s).get(W + "val") not in ("none", "nil")
                                 for s in ("top", "left", "bottom", "right"))
for path in sys.argv[1:]:
    try:
        d = docx.Document(path)
    except Exception as e:
        print("%s: unreadable %s" % (path, e))
        continue
    if not d.tables:
        print("%s: no table" % path)
        continue
    t = d.tables[0]
    tbl = t._tbl
    grid = len(tbl.findall(W + "tblGrid/" + W + "gridCol"))
    rows = []
    every = True
    for tr in tbl.findall(W + "tr"):
        cells = []
        for tc in tr.findall(W + "tc"):
            span = tc.find(W + "tcPr/" + W + "gridSpan")
            n = int(span.get(W + "val")) if span is not None else 1
            text = _Cell(tc, t).text.replace("\n", "+")
            cells.append(text + ("*%d" % n if n > 1 else ""))
            every = every and lined(tc.find(W + "tcPr/" + W + "tcBorders"))
        rows.append("|".join(cells))
    whole = tbl.tblPr.find(W + "tblBorders")
    inner = whole is not None and all(whole.find(W + s) is not None and
                                      whole.find(W + s).get(W + "val") not in ("none", "nil")
                                      for s in ("insideH", "insideV"))
    bordered = every or (lined(whole) and inner)
    print("%s: %d columns; %s; %s" % (path, grid, " / ".join(rows), "bordered" if bordered else "bare"))
'''


def read_docx(paths):
    r = subprocess.run(["/usr/bin/python3", "-c", READ_DOCX] + paths, capture_output=True, text=True, timeout=120)
    out = {}
    for line in r.stdout.splitlines():
        path, _, rest = line.partition(": ")
        out[path] = rest
    return out, r.stderr


def docx_line(rows):
    return "%d columns; %s; bordered" % (sum(s for _, s in rows[0]), shape_text(rows))


def dark(pixel):
    return max(pixel) < 140


def grid_on_screen(image):
    """The table's grid as the window shows it: the cells of each row between
    its horizontal lines, found where the lines cross a row from top to
    bottom. None when no grid is drawn."""
    x0, y0, x1, y1 = PAGE_AREA
    px = image.load()
    lines = []
    for y in range(y0, y1):
        run = best = 0
        start = best_start = None
        for x in range(x0, x1):
            if dark(px[x, y]):
                if run == 0:
                    start = x
                run += 1
                if run > best:
                    best, best_start = run, start
            else:
                run = 0
        if best >= 100 and (not lines or y - lines[-1][0] > 2):
            lines.append((y, best_start, best_start + best))
    if len(lines) < 2:
        return None
    left, right = min(l[1] for l in lines), max(l[2] for l in lines)
    rows = []
    for (top, _, _), (bottom, _, _) in zip(lines, lines[1:]):
        span = range(top + 2, bottom - 1)
        verticals = [x for x in range(left - 1, right + 1)
                     if all(dark(px[x, y]) for y in span) and (x - 1 < left - 1 or not all(dark(px[x - 1, y])
                                                                                             for y in span))]
        rows.append((top, bottom, verticals))
    return rows


def cell_point(grid, r, c):
    """A point inside cell (r, c) near its right edge, right of any short text."""
    top, bottom, verticals = grid[r]
    return verticals[c + 1] - 12, (top + bottom) // 2


class Table:
    def __init__(self, s, folder):
        self.s = s
        self.folder = folder
        self.rows = [[("11", 1), ("12", 1)], [("21", 1), ("22", 1)]]
        self.grid = None
        self.path = None
        self.saved = []  # (step name, snapshot path, expected rows)
        self.looks = 0

    def quiet(self, after=None, seconds=0.4, timeout=10):
        """Waits for a frame past `after` (a count of frames taken before the
        step), then until no frame has come for a while: a step's second frame
        (the ribbon enabling its table commands, a menu with the caret's table
        entries) lands before the next click."""
        deadline = time.monotonic() + timeout
        while after is not None and self.s.frames() <= after and time.monotonic() < deadline:
            time.sleep(0.05)
        last, since = self.s.frames(), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = self.s.frames()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= seconds:
                return

    def look(self):
        """The grid on screen, the caret moved out of the table first (its line could pass for a border)."""
        self.s.x("key", "ctrl+End")
        self.quiet()
        image, _ = sr.still_capture(self.s)
        self.grid = grid_on_screen(image) if image is not None else None
        if image is not None and os.environ.get("TABLE_ROWS_KEEP"):
            self.looks += 1
            image.save(os.path.join(os.environ["TABLE_ROWS_KEEP"], "look-%d.png" % self.looks))
        return self.grid

    def shown_cells(self):
        return [len(v) - 1 for _, _, v in self.grid] if self.grid else None

    def save(self, step):
        """Ctrl+S, then the file once python-docx reads this step's table, copied aside."""
        want = docx_line(self.rows)
        self.s.x("key", "ctrl+s")
        if self.path is None:
            self.s.wait_shown("file-dialog")
            self.s.x("key", "ctrl+a")
            self.s.type("tables.docx")
            self.s.x("key", "Return")
            self.s.wait_shown("file-dialog", present=False)
            self.path = sr.wait_for(lambda: next((os.path.join(root, "tables.docx") for root, _, files in
                                                  os.walk(self.folder) if "tables.docx" in files), None), 30)
        got = None
        if self.path:
            got = sr.wait_for(lambda: (lambda r: r if r == want else None)(
                read_docx([self.path])[0].get(self.path)), 30, 0.3)
        snapshot = os.path.join(self.folder, "steps", step + ".docx")
        if got and self.path:
            shutil.copy(self.path, snapshot)
        self.saved.append((step, snapshot, [list(r) for r in self.rows]))
        return got is not None

    def click_cell(self, r, c, button=1):
        time.sleep(0.6)  # never a double click with the click before
        self.s.click(*cell_point(self.grid, r, c), button=button)
        self.quiet()

    def from_menu(self, label, r, c):
        """The caret put in the cell, then the context menu there and its entry."""
        self.click_cell(r, c)
        x, y = cell_point(self.grid, r, c)
        # The secondary button reaches the program as a menu request, which
        # its frame log does not count: waited for by the frames alone.
        before = self.s.frames()
        wr.xdotool(self.s.server, "mousemove", "--window", self.s.window, x, y, "click", 3)
        self.quiet(before)
        self.s.click(*menu_point(DOC_MENU, label, x, y))
        self.quiet()

    def from_ribbon(self, label, r, c):
        self.click_cell(r, c)
        self.s.click(*ROWS_COLUMNS)
        self.quiet()
        self.s.click(*menu_point(TABLE_COMMANDS, label, *ROWS_COLUMNS_MENU))
        self.quiet()


# Each step: its name, how it is given (context menu or ribbon), the command,
# the cell it is given in, and what it does to the model.
STEPS = [
    ("row-below", "menu", "Вставить строку ниже", (0, 0), lambda rows: insert_row(rows, 0, True)),
    ("column-right", "ribbon", "Вставить столбец справа", (0, 1), lambda rows: insert_column(rows, 1, True)),
    ("row-above", "menu", "Вставить строку выше", (2, 0), lambda rows: insert_row(rows, 2, False)),
    ("column-left", "ribbon", "Вставить столбец слева", (0, 0), lambda rows: insert_column(rows, 0, False)),
    ("delete-row", "menu", "Удалить строку", (1, 0), lambda rows: delete_row(rows, 1, 0)),
    ("delete-column", "ribbon", "Удалить столбец", (0, 3), lambda rows: delete_column(rows, 0, 3)),
]


def table_row(server):
    folder = wr.home()
    os.makedirs(os.path.join(folder, "steps"))
    subprocess.run(["setxkbmap", "-layout", "us,ru", "-option", "grp:alt_shift_toggle"], env=sr.x_env(server),
                   check=False)
    settings = wr.still_settings(server, folder)
    s = sr.Session(server, folder, ["--size", SIZE])
    t = Table(s, folder)
    if not s.window:
        wr.check("the word processor's window", False, "%s" % (s.end(),))
        settings.terminate()
        settings.wait()
        shutil.rmtree(folder)
        return

    # Вставка → Таблица, 2 × 2 on the grid; the caret then in the first cell.
    s.click(*INSERT_TAB)
    t.quiet()
    s.click(*TABLE_BUTTON)
    t.quiet()
    before = s.frames()
    s.x("mousemove", "--window", s.window, *PICKER_2X2)
    t.quiet(before)
    time.sleep(0.6)
    s.click(*PICKER_2X2)
    t.quiet()
    for i, text in enumerate(["11", "12", "21", "22"]):
        if i:
            s.x("key", "Tab")
        s.type(text)
    t.look()
    wr.check("the 2 × 2 table picked on the grid is drawn with its grid lines", t.shown_cells() == [2, 2],
             "cells a row on screen %s" % t.shown_cells())
    wr.check("the new table is saved as DOCX through the save dialog", t.save("new"),
             "file %s reads %s" % (t.path, t.path and read_docx([t.path])[0]))

    for name, how, label, (r, c), change in STEPS:
        if t.grid is None or len(t.grid) <= r or len(t.grid[r][2]) <= c + 1:
            wr.check("%s (%s): the cell to give it in" % (label, how), False, "grid on screen %s" % (t.grid,))
            break
        (t.from_menu if how == "menu" else t.from_ribbon)(label, r, c)
        change(t.rows)
        t.look()
        want = [len(row) for row in t.rows]
        wr.check("%s from the %s: the window shows %s" % (label, "context menu" if how == "menu" else "ribbon",
                                                          shape_text(t.rows)),
                 t.shown_cells() == want, "cells a row on screen %s, want %s" % (t.shown_cells(), want))
        saved = t.save(name)
        wr.check("%s: Ctrl+S writes the table python-docx reads back" % label, saved,
                 "read %s, want %s" % (read_docx([t.path])[0] if t.path else None, docx_line(t.rows)))

    # Two cells of the first row merged: a drag from the one to the other,
    # then the ribbon's button.
    merged = False
    if t.grid and len(t.grid[0][2]) >= 4:
        time.sleep(0.6)
        sr.drag(s, *cell_point(t.grid, 0, 1), cell_point(t.grid, 0, 2)[0] - cell_point(t.grid, 0, 1)[0], 0)
        t.quiet()
        s.click(*MERGE_BUTTON)
        t.quiet()
        merge(t.rows, 0, 1)
        t.look()
        want = [len(row) for row in t.rows]
        wr.check("two cells merged from the ribbon: the window shows %s" % shape_text(t.rows),
                 t.shown_cells() == want, "cells a row on screen %s, want %s" % (t.shown_cells(), want))
        merged = t.save("merge")
        wr.check("the merge: Ctrl+S writes the spanning cell with both texts", merged,
                 "read %s, want %s" % (read_docx([t.path])[0] if t.path else None, docx_line(t.rows)))

    odt = os.path.join(folder, "tables.odt")
    exported = t.path is not None and dr.export_odt(s, odt)
    out, err = s.end()
    wr.check("the edited table is exported as ODT through the save dialog", exported, out[-1500:] + err[-500:])

    # The saved DOCX opened again: the window shows the frame the program
    # dumps, and in it the last step's grid.
    if t.path:
        again = sr.Session(server, folder, ["--size", SIZE, "--quit-after", "600000", "--dump-frame", "d.png", t.path])
        grid = None
        same, detail = False, "no window"
        if again.window:
            again.x("key", "ctrl+End")  # the caret out of the table
            image, _ = sr.still_capture(again)
            grid = grid_on_screen(image) if image is not None else None
            same, detail, _ = dr.same_as_dump(again, os.path.join(folder, "d.png"))
        else:
            again.end()
        cells = [len(v) - 1 for _, _, v in grid] if grid else None
        want = [len(row) for row in t.rows]
        wr.check("the saved DOCX opened again shows its grid (%s) in the dumped frame" % shape_text(t.rows),
                 same and cells == want, "%s; cells a row %s, want %s" % (detail, cells, want))

    office_rows(folder, t, odt if exported else None)
    settings.terminate()
    settings.wait()
    shutil.rmtree(folder)


def office_rows(folder, t, odt):
    """Every step's DOCX and the ODT read by LibreOffice in one headless run."""
    import office_tables
    from lxml import etree
    files = [p for _, p, _ in t.saved if os.path.exists(p)] + ([odt] if odt else [])
    if not files:
        return
    out = os.path.join(folder, "office")
    os.makedirs(out)
    profile = "-env:UserInstallation=file://" + os.path.join(folder, "office-profile")
    r = subprocess.run(["soffice", profile, "--headless", "--convert-to", "fodt", "--outdir", out] + files,
                       capture_output=True, timeout=240)
    T = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
    TEXT = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"

    def texts(path):
        root = etree.parse(path).getroot()
        tables = [e for e in root.iter(T + "table") if e.getparent().tag != T + "table-cell"]
        if not tables:
            return None
        rows = []
        for row in tables[0].iter(T + "table-row"):
            cells = []
            for cell in row.findall(T + "table-cell"):
                text = "+".join("".join(p.itertext()) for p in cell.iter(TEXT + "p"))
                span = int(cell.get(T + "number-columns-spanned", "1"))
                cells.append(text + ("*%d" % span if span > 1 else ""))
            rows.append("|".join(cells))
        return " / ".join(rows)

    last = t.saved[-1][2] if t.saved else None
    cases = [(step, p, rows) for step, p, rows in t.saved if os.path.exists(p)]
    if odt and last:
        cases.append(("exported ODT", odt, last))
    for step, path, rows in cases:
        fodt = os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ".fodt")
        if path == odt:
            fodt = os.path.join(out, "tables.fodt")
        spans = ",".join(str(s) for row in rows for _, s in row if s > 1) or "-"
        want_shape = "1 %d %d %s bordered 5.4" % (len(rows), sum(s for _, s in rows[0]), spans)
        got_shape = office_tables.shape(fodt) if os.path.exists(fodt) else None
        got_texts = texts(fodt) if os.path.exists(fodt) else None
        wr.check("%s: LibreOffice reads %s, every cell with its grid lines" % (step, shape_text(rows)),
                 r.returncode == 0 and got_shape == want_shape and got_texts == shape_text(rows),
                 "soffice %s; shape %s, want %s; texts %s" % (r.returncode, got_shape, want_shape, got_texts))


def main():
    missing = [t for t in ("Xvfb", "xdotool", "setxkbmap", "import", "xsettingsd", "soffice") if not shutil.which(t)]
    for module in ("docx", "PIL", "lxml"):
        try:
            __import__(module)
        except ImportError:
            missing.append(module)
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    server = wr.Server()
    try:
        table_row(server)
    finally:
        server.end()
    return 1 if wr.failures else 0


if __name__ == "__main__":
    sys.exit(main())
