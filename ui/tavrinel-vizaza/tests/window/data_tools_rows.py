#!/usr/bin/python3
"""The cell and data dialogs in the real window, as a person uses them: the
ribbon's menus and buttons clicked by xdotool where --ax-dump puts them (a
dialog's fields and buttons where the dump of the frame after pressing the
same names lists them), cells chosen in the name box, text typed by xdotool,
«ОК», Ctrl+S on the file named on the command line, and the saved file read
by openpyxl beside a python model of each dialog's effect.

usage: data_tools_rows.py PROGRAM FONTS PEER [--only RUN]

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import audit_rows as a  # noqa: E402
import drawn as dr  # noqa: E402
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402


KEYSYMS = {":": "colon", "!": "exclam", "#": "numbersign", ".": "period", ",": "comma", "-": "minus", " ": "space",
           "_": "underscore", "=": "equal", "(": "parenleft", ")": "parenright", ";": "semicolon"}


def by_name(nodes):
    out = {}
    for _, name, rect in nodes:
        out.setdefault(name, rect)
    return out


def plans(server, folder, name, walks):
    """The nodes after each walk's presses by name, with the first frame's as "first"."""
    from concurrent.futures import ThreadPoolExecutor

    # Each run ends once its nodes are listed, a few at once.
    def walk(presses):
        return dr.walk(server, folder, name, presses)

    with ThreadPoolExecutor(4) as pool:
        got = list(pool.map(walk, [presses for _, presses in walks]))
    found = {key: by_name(after) for (key, _), (_, after, _) in zip(walks, got)}
    found["first"] = got[0][0]
    return found


class Session:
    """One program start on a workbook, with its frame log: clicks at
    rectangles, typed text, Ctrl+S, each step once the frame that took the
    one before is shown. With `dump` (and `ax`) a timed run whose close
    dumps that frame (and the nodes), ended by finish()."""

    def __init__(self, server, folder, name, extra=None, dump=None, ax=False):
        self.server, self.folder, self.name, self.dump, self.ax = server, folder, name, dump, ax
        if dump or ax:
            args = (["--dump-frame", dump] if dump else []) + (["--ax-dump"] if ax else [])
            self.log, self.window = w.timed_logged(server, args + [name], folder, extra)
        else:
            self.log = w.logged(server, [name], folder, extra)
            self.window = w.shown_window(server, self.log)
        self.p = self.log.proc
        if self.window:
            w.wait_for(lambda: (w.title(server, self.window) or "").startswith(name), timeout=30)

    def at(self, rect, *typed, button=1):
        x, y, width, height = rect
        at = (x + width // 2, y + height // 2)
        if button == 1:
            w.send_click_drawn(self.server, self.window, self.log, at)
        else:
            taken = self.log.taken
            subprocess.run(["xdotool", "mousemove", "--window", str(self.window), str(at[0]), str(at[1]),
                            "click", str(button)], env=self.server.tool_env(), check=False)
            self.log.shown_after(taken + 2)
            dr.settle(self.log)
        if typed:
            self.keys(*typed)

    def keys(self, *names):
        w.send_keys(self.server, self.window, self.log, *names)

    def still(self, path):
        """The window's picture once the frame is the last for now, the pointer moved off the controls."""
        a.rest(self.server, self.window)
        return dr.still(self.server, self.window, self.log, path)

    def finish(self):
        """A timed run ended by its close: the status, the output and the standard error."""
        return dr.close(self.server, self.log, self.window, self.folder, dump=bool(self.dump), ax=self.ax)

    def type(self, text):
        # Key by key: "xdotool type" needs a focused window, which no window manager gives here.
        self.keys(*(KEYSYMS.get(c, c) for c in text))

    def field(self, rect, text):
        """A field clicked, its text erased and `text` typed."""
        self.at(rect, "End", *["BackSpace"] * 24)
        self.type(text)

    def cell(self, box, ref):
        self.field(box, ref)
        self.keys("Return")

    def save(self):
        w.wait_for(lambda: "•" in (w.title(self.server, self.window) or ""), timeout=15)
        return bool(s.saved(self.server, self.window, self.name))

    def end(self):
        self.log.end()


# R1:T1 with a blank pasted by «Умножить» and «Пропускать пустые» over R3:T3.
OPERANDS = [2, None, 3]
TARGETS = [10, 20, 30]


def multiplied(skip_blanks):
    return [to if by is None and skip_blanks else to * (by or 0) for by, to in zip(OPERANDS, TARGETS)]


