#!/usr/bin/python3
"""The note editor, the link dialog, the data validation dialog and the
quick conditional rule in the real window, as a person uses them: the
ribbon's buttons, Shift+F2 and Ctrl+K, fields and buttons clicked by xdotool
where --ax-dump lists them after the same presses, text typed by `xdotool
type`, «ОК» or Enter, Ctrl+S, and the saved file read by openpyxl. Each step
waits for the window's capture to show the one before it. Then the
protection dialog with a typed password: the names --ax-dump lists as the
run ends hold none of it.

usage: rule_rows.py PROGRAM FONTS PEER [--only ROW]

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import audit_rows as a  # noqa: E402
import data_tools_rows as d  # noqa: E402
import drawn as dr  # noqa: E402
import header_rows as h  # noqa: E402
import window_rows as w  # noqa: E402

NAME = "r.xlsx"
# The texts typed here share their letters: the keyboard has room for 19 more.
BOX = "Поле имени"
OK = "ОК"
NOTE_FIELD = "Текст примечания"
LINK_FIELD = "Адрес ссылки"
RULE_FIELD = "Значение"
PASSWORD_FIELD = "Пароль для снятия защиты (необязательно)"

NOTE = "Проверить итог"
EDITED = "Верно"
AUTHOR = "Анна"
PLACE = "Вид!C9"
WEB = "https://example.org/a?b=1"
MAIL = "mailto:anna@example.org"
PROMPT = ("Ввод", "от 1 до 10")
ERROR = ("Неверно", "Не то")
LIST = "да;нет"
WORD = 'да"нет'
# The demonstration password: typed here, it must show nowhere but as bullets.
PASSWORD = "Бюджет-2027"


def book(path):
    """A1:A5 numbers for the rules; C3 a note of another author's, D1 a link to remove."""
    import openpyxl
    from openpyxl.comments import Comment
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Вид"
    for r, v in enumerate([1, 3, 3, 5, 8], start=1):
        ws.cell(row=r, column=1, value=v)
    ws["C3"] = "итог"
    ws["C3"].comment = Comment("старое", "Пётр")
    ws["D1"] = "сайт"
    ws["D1"].hyperlink = "https://old.example/"
    wb.save(path)


class Walk(d.Session):
    """A session whose every step waits until the window's capture shows what
    the step before it did: a loaded machine may draw a frame late, and input
    that lands in the frame before its target is drawn goes astray."""

    def __init__(self, server, folder, name, extra=None, ax=False):
        super().__init__(server, folder, name, extra, ax=ax)
        self.late = []
        self.picture = os.path.join(folder, "step.png")

    def shot(self):
        subprocess.run(["import", "-window", str(self.window), self.picture], env=self.server.tool_env())
        return w.pixels(self.picture) if os.path.exists(self.picture) else None

    def settled(self):
        """The picture of the last frame for now."""
        return dr.still(self.server, self.window, self.log, self.picture)

    def step(self, what, do, watch, timeout=30):
        """Runs `do` and waits until the picture under `watch` differs from
        the settled one before it."""
        before = self.settled()
        do()
        if not w.wait_for(lambda: not a.same(self.shot(), before, watch), timeout=timeout, step=0.2):
            self.late.append(what)

    def click(self, rect, watch, *typed):
        self.step(rect, lambda: self.at(rect, *typed), watch)

    def write(self, text, watch):
        self.step(text, lambda: h.xtype(self, text), watch)

    def choose(self, box, ref, watch):
        """A reference typed into the name box; the grid under `watch` shows the selection."""
        self.step(ref, lambda: self.cell(box, ref), watch)


def needs(found, wanted):
    return [(where, n) for where, n in wanted if n not in found.get(where, {})]


def session_row(server, text, walks, wanted, steps, read, expected, extra=None):
    """The book, the rectangles of each walk's frame, one program start
    running `steps`, Ctrl+S, and the check of what `read` finds in the file."""
    folder = w.home()
    book(os.path.join(folder, NAME))
    found = d.plans(server, folder, NAME, walks)
    missing = needs(found, wanted)
    saved, got, late = False, None, None
    if not missing:
        session = Walk(server, folder, NAME, extra)
        if session.window:
            steps(session, found)
            late = session.late
            saved = session.save()
        session.end()
        got = read(os.path.join(folder, NAME)) if saved else None
    w.check(text, not missing and got == expected, (missing, saved, late, got))
    shutil.rmtree(folder)


# The grid's cells, under the headers.
GRID = "Лист «Вид»"


