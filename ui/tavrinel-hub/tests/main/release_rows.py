#!/usr/bin/python3
"""The start centre's document work as a person meets it in the build users
run: the previews of a DOCX, an XLSX and an ODT on the Recent page, a search
for a word inside each, and both opened in their editors through the broker.
The preview and content workers run confined as the program confines them,
so the kernel's parse worker below them starts under their limits, and its
recalculation of a workbook's formulas with them: the same rows take the
kernel's workbooks written by openpyxl and saved by LibreOffice (sheets,
formulas over other sheets, styles, a defined name, a table) and one of
200,000 formula cells. That one is previewed but not searched: the content
index reads at most 50,000 cells of a workbook.

usage: release_rows.py BIN [ROW…]    the program folder; the rows named, or all

Prints one line a row; ends with 1 when a row fails, 77 when a tool is missing.
"""
import os
import shutil
import sys
import time

import suite_rows as s  # noqa: E402  (reads BIN from the command line)
import broker_peer  # noqa: E402

# The preview column's picture box in the 1440 × 900 window: the side panel
# (300 wide at the right) less its margins.
PREVIEW_BOX = (1172, 110, 236, 226)
WHITE = (255, 255, 255)
GRID_LINE = (0xD8, 0xDC, 0xE2)
# Words that are in the documents' text and in no name or folder.
DOCX_WORD, XLSX_WORD, ODT_WORD = "zephyrquartz", "quokkaledger", "marmotvelvet"
BOOKS = os.path.join(s.HERE, "../../../../kernel/tavrinel-ffi/tests/data/books")
sys.path.insert(0, BOOKS)
import make_books  # noqa: E402
# The Recent page's rows, one group, 42 px apart.
ROW_Y = [s.RECENT_ROW_Y[0] + 42 * n for n in range(6)]


def docx(path):
    import docx as python_docx
    made = python_docx.Document()
    made.add_heading("Квартальный отчёт", 0)
    for n in range(12):
        made.add_paragraph("Строка %d отчёта о продажах за квартал, %s." % (n + 1, DOCX_WORD))
    made.save(path)


def xlsx(path):
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Итоги"
    sheet.append(["Статья", "Сумма"])
    sheet.append([XLSX_WORD, 1250])
    for n in range(8):
        sheet.append(["Расход %d" % (n + 1), 100 * (n + 1)])
    book.save(path)


def odt(path):
    from odf.opendocument import OpenDocumentText
    from odf.text import P
    made = OpenDocumentText()
    for n in range(10):
        made.text.addElement(P(text="Абзац %d протокола, %s." % (n + 1, ODT_WORD)))
    made.save(path)


def pixels(picture, box):
    """The box's pixels as RGB triples, or []."""
    data = picture.crop(*box)
    return [tuple(data[i:i + 3]) for i in range(0, len(data), 3)] if data else []


def shown(picture):
    """What the preview box shows, "grid", "page" or "message", by its pixels,
    with the counts it was told by.

    A grid fills the box white, ruled by grey lines; a page is a white sheet
    with dark text on the card's own colour; a message is grey text on the
    card, with no white at all."""
    px = pixels(picture, PREVIEW_BOX)
    if not px:
        return None
    white = sum(p == WHITE for p in px) / len(px)
    lines = sum(p == GRID_LINE for p in px)
    dark = sum(max(p) < 110 for p in px)
    counts = "%.2f white, %d rule, %d dark" % (white, lines, dark)
    if lines > 4 * PREVIEW_BOX[2]:
        return "grid", counts
    if white > 0.15 and dark > 10:
        return "page", counts
    return ("message" if white < 0.02 else "unclear"), counts


def listed(row, paths):
    """Puts the documents on the shared list as their editors do, the last newest."""
    for path in paths:
        app = "vizaza" if path.endswith(".xlsx") else "write"
        broker_peer.call(row.runtime, row.profile, 3,
                         broker_peer.text(path) + broker_peer.text(app) + broker_peer.text(os.path.basename(path)))
        time.sleep(1.1)


def opened_in(row, program, path):
    """The live document the broker lists for the file, from the editor
    `program` (an ODT opens as a copy to be saved elsewhere: by its name)."""
    app = program.removeprefix("tavrinel-")
    name = os.path.basename(path)
    return [d for d in row.live() or [] if d["app"] == app and (d["path"] == path or d["title"] == name)]


def made(row):
    paths = {"docx": os.path.join(row.docs, "Отчёт за квартал.docx"),
             "xlsx": os.path.join(row.docs, "Бюджет.xlsx"),
             "odt": os.path.join(row.docs, "Протокол.odt")}
    docx(paths["docx"])
    xlsx(paths["xlsx"])
    odt(paths["odt"])
    return paths