def cells_book(path):
    """A1:B2 the paste source, C1:C3 a text, a number and a formula, F1 an
    amount, J1:J2 and L1:L3 columns to shift, R1:T1 and R3:T3 the operands
    and targets of a multiplying paste."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"], ws["B1"], ws["A2"], ws["B2"] = 1, 2, 3, "=A1+B1"
    ws["C1"], ws["C2"], ws["C3"] = "текст", 5, "=C2*2"
    ws["F1"] = 1234.5
    ws["J1"], ws["J2"] = "верх", "низ"
    for col, (source, target) in enumerate(zip(OPERANDS, TARGETS), start=18):
        ws.cell(row=1, column=col, value=source)
        ws.cell(row=3, column=col, value=target)
    for r, v in ((1, 1), (2, 2), (3, 3)):
        ws.cell(row=r, column=12, value=v)
    wb.save(path)


def values(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return ws, {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None}


SHAPE_WALKS = [("format", ["Формат: меню"]), ("height", ["Формат: меню", "Высота строки…"]),
               ("width", ["Формат: меню", "Ширина столбца…"]), ("insert", ["Вставить: меню"]),
               ("inserting", ["Вставить: меню", "Вставить ячейки…"]), ("delete", ["Удалить: меню"]),
               ("deleting", ["Удалить: меню", "Удалить ячейки…"]), ("find", ["Найти и выделить: меню"]),
               ("special", ["Найти и выделить: меню", "Выделить группу ячеек…"])]
SHAPE_NEEDS = [("first", "Поле имени"), ("first", "Формат: меню"), ("first", "Вставить: меню"),
               ("first", "Удалить: меню"), ("first", "Найти и выделить: меню"), ("format", "Высота строки…"),
               ("format", "Ширина столбца…"), ("height", "Высота строки (пт)"), ("height", "ОК"),
               ("width", "Ширина столбца (знаков)"), ("insert", "Вставить ячейки…"),
               ("inserting", "Ячейки, со сдвигом вниз"), ("inserting", "ОК"), ("delete", "Удалить ячейки…"),
               ("deleting", "Ячейки, со сдвигом вверх"), ("find", "Выделить группу ячеек…"),
               ("special", "Константы"), ("special", "Текст"), ("special", "Логические"), ("special", "Ошибки"),
               ("special", "ОК")]
ENTRY_WALKS = [("fill", ["Цвет заливки: меню"]), ("colour", ["Цвет заливки: меню", "Другие цвета…"]),
               ("insert_tab", ["Вставка"]), ("words", ["Вставка", "Сумма прописью"]),
               ("paste", ["Вставить: параметры"]),
               ("pasting", ["Копировать", "Вставить: параметры", "Специальная вставка…"])]
ENTRY_NEEDS = [("first", "Поле имени"), ("first", "Цвет заливки: меню"), ("first", "Вставка"),
               ("first", "Главная"), ("first", "Вставить: параметры"), ("fill", "Другие цвета…"), ("colour", "HEX"),
               ("colour", "ОК"), ("insert_tab", "Сумма прописью"), ("words", "Поместить в ячейку"),
               ("words", "ОК"), ("paste", "Специальная вставка…"), ("pasting", "Значения"),
               ("pasting", "Транспонировать"), ("pasting", "ОК"), ("pasting", "Умножить"),
               ("pasting", "Пропускать пустые")]


def cells_session(server, what, walks, needs, steps):
    """The book, the dialogs' rectangles, one program start running `steps`
    and Ctrl+S: the saved sheet and its values, with the values before."""
    folder = w.home()
    name = "c.xlsx"
    cells_book(os.path.join(folder, name))
    _, before = values(os.path.join(folder, name))
    found = plans(server, folder, name, walks)
    missing = [(where, n) for where, n in needs if n not in found[where]]
    w.check("the %s dialogs list their fields and buttons" % what, not missing, missing)
    done = False
    if not missing:
        session = Session(server, folder, name)
        if session.window:
            steps(session, found, found["first"]["Поле имени"])
            done = session.save()
        session.end()
    ws, got = values(os.path.join(folder, name)) if done else (None, {})
    shutil.rmtree(folder)
    return before, ws, got


def shape_steps(session, found, box):
    first, go = found["first"], session.at
    # Row 5 at 30 pt, column H at 20 characters.
    session.cell(box, "A5")
    go(first["Формат: меню"])
    go(found["format"]["Высота строки…"])
    session.field(found["height"]["Высота строки (пт)"], "30")
    go(found["height"]["ОК"])
    session.cell(box, "H1")
    go(first["Формат: меню"])
    go(found["format"]["Ширина столбца…"])
    session.field(found["width"]["Ширина столбца (знаков)"], "20")
    go(found["width"]["ОК"])
    # J1 shifted down, L1 deleted with the column below moving up.
    session.cell(box, "J1")
    go(first["Вставить: меню"])
    go(found["insert"]["Вставить ячейки…"])
    go(found["inserting"]["Ячейки, со сдвигом вниз"])
    go(found["inserting"]["ОК"])
    session.cell(box, "L1")
    go(first["Удалить: меню"])
    go(found["delete"]["Удалить ячейки…"])
    go(found["deleting"]["Ячейки, со сдвигом вверх"])
    go(found["deleting"]["ОК"])
    # The numbers among C1:C3's constants selected, then cleared by Delete.
    session.cell(box, "C1:C3")
    go(first["Найти и выделить: меню"])
    go(found["find"]["Выделить группу ячеек…"])
    go(found["special"]["Константы"])
    for kind in ("Текст", "Логические", "Ошибки"):
        go(found["special"][kind])
    go(found["special"]["ОК"])
    session.keys("Delete")


def shape_rows(server):
    """Sizes, insert and delete cells and Go To Special, one program start."""
    before, ws, got = cells_session(server, "size and cell", SHAPE_WALKS, SHAPE_NEEDS, shape_steps)
    w.check("«Высота строки…» 30 and «Ширина столбца…» 20 read back by openpyxl",
            ws is not None and ws.row_dimensions[5].height == 30 and
            abs((ws.column_dimensions["H"].width or 0) - 20) < 1,
            ws and (ws.row_dimensions[5].height, ws.column_dimensions["H"].width))
    w.check("«Вставить ячейки…» shifts J1:J2 down one, «Удалить ячейки…» L2:L3 up one",
            [got.get(k) for k in ("J1", "J2", "J3", "L1", "L2", "L3")] == [None, "верх", "низ", 2, 3, None],
            {k: got.get(k) for k in ("J1", "J2", "J3", "L1", "L2", "L3")})
    # A python walk of the constants: the numbers among C1:C3 are the cells Go To Special selects.
    numbers = [k for k in ("C1", "C2", "C3") if isinstance(before.get(k), (int, float))]
    w.check("«Выделить группу ячеек…» «Константы» with only numbers, then Delete, clears exactly " + str(numbers),
            ws is not None and all(k not in got for k in numbers) and
            all(got.get(k) == before[k] for k in ("C1", "C2", "C3") if k not in numbers) and got.get("A1") == 1,
            {k: got.get(k) for k in ("A1", "C1", "C2", "C3")})


def entry_steps(session, found, box):
    first, go = found["first"], session.at
    # K1 filled with a typed hex colour.
    session.cell(box, "K1")
    go(first["Цвет заливки: меню"])
    go(found["fill"]["Другие цвета…"])
    session.field(found["colour"]["HEX"], "#1a2B3c")
    go(found["colour"]["ОК"])
    # F1's amount in words into G1.
    session.cell(box, "F1")
    go(first["Вставка"])
    go(found["insert_tab"]["Сумма прописью"])
    session.field(found["words"]["Поместить в ячейку"], "G1")
    go(found["words"]["ОК"])
    go(first["Главная"])
    # A1:B2's values pasted transposed at N1.
    session.cell(box, "A1:B2")
    session.keys("ctrl+c")
    session.cell(box, "N1")
    go(first["Вставить: параметры"])
    go(found["paste"]["Специальная вставка…"])
    go(found["pasting"]["Значения"])
    go(found["pasting"]["Транспонировать"])
    go(found["pasting"]["ОК"])
    # R1:T1 multiplied into R3:T3 by Ctrl+Alt+V, its blank skipped.
    session.cell(box, "R1:T1")
    session.keys("ctrl+c")
    session.cell(box, "R3")
    session.keys("ctrl+alt+v")
    go(found["pasting"]["Умножить"])
    go(found["pasting"]["Пропускать пустые"])
    go(found["pasting"]["ОК"])


def entry_rows(server):
    """The colour dialog, amount in words and Paste Special, one program start."""
    _, ws, got = cells_session(server, "colour, words and paste", ENTRY_WALKS, ENTRY_NEEDS, entry_steps)
    fill = ws["K1"].fill if ws else None
    w.check("«Другие цвета…» with «#1a2B3c» fills K1 with 1A2B3C (openpyxl)",
            bool(fill) and fill.fill_type == "solid" and (fill.fgColor.rgb or "")[-6:].upper() == "1A2B3C",
            fill and (fill.fill_type, fill.fgColor.rgb))
    w.check("«Сумма прописью» writes F1's words into G1",
            got.get("G1") == "Одна тысяча двести тридцать четыре рубля 50 копеек", got.get("G1"))
    w.check("«Специальная вставка…» «Значения» «Транспонировать» pastes A1:B2's values turned at N1:O2",
            [got.get(k) for k in ("N1", "O1", "N2", "O2")] == [1, 3, 2, 3],
            {k: got.get(k) for k in ("N1", "O1", "N2", "O2")})
    w.check("Ctrl+Alt+V «Умножить» «Пропускать пустые» multiplies R3:T3 as python does, the blank's target kept",
            [got.get(k) for k in ("R3", "S3", "T3")] == multiplied(True), [got.get(k) for k in ("R3", "S3", "T3")])


GROUPS = [("а", 1), ("а", 2), ("б", 3), ("б", 4), ("б", 5)]
# The cleaning dialog's option for dates stored as text.
DATES = "Даты, сохранённые как текст: 2026-10-06 · 06/10/2026"
CLEAN = ["  а  б ", "\u00a0в\u00a0", "(1 500)", "12", "2026-10-06"]


def analysis_book(path):
    """Sub: a table grouped by its first column; Data1 and Data2 two
    3 × 2 blocks; Out empty; Clean texts with spaces, numbers and a date
    stored as text."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sub"
    ws.append(["Отдел", "Сумма"])
    for row in GROUPS:
        ws.append(list(row))
    for k, sheet in enumerate(("Data1", "Data2")):
        data = wb.create_sheet(sheet)
        for r in range(3):
            data.append([(r * 2 + 1) * 10 ** k, (r * 2 + 2) * 10 ** k])
    wb.create_sheet("Out")
    clean = wb.create_sheet("Clean")
    for text in CLEAN:
        clean.append([text])
    wb.save(path)


