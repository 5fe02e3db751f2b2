#!/usr/bin/python3
"""The ribbon's pop-ups in the real window, as a person uses them: for each
of the number-format pop-up's first eleven rows a cell chosen in the name
box, the "Формат числа" button clicked where --ax-dump puts it, the row
clicked where the pop-up draws it under the button, then Ctrl+S and
openpyxl's number_format of each saved cell; the accessibility dump of the
frame after "--ax-press" on each pop-up's opener (another tab, a filtered
or tabled book first where the pop-up needs one), which lists the open
pop-up's rows; the window's last dump after the clicks that open the fill
options and quick analysis, and after "вст" typed into the command
palette; the palette's function entry started from the keyboard; the
paste and fill options menus under their buttons; a function from the
library's "Логические" menu; the quick-analysis pop-up's data bar; and
the formatted column printed by our PDF export and by LibreOffice Calc.

usage: popup_rows.py PROGRAM FONTS PEER [--only use|dumps|late-dumps|clicked|rendered]

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys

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


def book(path, width=None):
    """A1:A11: one number each, a date's serial with a time of day; column A
    `width` characters wide when given."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for r in range(1, len(CODES) + 1):
        ws.cell(row=r, column=1, value=46022.5 + r)
    if width:
        ws.column_dimensions["A"].width = width
    wb.save(path)


