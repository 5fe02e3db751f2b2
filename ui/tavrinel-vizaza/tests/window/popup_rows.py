#!/usr/bin/python3
"""The ribbon's number-format pop-up in the real window, as a person uses it:
for each of its first eleven rows a cell chosen in the name box, the
"Формат числа" button clicked where --ax-dump puts it, the row clicked where
the pop-up draws it under the button, then Ctrl+S and openpyxl's
number_format of each saved cell; the accessibility dump of the frame
after "--ax-press" on an opener, which lists the open pop-up's rows (six
openers shown at the first size); and
the command palette's function entry started from the keyboard; the
paste and fill options menus under their buttons; a function from the
library's "Логические" menu; and the quick-analysis pop-up's data bar.

usage: popup_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clipboard_rows as c  # noqa: E402
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402

# The pop-up's rows in order, with the code each applies ("" is General).
CODES = [
    ("Общий", ""),
    ("Числовой", "#,##0.00"),
    ("Денежный", "#,##0.00 ₽"),
    ("Финансовый", '_-* #,##0.00 ₽_-;-* #,##0.00 ₽_-;_-* "-"?? ₽_-;_-@_-'),
    ("Краткая дата", "dd.mm.yyyy"),
    ("Длинный формат даты", "d mmmm yyyy"),
    ("Время", "h:mm:ss"),
    ("Процентный", "0%"),
    ("Дробный", "# ?/?"),
    ("Экспоненциальный", "0.00E+00"),
    ("Текстовый", "@"),
]
OPENER = "Формат числа: меню"
# Static menus: the first row 2 px under the opener plus 8, each 28 px high.
ROW_TOP, ROW = 10, 28


def book(path):
    """A1:A11: one number each, a date's serial with a time of day."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for r in range(1, len(CODES) + 1):
        ws.cell(row=r, column=1, value=46022.5 + r)
    wb.save(path)