def spaces(text):
    """The spaces option: space-like runs become one space, none at the ends."""
    return " ".join(text.replace("\u00a0", " ").split())


def subtotal_sums(ws):
    """Each SUBTOTAL(9, …) row's range summed over the table's own numbers."""
    import re
    out = []
    for r in range(1, ws.max_row + 1):
        v = ws.cell(row=r, column=2).value
        m = re.fullmatch(r"=SUBTOTAL\(9,B(\d+):B(\d+)\)", v) if isinstance(v, str) else None
        if m:
            cells = [ws.cell(row=i, column=2).value for i in range(int(m.group(1)), int(m.group(2)) + 1)]
            out.append(sum(c for c in cells if isinstance(c, (int, float))))
    return out


def analysis_rows(server):
    """Subtotals, consolidation and data cleaning, one program start."""
    folder = w.home()
    name = "d.xlsx"
    analysis_book(os.path.join(folder, name))
    found = plans(server, folder, name, [
        ("data", ["Данные"]), ("outline", ["Данные", "Структура: меню"]),
        ("subtotals", ["Данные", "Структура: меню", "Промежуточный итог…"]),
        ("consolidate", ["Данные", "Консолидация"]),
        ("clean", ["Данные", "Очистить данные"])])
    need = [("first", "Поле имени"), ("first", "Данные"), ("first", "Лист Out"), ("first", "Лист Clean"),
            ("data", "Структура: меню"), ("data", "Консолидация"), ("data", "Очистить данные"),
            ("outline", "Промежуточный итог…"), ("subtotals", "ОК"), ("consolidate", "Ссылка"),
            ("consolidate", "Добавить"), ("consolidate", "ОК"), ("clean", DATES),
            ("clean", "Очистить")]
    missing = [(where, n) for where, n in need if n not in found[where]]
    w.check("the data dialogs list their fields and buttons", not missing, missing)
    if missing:
        shutil.rmtree(folder)
        return
    first, data = found["first"], found["data"]
    box = first["Поле имени"]
    session = Session(server, folder, name)
    done = False
    if session.window:
        go = session.at
        go(first["Данные"])
        session.cell(box, "A1:B6")
        go(data["Структура: меню"])
        go(found["outline"]["Промежуточный итог…"])
        go(found["subtotals"]["ОК"])
        go(first["Лист Out"])
        session.cell(box, "A1")
        go(data["Консолидация"])
        for source in ("Data1!A1:B3", "Data2!A1:B3"):
            session.field(found["consolidate"]["Ссылка"], source)
            go(found["consolidate"]["Добавить"])
        go(found["consolidate"]["ОК"])
        go(first["Лист Clean"])
        session.cell(box, "A1:A5")
        go(data["Очистить данные"])
        go(found["clean"][DATES])
        go(found["clean"]["Очистить"])
        done = session.save()
    session.end()
    import openpyxl
    wb = openpyxl.load_workbook(os.path.join(folder, name)) if done else None
    sums = subtotal_sums(wb["Sub"]) if wb else None
    groups = {}
    for key, v in GROUPS:
        groups[key] = groups.get(key, 0) + v
    w.check("«Промежуточный итог…» «ОК» adds a SUBTOTAL row per group and a grand one summing as python does",
            sums == list(groups.values()) + [sum(groups.values())], sums)
    out = [[wb["Out"].cell(row=r, column=c).value for c in (1, 2)] for r in (1, 2, 3)] if wb else None
    want = [[sum(wb[s].cell(row=r, column=c).value for s in ("Data1", "Data2")) for c in (1, 2)] for r in (1, 2, 3)] \
        if wb else None
    w.check("«Консолидация» of Data1!A1:B3 and Data2!A1:B3 by position writes their sums at Out!A1",
            out is not None and out == want, (out, want))
    cleaned = [wb["Clean"].cell(row=r, column=1).value for r in range(1, 6)] if wb else None
    model = [spaces(CLEAN[0]), spaces(CLEAN[1]), -1500, 12, CLEAN[4]]
    w.check("«Очистить данные» without dates trims spaces and turns numbers stored as text, the date text kept",
            cleaned == model, (cleaned, model))
    shutil.rmtree(folder)