def formats(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return [ws.cell(row=r, column=1).number_format for r in range(1, len(CODES) + 1)]


def row_rect(opener, index):
    x, y, width, height = opener
    return (x + 4, y + height + ROW_TOP + ROW * index, 120, ROW)


def formatted(server, folder, name, width=None):
    """A1 to A11 each given the pop-up's row of its number by clicks, then
    saved: whether it was, and the names the first frame lacked."""
    book(os.path.join(folder, name), width)
    rects = w.ax_rects(server, folder, name)
    missing = [n for n in (OPENER, "Поле имени") if n not in rects]
    done = False
    if not missing:
        log = w.logged(server, [name], folder)
        window = w.shown_window(server, log)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
            for i in range(len(CODES)):
                s.click(server, window, rects["Поле имени"])
                w.send_keys(server, window, log, "A", *str(i + 1), "Return")
                s.click(server, window, rects[OPENER])
                s.click(server, window, row_rect(rects[OPENER], i))
            w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
            done = bool(s.saved(server, window, name))
        log.end()
    return done, missing


def rows(server):
    folder = w.home()
    name = "n.xlsx"
    done, missing = formatted(server, folder, name)
    got = formats(os.path.join(folder, name)) if done else None
    expected = ["General" if code == "" else code for _, code in CODES]
    w.check("the number-format pop-up's eleven rows format A1:A11 (openpyxl number_format is each row's code)",
            done and got == expected, (missing, done, list(zip(expected, got or []))))
    shutil.rmtree(folder)


def pdf_lines(pdf):
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
    return [line.strip() for line in text.splitlines() if line.strip()]


def rendered_row(server):
    """The column the pop-up's rows formatted, saved, as our PDF export
    prints it and as LibreOffice Calc prints it in the Russian locale (one
    soffice run): the same text in every cell."""
    if not shutil.which("soffice") or not shutil.which("pdftotext"):
        if os.environ.get("CI") == "true":
            w.check("the formatted cells print as in Calc: LibreOffice Calc and pdftotext are there", False, "missing")
        else:
            print("wait the formatted cells print as in Calc: no LibreOffice Calc or pdftotext", flush=True)
        return
    folder = w.home()
    name = "n.xlsx"
    # Wide enough for the long date: no cell falls back to its hash fill.
    done, missing = formatted(server, folder, name, width=30)
    ours = None
    if done:
        status, _, err = w.run(server, ["--export-pdf", "ours.pdf", name], folder)
        ours = pdf_lines(os.path.join(folder, "ours.pdf")) if status == 0 else err[-300:]
    w.office_row("the eleven formatted cells print as LibreOffice Calc prints them (ru-RU)", calc_prints,
                 [os.path.join(folder, name)] if done else [], ours, missing)
    shutil.rmtree(folder)


def calc_prints(folder, files, ours, missing):
    """The saved column as LibreOffice Calc prints it in the Russian locale, against our PDF's lines."""
    theirs = None
    if files and os.path.exists(files[0]):
        env = dict(os.environ, LC_ALL="ru_RU.UTF-8", LANG="ru_RU.UTF-8", HOME=folder)
        subprocess.run(["soffice", "-env:UserInstallation=file://" + folder + "/calc-profile", "--headless",
                        "--convert-to", "pdf", "--outdir", folder + "/calc", files[0]],
                       capture_output=True, timeout=180, env=env)
        pdf = os.path.join(folder, "calc", os.path.basename(files[0]).rsplit(".", 1)[0] + ".pdf")
        theirs = pdf_lines(pdf) if os.path.exists(pdf) else None
    return (bool(files) and isinstance(ours, list) and ours == theirs and len(ours) == len(CODES),
            (missing, bool(files), list(zip([label for label, _ in CODES], ours or [], theirs or []))))


def theme_colours():
    """The colour grid's sixty theme swatches row by row, each base lightened
    or darkened by its row's factor."""
    bases = [0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31, 0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47]
    factors = {0xFFFFFF: [0, -0.05, -0.15, -0.25, -0.35, -0.5], 0x000000: [0, 0.5, 0.35, 0.25, 0.15, 0.05]}

    def channel(c, t):
        # Half away from zero, as the grid rounds.
        v = c + (255 - c) * t if t >= 0 else c * (1 + t)
        return min(255, max(0, int(v + 0.5)))

    names = []
    for r in range(6):
        for base in bases:
            t = factors.get(base, [0, 0.8, 0.6, 0.4, -0.25, -0.5])[r]
            parts = [channel((base >> shift) & 0xFF, t) for shift in (16, 8, 0)]
            names.append("#%02X%02X%02X" % tuple(parts))
    return names


STANDARD = ["Тёмно-красный", "Красный", "Оранжевый", "Жёлтый", "Светло-зелёный", "Зелёный", "Голубой", "Синий",
            "Тёмно-синий", "Фиолетовый"]
BORDERS = ["Нижняя граница", "Верхняя граница", "Левая граница", "Правая граница", "Нет границы", "Все границы",
           "Внешние границы", "Толстая внешняя граница", "Двойная нижняя граница", "Нарисовать границу",
           "Нарисовать сетку границы", "Стереть границу"]
FILL_OPTIONS = ["Копировать ячейки", "Заполнить", "Заполнить только форматы", "Заполнить только значения"]
COND_MENU = ["Больше…", "Меньше…", "Между…", "Равно…", "Текст содержит…", "Повторяющиеся значения",
             "Уникальные значения", "Первые и последние значения ▸", "Дата ▸", "Гистограммы ▸", "Цветовые шкалы ▸",
             "Наборы значков ▸", "Создать правило с формулой…", "Удалить правила из выделенных ячеек",
             "Удалить правила со всего листа", "Управление правилами…"]
TABLE_STYLES = ["Стиль таблицы: " + n for n in ("Синий, средний", "Оранжевый, средний", "Серый, средний",
                                                 "Золотой, средний", "Голубой, средний", "Зелёный, средний",
                                                 "Синий, светлый", "Синий, тёмный")]
SYMBOLS = ["рубль", "евро", "доллар", "процент", "промилле", "знак номера", "градус", "плюс-минус", "умножение",
           "деление", "приблизительно равно", "не равно", "меньше или равно", "больше или равно",
           "квадратный корень", "сумма", "дельта", "бесконечность", "одна вторая", "одна четвёртая", "три четвёртых",
           "в квадрате", "в кубе", "маркер", "стрелка вверх", "стрелка вниз", "стрелка вправо", "стрелка влево",
           "галочка", "крестик", "кавычка-ёлочка открывающая", "кавычка-ёлочка закрывающая"]
CELL_STYLES = ["Обычный", "Хороший", "Нейтральный", "Плохой", "Ввод", "Вывод", "Вычисление", "Примечание", "Название",
               "Заголовок 1", "Заголовок 2", "Итог"]
SCALES = ["Зелёный — жёлтый — красный", "Красный — жёлтый — зелёный", "Зелёный — белый — красный",
          "Красный — белый — зелёный", "Синий — белый — красный", "Красный — белый — синий", "Белый — красный",
          "Красный — белый", "Зелёный — белый", "Белый — зелёный", "Зелёный — жёлтый", "Жёлтый — зелёный"]
BARS = ["синяя", "зелёная", "красная", "оранжевая", "голубая", "фиолетовая"]
ICON_SETS = ["3 стрелки (цветные)", "3 светофора", "3 знака в кругах", "3 флажка", "4 стрелки", "4 оценки",
             "5 стрелок", "5 оценок"]
PERIODS = ["сегодня", "вчера", "завтра", "за последние 7 дней", "на этой неделе", "на прошлой неделе",
           "на следующей неделе", "в этом месяце", "в прошлом месяце", "в следующем месяце"]
FIT = ["Автоматически", "1 страница", "2 страницы", "3 страницы"]
PASTE = ["Формулы", "Значения", "Форматирование", "Транспонировать", "Вставить связь"]


def filtered_book(path):
    """A1:B4 under an autofilter, its first column headed «Город»."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for row in (("Город", "Число"), ("Омск", 3), ("Тула", 1), ("Омск", 2)):
        ws.append(row)
    ws.auto_filter.ref = "A1:B4"
    wb.save(path)


def table_book(path):
    """A1:B3 a table with banded rows and no totals row; A1 active."""
    import openpyxl
    from openpyxl.worksheet.table import Table, TableStyleInfo
    wb = openpyxl.Workbook()
    ws = wb.active
    for row in (("Город", "Число"), ("Омск", 3), ("Тула", 1)):
        ws.append(row)
    t = Table(displayName="Города", ref="A1:B3")
    t.tableStyleInfo = TableStyleInfo(name="TableStyleMedium2", showRowStripes=True)
    ws.add_table(t)
    wb.save(path)


LAYOUT = "Разметка страницы"
# Every pop-up an accessibility client reaches by pressing: its variant, the
# names pressed in turn (another tab's first), the book it opens, and the
# rows its dump lists in order (swatches, tiles and filter rows too).
DUMPED_MENUS = [
    (0, ["Цвет текста: меню"], book, ["Авто"] + theme_colours() + STANDARD + ["Другие цвета…"]),
    (1, ["Цвет заливки: меню"], book, ["Нет заливки"] + theme_colours() + STANDARD + ["Другие цвета…"]),
    (2, ["Границы: меню"], book, BORDERS),
    (3, ["Кегль 11"], book, ["8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48",
                             "72"]),
    (4, ["Вставить: меню"], book,
     ["Вставить ячейки…", "Вставить строки на лист", "Вставить столбцы на лист", "Вставить лист"]),
    (5, ["Удалить: меню"], book,
     ["Удалить ячейки…", "Удалить строки с листа", "Удалить столбцы с листа", "Удалить лист"]),
    (6, ["Очистить: меню"], book,
     ["Очистить всё", "Очистить форматы", "Очистить содержимое", "Очистить примечания", "Очистить гиперссылки"]),
    (7, ["Формат: меню"], book,
     ["Формат ячеек…", "Высота строки…", "Автоподбор высоты строки", "Ширина столбца…", "Автоподбор ширины столбца",
      "Скрыть строки", "Скрыть столбцы", "Показать строки", "Показать столбцы", "Переименовать лист",
      "Создать копию листа", "Скрыть лист", "Показать скрытые листы"]),
    (8, ["Фильтр: Город"], filtered_book,
     ["Сортировка от А до Я", "Сортировка от Я до А", "Сортировка по цвету", "Фильтр по цвету",
      "Настраиваемый фильтр…", "Первые 10…", "Выше среднего", "Ниже среднего", "Снять фильтр с «Город»"]),
    (9, ["Условный формат: меню"], book, COND_MENU),
    (10, ["Форматировать как таблицу: меню"], book, TABLE_STYLES),
    (10, ["Форматировать как таблицу: меню"], table_book,
     TABLE_STYLES + ["Полосы строк: выключить", "Строка итогов: включить", "Преобразовать в диапазон"]),
    (10, ["Вставка", "Таблица: меню"], book, TABLE_STYLES),
    (12, ["Найти и выделить: меню"], book,
     ["Найти…", "Заменить…", "Перейти…", "Выделить группу ячеек…", "Формулы", "Примечания", "Константы",
      "Проверка данных"]),
    (13, ["Заполнить: меню"], book,
     ["Вниз", "Вправо", "Вверх", "Влево", "Прогрессия…", "Мгновенное заполнение", "Списки…"]),
    (14, [LAYOUT, "Поля: меню"], book, ["Обычные", "Широкие", "Узкие"]),
    (15, [LAYOUT, "Ориентация: меню"], book, ["Книжная", "Альбомная"]),
    (16, [LAYOUT, "Размер: меню"], book, ["A4 (210 × 297 мм)", "Letter (216 × 279 мм)", "A3 (297 × 420 мм)"]),
    (17, [LAYOUT, "Область печати: меню"], book, ["Задать область печати", "Убрать область печати"]),
    (18, [LAYOUT, "Разрывы: меню"], book,
     ["Вставить разрыв страницы", "Удалить разрыв страницы", "Сбросить разрывы страниц"]),
    (19, ["Вставка", "Символ: меню"], book, ["Символ: " + n for n in SYMBOLS]),
    (20, ["Данные", "Анализ «что если»: меню"], book, ["Подбор параметра…", "Таблица данных…"]),
    (21, ["Стили ячеек: меню"], book, ["Стиль: " + n for n in CELL_STYLES]),
    (22, [OPENER], book, [label for label, _ in CODES] + ["Другие числовые форматы…"]),
    (23, ["Формулы", "Логические: меню", "ЕСЛИ", "Последние: меню"], book, ["ЕСЛИ"]),
    (24, ["Вставить: параметры"], book,
     ["Вставить"] + PASTE + ["Специальная вставка…", "Буфер обмена"]),
    (25, ["Копировать", "Вставить", "Параметры вставки: меню"], book, ["Вставить (всё)"] + PASTE),
    (28, ["Автосумма: параметры"], book, ["Сумма", "Среднее", "Число", "Максимум", "Минимум", "Другие функции…"]),
    (29, ["Объединить: меню"], book,
     ["Объединить и поместить в центре", "Объединить по строкам", "Объединить ячейки",
      "Отменить объединение ячеек"]),
    (30, ["Шрифт Calibri"], book, ["Calibri", "Arial", "Times New Roman", "Cambria", "Consolas", "Courier New"]),
    (31, [LAYOUT, "Ширина: меню"], book, FIT),
    (32, [LAYOUT, "Высота: меню"], book, FIT),
    (33, [LAYOUT, "Масштаб печати: меню"], book, ["50 %", "75 %", "100 %", "125 %", "150 %", "200 %"]),
    (34, ["Условный формат: меню", "Цветовые шкалы ▸"], book, ["Цветовая шкала: " + n for n in SCALES]),
    (35, ["Условный формат: меню", "Гистограммы ▸"], book, ["Гистограмма: " + n for n in BARS]),
    (36, ["Условный формат: меню", "Первые и последние значения ▸"], book,
     ["Первые 10 элементов…", "Первые 10 %", "Последние 10 элементов…", "Последние 10 %", "Выше среднего",
      "Ниже среднего"]),
    (36, ["Условный формат: меню", "Наборы значков ▸"], book, ["Значки: " + n for n in ICON_SETS]),
    (36, ["Условный формат: меню", "Дата ▸"], book, ["Дата: " + n for n in PERIODS]),
    (37, ["Данные", "Структура: меню"], book,
     ["Группировать (Alt+Shift+→)", "Разгруппировать (Alt+Shift+←)", "Показать детали", "Скрыть детали",
      "Промежуточный итог…", "Итоги под данными (вкл./выкл.)", "Итоги справа от данных (вкл./выкл.)"]),
]
# The function library's categories past «Последние»: a visible row at most
# per 26 px of the list's 416.
LIBRARY = ["Финансовые", "Логические", "Текстовые", "Дата и время", "Ссылки и массивы", "Математические",
           "Другие функции"]
LIBRARY_ROWS = 16


def walked(server, presses, make):
    """The frame after the last of `presses` as (role, name, rectangle), and
    the first frame's rectangles by name."""
    folder = w.home()
    name = "d.xlsx"
    make(os.path.join(folder, name))
    first, nodes, _ = w.ax_walk(server, folder, name, presses)
    shutil.rmtree(folder)
    return first, nodes


def items(nodes):
    return [n for role, n, _ in nodes if role == "MenuItem"]


def dumped_rows(server, first_variant=0, last_variant=37):
    for variant, presses, make, labels in DUMPED_MENUS:
        if not first_variant <= variant <= last_variant:
            continue
        first, nodes = walked(server, presses, make)
        # The opener stays above the pop-up's backdrop, in the same frame.
        opener = next((r for _, n, r in nodes if n == presses[-1]), first.get(presses[-1]))
        listed = [(n, r) for role, n, r in nodes if role == "MenuItem"]
        # A pop-up replacing another (34 to 36) is under the first one's opener.
        under = opener is None or all(r[1] >= opener[1] + opener[3] for _, r in listed)
        w.check("pop-up %d: --ax-dump after --ax-press of %s lists its rows in order under the opener" %
                (variant, " › ".join("«%s»" % p for p in presses)),
                [n for n, _ in listed] == labels and under, (opener, [n for n, _ in listed]))


def early_dumps(server):
    dumped_rows(server, 0, 19)


def late_dumps(server):
    """Pop-ups 20 to 37, and the function library's categories."""
    dumped_rows(server, 20, 37)
    # No recent function yet: the library's note alone.
    _, nodes = walked(server, ["Формулы", "Последние: меню"], book)
    w.check("pop-up 23 «Последние» with no recent function lists only its note",
            items(nodes) == [] and any(n == "Нет недавно использованных функций" for _, n, _ in nodes),
            [(role, n) for role, n, _ in nodes][-6:])
    seen, shown = set(), {}
    for category in LIBRARY:
        _, nodes = walked(server, ["Формулы", category + ": меню"], book)
        names = items(nodes)
        shown[category] = names
        fits = 0 < len(names) <= LIBRARY_ROWS and len(set(names)) == len(names) and not seen & set(names)
        seen |= set(names)
        w.check("pop-up 23 «%s» lists functions of its own, at most %d rows" % (category, LIBRARY_ROWS), fits,
                names)
    w.check("pop-up 23 «Логические» lists ЕСЛИ", "ЕСЛИ" in shown["Логические"], shown["Логические"])


def last_frame(server, make, act):
    """The nodes of the frame the window held as it closed, after `act`
    (server, window) drove it by xdotool: the run is closed once the window
    has settled after the last step."""
    folder = w.home()
    name = "x.xlsx"
    make(os.path.join(folder, name))
    log, window = w.timed_logged(server, ["--ax-dump", "--dump-frame", "x.png", name], folder)
    if window:
        act(server, window)
        log.wait(lambda: w.settled(log))
    # A changed book asks before it closes: the nodes are said before the dump.
    _, out = w.closed(server, log, window, folder, asks=True)
    shutil.rmtree(folder)
    nodes = []
    for line in out.splitlines():
        m = w.LAST_NODE.match(line)
        if m:
            nodes.append((m.group(1), m.group(2), tuple(int(m.group(i)) for i in range(3, 7))))
    return window, nodes


QUICK_TABS = ["Форматирование", "Итоги", "Таблицы"]
QUICK_TILES = ["Гистограмма", "Цветовая шкала", "Больше чем", "Повторяющиеся", "Очистить формат"]


def quick_button(rows):
    """The 24 × 20 quick-analysis button 8 px right of and below the selection's last cell."""
    return (c.LEFT + c.WIDTH + 8, c.TOP + rows * c.HEIGHT + 8, 24, 20)


def number_column(path):
    import openpyxl
    wb = openpyxl.Workbook()
    for r in range(1, 4):
        wb.active.cell(row=r, column=1, value=r)
    wb.save(path)


def date_cell(path):
    import datetime
    import openpyxl
    wb = openpyxl.Workbook()
    wb.active["A1"] = datetime.date(2027, 1, 1)
    wb.active["A1"].number_format = "dd.mm.yyyy"
    wb.save(path)


def fill_from_a1(server, window):
    """A1's fill handle dragged down to A4, then the options button under A4."""
    w.wait_for(lambda: (w.title(server, window) or "").startswith("x.xlsx"), timeout=30)
    c.click(server, c.centre(0, 0))
    c.drag(server, (c.LEFT + c.WIDTH - 1, c.TOP + c.HEIGHT - 1), c.centre(3, 0))
    s.click(server, window, corner_button(3, 0))


def quick_analysis(server, window):
    w.wait_for(lambda: (w.title(server, window) or "").startswith("x.xlsx"), timeout=30)
    c.click(server, c.centre(0, 0))
    c.xdo(server, "keydown", "shift")
    c.click(server, c.centre(2, 0))
    c.xdo(server, "keyup", "shift")
    s.click(server, window, quick_button(3))


def clicked_menus_rows(server):
    """The pop-ups that only real input opens, each read from the frame the
    window held as it closed: the fill options after a fill-handle drag
    (of a number, then of a date) and quick analysis beside a selection."""
    for variant, make, act, want, tabs in [
            (26, number_column, fill_from_a1, FILL_OPTIONS, None),
            (27, date_cell, fill_from_a1,
             FILL_OPTIONS + ["Заполнить по дням", "Заполнить по рабочим дням", "Заполнить по месяцам",
                             "Заполнить по годам"], None),
            (11, number_column, quick_analysis, QUICK_TILES, QUICK_TABS)]:
        window, nodes = last_frame(server, make, act)
        got = items(nodes)
        got_tabs = [n for role, n, _ in nodes if role == "TabItem" and n in QUICK_TABS]
        w.check("pop-up %d: the window's last --ax-dump after the clicks that open it lists its rows in order" %
                variant, window is not None and got == want and (tabs is None or got_tabs == tabs),
                (window, got, got_tabs))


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
    log = w.logged(server, [name], folder)
    window = w.shown_window(server, log)
    done = False
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
        c.click(server, c.centre(0, 0))
        c.xdo(server, "key", "ctrl+c")
        c.click(server, c.centre(3, 3))
        c.xdo(server, "key", "ctrl+v")
        button = corner_button(3, 3)
        s.click(server, window, button)
        s.click(server, window, row_rect(button, 2))  # "Значения"
        # A6 dragged by its fill handle down to A9 counts on from 5; "Копировать ячейки" copies it.
        c.click(server, c.centre(5, 0))
        c.drag(server, (c.LEFT + c.WIDTH - 1, c.TOP + 6 * c.HEIGHT - 1), c.centre(8, 0))
        button = corner_button(8, 0)
        s.click(server, window, button)
        s.click(server, window, row_rect(button, 0))  # "Копировать ячейки"
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
        done = bool(s.saved(server, window, name))
    log.end()
    got = None
    if done:
        ws = openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0]
        got = (ws["D4"].value, [ws.cell(row=r, column=1).value for r in range(6, 10)])
    w.check("the paste options' «Значения» and the fill options' «Копировать ячейки» redo the paste and the fill "
            "(openpyxl: D4 holds 3, A6:A9 four 5s)", done and got == (3, [5, 5, 5, 5]), (done, got))
    shutil.rmtree(folder)