def formats(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return [ws.cell(row=r, column=1).number_format for r in range(1, len(CODES) + 1)]


def row_rect(opener, index):
    x, y, width, height = opener
    return (x + 4, y + height + ROW_TOP + ROW * index, 120, ROW)


def rows(server):
    folder = w.home()
    name = "n.xlsx"
    book(os.path.join(folder, name))
    rects = w.ax_rects(server, folder, name)
    missing = [n for n in (OPENER, "Поле имени") if n not in rects]
    done = False
    if not missing:
        p = w.start(server, [name], folder)
        window = w.find_window(server)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
            for i in range(len(CODES)):
                s.click(server, window, rects["Поле имени"])
                w.keys(server, window, "A", *str(i + 1), "Return")
                time.sleep(0.3)
                s.click(server, window, rects[OPENER])
                s.click(server, window, row_rect(rects[OPENER], i))
            w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
            done = bool(s.saved(server, window, name))
        w.stop(p)
    got = formats(os.path.join(folder, name)) if done else None
    expected = ["General" if code == "" else code for _, code in CODES]
    w.check("the number-format pop-up's eleven rows format A1:A11 (openpyxl number_format is each row's code)",
            done and got == expected, (missing, done, list(zip(expected, got or []))))
    shutil.rmtree(folder)


def pressed_dump(server, opener_name):
    """--ax-press on the opener with --ax-dump: the opener's rectangle from the
    first frame's dump, and the nodes of the frame after the press in order."""
    folder = w.home()
    name = "d.xlsx"
    book(os.path.join(folder, name))
    first, nodes, _ = w.ax_walk(server, folder, name, [opener_name])
    shutil.rmtree(folder)
    return first.get(opener_name), nodes


# Openers shown at the window's first size and the rows of their menus.
DUMPED_MENUS = [
    (OPENER, [label for label, _ in CODES] + ["Другие числовые форматы…"]),
    ("Вставить: меню", ["Вставить ячейки…", "Вставить строки на лист", "Вставить столбцы на лист", "Вставить лист"]),
    ("Удалить: меню", ["Удалить ячейки…", "Удалить строки с листа", "Удалить столбцы с листа", "Удалить лист"]),
    ("Очистить: меню", ["Очистить всё", "Очистить форматы", "Очистить содержимое", "Очистить примечания",
                        "Очистить гиперссылки"]),
    ("Объединить: меню", ["Объединить и поместить в центре", "Объединить по строкам", "Объединить ячейки",
                          "Отменить объединение ячеек"]),
    ("Найти и выделить: меню", ["Найти…", "Заменить…", "Перейти…", "Выделить группу ячеек…", "Формулы",
                                "Примечания", "Константы", "Проверка данных"]),
]


def dumped_rows(server):
    for opener_name, labels in DUMPED_MENUS:
        opener, nodes = pressed_dump(server, opener_name)
        items = [(n, r) for role, n, r in nodes if role == "MenuItem"]
        order = [n for n, _ in items]
        under = opener is not None and all(r[1] >= opener[1] + opener[3] for _, r in items)
        w.check("--ax-dump with --ax-press of «%s» lists its rows in order under it" % opener_name,
                order == labels and under, (opener, order))


def corner_button(row, col):
    """The option button 8 px right of and below a cell's bottom-right corner."""
    return (c.LEFT + (col + 1) * c.WIDTH + 8, c.TOP + (row + 1) * c.HEIGHT + 8, 34, 20)


def option_menus_row(server):
    """A paste and a fill-handle drag, each followed by its options button and
    a row of its menu, saved: the pasted formula became its value, the
    number's series copies of it."""
    import openpyxl
    folder = w.home()
    name = "o.xlsx"
    wb = openpyxl.Workbook()
    wb.active["A1"] = "=1+2"
    wb.active["A6"] = 5
    wb.save(os.path.join(folder, name))
    p = w.start(server, [name], folder)
    window = w.find_window(server)
    done = False
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
        c.click(server, c.centre(0, 0))
        c.xdo(server, "key", "ctrl+c")
        c.click(server, c.centre(3, 3))
        c.xdo(server, "key", "ctrl+v")
        time.sleep(0.3)
        button = corner_button(3, 3)
        s.click(server, window, button)
        s.click(server, window, row_rect(button, 2))  # "Значения"
        # A6 dragged by its fill handle down to A9 counts on from 5; "Копировать ячейки" copies it.
        c.click(server, c.centre(5, 0))
        c.drag(server, (c.LEFT + c.WIDTH - 1, c.TOP + 6 * c.HEIGHT - 1), c.centre(8, 0))
        time.sleep(0.3)
        button = corner_button(8, 0)
        s.click(server, window, button)
        s.click(server, window, row_rect(button, 0))  # "Копировать ячейки"
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
        done = bool(s.saved(server, window, name))
    w.stop(p)
    got = None
    if done:
        ws = openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0]
        got = (ws["D4"].value, [ws.cell(row=r, column=1).value for r in range(6, 10)])
    w.check("the paste options' «Значения» and the fill options' «Копировать ячейки» redo the paste and the fill "
            "(openpyxl: D4 holds 3, A6:A9 four 5s)", done and got == (3, [5, 5, 5, 5]), (done, got))
    shutil.rmtree(folder)


# "суммесли" as keysyms: xdotool types them through a spare key code.
SUMIF_QUERY = ["Cyrillic_es", "Cyrillic_u", "Cyrillic_em", "Cyrillic_em", "Cyrillic_ie", "Cyrillic_es", "Cyrillic_el",
               "Cyrillic_i"]