def analysis_looks(server):
    """The subtotal, consolidation and cleaning dialogs as the window shows them."""
    folder = w.home()
    name = "d.xlsx"
    analysis_book(os.path.join(folder, name))
    found = plans(server, folder, name, [("data", ["Данные"]), ("outline", ["Данные", "Структура: меню"])])
    looks(server, folder, name, found, [
        ("«Промежуточный итог…»",
         [("first", "Данные"), ("data", "Структура: меню"), ("outline", "Промежуточный итог…")]),
        ("«Консолидация»", [("first", "Данные"), ("data", "Консолидация")]),
        ("«Очистить данные»", [("first", "Данные"), ("data", "Очистить данные")])])
    shutil.rmtree(folder)


def pressed_frame(server, folder, name, presses, dump):
    """The last frame of a run that pressed `presses` in turn."""
    _, after, pixels = dr.walk(server, folder, name, presses, dump=dump)
    return pixels if after or not presses else None


def looks(server, folder, name, found, dialogs):
    """Each dialog opened by clicks at the rectangles (where, name) in turn:
    the window's capture equals --dump-frame of the same run and the frame the
    same presses draw in a run of their own, and differs from the frame before
    the last press."""
    subprocess.run(["xdotool", "mousemove", str(a.REST[0]), str(a.REST[1])], env=server.tool_env(), check=False)
    for i, (what, clicks) in enumerate(dialogs):
        missing = [(where, n) for where, n in clicks if n not in found[where]]
        if missing:
            w.check(what + " is listed where it is clicked", False, missing)
            continue
        presses = [n for _, n in clicks]
        key = "look%d" % i
        pressed = pressed_frame(server, folder, name, presses, key + ".pressed.png")
        before = pressed_frame(server, folder, name, presses[:-1], key + ".before.png")
        dump, cap, detail = window_shot(server, folder, name, key, [found[where][n] for where, n in clicks])
        w.check(what + " in the window: its capture equals --dump-frame and the frame of the same presses",
                cap is not None and pressed is not None and cap.shape == dump.shape == pressed.shape and
                (cap[:, :, :3] == dump[:, :, :3]).all() and (cap[:, :, :3] == pressed[:, :, :3]).all() and
                before is not None and before.shape == cap.shape and (cap[:, :, :3] != before[:, :, :3]).any(),
                (detail, None if cap is None or pressed is None or cap.shape != pressed.shape
                 else int((cap[:, :, :3] != pressed[:, :, :3]).any(axis=2).sum())))