def grid_rect(found):
    """The corner of the cells the rows choose (A1 to D5 at the default sizes): a choice redraws it."""
    x, y, width, height = found["first"][GRID]
    return (x, y, min(width, 400), min(height, 120))


def read_notes(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return sorted((cell.coordinate, cell.comment.text, cell.comment.author)
                  for row in ws.iter_rows() for cell in row if cell.comment is not None)


NOTE_WALKS = [("tab", ["Рецензирование"]), ("note", ["Рецензирование", "Создать примечание"])]


def note_row(server):
    """B2: «Рецензирование» → «Создать примечание», typed text, «ОК». C3:
    Shift+F2 over another's note, its text erased, new text, Enter."""
    def steps(s, found):
        box, field, ok = found["first"][BOX], found["note"][NOTE_FIELD], found["note"][OK]
        s.choose(box, "B2", grid_rect(found))
        s.click(found["first"]["Рецензирование"], found["tab"]["Создать примечание"])
        s.click(found["tab"]["Создать примечание"], field)
        s.write(NOTE, field)
        s.click(ok, field)
        s.choose(box, "C3", grid_rect(found))
        s.step("shift+F2", lambda: s.keys("shift+F2"), field)
        s.step("erased", lambda: s.keys("End", *["BackSpace"] * len("старое")), field)
        s.write(EDITED, field)
        s.step("Return", lambda: s.keys("Return"), field)

    session_row(server, "a note typed into the note editor from the ribbon and one edited by Shift+F2: openpyxl "
                "reads their texts, the new note's author from USER and the edited one's kept",
                NOTE_WALKS, [("first", BOX), ("first", GRID), ("first", "Рецензирование"),
                             ("tab", "Создать примечание"), ("note", NOTE_FIELD), ("note", OK)],
                steps, read_notes, [("B2", NOTE, AUTHOR), ("C3", EDITED, "Пётр")], extra={"USER": AUTHOR})


def read_links(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return {cell.coordinate: (cell.hyperlink.target, cell.hyperlink.location)
            for row in ws.iter_rows() for cell in row if cell.hyperlink is not None}


LINK_WALKS = [("tab", ["Вставка"]), ("link", ["Вставка", "Ссылка"])]


def link_row(server):
    """A web address by Ctrl+K and «ОК», a mail address from «Вставка» →
    «Ссылка» and Enter, a place in the book, and «Удалить ссылку» over D1's
    link."""
    def steps(s, found):
        box, field = found["first"][BOX], found["link"][LINK_FIELD]
        for ref, text, opening, confirm in [("A2", WEB, "keys", OK), ("B2", MAIL, "ribbon", "Return"),
                                            ("C2", PLACE, "keys", "Return")]:
            s.choose(box, ref, grid_rect(found))
            if opening == "keys":
                s.step("ctrl+k", lambda: s.keys("ctrl+k"), field)
            else:
                s.click(found["first"]["Вставка"], found["tab"]["Ссылка"])
                s.click(found["tab"]["Ссылка"], field)
            s.write(text, field)
            if confirm == OK:
                s.click(found["link"][OK], field)
            else:
                s.step(confirm, lambda: s.keys(confirm), field)
        s.choose(box, "D1", grid_rect(found))
        s.step("ctrl+k", lambda: s.keys("ctrl+k"), field)
        s.click(found["link"]["Удалить ссылку"], field)

    session_row(server, "Ctrl+K and «Вставка» → «Ссылка» with typed targets, and «Удалить ссылку»: openpyxl reads "
                "the web and mail targets, the place as a location and no link left in D1",
                LINK_WALKS, [("first", BOX), ("first", GRID), ("first", "Вставка"), ("tab", "Ссылка"),
                             ("link", LINK_FIELD), ("link", OK), ("link", "Удалить ссылку")],
                steps, read_links, {"A2": (WEB, None), "B2": (MAIL, None), "C2": (None, PLACE)})


def read_rules(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return sorted((str(v.sqref), v.type, v.operator, v.formula1, v.formula2, v.promptTitle, v.prompt,
                   v.errorTitle, v.error, v.errorStyle) for v in ws.data_validations.dataValidation)


OPEN = ["Данные", "Проверка данных"]
VALIDATION_WALKS = [("tab", ["Данные"]), ("dialog", OPEN), ("whole", OPEN + ["Целое число"]),
                    ("input", OPEN + ["Целое число", "Сообщение для ввода"]),
                    ("error", OPEN + ["Целое число", "Сообщение об ошибке"]),
                    ("length", OPEN + ["Длина текста", "меньше или равно"])]
LIST_FIELD = "Источник: «Москва;Тверь» или «=$A$1:$A$5»"


def validation_row(server):
    """B2:B5 a whole number between two bounds with its input and error
    messages on their pages and the warning style; C2:C5 a typed list by
    Enter; D2 a text length at most 5."""
    def steps(s, found):
        box, dialog = found["first"][BOX], found["dialog"]
        whole, shown, alert = found["whole"], found["input"], found["error"]
        s.choose(box, "B2:B5", grid_rect(found))
        s.click(found["first"]["Данные"], found["tab"]["Проверка данных"])
        s.click(found["tab"]["Проверка данных"], dialog[LIST_FIELD])
        s.click(dialog["Целое число"], whole["Минимум"])
        s.click(whole["Минимум"], whole["Минимум"], "1")
        s.step("Tab", lambda: s.keys("Tab", "1", "0"), whole["Максимум"])
        # A page opens with its first field focused.
        s.click(dialog["Сообщение для ввода"], shown["Заголовок"])
        s.write(PROMPT[0], shown["Заголовок"])
        s.step("Tab", lambda: s.keys("Tab"), shown["Сообщение"])
        s.write(PROMPT[1], shown["Сообщение"])
        s.click(dialog["Сообщение об ошибке"], alert["Заголовок"])
        s.click(alert["Предупреждение"], alert["Предупреждение"])
        s.write(ERROR[0], alert["Заголовок"])
        s.click(alert["Сообщение"], alert["Сообщение"])
        s.write(ERROR[1], alert["Сообщение"])
        s.click(dialog[OK], alert["Заголовок"])

        # The ribbon stays on «Данные»: a click on the open tab would change nothing.
        s.choose(box, "C2:C5", grid_rect(found))
        s.click(found["tab"]["Проверка данных"], dialog[LIST_FIELD])
        s.write(LIST, dialog[LIST_FIELD])
        s.step("Return", lambda: s.keys("Return"), dialog[LIST_FIELD])

        length = found["length"]
        s.choose(box, "D2", grid_rect(found))
        s.click(found["tab"]["Проверка данных"], dialog[LIST_FIELD])
        s.click(dialog["Длина текста"], whole["Минимум"])
        # One bound in place of two: the second field goes.
        s.click(whole["меньше или равно"], whole["Максимум"])
        s.click(length[RULE_FIELD], length[RULE_FIELD], "5")
        s.click(dialog[OK], length[RULE_FIELD])

    wanted = [("first", BOX), ("first", GRID), ("first", "Данные"), ("tab", "Проверка данных")]
    wanted += [("dialog", n) for n in (LIST_FIELD, "Целое число", "Длина текста", "Сообщение для ввода",
                                       "Сообщение об ошибке", OK)]
    wanted += [("whole", n) for n in ("Минимум", "Максимум", "меньше или равно")]
    wanted += [("input", "Заголовок"), ("input", "Сообщение"), ("error", "Заголовок"), ("error", "Сообщение"),
               ("error", "Предупреждение"), ("length", RULE_FIELD)]
    # A between rule leaves its operator out of the file, as openpyxl reads it.
    expected = sorted([
        ("B2:B5", "whole", None, "1", "10", PROMPT[0], PROMPT[1], ERROR[0], ERROR[1], "warning"),
        ("C2:C5", "list", None, '"да,нет"', None, None, None, None, None, None),
        ("D2", "textLength", "lessThanOrEqual", "5", None, None, None, None, None, None),
    ])
    session_row(server, "«Данные» → «Проверка данных» with typed bounds, messages and lists: openpyxl reads each "
                "rule's type, operator, formulas, messages and error style", VALIDATION_WALKS, wanted, steps,
                read_rules, expected)


def read_cond(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    out = []
    for cf in ws.conditional_formatting:
        for r in cf.rules:
            fill = r.dxf.fill if r.dxf is not None else None
            # A solid look's colour is the pattern's background; a writer may give it as the foreground.
            colours = [col.rgb[-6:] for col in ((fill.bgColor, fill.fgColor) if fill is not None else ())
                       if col is not None and isinstance(col.rgb, str) and col.rgb != "00000000"]
            out.append((str(cf.sqref), r.type, r.operator, list(r.formula or []), r.rank,
                        colours[0] if colours else None))
    return sorted(out, key=repr)


OPENER = "Условный формат: меню"
BETWEEN, EQUAL = "Между…", "Равно…"
GREEN = "Зелёная заливка и тёмно-зелёный текст"
RULE_WALKS = [("menu", [OPENER]), ("between", [OPENER, BETWEEN]), ("equal", [OPENER, EQUAL])]


def quick_rule_row(server):
    """A1:A5: «Между…» with two bounds typed a Tab apart and the green look
    clicked, «ОК»; «Равно…» with a word holding a quote, Enter."""
    def steps(s, found):
        opener, menu, between = found["first"][OPENER], found["menu"], found["between"]
        s.choose(found["first"][BOX], "A1:A5", grid_rect(found))
        s.click(opener, menu[BETWEEN])
        s.click(menu[BETWEEN], between[RULE_FIELD])
        s.write("2", between[RULE_FIELD])
        s.step("Tab", lambda: s.keys("Tab", "6"), between["И"])
        s.click(between[GREEN], between[RULE_FIELD])
        s.click(between[OK], between[RULE_FIELD])
        field = found["equal"][RULE_FIELD]
        s.click(opener, menu[EQUAL])
        s.click(menu[EQUAL], field)
        s.write(WORD, field)
        s.step("Return", lambda: s.keys("Return"), field)

    wanted = [("first", BOX), ("first", GRID), ("first", OPENER), ("menu", BETWEEN), ("menu", EQUAL),
              ("between", RULE_FIELD), ("between", "И"),
              ("between", GREEN), ("between", OK), ("equal", RULE_FIELD)]
    expected = sorted([("A1:A5", "cellIs", "between", ["2", "6"], None, "C6EFCE"),
                       ("A1:A5", "cellIs", "equal", ['"да""нет"'], None, "FFC7CE")], key=repr)
    session_row(server, "«Между…» and «Равно…» from the conditional-format menu with typed values: openpyxl reads "
                "the operators, the bounds, the quote doubled inside the quotes and each rule's look", RULE_WALKS,
                wanted, steps, read_cond, expected)


def password_row(server):
    """«Рецензирование» → «Защитить лист», the password typed and shown by the
    eye: neither the names --ax-dump lists as the run ends nor anything else
    the program writes holds it, while the capture shows it was typed."""
    folder = w.home()
    book(os.path.join(folder, NAME))
    found = d.plans(server, folder, NAME, [("tab", ["Рецензирование"]), ("protect", ["Рецензирование", "Защитить лист"])])
    missing = needs(found, [("first", "Рецензирование"), ("tab", "Защитить лист"), ("protect", PASSWORD_FIELD),
                            ("protect", "Показать пароль")])
    out = err = ""
    late, listed = None, False
    if not missing:
        # The nodes are listed as the run ends by its close.
        s = Walk(server, folder, NAME, ax=True)
        if s.window:
            field = found["protect"][PASSWORD_FIELD]
            s.click(found["first"]["Рецензирование"], found["tab"]["Защитить лист"])
            s.click(found["tab"]["Защитить лист"], field)
            s.write(PASSWORD, field)
            s.click(found["protect"]["Показать пароль"], field)
            late = s.late
        status, out, err = s.finish()
        listed = ("ax-last: " in out and "«%s»" % PASSWORD_FIELD in out.split("ax-last: ", 1)[1])
    # Neither the whole password nor a part of it long enough to tell.
    parts = [PASSWORD, PASSWORD[:6], PASSWORD[-4:]]
    leaked = [t for t in parts if t in out or t in err]
    w.check("the protection dialog with «%s» typed and shown: --ax-dump's last nodes list the password field and "
            "nothing the program writes holds the password" % ("•" * len(PASSWORD)),
            not missing and listed and late == [] and not leaked, (missing, listed, late, leaked, err[-300:]))
    shutil.rmtree(folder)


def keyboard_row(server):
    texts = [NOTE, EDITED, PLACE, LIST, WORD, PASSWORD] + list(PROMPT) + list(ERROR)
    w.check("the Russian letters typed here are on the keyboard", server.bind_letters(texts))


ROWS = [keyboard_row, note_row, link_row, validation_row, quick_rule_row, password_row]

if __name__ == "__main__":
    rows = ROWS
    if "--only" in sys.argv:
        rows = [keyboard_row, globals()[sys.argv[sys.argv.index("--only") + 1]]]
    sys.exit(w.run_rows(rows, tools=("Xvfb", "xdotool", "xprop", "xmodmap", "import")))