def palette_row(server):
    """Alt+Q, "суммесли" typed, Enter on the function entry it leads with: the
    cell editor starts "=СУММЕСЛИ(", the arguments typed after it and Enter
    commit the formula, and the saved file holds it."""
    import openpyxl
    folder = w.home()
    name = "p.xlsx"
    book(os.path.join(folder, name))
    p = w.start(server, [name], folder)
    window = w.find_window(server)
    done = False
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
        w.keys(server, window, "ctrl+Home", "Right")
        w.keys(server, window, "alt+q")
        time.sleep(0.5)
        # One at a time: the spare key code is mapped anew for each keysym.
        for keysym in SUMIF_QUERY:
            w.keys(server, window, keysym)
            time.sleep(0.2)
        time.sleep(0.5)
        w.keys(server, window, "Return")
        time.sleep(0.5)
        w.keys(server, window, "A", "1", "colon", "A", "3", "semicolon", "4", "6", "0", "2", "3", "comma", "5",
               "parenright", "Return")
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
        done = bool(s.saved(server, window, name))
    w.stop(p)
    formula = openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0]["B1"].value if done else None
    w.check("Alt+Q, суммесли, Enter: the function entry starts =СУММЕСЛИ( in B1's editor (openpyxl's formula)",
            done and formula == "=SUMIF(A1:A3,46023.5)", (done, formula))
    shutil.rmtree(folder)


def library_row(server):
    """"Формулы", "Логические: меню" and "ЕСЛИ" clicked where --ax-dump lists
    them: the library types =ЕСЛИ( into B1's editor, the arguments typed after
    it and Enter commit the formula, and the saved file holds it."""
    import openpyxl
    folder = w.home()
    name = "f.xlsx"
    book(os.path.join(folder, name))
    first, after, _ = w.ax_walk(server, folder, name, ["Формулы", "Логические: меню"])
    rects = dict(first)
    rects.update({n: r for _, n, r in after})
    missing = [n for n in ("Формулы", "Логические: меню", "ЕСЛИ") if n not in rects]
    done = False
    if not missing:
        p = w.start(server, [name], folder)
        window = w.find_window(server)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
            w.keys(server, window, "ctrl+Home", "Right")
            for target in ("Формулы", "Логические: меню", "ЕСЛИ"):
                s.click(server, window, rects[target])
            w.keys(server, window, "A", "1", "greater", "0", "semicolon", "1", "semicolon", "0", "parenright",
                   "Return")
            w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
            done = bool(s.saved(server, window, name))
        w.stop(p)
    formula = openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0]["B1"].value if done else None
    w.check("Формулы, Логические, ЕСЛИ clicked: the library starts =ЕСЛИ( in B1 (openpyxl's formula)",
            done and formula == "=IF(A1>0,1,0)", (missing, done, formula))
    shutil.rmtree(folder)


def quick_analysis_row(server):
    """A1:A3 chosen in the name box, the quick-analysis button beside A3 and
    the pop-up's first tile clicked: the saved file holds a data bar over
    A1:A3 (openpyxl's conditional formatting)."""
    import openpyxl
    folder = w.home()
    name = "q.xlsx"
    book(os.path.join(folder, name))
    rects = w.ax_rects(server, folder, name)
    done = False
    if "Поле имени" in rects:
        p = w.start(server, [name], folder)
        window = w.find_window(server)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
            s.click(server, window, rects["Поле имени"])
            w.keys(server, window, "A", "1", "colon", "A", "3", "Return")
            time.sleep(0.3)
            # The 24 x 20 button 8 px right of and below A3; the pop-up 2 px
            # under it, its first tile 8 px in and 46 px down.
            button = (c.LEFT + c.WIDTH + 8, c.TOP + 3 * c.HEIGHT + 8, 24, 20)
            s.click(server, window, button)
            s.click(server, window, (button[0] + 8, button[1] + button[3] + 2 + 46, 104, 78))
            w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
            done = bool(s.saved(server, window, name))
        w.stop(p)
    got = None
    if done:
        ws = openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0]
        got = sorted((str(r.sqref), rule.type) for r in ws.conditional_formatting for rule in r.rules)
    w.check("the quick-analysis button beside A1:A3 and its «Гистограмма» tile add a data bar (openpyxl)",
            done and got == [("A1:A3", "dataBar")], (done, got))
    shutil.rmtree(folder)


def main():
    return w.run_rows([rows, dumped_rows, palette_row, option_menus_row, library_row, quick_analysis_row])


if __name__ == "__main__":
    sys.exit(main())
