#!/usr/bin/python3
"""Flash fill in the real window, as a person uses it: the name box clicked at
the rectangle --ax-dump lists, Ctrl+E, Ctrl+S, and the saved column read by
openpyxl beside a python3 reading of the rule the one example shows. Then
text to columns found in the command palette, accepted with Enter, and the
saved pieces beside python's csv reader of the same lines.

usage: reshape_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402

NAMES = ["Анна Петрова", "Борис Смирнов", "Вера Иванова", "Глеб Кузнецов", "Дарья Попова", "Егор Соколов"]


def book(path):
    """A1:A6 names, B1 the example: the surname."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for n in NAMES:
        ws.append([n])
    ws["B1"] = NAMES[0].split()[1]
    wb.save(path)


def column_b(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return [ws.cell(row=r, column=2).value for r in range(1, len(NAMES) + 1)]


LINES = ["Имя;Отдел;Оклад", "Петров;Продажи;85000", "\"Сидорова, Мария\";ИТ;92000"]


def lines_book(path):
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for line in LINES:
        ws.append([line])
    wb.save(path)


def block(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return [[ws.cell(row=r, column=c).value for c in range(1, 4)] for r in range(1, len(LINES) + 1)]


def split_rows(server):
    import csv
    folder = w.home()
    lines_book(folder + "/t.xlsx")
    # Alt+Q, "текст", Enter: the palette's first match opens the dialog; Enter
    # splits. The letters' keysyms are on keys of their own for the walk.
    letters = [("keys", "Cyrillic_" + k) for k in ("te", "ie", "ka", "es", "te")]
    w.check("the query's keysyms are on keys of their own", server.bind_keysyms([k for _, k in letters]))
    done, missing, cells = s.walk(server, folder, "t.xlsx", [
        ("click", "Поле имени"), ("keys", "A 1 colon A 3 Return"), ("keys", "alt+q")] + letters +
        [("keys", "Return"), ("keys", "Return")], block)
    server.unbind_letters()
    expected = [[int(v) if v.isdigit() else v for v in row] for row in csv.reader(LINES, delimiter=";")]
    w.check("text to columns from the palette splits at the semicolons as python's csv reader does",
            done and not missing and cells == expected, (done, missing, cells, expected))
    shutil.rmtree(folder)


def rows(server):
    folder = w.home()
    book(folder + "/f.xlsx")
    done, missing, column = s.walk(server, folder, "f.xlsx", [
        ("click", "Поле имени"), ("keys", "B 2 Return"), ("keys", "ctrl+e")], column_b)
    expected = [n.split()[1] for n in NAMES]
    w.check("Ctrl+E fills the column by the example (openpyxl reads each surname)",
            done and not missing and column == expected, (done, missing, column))
    shutil.rmtree(folder)


def main():
    return w.run_rows([rows, split_rows])


if __name__ == "__main__":
    sys.exit(main())