def burst_row(server):
    """Digits and Enter sent with no pause, as a fast typist or a loaded
    machine delivers them: each digit in its own cell, in order."""
    import openpyxl
    folder = w.home()
    name = "b.xlsx"
    wb = openpyxl.Workbook()
    wb.active["A1"] = "было"
    wb.save(os.path.join(folder, name))
    box = dr.rects(server, folder, name)["Поле имени"]
    session = Session(server, folder, name)
    done = False
    if session.window:
        session.cell(box, "B1")
        taken = session.log.taken
        subprocess.run(["xdotool", "key", "--window", str(session.window), "--delay", "0"] +
                       [k for d in "123456" for k in (d, "Return")], env=server.tool_env(), check=False)
        session.log.shown_after(taken + 12)
        done = session.save()
    session.end()
    got = cells_of(os.path.join(folder, name)) if done else None
    want = {("Sheet", "A1"): "было", **{("Sheet", "B%d" % i): i for i in range(1, 7)}}
    w.check("1 to 6, each with Enter, in one burst: B1:B6 hold 1 to 6", got == want, got)
    shutil.rmtree(folder)


def findings_row(server):
    """«Проверить специальные возможности» lists a merged range and a faint
    text; a click on the faint text's row goes to its cell, where a typed 9
    lands in the saved file."""
    import openpyxl
    from openpyxl.styles import Font
    folder = w.home()
    name = "f.xlsx"
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Итоги"
    ws["C3"] = "слито"
    ws.merge_cells("C3:D3")
    ws["B5"] = "бледно"
    ws["B5"].font = Font(color="FFEEEEEE")
    wb.save(os.path.join(folder, name))
    found = plans(server, folder, name, [("review", ["Рецензирование"]),
                                         ("panel", ["Рецензирование", "Проверить специальные возможности"])])
    rows = [n for n in found["panel"] if n.startswith("Перейти: ")]
    faint = "Перейти: Предупреждение: Трудно читаемый текст — Итоги!B5"
    w.check("the accessibility list names the merged range and the faint text",
            rows == ["Перейти: Предупреждение: Объединённые ячейки — Итоги!C3:D3", faint], rows)
    session = Session(server, folder, name) if faint in rows and "Закрыть" in found["panel"] else None
    done = False
    if session and session.window:
        session.at(found["first"]["Рецензирование"])
        session.at(found["review"]["Проверить специальные возможности"])
        session.at(found["panel"][faint])
        session.at(found["panel"]["Закрыть"])
        session.keys("9", "Return")
        done = session.save()
    if session:
        session.end()
    ws = openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0] if done else None
    w.check("a click on the faint text's row selects B5: the typed 9 is saved there",
            ws is not None and ws["B5"].value == 9 and ws["C3"].value == "слито", ws and ws["B5"].value)
    shutil.rmtree(folder)


def print_view_looks(server):
    """The print view's next-page arrow and its «Крупнее» step as the window shows them."""
    import openpyxl
    folder = w.home()
    name = "v.xlsx"
    wb = openpyxl.Workbook()
    for r in range(1, 61):
        wb.active.cell(row=r, column=1, value="строка %d" % r)
    wb.save(os.path.join(folder, name))
    found = plans(server, folder, name, [("file", ["Файл"]), ("view", ["Файл", "Печать"])])
    opened = [("first", "Файл"), ("file", "Печать")]
    looks(server, folder, name, found, [
        ("«Следующая страница» of the print view", opened + [("view", "Следующая страница")]),
        ("«Крупнее» of the print view", opened + [("view", "Крупнее")])])
    shutil.rmtree(folder)


def print_ranges_row(server):
    """«Области и повторяемые заголовки» from the print view: an area and a
    title row typed, «Применить», Ctrl+S; openpyxl reads both, and the PDF
    --export-pdf makes of the saved file stops at the area's last row and
    repeats the title row on every page."""
    import re
    import openpyxl
    folder = w.home()
    name = "r.xlsx"
    wb = openpyxl.Workbook()
    for r in range(1, 121):
        wb.active.cell(row=r, column=1, value="строка %d" % r)
    wb.save(os.path.join(folder, name))
    dialog = "Области и повторяемые заголовки"
    found = plans(server, folder, name, [("view", ["Файл", "Печать"]), ("ranges", ["Файл", "Печать", dialog])])
    fields = [n for n in ("Области через запятую", "Повторять строки и столбцы", "Применить") if n in found["ranges"]]
    session = Session(server, folder, name) if len(fields) == 3 and dialog in found["view"] else None
    done = False
    if session and session.window:
        session.keys("ctrl+p")
        dr.settle(session.log)
        session.at(found["view"][dialog])
        session.field(found["ranges"]["Области через запятую"], "A1:A90")
        session.field(found["ranges"]["Повторять строки и столбцы"], "1:1")
        session.at(found["ranges"]["Применить"])
        session.at(found["view"]["Назад"])
        done = session.save()
    if session:
        session.end()
    ws = openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0] if done else None
    # This openpyxl gives the area as a list of references, others as one text.
    area = ws and ws.print_area
    got = ws and (",".join(area) if isinstance(area, list) else str(area), str(ws.print_title_rows))
    w.check("«%s»: the area A1:A90 and the title row 1 typed, applied and saved, read back by openpyxl" % dialog,
            bool(got) and got[0].split("!")[-1] == "$A$1:$A$90" and got[1] == "$1:$1", (fields, got))
    status, _, err = w.run(server, ["--export-pdf", "out.pdf", name], folder) if done else (None, "", "")
    text = subprocess.run(["pdftotext", "-layout", folder + "/out.pdf", "-"], capture_output=True,
                          text=True).stdout if status == 0 else ""
    pages = [page for page in text.split("\f") if page.strip()]
    w.check("the saved area and title row in --export-pdf: row 90 printed, row 91 not, row 1 on every page",
            len(pages) >= 2 and "строка 90" in text and "строка 91" not in text and
            all(re.search(r"строка 1(?!\d)", page) for page in pages), (status, len(pages), err[-300:]))
    shutil.rmtree(folder)