def books(row):
    """The kernel's two workbooks with formulas, and the large one made here."""
    paths = {}
    for name in make_books.WORDS:
        paths[name] = os.path.join(row.docs, name)
        shutil.copyfile(os.path.join(BOOKS, name), paths[name])
    paths["large"] = os.path.join(row.docs, "Расчёт.xlsx")
    make_books.large(paths["large"])
    return paths


def previewed(server, row, window, kinds):
    """Each (name, path, look) listed newest last, selected on the Recent page, shows its look."""
    listed(row, [path for _, path, _ in kinds])
    server.click(window, s.RAIL_RECENT)
    for at, (name, path, want) in enumerate(reversed(kinds)):
        server.click(window, (400, ROW_Y[at]))
        seen = []

        def ready():
            seen[:] = [shown(s.capture(server, window, row.root))]
            return seen[0] and seen[0][0] == want
        s.wait_for(ready, 60, 0.5)
        s.check("the %s's preview shows its %s" % (name, "sheet" if want == "grid" else "first page"),
                seen and seen[0] and seen[0][0] == want, seen)


def preview_rows(server):
    """Each document selected on the Recent page shows its first page or its sheet's corner."""
    for set_of in (made, books):
        row = s.Row(server)
        try:
            paths = set_of(row)
            hub, window, up = s.start_hub(row)
            if not s.check("the hub starts with the broker beside it", window and up, (window, row.broker())):
                return
            looks = [(kind.upper() if len(kind) < 5 else "workbook " + os.path.basename(path), path,
                      "page" if kind in ("docx", "odt") else "grid") for kind, path in paths.items()]
            previewed(server, row, window, looks)
        finally:
            row.end()


def search_rows(server):
    """A word inside each document, typed into the search, finds it: Enter opens it in its editor."""
    row = s.Row(server)
    try:
        paths = made(row)
        paths.update(books(row))
        del paths["large"]
        hub, window, up = s.start_hub(row)
        if not s.check("the hub starts with the broker beside it", window and up, (window, row.broker())):
            return
        listed(row, list(paths.values()))
        words = [("docx", DOCX_WORD, "tavrinel-write"), ("xlsx", XLSX_WORD, "tavrinel-vizaza"),
                 ("odt", ODT_WORD, "tavrinel-write")]
        words += [(name, word, "tavrinel-vizaza") for name, word in make_books.WORDS.items()]
        for kind, word, program in words:
            server.click(window, s.RAIL_RECENT)
            server.keys(window, "ctrl+f", "ctrl+a", "BackSpace")
            server.type(window, word)
            # The index reads the documents in the background: Enter again,
            # later, while nothing opened.
            opened = None
            for pause in (1, 3, 6):
                time.sleep(pause)
                server.keys(window, "Return")
                opened = s.wait_for(lambda: opened_in(row, program, paths[kind]), 15)
                if opened:
                    break
            s.check("«%s», a word inside the %s, finds it: Enter opens it" % (word, kind), opened,
                    row.live())
            server.keys(window, "Escape")
    finally:
        row.end()


def open_rows(server):
    """A document and a workbook double-clicked on the Recent page open in their editors through the broker."""
    row = s.Row(server)
    try:
        paths = made(row)
        hub, window, up = s.start_hub(row)
        if not s.check("the hub starts with the broker beside it", window and up, (window, row.broker())):
            return
        listed(row, [paths["docx"], paths["xlsx"]])
        for kind, at, program in (("xlsx", 0, "tavrinel-vizaza"), ("docx", 1, "tavrinel-write")):
            server.click(window, s.RAIL_RECENT)
            server.click(window, (400, s.RECENT_ROW_Y[at]), repeat=2)
            editor = s.wait_for(lambda: row.ours(program, paths[kind]), 60)
            window_shown = row.window_of(editor[0]) if editor else None
            live = s.wait_for(lambda: opened_in(row, program, paths[kind]), 30)
            s.check("a double click on the %s opens it in %s, which the broker lists" % (kind.upper(), program),
                    window_shown is not None and live, (editor, row.live()))
    finally:
        row.end()


def main():
    for tool in ("Xvfb", "xdotool", "xprop", "xclip", "openbox", "import", "convert"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is missing")
            return 77
    rows = [preview_rows, search_rows, open_rows]
    if sys.argv[2:]:
        rows = [r for r in rows if r.__name__ in sys.argv[2:]]
    server = s.Server()
    s.SHOT_SERVER.append(server)
    try:
        for row in rows:
            row(server)
    finally:
        server.end()
    return 1 if s.failures else 0


if __name__ == "__main__":
    sys.exit(main())