# "суммесли" as keysyms, on keys of their own for the row.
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
    w.check("the query's keysyms are on keys of their own", server.bind_keysyms(SUMIF_QUERY))
    log = w.logged(server, [name], folder)
    window = w.shown_window(server, log)
    done = False
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
        w.send_keys(server, window, log, "ctrl+Home", "Right", "alt+q", *SUMIF_QUERY)
        w.send_keys(server, window, log, "Return")
        w.send_keys(server, window, log, "A", "1", "colon", "A", "3", "semicolon", "4", "6", "0", "2", "3", "comma",
                    "5", "parenright", "Return")
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
        done = bool(s.saved(server, window, name))
    log.end()
    server.unbind_letters()
    formula = openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0]["B1"].value if done else None
    w.check("Alt+Q, суммесли, Enter: the function entry starts =СУММЕСЛИ( in B1's editor (openpyxl's formula)",
            done and formula == "=SUMIF(A1:A3,46023.5)", (done, formula))
    shutil.rmtree(folder)


# The palette's first rows for "вст": the one word-start match of all three
# letters, then the score-7 rows in list order.
VST_FIRST = ["Закрепить верхнюю строку", "Вставить", "Вставить связь", "Специальная вставка…", "Вставить ячейки…"]


def palette_query(server, window):
    w.wait_for(lambda: (w.title(server, window) or "").startswith("x.xlsx"), timeout=30)
    log = w.live_log()
    w.send_keys(server, window, log, "alt+q")
    # Each letter once the frame that took the one before is shown.
    for letter in "вст":
        taken = log.taken
        subprocess.run(["xdotool", "type", "--window", str(window), letter], env=server.tool_env(), check=False)
        log.shown_after(taken + 1)