def cells_of(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    return {(ws.title, c.coordinate): c.value for ws in wb.worksheets for row in ws.iter_rows() for c in row
            if c.value is not None}


def undo_list_row(server):
    """Three typed cells undone by a click on the undo list's third row: the
    file saved then equals the one saved before the three edits."""
    import openpyxl
    folder = w.home()
    name = "u.xlsx"
    wb = openpyxl.Workbook()
    wb.active["A1"] = "было"
    wb.save(os.path.join(folder, name))
    found = plans(server, folder, name, [("list", ["Журнал отмены"])])
    first = found["first"]
    foot = found["list"].get("Отменять нечего")
    ok = foot is not None and "Журнал отмены" in first
    w.check("the undo arrow lists «Отменять нечего» on a fresh book", ok, sorted(found["list"])[-5:])
    if not ok:
        shutil.rmtree(folder)
        return
    # The card's top is 8 px above the footer of an empty list; its rows, 26 px each, start 4 px below the top.
    x, y, width, _ = foot

    def row(i):
        return (x + 4, y - 8 + 4 + 26 * i, width - 8, 26)

    session = Session(server, folder, name)
    before = edited = after = None
    if session.window:
        session.cell(first["Поле имени"], "B1")
        session.keys("0", "Return")
        if session.save():
            before = cells_of(os.path.join(folder, name))
        session.keys("1", "Return", "2", "Return", "3", "Return")
        if session.save():
            edited = cells_of(os.path.join(folder, name))
        session.at(first["Журнал отмены"])
        session.at(row(2))
        if session.save():
            after = cells_of(os.path.join(folder, name))
    session.end()
    w.check("a click on the undo list's third row undoes the three edits: the saved file equals the one before them",
            before is not None and before == after and before.get(("Sheet", "B1")) == 0 and
            edited == {**before, **{("Sheet", "B%d" % r): r - 1 for r in (2, 3, 4)}}, (before, edited, after))
    shutil.rmtree(folder)


LP = """#!/bin/sh
# Records what it is handed: its arguments, and a copy of each file named.
out="$(dirname "$0")/../printed"
mkdir -p "$out"
n=$(ls "$out" | wc -l)
printf '%s\\n' "$@" > "$out/$n.args"
for f in "$@"; do [ -f "$f" ] && cp "$f" "$out/$n.pdf"; done
exit 0
"""


# The print view's settings a person changes before printing. The book's own margins add a line above the
# check boxes, which a preset takes away again: the box is clicked first, where the walk placed it.
SETTINGS = ["Печатать сетку", "Альбомная", "Узкие"]


def pdf_pages(path):
    """pdfinfo's page count and first page size in points."""
    import re
    r = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
    pages = re.search(r"^Pages:\s+(\d+)", r.stdout, re.M)
    size = re.search(r"^Page size:\s+([0-9.]+) x ([0-9.]+)", r.stdout, re.M)
    return (int(pages.group(1)) if pages else None,
            (round(float(size.group(1))), round(float(size.group(2)))) if size else None)


def keyed_frame(server, folder, name, key, keys):
    """The frame dumped as a run that took `keys` closes, with the window's capture of it beside it."""
    session = Session(server, folder, name, dump=key + ".png")
    shot = None
    if session.window:
        session.keys(*keys)
        shot = session.still(os.path.join(folder, key + ".cap.png"))
    status, _, err = session.finish()
    dump = os.path.join(folder, key + ".png")
    ok = status == 0 and os.path.exists(dump) and shot is not None
    return ok, (w.pixels(dump) if ok else None), shot, (status, err[-500:])


def print_rows(server):
    """Ctrl+P's print view as --dump-frame draws it; its settings and a header clicked,
    «Печать…» hands one private PDF to a recording lp first on the PATH and
    leaves none behind; the settings and a cell typed in the window, saved,
    are in openpyxl's reading and in --export-pdf's PDF."""
    import openpyxl
    folder = w.home()
    name = "p.xlsx"
    wb = openpyxl.Workbook()
    for r in range(1, 61):
        wb.active.cell(row=r, column=1, value="строка %d" % r)
    wb.save(os.path.join(folder, name))
    ok, dumped, cap, detail = keyed_frame(server, folder, name, "view", ["ctrl+p"])
    _, plain, _, _ = keyed_frame(server, folder, name, "plain", [])
    w.check("Ctrl+P opens the print view: the window's capture equals --dump-frame",
            ok and plain is not None and (dumped[:, :, :3] != plain[:, :, :3]).any() and
            cap.shape == dumped.shape and (cap[:, :, :3] == dumped[:, :, :3]).all(), detail)
    found = plans(server, folder, name, [("view", ["Файл", "Печать"]),
                                         ("header", ["Файл", "Печать", "Верхний колонтитул: Нет"])])
    header = found["header"].get("Страница 1 из N")
    button = found["view"].get("Печать…")
    os.makedirs(folder + "/bin")
    with open(folder + "/bin/lp", "w") as f:
        f.write(LP)
    os.chmod(folder + "/bin/lp", 0o755)
    session = Session(server, folder, name, {"PATH": folder + "/bin:" + os.environ["PATH"]})
    saved = False
    handed = []
    view = found["view"]
    settings = [n for n in SETTINGS if n in view]
    if session.window and button and header and len(settings) == len(SETTINGS) and "Назад" in view:
        session.cell(found["first"]["Поле имени"], "B2")
        session.keys("4", "2", "Return")
        session.keys("ctrl+p")
        dr.settle(session.log)
        session.at(view["Верхний колонтитул: Нет"])
        session.at(header)
        for setting in settings:
            session.at(view[setting])
        session.at(button)
        handed = w.wait_for(lambda: sorted(f for f in os.listdir(folder + "/printed") if f.endswith(".pdf"))
                            if os.path.isdir(folder + "/printed") else None, timeout=30) or []
        dr.settle(session.log)
        session.at(view["Назад"])
        saved = session.save()
    session.end()
    args = open(folder + "/printed/0.args").read().split("\n")[:-1] if handed else []
    pdf = folder + "/printed/0.pdf"
    status, out, err = w.run(server, ["--export-pdf", "out.pdf", name], folder) if saved else (None, "", "")
    exported = pdf_pages(folder + "/out.pdf") if status == 0 else None
    printed = pdf_pages(pdf) if handed else None
    text = subprocess.run(["pdftotext", "-layout", folder + "/out.pdf", "-"], capture_output=True,
                          text=True).stdout if exported else ""
    want = exported and (exported[0], (842, 595))
    w.check("«Печать…» hands lp one file, a PDF of the book's pages, and the file is gone afterwards",
            len(handed) == 1 and len(args) == 1 and os.path.isabs(args[0]) and not os.path.exists(args[0]) and
            not args[0].startswith("/tmp/quobrix-print") and printed is not None and printed == exported,
            (handed, args, printed, exported))
    w.check("--export-pdf of the file saved in the window: pdfinfo's landscape A4 pages, the typed 42 beside the cells",
            exported == want and exported[0] >= 2 and "42" in text and "строка 60" in text,
            (status, exported, err[-300:]))
    ws = openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0] if saved else None
    got = ws and (ws.page_setup.orientation, round(ws.page_margins.left, 2), round(ws.page_margins.top, 2),
                  bool(ws.print_options.gridLines))
    w.check("«Печатать сетку», «Альбомная» and «Узкие» in the print view read back by openpyxl",
            got == ("landscape", 0.25, 0.75, True), (saved, settings, got))
    centre = ws and ws.oddHeader.center.text
    pages = exported[0] if exported else 0
    numbered = [("Страница %d из %d" % (i, pages)) in text for i in range(1, pages + 1)]
    w.check("the header «Страница 1 из N» chosen in the print view: openpyxl reads it, pdftotext finds it on each page",
            centre == "Страница &P из &N" and pages >= 2 and all(numbered), (centre, numbered))
    shutil.rmtree(folder)


def nav_book(path):
    """Three sheets; the third with a number, a formula and a text."""
    import openpyxl
    wb = openpyxl.Workbook()
    wb.active.title = "Один"
    wb.active["A1"] = "первый"
    wb.create_sheet("Два")
    third = wb.create_sheet("Три")
    third["B1"], third["B2"], third["B3"] = 5, "=B1*2", "т"
    wb.save(path)


def nav_rows(server):
    """The sheet list from the tab arrow's right click, Down and Enter, a
    value typed on the sheet it went to; Ctrl+G's «Выделить…» opening Go To
    Special on «Константы» with every kind, «ОК» and Delete clearing the
    constants and keeping the formula."""
    import openpyxl
    folder = w.home()
    name = "n.xlsx"
    nav_book(os.path.join(folder, name))
    found = plans(server, folder, name, [("goto", ["Найти и выделить: меню", "Перейти…"]),
                                         ("special", ["Найти и выделить: меню", "Перейти…", "Выделить…"])])
    first = found["first"]
    need = [("first", "Прокрутить ярлыки влево"), ("goto", "Выделить…"), ("special", "ОК")]
    missing = [(where, n) for where, n in need if n not in found[where]]
    w.check("the sheet list's arrow and Go To's «Выделить…» are listed", not missing, missing)
    if missing:
        shutil.rmtree(folder)
        return
    session = Session(server, folder, name)
    done = False
    if session.window:
        session.at(first["Прокрутить ярлыки влево"], button=3)
        session.keys("Down", "Down", "Return")
        session.keys("7", "Return")
        session.keys("ctrl+g")
        session.at(found["goto"]["Выделить…"])
        session.at(found["special"]["ОК"])
        session.keys("Delete")
        done = session.save()
    session.end()
    wb = openpyxl.load_workbook(os.path.join(folder, name)) if done else None
    got = {ws.title: {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None}
           for ws in wb.worksheets} if wb else None
    # A python walk of the third sheet after the typed 7: its constants are what Delete clears.
    model = {"Один": {"A1": "первый"}, "Два": {}, "Три": {"B2": "=B1*2"}}
    w.check("the sheet list's Down, Down, Enter goes to «Три»; «Выделить…» «ОК» and Delete clear its constants only",
            got == model, got)
    shutil.rmtree(folder)