def palette_dump_row(server):
    """Alt+Q and "вст" typed: the window's last --ax-dump lists the palette's
    field and its results in the ranking's order."""
    bound = server.bind_letters(["вст"])
    window, nodes = last_frame(server, book, palette_query)
    server.unbind_letters()
    field = [n for role, n, _ in nodes if role == "Edit" and n == "Поиск команды"]
    listed = [n for role, n, _ in nodes if role == "ListItem"]
    w.check("Alt+Q, вст: --ax-dump lists «Закрепить верхнюю строку», then Вставить, Вставить связь, Специальная "
            "вставка…, Вставить ячейки…", bound and window is not None and field and listed[:5] == VST_FIRST,
            (bound, window, field, listed))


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
        log = w.logged(server, [name], folder)
        window = w.shown_window(server, log)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
            w.send_keys(server, window, log, "ctrl+Home", "Right")
            for target in ("Формулы", "Логические: меню", "ЕСЛИ"):
                s.click(server, window, rects[target])
            w.send_keys(server, window, log, "A", "1", "greater", "0", "semicolon", "1", "semicolon", "0",
                        "parenright", "Return")
            w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
            done = bool(s.saved(server, window, name))
        log.end()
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
        log = w.logged(server, [name], folder)
        window = w.shown_window(server, log)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
            s.click(server, window, rects["Поле имени"])
            w.send_keys(server, window, log, "A", "1", "colon", "A", "3", "Return")
            # The 24 x 20 button 8 px right of and below A3; the pop-up 2 px
            # under it, its first tile 8 px in and 46 px down.
            button = quick_button(3)
            s.click(server, window, button)
            s.click(server, window, (button[0] + 8, button[1] + button[3] + 2 + 46, 104, 78))
            w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
            done = bool(s.saved(server, window, name))
        log.end()
    got = None
    if done:
        ws = openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0]
        got = sorted((str(r.sqref), rule.type) for r in ws.conditional_formatting for rule in r.rules)
    w.check("the quick-analysis button beside A1:A3 and its «Гистограмма» tile add a data bar (openpyxl)",
            done and got == [("A1:A3", "dataBar")], (done, got))
    shutil.rmtree(folder)


# Each run a test of its own, so that none nears its time limit.
RUNS = {
    "use": [rows, palette_row, option_menus_row, library_row, quick_analysis_row],
    "dumps": [early_dumps],
    "late-dumps": [late_dumps],
    "clicked": [clicked_menus_rows, palette_dump_row],
    "rendered": [rendered_row],
}


def main():
    # LibreOffice's row only when asked: it runs under that lock.
    walks = [walk for key, run in RUNS.items() if key != "rendered" for walk in run]
    if "--only" in sys.argv:
        walks = RUNS[sys.argv[sys.argv.index("--only") + 1]]
    return w.run_rows(walks)


if __name__ == "__main__":
    sys.exit(main())