def window_shot(server, folder, name, key, rects):
    """The window's capture after clicks at `rects`, with the pointer moved
    off them, and the frame --dump-frame writes at the end of the same run."""
    session = Session(server, folder, name, dump=key + ".png")
    shot = None
    if session.window:
        for rect in rects:
            session.at(rect)
        shot = session.still(os.path.join(folder, key + ".cap.png"))
    status, _, err = session.finish()
    dump = os.path.join(folder, key + ".png")
    ok = status == 0 and os.path.exists(dump) and shot is not None
    return (w.pixels(dump) if ok else None), (shot if ok else None), (session.window, status, err[-300:])


def look_rows(server):
    """The zoom dialog's «200 %» and «ОК», and the statistics dialog, clicked
    in the window: each capture equals --dump-frame and, over the grid or the
    dialog, the frame the same presses draw in a run of their own; the
    statistics text counts as a python walk of openpyxl's cells."""
    import openpyxl
    from openpyxl.utils import get_column_letter
    folder = w.home()
    name = "z.xlsx"
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"], ws["B2"], ws["C3"], ws["D1"] = 1, "два", "=A1*3", 4.5
    wb.save(os.path.join(folder, name))
    # Each run's pointer rests where the window's does, so no hover differs.
    zoom_presses = ["Масштаб…", "200 %", "ОК"]
    stats_presses = ["Рецензирование", "Статистика книги"]
    found = plans(server, folder, name, [("zoom", ["Масштаб…"]), ("review", ["Рецензирование"])])
    first = found["first"]
    missing = [n for n in ("200 %", "ОК") if n not in found["zoom"]] + \
        [n for n in ("Статистика книги",) if n not in found["review"]]
    w.check("the zoom and statistics dialogs are listed", not missing, missing)
    if missing:
        shutil.rmtree(folder)
        return
    subprocess.run(["xdotool", "mousemove", str(a.REST[0]), str(a.REST[1])], env=server.tool_env(), check=False)
    _, _, zoomed = dr.walk(server, folder, name, zoom_presses, dump="zoomed.png")
    _, _, plain = dr.walk(server, folder, name, [], dump="plain.png")
    _, stats_nodes, stats = dr.walk(server, folder, name, stats_presses, dump="stats.png")
    dump, cap, detail = window_shot(server, folder, name, "zoom", [first["Масштаб…"], found["zoom"]["200 %"],
                                                                   found["zoom"]["ОК"]])
    grid = first.get("Лист «Sheet»")
    w.check("«Масштаб…», «200 %», «ОК»: the capture equals --dump-frame and the pressed run's grid, not the plain one",
            cap is not None and cap.shape == dump.shape and (cap[:, :, :3] == dump[:, :, :3]).all() and
            a.same(cap, zoomed, grid) and not a.same(cap, plain, grid), detail)
    dump, cap, detail = window_shot(server, folder, name, "stats", [first["Рецензирование"],
                                                                    found["review"]["Статистика книги"]])
    panel = next((r for role, n, r in stats_nodes if n == "Статистика книги" and role == "Text"), None)
    counts = [n for role, n, _ in stats_nodes if role == "Text" and n.startswith("Конец листа")]
    cells = [c for row in ws.iter_rows() for c in row if c.value is not None]
    formulas = sum(1 for c in cells if isinstance(c.value, str) and c.value.startswith("="))
    w.check("«Статистика книги»: the capture equals --dump-frame and the pressed run's dialog",
            cap is not None and cap.shape == dump.shape and (cap[:, :, :3] == dump[:, :, :3]).all() and
            panel is not None and a.same(cap, stats, (panel[0] - 20, panel[1] - 20, panel[2] + 40, 400)), detail)
    w.check("the statistics count the sheet's end, cells with data and formulas as openpyxl's cells give them",
            bool(counts) and counts[0].startswith("Конец листа: %s%d, Ячейки с данными: %d, Формулы: %d," % (
                get_column_letter(ws.max_column), ws.max_row, len(cells), formulas)), counts)
    shutil.rmtree(folder)


# The rows by the name CTest runs them under, a few program starts each.
RUNS = {"shape": [shape_rows], "entry": [entry_rows], "analysis": [analysis_rows], "looks": [analysis_looks],
        "views": [nav_rows, undo_list_row, burst_row, findings_row], "zoom": [look_rows], "print": [print_rows],
        "print-view": [print_view_looks, print_ranges_row]}


def main():
    rows = [row for run in RUNS.values() for row in run]
    if "--only" in sys.argv:
        rows = RUNS[sys.argv[sys.argv.index("--only") + 1]]
    return w.run_rows(rows, tools=("Xvfb", "xdotool", "xprop", "import"))


if __name__ == "__main__":
    sys.exit(main())
